// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/test_files.hpp"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace voxline::testing {

// Gives tests a folder that cleans up after itself and helpers that write and read whole files in
// it. Bytes pass unchanged in both directions, so a test can compare line ends exactly.
TempDir::TempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "voxline-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so it needs the string's own buffer.
    if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    path_ = templ;
}

TempDir::~TempDir() {
    std::error_code ec;
    // A test may have taken its own rights to the folder away, and then the files could not be
    // removed. Errors go to ec, since a destructor must not throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

std::string bytesOf(const std::filesystem::path& p) {
    // A file that cannot be opened reads as "", just like an empty one.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void put(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

std::string crlfLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\r\n";
    return out;
}

void writeStandardFiles(const std::filesystem::path& dir, const std::string& portConfirmed,
                        const std::string& hand) {
    put(dir / "Voxline.cfg",
        crlfLines({"9", "2", "1", hand, "3", "0", "", "", "O", portConfirmed}));
    put(dir / "Word.dic", crlfLines({"WINE", "wyne"}));
    put(dir / "Macro.Lst", crlfLines({"T", "the", "the"}));
}

void putSized(const std::filesystem::path& path, std::uintmax_t size) {
    // resize_file needs a file that exists, so an empty one is made first.
    put(path, "");
    std::filesystem::resize_file(path, size);
}

}  // namespace voxline::testing
