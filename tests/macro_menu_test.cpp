#include <gtest/gtest.h>

#include "support/headless.hpp"

namespace voxline {
namespace {

using testing::crlfLines;
using testing::Headless;

// A run with the standard files: the macro T "the", the corrected word WINE "wyne".
struct MenuRun : Headless {
    explicit MenuRun(const std::string& mode = "1", const std::string& hand = "L") {
        writeStandardFiles("1", hand);
        writeFile("Voxline.cfg", crlfLines({"9", "2", mode, hand, "3", "0", "", "", "O", "1"}));
    }
    const MacroList& macros() const { return session.macros; }
};

TEST(MacroMenu, TheLetterTypedOpensTheMenuAndANewMacroIsStored) {
    MenuRun h;
    h.type("h<lalt>");
    h.probe([&] {
        EXPECT_EQ(h.text(20), "Enter Macro = h");
        EXPECT_EQ(h.row(19).substr(9, 12), " Macro Menu ");
        EXPECT_EQ(h.row(19).substr(44, 23), " Vocal option selected ");
        EXPECT_EQ(h.text(25), "  <Esc>-Return     <F1>-Help");
    });
    h.type("i<enter>hi there<enter>");
    h.probe([&] { EXPECT_EQ(h.text(21), "Enter Phrase or word = hi there"); });
    h.type("y");
    h.run();
    EXPECT_EQ(h.macros(), (MacroList{{"HI", "hi there", "hi there"}, {"T", "the", "the"}}));
    EXPECT_EQ(h.link.sent, std::vector<std::string>{"hi there \r"});
    EXPECT_EQ(h.text(1), "H");  // the sentence stays
    EXPECT_EQ(h.session.talk.currentWord, "h");
}

}  // namespace
}  // namespace voxline
