// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small file system of its own mounted on a test's folder, to make the faults of a real disk:
// full, or read-only even for root. Needs the right to mount (root in a machine or container
// that allows it); where that is missing, make() says why and the test skips.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

namespace voxline::testing {

class ScratchMount {
  public:
    // Mounts an empty tmpfs of the given size on dir; nothing and the reason in why when the
    // machine does not allow it.
    static std::unique_ptr<ScratchMount> make(const std::filesystem::path& dir, std::size_t kB,
                                              std::string& why);
    // Unmounts; what was written in it is gone.
    ~ScratchMount();
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;

    // Fills the free space with a file of this name, so that the next write finds no space.
    void fill(const std::string& name = ".filler");
    void unfill(const std::string& name = ".filler");
    // Read-only for everyone, root included; and writable again.
    void setReadOnly(bool readOnly);

  private:
    explicit ScratchMount(std::filesystem::path dir) : dir_(std::move(dir)) {}
    std::filesystem::path dir_;
};

}  // namespace voxline::testing
