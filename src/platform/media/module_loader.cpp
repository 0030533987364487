// SPDX-License-Identifier: GPL-3.0-or-later
// Loads voxline-media.so on first use. It is looked for only beside the program's own file
// (the build tree) and in the package's private library folder, both found from the real
// location of /proc/self/exe: neither the environment nor the current folder can choose the
// code that runs.
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "platform/media/media_table.hpp"
#include "platform/media/module_file.hpp"

namespace voxline::media {

namespace {

constexpr const char* moduleName = "voxline-media.so";

std::mutex loading;
std::atomic<const MediaTable*> loaded{nullptr};

// The program's own folder, links resolved; empty when /proc is not there.
std::filesystem::path programFolder() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : self.parent_path();
}

const MediaTable* load(const std::filesystem::path& file, std::string& why) {
    std::string refused;
    const int fd = openModuleFile(file.string(), mediaBuild, refused);
    if (fd < 0) {
        why = std::string("cannot load ") + moduleName + ": " + refused;
        return nullptr;
    }
    // Mapped through the descriptor checked, so that the file cannot be swapped in between.
    // Never closed: the objects it made live as long as the process.
    const std::string checked = "/proc/self/fd/" + std::to_string(fd);
    void* handle = dlopen(checked.c_str(), RTLD_NOW | RTLD_LOCAL);
    ::close(fd);
    if (handle == nullptr) {
        // The loader's words name the file with its whole path: the name alone keeps them
        // short enough for a row of the screen.
        const char* e = dlerror();
        std::string said = e ? e : "";
        const std::string path = checked + ": ";
        if (said.compare(0, path.size(), path) == 0) said.erase(0, path.size());
        why = std::string("cannot load ") + moduleName + ": " + said;
        return nullptr;
    }
    using Entry = const MediaTable* (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(handle, "voxline_media_table"));
    const MediaTable* table = entry ? entry() : nullptr;
    if (table == nullptr || table->size != sizeof(MediaTable) ||
        std::strcmp(table->build, mediaBuild) != 0) {
        why = std::string("cannot load ") + moduleName + ": it belongs to another build";
        return nullptr;
    }
    return table;
}

}  // namespace

const MediaTable* mediaTable(std::string& why) {
    if (const MediaTable* t = loaded.load(std::memory_order_acquire)) return t;
    std::lock_guard<std::mutex> hold(loading);
    if (const MediaTable* t = loaded.load(std::memory_order_acquire)) return t;
    const std::filesystem::path folder = programFolder();
    if (folder.empty()) {
        why = std::string("cannot load ") + moduleName + ": /proc/self/exe cannot be read";
        return nullptr;
    }
    std::filesystem::path file = folder / moduleName;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) file = folder / VOXLINE_MEDIA_FROM_PROGRAM / moduleName;
    const MediaTable* t = load(file, why);
    if (t != nullptr) loaded.store(t, std::memory_order_release);
    return t;
}

bool mediaLoaded() {
    return loaded.load(std::memory_order_acquire) != nullptr;
}

}  // namespace voxline::media
