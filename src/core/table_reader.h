// SPDX-License-Identifier: MIT
// Reading the tables a builder already has: the bytes of PIC assembler
// `retlw` lines (and `dt` lines, which the assembler turns into them), four
// to a word, and the frequency each word's comment states.
//
// The reading follows the assembler wherever a table could be misread: the
// radix set by `radix` or `list r=` in the file, hexadecimal until then; a
// hexadecimal number that starts with a digit; a "b" or "d" after a number
// being a hex digit in the hexadecimal radix. What it cannot read as the
// assembler would (an expression, a name, a byte beyond 255, conditional
// assembly) it refuses, naming the line.
#ifndef DDS_TABLE_READER_H_
#define DDS_TABLE_READER_H_

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "exact.h"
#include "synthesizer.h"

namespace dds {

// The name of a table read from standard input, and of one pasted into the
// page, so that both checks print the same JSON for the same text.
inline constexpr std::string_view kStandardInputName = "standard input";

// A file as the user gave it: the name to show ("decades.inc", or
// kStandardInputName), and its bytes.
struct TableSource {
  std::string name;
  std::string text;
};

// Which byte of a word comes first in the file: our own files and most
// firmware list the least significant first.
enum class ByteOrder { kLeastSignificantFirst, kMostSignificantFirst };

// A file that cannot be read as tables. The message names the file, the line
// and its text, and says what is wrong.
class TableReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One word of a table.
struct ReadWord {
  int line = 0;                       // of its first byte, counted from 1
  Word word = 0;                      // its four bytes in the file's order
  std::optional<Rational> stated_hz;  // the number its comment starts with, in Hz
};

struct ReadTable {
  std::vector<ReadWord> words;        // in the file's order
  std::vector<std::string> warnings;  // readings the user should know of
};

// The largest table the check reads: a table file is a few kB, so anything
// past this is no table.
inline constexpr std::size_t kLargestTable = std::size_t{1} << 20;

// Throws TableReadError, naming the table, for a `source` larger than
// kLargestTable: "Cannot read big.inc: it is larger than 1 MiB, …".
void RefuseOversizedTable(const TableSource& source);

// The most digits (leading zeros aside) of a number that states a
// frequency: a frequency to the nHz at 100 GHz has 20, so no table needs more.
inline constexpr std::size_t kMostStatedDigits = 30;

// The words of `source`, its lines ended by LF or CR LF; a CR before more
// code on its line is refused, since the assembler does not end a line there.
// A comment states a frequency when it starts with a number: "10",
// "10700000.000", "14.025 MHz" (Hz, kHz, MHz or GHz after it, Hz without);
// from the word's first line that has one. A number of more than
// kMostStatedDigits digits states none, and is warned of.
// Throws TableReadError for a source larger than kLargestTable
// (RefuseOversizedTable), for a line it cannot read as the assembler would,
// for a count of bytes that is not a multiple of 4, and for a file without
// bytes.
ReadTable ReadTableWords(const TableSource& source, ByteOrder order);

// `text` trimmed, control characters escaped and cut to a length that fits in
// a message, for showing a line of a file.
std::string ShownLine(std::string_view text);

}  // namespace dds

#endif  // DDS_TABLE_READER_H_
