// SPDX-License-Identifier: MIT
// The reading of tables as builders have them: the parse of a source into
// its tables, and the words their bytes make in each arrangement.
#include "table_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dds {
namespace {

const TableSource kFiveByteTable{"five.inc",
                                 "band_table\n"
                                 "  addwf PCL,f\n"
                                 "  dt 039h, 0B4h, 0C8h, 036h, 001h ; 10.7 MHz\n"
                                 "  dt 001h, 002h, 003h, 004h, 005h\n"};

TEST(TableReaderTest, FiveByteEntriesInEachOrder) {
  const ParsedSource parsed = ParseTables(kFiveByteTable);
  EXPECT_EQ(WholeWordArrangements(parsed),
            (std::vector<Arrangement>{Arrangement::kSerialFive, Arrangement::kParallelFive}));
  struct Case {
    Arrangement arrangement;
    Word first, second;
    std::uint8_t first_control, second_control;
  };
  const Case cases[] = {
      {Arrangement::kSerialFive, 0x36C8B439u, 0x04030201u, 0x01, 0x05},
      {Arrangement::kParallelFive, 0xB4C83601u, 0x02030405u, 0x39, 0x01},
  };
  for (const Case& c : cases) {
    const ReadTable read = GroupWords(parsed, c.arrangement);
    ASSERT_EQ(read.words.size(), 2u);
    EXPECT_EQ(read.words[0].word, c.first);
    EXPECT_EQ(read.words[1].word, c.second);
    EXPECT_EQ(read.words[0].control, c.first_control);
    EXPECT_EQ(read.words[1].control, c.second_control);
    EXPECT_EQ(read.words[0].line, 3);
    EXPECT_EQ(read.words[1].line, 4);
    ASSERT_TRUE(read.words[0].stated_hz);
    EXPECT_EQ(*read.words[0].stated_hz, Rational(10700000));
    EXPECT_FALSE(read.words[1].stated_hz);
    EXPECT_EQ(read.words[0].table, "band_table");
  }
  try {
    GroupWords(parsed, Arrangement::kFourLeastFirst);
    ADD_FAILURE() << "no error";
  } catch (const TableReadError& e) {
    EXPECT_EQ(std::string(e.what()),
              "five.inc: its 10 bytes do not make whole words of 4 bytes: the last word, from "
              "line 4 (\"dt 001h, 002h, 003h, 004h, 005h\"), has 2.");
  }
}

TEST(TableReaderTest, FourByteWordsInBothOrders) {
  const ParsedSource parsed =
      ParseTables({"t.inc", "  retlw 1 ; 10\n  retlw 2\n  retlw 3\n  retlw 4\n"});
  EXPECT_EQ(WholeWordArrangements(parsed),
            (std::vector<Arrangement>{Arrangement::kFourLeastFirst, Arrangement::kFourMostFirst}));
  EXPECT_EQ(GroupWords(parsed, Arrangement::kFourLeastFirst).words.at(0).word, 0x04030201u);
  EXPECT_EQ(GroupWords(parsed, Arrangement::kFourMostFirst).words.at(0).word, 0x01020304u);
  EXPECT_FALSE(GroupWords(parsed, Arrangement::kFourMostFirst).words.at(0).control);
  EXPECT_FALSE(GroupWords(parsed, Arrangement::kFourMostFirst).words.at(0).table);
}

}  // namespace
}  // namespace dds
