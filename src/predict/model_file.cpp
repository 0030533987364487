// SPDX-License-Identifier: GPL-3.0-or-later
#include "predict/model_file.hpp"

#include <cstdlib>

#include "platform/errors.hpp"
#include "platform/line_file.hpp"

namespace voxline {

namespace {
// Ends a line-by-line read early: the rest of the file is not needed, or cannot be used.
struct StopReading {};
}  // namespace

// A VOXLINE_PREDICT of exactly "1" or "0" decides before the file is opened; any other value, such
// as "yes", falls through to the file.
bool predictionWanted(const std::filesystem::path& settingFile,
                      std::vector<std::string>& problems) {
    if (const char* env = std::getenv("VOXLINE_PREDICT")) {
        const std::string v = env;
        if (v == "1") return true;
        if (v == "0") return false;
    }
    // Stays empty when the file has no line, which the comparison at the end takes as off.
    std::string first;
    try {
        readLines(settingFile, [&](std::string&& line) {
            first = std::move(line);
            // Leaves readLines from inside its callback once the first line is held; the empty
            // handler below then carries on to the comparison.
            throw StopReading{};
        });
    } catch (const StopReading&) {
    } catch (const FileNotFound&) {
        return false;
    } catch (const FileReadError& e) {
        problems.push_back(settingFile.filename().string() + " is not read: " + e.reason +
                           ". Word prediction stays off.");
        return false;
    }
    return first == "1";
}

// startReadingModel passes the result on as ModelRead::loaded, which modelIn stores in
// modelLoaded. So true must mean that a save over this path loses nothing unread.
bool loadWordModel(const std::filesystem::path& path, WordModel& model,
                   std::vector<std::string>& problems) {
    model = WordModel();
    const std::string name = path.filename().string();
    const std::string fresh = " Word prediction starts from a fresh model";
    bool damaged = false;
    try {
        // True until the first line has come: that line must be the header, and the later ones go
        // to takeLine. Still true after the read, it means that no line came.
        bool header = true;
        readLines(path, [&](std::string&& line) {
            const bool taken = header ? WordModel::isHeader(line) : model.takeLine(line);
            header = false;
            // The bounds are checked after each line, so the read stops at the first line that
            // takes the model past them.
            if (!taken || !model.withinFileBounds()) {
                damaged = true;
                throw StopReading{};
            }
        });
        if (header) damaged = true;  // an empty file
    } catch (const StopReading&) {
    } catch (const FileNotFound&) {
        // The model was emptied above, and with no file there is nothing a save could overwrite.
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
            // The unread file still stands under its own name here, so a save would destroy it.
            return false;
        }
    } catch (const FileReadError& e) {
        problems.push_back(name + " is not read: " + e.reason + "." + fresh +
                           ", which is not saved.");
        return false;
    }
    if (!damaged) return true;
    // Drops the lines taken before the damage showed, so that half a model is neither used nor
    // saved.
    model = WordModel();
    problems.push_back(name + " is damaged and is not used. " + keepBackupCopy(path) + fresh +
                       "; nothing else is changed.");
    return true;
}

void saveWordModel(const std::filesystem::path& path, const WordModel& model) {
    // A line at a time: the model at its bounds is some 7 MB of text.
    WordModelLines lines(model);
    writeLines(path, lines.count(), [&](std::size_t i) { return lines.at(i); });
}

}  // namespace voxline
