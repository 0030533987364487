#include "speech/number_words.hpp"

#include <gtest/gtest.h>

namespace voxline {
namespace {

TEST(NumberWords, DigitsBecomeTheirWords) {
    const std::pair<const char*, const char*> cases[] = {
        {"7", "7"},
        {"10", " ten "},
        {"13", " thirteen "},
        {"16", "6 teen "},
        {"17", "7 teen "},
        {"20", "twenty "},
        {"45", "4t5"},
        {"55", "fifty 5"},
        {"60", "6t"},
        {"100", "1 hundred "},
        {"105", "1 hundred  and 5"},
        {"120", "1 hundred  and twenty "},
        {"2005", "2 thousand  and 5"},
        {"11000", " eleven  thousand "},
        {"12345", " twelve  thousand 3 hundred  and 4t5"},
        {"100000", "1 hundred  thousand "},
        {"110000", "1 hundred  and  ten  thousand "},
        {"1000000", "1 million "},
        {"1025000", "1 million twenty 5 thousand "},
        {"12025000", " twelve  million  and twenty 5 thousand "},
        {"1234567890", "1234567890"},
        {"0", ""},
    };
    for (auto [in, want] : cases) {
        std::string digits = in, p1, p2;
        numberToWords(digits, p1, p2);
        EXPECT_EQ(p1 + p2, want) << "digits " << in;
        EXPECT_TRUE(digits.empty()) << "digits " << in;
    }
}

}  // namespace
}  // namespace voxline
