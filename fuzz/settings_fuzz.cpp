// SPDX-License-Identifier: GPL-3.0-or-later
// The settings reader on any bytes: it reads them without failing and in time linear in their
// size, and what it read is saved and read back as the same ten values, saved again as the same
// bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/settings.hpp"
#include "fuzz_support.hpp"
#include "platform/errors.hpp"
#include "platform/line_file.hpp"

using namespace voxline;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    testing::TempDir dir;
    const auto path = dir.path() / "Voxline.cfg";
    testing::put(path, std::string(reinterpret_cast<const char*>(data), size));
    SettingsReport report;
    const Settings first = readSettings(path, report);
    try {
        writeSettings(path, first);
    } catch (const FileWriteError& e) {
        fuzz::broken(std::string("values read cannot be saved: ") + e.what());
    }
    const std::string saved = testing::bytesOf(path);
    SettingsReport again;
    const Settings second = readSettings(path, again);
    fuzz::check(second == first, "the saved settings read back differently");
    fuzz::check(again.problems.empty(), "the saved settings file has problems: " +
                                            (again.problems.empty() ? "" : again.problems[0]));
    writeSettings(path, second);
    fuzz::check(testing::bytesOf(path) == saved, "saving the same settings gave other bytes");
    return 0;
}
