// Word prediction: the user's own words, the general model, the suggestions on row 24 and the
// keys that take them, learning, and the model's file.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "platform/line_file.hpp"
#include "predict/model_file.hpp"
#include "predict/prediction.hpp"
#include "support/headless.hpp"
#include "support/pty_process.hpp"
#include "support/scoped_env.hpp"
#include "talk_view/suggestion_bar.hpp"

namespace voxline {
namespace {

using testing::crlfLines;
using testing::Headless;
using testing::ScopedEnv;

bool has(const std::vector<std::string>& v, const std::string& w) {
    return std::find(v.begin(), v.end(), w) != v.end();
}

TEST(WordModel, SuggestsTheUsersWordsForAPrefixTheWordSaidAfterThePreviousFirst) {
    Prediction p;
    p.model.learn("I would like a cup of tea, please.");
    p.model.learn("Could I have a cake?");
    p.model.learn("a cake and a cup");
    // "cup" follows "a" as often as "cake"; both come before "could", said after no "a".
    const std::vector<std::string> after = suggestWords(p, "thanks a c");
    ASSERT_GE(after.size(), 3u);
    EXPECT_TRUE(has({after[0], after[1]}, "cup") && has({after[0], after[1]}, "cake"));
    EXPECT_EQ(after[2], "could");
    // Digits, a word typed whole and a symbol in the word are no prefix to complete.
    EXPECT_TRUE(suggestWords(p, "a c2").empty());
    EXPECT_FALSE(has(suggestWords(p, "a cup"), "cup"));
    EXPECT_TRUE(suggestWords(p, "a c@").empty());
    // After a sentence mark nothing said before leads on: "I" then comes from the counts alone.
    EXPECT_EQ(suggestWords(p, "tea. ").front(), "a");
    p.model.forget("cup");
    EXPECT_FALSE(has(suggestWords(p, "a c"), "cup"));
    p.model.learn("a cup");  // said again, a word taken out stays out
    EXPECT_FALSE(has(suggestWords(p, "a c"), "cup"));
}

TEST(WordModel, ItsLinesReadBackAndADamagedLineIsRefusedWhole) {
    WordModel m;
    m.learn("see you soon");
    m.learn("see you");
    m.forget("soon");
    WordModel back;
    ASSERT_TRUE(back.fromLines(m.toLines()));
    EXPECT_EQ(back.toLines(), m.toLines());
    EXPECT_EQ(back.countOf("see"), 2u);
    EXPECT_TRUE(back.forgotten("soon"));
    for (const char* bad : {"w\tyou\t0", "w\tyou", "p\tsee\tyou\t-1", "w\tY0U\t3", "junk"}) {
        std::vector<std::string> lines = m.toLines();
        lines.push_back(bad);
        EXPECT_FALSE(back.fromLines(lines)) << bad;
        EXPECT_EQ(back.wordCount(), 0u) << bad;
    }
}

TEST(WordModel, StaysWithinItsBounds) {
    WordModel m;
    // Words of letters only: "a" to "zz..." counted once each, "often" many times.
    for (int i = 0; i < 3; ++i) m.learn("often often");
    std::string line;
    for (std::size_t n = 0; n < maxModelWords + 100; ++n) {
        std::string w;
        for (std::size_t k = n; ; k /= 26) {
            w.push_back(static_cast<char>('a' + k % 26));
            if (k < 26) break;
        }
        line += w + " ";
        if (line.size() > 4000) {
            m.learn(line);
            line.clear();
        }
    }
    m.learn(line);
    EXPECT_LE(m.wordCount(), maxModelWords);
    EXPECT_LE(m.pairCount(), maxModelPairs);
    EXPECT_EQ(m.countOf("often"), 6u);  // the rarest go first
}

TEST(GeneralModel, LibpresageCompletesTheWordFromEnglishText) {
    ASSERT_TRUE(std::filesystem::exists(presageDatabase)) << "install libpresage-data";
    GeneralModel g;
    ASSERT_TRUE(g.waitUntilOpen());
    EXPECT_TRUE(has(g.suggest("how are y", 5), "you"));
    for (const std::string& w : g.suggest("what t", 10)) EXPECT_EQ(w.rfind('t', 0), 0u) << w;
    GeneralModel missing("/nonexistent/presage.db");
    EXPECT_FALSE(missing.waitUntilOpen());
    EXPECT_TRUE(missing.suggest("how are y", 5).empty());
}

// A run with prediction on and a model of the user's words built from the lines.
struct Predicting : Headless {
    explicit Predicting(const std::vector<std::string>& learned = {}) {
        writeStandardFiles("1");
        writeFile("Word.dic", crlfLines({"WINE", "wyne"}));
        writeFile("Macro.Lst", crlfLines({"T", "the", "the", "BRB", "be right back", "be right back"}));
        writeFile("Predict.cfg", "1\r\n");
        WordModel m;
        for (const std::string& l : learned) m.learn(l);
        saveWordModel(dir.path() / "Predict.lm", m);
    }
    // Types prefix, then the key of the suggestion word, wherever it stands on the bar, then rest.
    void take(const std::string& prefix, const std::string& word, const std::string& rest) {
        // The suggestions come when no key follows within a millisecond.
        type(prefix + "<pause:5>");
        probe([this, word, rest] {
            const std::vector<std::string>& shown = session.prediction.shown;
            const auto at = std::find(shown.begin(), shown.end(), word);
            ASSERT_NE(at, shown.end()) << word << " is not suggested";
            static const char* keys[] = {"<left>", "<up>", "<pgup>", "<pgdn>", "<end>"};
            source.type(std::string(keys[at - shown.begin()]) + rest);
        });
    }
};

TEST(Prediction, TakingASuggestionSendsWhatTypingTheWordSends) {
    ScopedEnv env("VOXLINE_PREDICT", std::nullopt);
    const std::string longStart(64, 'x');
    struct Case {
        const char* name;
        std::string learned, before, prefix, word;
    } cases[] = {
        {"a macro", "brb brb", "", "b", "brb"},
        {"a corrected word", "wine wine", "the ", "wi", "wine"},
        {"a number before it", "cups cups", "2 ", "c", "cups"},
        {"a capital at the line's start", "would would", "", "w", "would"},
        {"the wrap at column 70", "would would", longStart + " ", "wo", "would"},
        {"the plural of a macro", "brbs brbs", "", "br", "brbs"},
    };
    for (const Case& c : cases) {
        Predicting typed({c.learned, c.learned});
        typed.type(c.before + c.word + " <enter><f10>");
        typed.run();
        Predicting taken({c.learned, c.learned});
        taken.take(c.before + c.prefix, c.word, "<enter><f10>");
        taken.run();
        EXPECT_EQ(taken.link.sent, typed.link.sent) << c.name;
        ASSERT_FALSE(typed.link.sent.empty()) << c.name;
        for (int r = 1; r <= 15; ++r) EXPECT_EQ(taken.row(r), typed.row(r)) << c.name << r;
    }
}

// Every cell with its colours, and the cursor.
std::string screenBytes(const TextScreen& scr) {
    std::string out;
    for (int r = 1; r <= TextScreen::rows; ++r)
        for (int c = 1; c <= TextScreen::columns; ++c) {
            const auto& cell = scr.cell(r, c);
            out.push_back(static_cast<char>(cell.ch));
            out.push_back(static_cast<char>(cell.fg));
            out.push_back(static_cast<char>(cell.bg));
        }
    return out + std::to_string(scr.cursorRow()) + "," + std::to_string(scr.cursorColumn());
}

TEST(Prediction, OffTheScreenIsTodaysAndItsKeysDoNothing) {
    // Off by default, and off by VOXLINE_PREDICT=0 over a setting file that turns it on.
    for (const std::optional<std::string>& env : {std::optional<std::string>(), std::optional<std::string>("0")}) {
        ScopedEnv e("VOXLINE_PREDICT", env);
        std::string screens[2];
        for (int withKeys = 0; withKeys < 2; ++withKeys) {
            Headless h;
            h.writeStandardFiles("1");
            if (env) h.writeFile("Predict.cfg", "1\r\n");
            const std::string k = withKeys ? "<left><up><pgup><pgdn><end><f12>" : "";
            h.type("i w" + k + "ould like t" + k + " ").probe([&] {
                screens[withKeys] = screenBytes(h.screen);
            });
            h.type("<enter><f10>");
            h.run();
            EXPECT_FALSE(h.fileExists("Predict.lm"));
            EXPECT_EQ(h.speaker.beeps(), 0);
        }
        EXPECT_EQ(screens[1], screens[0]);
        EXPECT_EQ(screens[0][23 * 80 * 3], '\xCD') << "row 24 starts with the double line";
    }
}

TEST(Prediction, TheSuggestionsStandOnRow24AndLeaveTheMemoBarAlone) {
    ScopedEnv env("VOXLINE_PREDICT", "1");
    Predicting h({"would you like tea", "would you like tea"});
    std::string before;
    h.type("w<pause:5>").probe([&] {
        const std::string bar = h.row(24);
        // The word the user said twice is among the first, after its key's glyph (the arrow left,
        // code 27, or the arrow up, code 24).
        EXPECT_TRUE(bar.find("\x1Bwould") == 0 || bar.find("\x18would") != std::string::npos)
            << bar;
        EXPECT_EQ(bar.substr(37), std::string(23, '\xCD') + " <HOME>-Save memo " + "\xCD\xCD");
        EXPECT_EQ(h.screen.cell(24, 1).fg, h.session.colours.statusForeColour);
    });
    h.type("<f10>");
    h.run();
}

// Keys that redraw row 24 or the whole talk screen leave the suggestions standing: no writing of
// the screen shows the bar blank in between, as a blank bar drawn again a moment later would.
TEST(Prediction, TheBarIsNeverWrittenBlankWhileKeysRedrawTheRowItStandsOn) {
    ScopedEnv env("VOXLINE_PREDICT", "1");
    const struct {
        const char* name;
        const char* keys;
    } ways[] = {

        {"help and back", "<f1><esc>"},
    };
    for (const auto& way : ways) {
        Predicting h({"would you like tea", "would you like tea"});
        std::vector<std::string> frames;
        bool watching = false;
        // The writings of the talk screen only, known by its status line: the help screen has
        // rows of its own.
        h.source.onScreenWritten([&] {
            if (watching && h.row(25).rfind("<Esc>-Clr", 0) == 0)
                frames.push_back(h.row(24).substr(0, suggestionColumns));
        });
        const std::string blank(suggestionColumns, '\xCD');
        h.type("i w<pause:5>").probe([&] {
            ASSERT_NE(h.row(24).substr(0, suggestionColumns), blank) << way.name;
            watching = true;
        });
        h.type(std::string(way.keys) + "<pause:5>").probe([&] { watching = false; });
        h.type("<f10>");
        h.run();
        ASSERT_FALSE(frames.empty()) << way.name;
        for (std::size_t i = 0; i < frames.size(); ++i)
            EXPECT_NE(frames[i], blank) << way.name << ": writing " << i << " of " << frames.size();
    }
}

// The key of the suggestion word on the bar, or "" when it is not shown.
std::string keyOf(const Session& s, const std::string& word) {
    static const char* keys[] = {"<left>", "<up>", "<pgup>", "<pgdn>", "<end>"};
    const std::vector<std::string>& shown = s.prediction.shown;
    const auto at = std::find(shown.begin(), shown.end(), word);
    return at == shown.end() ? "" : keys[at - shown.begin()];
}

TEST(Prediction, LearningSurvivesF10AndATakenOutWordIsNeverSuggestedAgain) {
    ScopedEnv env("VOXLINE_PREDICT", "1");
    Predicting first;
    first.type("zebras graze<enter><f10>");
    first.run();
    ASSERT_TRUE(first.fileExists("Predict.lm"));
    Predicting second;
    second.writeFile("Predict.lm", first.file("Predict.lm"));
    second.type("zebras g<pause:5>").probe([&] {
        const std::string key = keyOf(second.session, "graze");
        ASSERT_NE(key, "") << "the word learned in the run before is suggested";
        second.source.type("<f12>" + key + "<pause:5>");
        second.source.probe([&] { EXPECT_EQ(keyOf(second.session, "graze"), ""); });
        second.source.type("<f10>");
    });
    second.run();
    Predicting third;
    third.writeFile("Predict.lm", second.file("Predict.lm"));
    third.type("zebras graze<enter>zebras g<pause:5>").probe([&] {
        EXPECT_EQ(keyOf(third.session, "graze"), "") << "taken out for good";
    });
    third.type("<f10>");
    third.run();
}

// A word taken out is never suggested again, from the user's words or from the general model,
// after it is said again, and after the model has been written and read back.
TEST(Prediction, AWordTakenOutIsNeverSuggestedFromAnyModel) {
    Prediction p;
    p.on = true;
    p.general = std::make_unique<GeneralModel>();
    ASSERT_TRUE(p.general->waitUntilOpen()) << "install libpresage-data";
    const std::string past = "how are y";
    ASSERT_TRUE(has(p.general->suggest(past, maxSuggestions), "you"));
    for (int i = 0; i < 3; ++i) p.model.learn("you are young");
    ASSERT_TRUE(has(suggestWords(p, past), "you"));
    p.model.forget("you");
    EXPECT_FALSE(has(suggestWords(p, past, 50), "you")) << "taken out";
    p.model.learn("you said it, you");
    EXPECT_FALSE(has(suggestWords(p, past, 50), "you")) << "said again";
    WordModel back;
    ASSERT_TRUE(back.fromLines(p.model.toLines()));
    p.model = std::move(back);
    EXPECT_FALSE(has(suggestWords(p, past, 50), "you")) << "read back";
    EXPECT_TRUE(has(suggestWords(p, past, 50), "young")) << "the others stay";
}

// ENTER again speaks the line again; the model learns it once, as it was said once.
TEST(Prediction, EnterRepeatingALineDoesNotTeachItAgain) {
    ScopedEnv env("VOXLINE_PREDICT", "1");
    Predicting h;
    h.type("zebras graze<enter><enter><enter><f10>");
    h.run();
    ASSERT_EQ(h.link.sent.size(), 3u) << "ENTER again repeats the line";
    WordModel back;
    ASSERT_TRUE(back.fromLines(splitLines(h.file("Predict.lm"))));
    EXPECT_EQ(back.countOf("zebras"), 1u);
    EXPECT_EQ(back.countOf("graze"), 1u);
}

// A model that cannot be read may hold all the user has taught it: it is left as it is, and the
// run's fresh model is not written over it.
TEST(Prediction, AModelThatCannotBeReadIsKeptAndNotWrittenOver) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads files without read permission";
    ScopedEnv env("VOXLINE_PREDICT", "1");
    Predicting h({"zebras graze"});
    const std::string before = h.file("Predict.lm");
    const std::filesystem::path model = h.dir.path() / "Predict.lm";
    ASSERT_EQ(::chmod(model.c_str(), 0), 0);
    std::string notice;
    h.probe([&] {
        for (int r = 1; r <= 25; ++r) notice += h.text(r) + " ";
    });
    h.type("x").type("brb zebras<enter><f10>");
    h.run();
    EXPECT_NE(notice.find("Predict.lm is not read"), std::string::npos) << notice;
    ASSERT_EQ(::chmod(model.c_str(), 0600), 0);
    EXPECT_EQ(h.file("Predict.lm"), before);
}

TEST(Prediction, ADamagedModelGetsANoticeAndAFreshModelAndNothingElseIsLost) {
    ScopedEnv env("VOXLINE_PREDICT", "1");
    // The same keys with no model file at all: what the run sends and keeps.
    Predicting sound;
    std::filesystem::remove(sound.dir.path() / "Predict.lm");
    sound.type("brb zebras<enter><f10>");
    sound.run();
    Predicting h;
    const std::string damaged = "VOXLINE words 1\r\nw\tzebras\tmany\r\n";
    h.writeFile("Predict.lm", damaged);
    h.probe([&] {
        std::string shown;
        for (int r = 1; r <= 25; ++r) shown += h.text(r) + " ";
        EXPECT_NE(shown.find("Predict.lm is damaged"), std::string::npos) << shown;
        EXPECT_NE(shown.find("fresh model"), std::string::npos) << shown;
    });
    h.type("x").type("brb zebras<enter><f10>");
    h.run();
    EXPECT_EQ(h.link.sent, sound.link.sent);
    EXPECT_EQ(h.file("Predict.lm.bak"), damaged);
    for (const char* f : {"Macro.Lst", "Word.dic", "Voxline.cfg", "Predict.lm"})
        EXPECT_EQ(h.file(f), sound.file(f)) << f;
    WordModel back;
    ASSERT_TRUE(back.fromLines(splitLines(h.file("Predict.lm"))));
    EXPECT_EQ(back.countOf("zebras"), 1u);
}

// The real program on a terminal: a line spoken, then the program stopped by the signal. The
// model on disk is then the old one whole or the new one, never a part.
TEST(Prediction, LearningSurvivesSigtermAndKill9LeavesTheOldModelOrTheNew) {
    for (int sig : {SIGTERM, SIGKILL}) {
        testing::TempDir dir;
        testing::writeStandardFiles(dir.path());
        WordModel old;
        old.learn("an old line");
        saveWordModel(dir.path() / "Predict.lm", old);
        testing::PtyOptions o;
        o.program = VOXLINE_BINARY;
        o.args = {"/S"};
        o.workDir = dir.path();
        o.env = {{"VOXLINE_PREDICT", "1"}};
        testing::PtyProcess p(o);
        ASSERT_TRUE(p.waitForText("DEMONSTRATION OPTION", 10000));
        p.type("x");
        ASSERT_TRUE(p.waitForText("Instant Talk Keys", 10000)) << p.screen().dump();
        p.type("zebras graze<enter>");
        ASSERT_TRUE(p.waitForText("< ZEBRAS GRAZE >", 10000)) << p.screen().dump();
        p.signal(sig);
        const std::optional<int> status = p.waitExit(10000);
        ASSERT_TRUE(status.has_value()) << sig;
        WordModel back;
        ASSERT_TRUE(back.fromLines(readLineFile(dir.path() / "Predict.lm"))) << sig;
        EXPECT_EQ(back.countOf("old"), 1u) << sig;
        if (sig == SIGTERM) {
            EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
            EXPECT_EQ(back.countOf("zebras"), 1u) << "saved at the signal";
        } else {
            EXPECT_LE(back.countOf("zebras"), 1u);
        }
    }
}

}  // namespace
}  // namespace voxline
