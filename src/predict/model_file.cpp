/*
 * Decides whether prediction is on, and loads and saves the word model. A load starts from a fresh
 * model and reports trouble through problems instead of throwing for the read errors it catches.
 * Its result tells the caller whether the model may be saved: false means an unread file is still
 * in its place, which a save would overwrite.
 */
#include "predict/model_file.hpp"

#include <cstdlib>

#include "platform/errors.hpp"
#include "platform/line_file.hpp"

namespace voxline {

bool predictionWanted(const std::filesystem::path& settingFile) {
    // The environment overrules the file only with exactly 1 or 0; another value, even an empty
    // one, falls through to the file's first line.
    if (const char* env = std::getenv("VOXLINE_PREDICT")) {
        const std::string v = env;
        if (v == "1") return true;
        if (v == "0") return false;
    }
    try {
        const std::vector<std::string> lines = readLineFile(settingFile);
        return !lines.empty() && lines[0] == "1";
    } catch (const VoxlineError&) {
        return false;
    }
}

bool loadWordModel(const std::filesystem::path& path, WordModel& model,
                   std::vector<std::string>& problems) {
    model = WordModel();
    const std::string name = path.filename().string();
    const std::string fresh = " Word prediction starts from a fresh model";
    std::string bytes;
    try {
        bytes = readFileBytes(path);
    } catch (const FileNotFound&) {
        return true;
    } catch (const FileTooLarge& e) {
        // Kept whole under another name: the next save writes a fresh model in its place.
        try {
            const std::filesystem::path kept = moveAside(path);
            problems.push_back(name + " is not read: " + e.reason + ". It is kept whole as " +
                               kept.filename().string() + "." + fresh + ".");
            return true;
        } catch (const FileWriteError& w) {
            problems.push_back(name + " is not read: " + e.reason + ", and it cannot be moved " +
                               "aside: " + w.reason + "." + fresh + ", which is not saved.");
            return false;
        }
    } catch (const FileReadError& e) {
        problems.push_back(name + " is not read: " + e.reason + "." + fresh +
                           ", which is not saved.");
        return false;
    }
    if (model.fromLines(splitLines(bytes))) return true;
    // keepBackupCopy gets the bytes already read, and its answer becomes part of the message; true
    // then lets the next save replace the damaged file.
    problems.push_back(name + " is damaged and is not used. " + keepBackupCopy(path, bytes) +
                       fresh + "; nothing else is changed.");
    return true;
}

void saveWordModel(const std::filesystem::path& path, const WordModel& model) {
    const std::vector<std::string> lines = model.toLines();
    // The views point into lines, which must therefore live until writeLines returns.
    writeLines(path, lines.size(), [&](std::size_t i) -> std::string_view { return lines[i]; });
}

}  // namespace voxline
