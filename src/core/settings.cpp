// SPDX-License-Identifier: GPL-3.0-or-later
// Voxline.cfg: reading item by item with repairs, writing, and the colour schemes.
#include "core/settings.hpp"

#include <array>
#include <charconv>
#include <iterator>
#include <optional>

#include "platform/errors.hpp"
#include "platform/line_file.hpp"
#include "platform/stop_request.hpp"

namespace voxline {

namespace {

constexpr std::size_t valueCount = 10;
constexpr std::size_t memoSpokenIndex = 7;  // the place of memoSpokenText in the file

enum class ItemKind { Text, Integer, Line };

// One of the ten values: how it is read and written, where it lives, and what is legal.
struct Field {
    ItemKind kind;
    std::string Settings::*text;
    int Settings::*number;
    const char* name;        // for the report
    const char* legalWords;  // for the report
    bool (*isLegalText)(const std::string&);
    int low, high;
};

bool isPortSetting(const std::string& t) {
    if (t.empty()) return true;  // no setting chosen yet
    for (int n = 1; n <= 16; ++n) {
        if (t == std::to_string(n)) return true;
    }
    return false;
}
bool isFeedback(const std::string& t) {
    return t == "1" || t == "2";
}
bool isZeroOrOne(const std::string& t) {
    return t == "0" || t == "1";
}
bool isHand(const std::string& t) {
    return t == "L" || t == "R";
}
bool isTypomatic(const std::string& t) {
    return t == "O" || t == "N";
}

const std::array<Field, valueCount>& fields() {
    using S = Settings;
    static const std::array<Field, valueCount> table{{
        {ItemKind::Text, &S::portSettingNumber, nullptr, "port setting", "1 to 16", isPortSetting,
         0, 0},
        {ItemKind::Text, &S::feedback, nullptr, "feedback", "1 or 2", isFeedback, 0, 0},
        {ItemKind::Text, &S::macroMenuMode, nullptr, "macro menu mode", "0 or 1", isZeroOrOne, 0,
         0},
        {ItemKind::Text, &S::hand, nullptr, "hand", "L or R", isHand, 0, 0},
        {ItemKind::Integer, nullptr, &S::colourScheme, "colour scheme", "1, 2 or 3", nullptr, 1, 3},
        {ItemKind::Integer, nullptr, &S::memoStored, "memo flag", "0 or 1", nullptr, 0, 1},
        {ItemKind::Line, &S::memoDisplayText, nullptr, "memo", "", nullptr, 0, 0},
        {ItemKind::Line, &S::memoSpokenText, nullptr, "spoken memo", "", nullptr, 0, 0},
        {ItemKind::Text, &S::typomatic, nullptr, "typomatic", "O or N", isTypomatic, 0, 0},
        {ItemKind::Integer, nullptr, &S::portConfirmed, "port flag", "0 or 1", nullptr, 0, 1},
    }};
    return table;
}

// Walks the file's bytes item by item, line by line, with the line ends of splitLines (CR LF,
// LF or CR). An item that ends at a comma leaves the rest of its line for the next item; one that
// ends at the line end moves on to the next line. Nothing is copied but the values themselves.
class ItemReader {
  public:
    explicit ItemReader(std::string_view bytes) : bytes_(bytes) {
        // Where the last character other than a blank or a line end stands, found once, so that
        // the check for the end of the values costs nothing however many blank lines come first.
        lastContent_ = bytes.find_last_not_of(" \r\n");
        findLineEnd();
    }

    bool atEnd() const { return lineStart_ >= bytes_.size(); }

    // Nothing but blanks and empty lines is left.
    bool onlyBlanksLeft() const {
        return lastContent_ == std::string_view::npos || at_ > lastContent_;
    }

    // Text and integer items: leading blanks skipped, up to a comma or the line end.
    std::string item() {
        std::size_t from = at_;
        while (from < lineEnd_ && bytes_[from] == ' ') ++from;
        const std::size_t comma = bytes_.substr(0, lineEnd_).find(',', from);
        if (comma == std::string_view::npos) {
            std::string value(bytes_.substr(from, lineEnd_ - from));
            nextLine();
            return value;
        }
        at_ = comma + 1;
        return std::string(bytes_.substr(from, comma - from));
    }

    // The rest of the current line, unchanged.
    std::string wholeLine() {
        std::string rest(bytes_.substr(at_, lineEnd_ - at_));
        nextLine();
        return rest;
    }

  private:
    void findLineEnd() {
        lineEnd_ = bytes_.find_first_of("\r\n", lineStart_);
        if (lineEnd_ == std::string_view::npos) lineEnd_ = bytes_.size();
        at_ = lineStart_;
    }
    void nextLine() {
        const bool crlf = lineEnd_ + 1 < bytes_.size() && bytes_[lineEnd_] == '\r' &&
                          bytes_[lineEnd_ + 1] == '\n';
        lineStart_ = std::min(bytes_.size(), lineEnd_ + (crlf ? 2 : 1));
        findLineEnd();
    }
    std::string_view bytes_;
    std::size_t lineStart_ = 0, lineEnd_ = 0, at_ = 0;
    std::size_t lastContent_ = std::string_view::npos;
};

// The decimal number of an integer item, blanks around it allowed ("3" and " 3 " alike).
std::optional<int> parseInteger(const std::string& item) {
    std::size_t end = item.find_last_not_of(' ');
    if (end == std::string::npos) return std::nullopt;
    const char* first = item.data();
    const char* last = item.data() + end + 1;
    if (*first == '+') ++first;
    int value = 0;
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr != last) return std::nullopt;
    return value;
}

// Reads the values of one group into raw; returns how many, fewer than ten when the file ends
// first. The strings are reused from group to group.
std::size_t readGroup(ItemReader& reader, std::array<std::string, valueCount>& raw) {
    std::size_t n = 0;
    for (const Field& f : fields()) {
        if (reader.atEnd()) break;
        raw[n++] = f.kind == ItemKind::Line ? reader.wholeLine() : reader.item();
    }
    return n;
}

// A bad value as the report quotes it: short, so that garbage cannot flood the screen.
std::string quoted(const std::string& value) {
    constexpr std::size_t shown = 16;
    if (value.size() <= shown) return "\"" + value + "\"";
    return "\"" + value.substr(0, shown) + "...\"";
}

std::string defaultWords(const Field& f) {
    static const Settings defaults;
    return f.kind == ItemKind::Integer ? std::to_string(defaults.*f.number) : defaults.*f.text;
}

// Puts one read value into the record; an illegal one keeps the default and is reported.
void assignValue(const Field& f, std::string& raw, const std::string& fileName, Settings& s,
                 SettingsReport& report) {
    bool legal = true;
    if (f.kind == ItemKind::Integer) {
        std::optional<int> n = parseInteger(raw);
        legal = n && *n >= f.low && *n <= f.high;
        if (legal) s.*f.number = *n;
    } else if (f.kind == ItemKind::Text) {
        legal = f.isLegalText(raw);
        if (legal) s.*f.text = raw;
    } else {
        s.*f.text = std::move(raw);
    }
    if (!legal) {
        report.problems.push_back(fileName + " gives the " + f.name + " as " +
                                  voxline::quoted(raw) + ", not " + f.legalWords +
                                  "; it is set to " + defaultWords(f) + ".");
    }
}

std::string integerItem(int n) {
    return n < 0 ? std::to_string(n) + " " : " " + std::to_string(n) + " ";
}

}  // namespace

Settings readSettings(const std::filesystem::path& path, SettingsReport& report) {
    const std::string bytes = readFileBytes(path);
    const std::string fileName = path.filename().string();
    const std::size_t problemsBefore = report.problems.size();

    ItemReader reader(bytes);
    std::array<std::string, valueCount> group, lastComplete;
    std::size_t partialCount = 0;
    bool anyComplete = false;
    for (std::size_t groups = 0; !reader.onlyBlanksLeft(); ++groups) {
        if (groups % 4096 == 0) answerStopRequest();
        const std::size_t n = readGroup(reader, group);
        if (n == valueCount) {
            std::swap(group, lastComplete);
            anyComplete = true;
            partialCount = 0;
        } else {
            partialCount = n;
        }
    }
    std::vector<std::string> complete, partial;
    // Moved, not copied: a memo may be as long as the file.
    if (anyComplete)
        complete.assign(std::make_move_iterator(lastComplete.begin()),
                        std::make_move_iterator(lastComplete.end()));
    if (partialCount > 0)
        partial.assign(std::make_move_iterator(group.begin()),
                       std::make_move_iterator(group.begin() + partialCount));

    Settings s;
    std::vector<std::string>& used = complete.empty() ? partial : complete;
    if (complete.empty() && partial.empty()) {
        report.problems.push_back(fileName + " holds no values; every value takes its default.");
    } else if (complete.empty()) {
        report.problems.push_back(
            fileName + " holds only " + std::to_string(partial.size()) +
            " of its 10 values; the missing ones take their defaults" +
            (partial.size() == memoSpokenIndex ? ", and the spoken memo is the memo shown." : "."));
    } else if (!partial.empty()) {
        report.problems.push_back(
            fileName + " ends with an unfinished group of " + std::to_string(partial.size()) +
            (partial.size() == 1 ? " value" : " values") + "; the last complete group is used.");
    }
    for (std::size_t i = 0; i < used.size(); ++i) {
        assignValue(fields()[i], used[i], fileName, s, report);
    }
    // A file that ends after the memo shown keeps the two memo texts together: the spoken memo
    // says what the memo shows, not the start-up text.
    if (used.size() == memoSpokenIndex) s.memoSpokenText = s.memoDisplayText;

    // The file is rewritten at shutdown; keep what it held so that nothing in it is lost.
    if (report.problems.size() > problemsBefore && !bytes.empty()) {
        report.problems.push_back(keepBackupCopy(path, bytes));
    }
    return s;
}

void writeSettings(const std::filesystem::path& path, const Settings& settings) {
    // The memos are written from the record itself, never copied.
    std::array<std::string, valueCount> integers;
    for (std::size_t i = 0; i < valueCount; ++i) {
        if (fields()[i].kind == ItemKind::Integer)
            integers[i] = integerItem(settings.*fields()[i].number);
    }
    writeLines(path, valueCount, [&](std::size_t i) -> std::string_view {
        const Field& f = fields()[i];
        return f.kind == ItemKind::Integer ? std::string_view(integers[i])
                                           : std::string_view(settings.*f.text);
    });
}

void writeDefaultSettings(const std::filesystem::path& path) {
    writeLineFile(path, {"9", "2", "1", "L", "3", "1", startupMemoText, startupMemoText, "O", "0"});
}

namespace {
struct SchemeRow {
    const char* name;
    Colours colours;
};
constexpr std::array<SchemeRow, 3> schemes{{
    {"Color", {14, 1, 1, 0, 7, 7}},
    {"White on Blk.", {7, 0, 0, 7, 0, 7}},
    {"Blk. on White", {0, 7, 7, 0, 7, 0}},
}};
bool isScheme(int colourScheme) {
    return colourScheme >= 1 && colourScheme <= 3;
}
}  // namespace

void applyColourScheme(int colourScheme, Colours& colours) {
    if (isScheme(colourScheme)) colours = schemes[colourScheme - 1].colours;
}

std::string colourSchemeName(int colourScheme) {
    return isScheme(colourScheme) ? schemes[colourScheme - 1].name : "";
}

}  // namespace voxline
