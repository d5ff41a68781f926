// SPDX-License-Identifier: MIT
#include "Lines.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "extended.h"

namespace dds {
namespace {

TEST(LinesTest, CleanNumberKeepsDigitsAndPoints) {
  struct Case {
    const char* text;
    const char* clean;
  };
  const Case cases[] = {
      {"50", "50"},
      {"10,7", "10.7"},
      {" 10.7 MHz", "10.7"},
      {"IF=10.7", "10.7"},
      {".455", "0.455"},
      {",455", "0.455"},
      {"", " "},
      {"MHz", " "},
      {".", "0."},
      {"-3", "3"},
      {"+1e6", "16"},
      {"1 000", "1000"},
      {"1,234.5", "1.234.5"},
      {"\xEF\xBC\x95"
       "0",
       "0"},  // a full-width five is not a digit
  };
  for (const Case& c : cases) EXPECT_EQ(CleanNumber(c.text), c.clean) << '"' << c.text << '"';
}

TEST(LinesTest, NumberFromText) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"50", 50},
      {"10.7", 10.7},
      {"10,7", 10.7},
      {" 10.7 MHz", 10.7},
      {"IF=10.7", 10.7},
      {".455", 0.455},
      {"", 0},
      {"MHz", 0},
      {".", 0},
      {"-3", 3},
      {"1e6", 16},
      {"1 000", 1000},
      {"12.", 12},
      {"1.2.3", 1.2},
      {"0.000001", 1e-6},
      // 2^53 + 1 is a tie between 2^53 and 2^53 + 2: to even.
      {"9007199254740993", 9007199254740992.0},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberFromText(c.text), c.value) << '"' << c.text << '"';
}

TEST(LinesTest, IgnoredTextIsWhatTheNumberLeftOut) {
  struct Case {
    const char* text;
    const char* ignored;
  };
  const Case cases[] = {
      {"50", ""},
      {" 10,7 ", ""},       // blanks and a comma for the point are read
      {"5O", "O"},          // a letter O for a zero
      {"5O MHz", "O MHz"},  // runs apart in the text stay apart
      {"IF=10.7 MHz", "IF= MHz"},
      {"1e6", "e"},
      {"-3", "-"},
      {"1,234.5", ".5"},  // the comma was the point; the second point ends the number
      {"1.2.3", ".3"},
      {"\xEF\xBC\x95", "\xEF\xBC\x95"},  // a full-width five is no digit
  };
  for (const Case& c : cases) EXPECT_EQ(IgnoredText(c.text), c.ignored) << '"' << c.text << '"';
}

TEST(LinesTest, LongTextsAreReadToTheirLastCharacter) {
  // Several hundred characters of noise, and the digit that matters at the end.
  std::string text(600, 'x');
  text += "7";
  EXPECT_EQ(NumberFromText(text), 7);
  // 400 zeros after the point, then a 5: far below the smallest subnormal.
  EXPECT_EQ(NumberFromText("0." + std::string(400, '0') + "5"), 0.0);
  // The first digits decide nothing when a later one breaks the tie:
  // 2^53 + 1 followed by 300 zeros and a 1 is above the tie: up to 2^53 + 2.
  EXPECT_EQ(NumberFromText("9007199254740993." + std::string(300, '0') + "1"), 9007199254740994.0);
}

TEST(LinesTest, HundredMegabyteEntries) {
  constexpr std::size_t kSize = 100'000'000;
  // 0.333... to a hundred million places is 1/3 for a double.
  std::string text = "0." + std::string(kSize, '3');
  EXPECT_EQ(NumberFromText(text), 1.0 / 3.0);
  // Noise with one digit at the very end.
  text.assign(kSize, 'x');
  text.back() = '7';
  EXPECT_EQ(NumberFromText(text), 7);
  // A hundred million zeros after the point, then a 5: underflows to 0.
  text = "0." + std::string(kSize, '0') + "5";
  EXPECT_EQ(NumberFromText(text), 0);
  // Dropped digits still decide a tie: 2^53 + 1, then zeros and a final 1.
  text = "9007199254740993.";
  text.append(kSize, '0');
  text += '1';
  EXPECT_EQ(NumberFromText(text), 9007199254740994.0);
  // And a whole number of a hundred million digits overflows.
  text.assign(kSize, '1');
  EXPECT_THROW(NumberFromText(text), OverflowError);
}

TEST(LinesTest, NumbersBeyondTheDoubleRangeOverflow) {
  const std::string huge(309, '9');  // > 1.797e308
  EXPECT_THROW(NumberFromText(huge), OverflowError);
  EXPECT_THROW(NumberFromText("000" + huge + ".5"), OverflowError);
  try {
    NumberFromText("1" + std::string(400, '0'));
    FAIL() << "no overflow";
  } catch (const ArithmeticError& e) {
    EXPECT_STREQ(e.what(), "Floating point overflow");
  }
  // The largest double's own digits still convert.
  EXPECT_EQ(NumberFromText(
                "1797693134862315708145274237317043567980705675258449965989174768031572607800285387"
                "6058955863276687817154045895351438246423432132688946418276846754670353751698604991"
                "0576551282076245490090389328944075868508455133942304583236903222948165808559332123"
                "348274797826204144723168738177180919299881250404026184124858368"),
            std::numeric_limits<double>::max());
}

}  // namespace
}  // namespace dds
