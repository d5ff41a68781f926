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
#include <utility>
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

// How a word's frequency is stated: by a comment on its lines, or by its
// name (the reference constant, which is the word of 2^24 Hz).
enum class StatedBy { kComment, kName };

// One word of a table.
struct ReadWord {
  int line = 0;                             // of its first byte, counted from 1
  Word word = 0;                            // the tuning word its bytes make
  std::optional<Rational> stated_hz;        // the frequency its comment (or name) states, in Hz
  StatedBy stated_by = StatedBy::kComment;  // how, where stated_hz is set
  std::optional<std::string> table;         // the label before its table, if any
  // The control byte of a 5-byte entry (Arrangement::kSerialFive or
  // kParallelFive); none for a 4-byte word or a word fixed by the file.
  std::optional<std::uint8_t> control;
};

struct ReadTable {
  std::vector<ReadWord> words;        // in the file's order
  std::vector<std::string> warnings;  // readings the user should know of
};

// How the bytes of a table make its words.
enum class Arrangement {
  kFourLeastFirst,  // 4 bytes, the least significant first (our own files)
  kFourMostFirst,   // 4 bytes, the most significant first
  kSerialFive,      // 5 bytes: the word least significant byte first, then the control byte
  kParallelFive,    // 5 bytes: the control byte, then the word most significant byte first
};

// The bytes of one entry in `arrangement`: 4 or 5.
std::size_t BytesPerWord(Arrangement arrangement);

// A frequency stated by a comment on a line that gave bytes.
struct StatedComment {
  int line = 0;
  std::size_t first_byte = 0;  // the index in its table's bytes of that line's first byte
  Rational hz;
};

// The lines that gave a table's bytes: from `first_byte` on, until the next
// run's, the bytes are of `line`.
struct ByteRun {
  int line = 0;
  std::size_t first_byte = 0;
};

// One table of a source as parsed, before its bytes make words: either bytes
// (from retlw or dt lines), which make words only in an arrangement, or words
// whose value the file fixes itself (`words`, with their table and
// statements already set). One of `bytes` and `words` is empty.
struct ParsedTable {
  std::optional<std::string> label;   // the label before it
  std::vector<std::uint8_t> bytes;    // in the file's order
  std::vector<ByteRun> runs;          // in the file's order; empty where `bytes` is
  std::vector<StatedComment> stated;  // in the file's order
  // The last lines that gave bytes (at most 4, the last last), shown as
  // messages show them, for naming the line of an incomplete last word.
  std::vector<std::pair<int, std::string>> last_lines;
  std::vector<ReadWord> words;
};

// A source read once, its tables in the file's order.
struct ParsedSource {
  std::string name;  // as messages show it (EscapeControls)
  std::vector<ParsedTable> tables;
  // Readings the user should know of, whatever the arrangement: comments
  // that state no frequency although they hold a number, plain numbers whose
  // value depends on the radix.
  std::vector<std::string> warnings;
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

// Reads `source` once into its tables: its lines ended by LF or CR LF (a CR
// before more code on its line is refused, since the assembler does not end
// a line there); the bytes of retlw and dt lines in the radix in force; the
// frequency each comment states. A comment states a frequency when it starts
// with a number: "10", "10700000.000", "14.025 MHz" (Hz, kHz, MHz or GHz
// after it, Hz without). A number of more than kMostStatedDigits digits
// states none, and is warned of.
// Throws TableReadError for a source larger than kLargestTable
// (RefuseOversizedTable), for a line it cannot read as the assembler would,
// and for a file without a table.
ParsedSource ParseTables(const TableSource& source);

// The arrangements in which every table of `parsed` makes whole words, in
// the order of Arrangement. A source whose words are all fixed by the file
// gives only kFourLeastFirst, since no arrangement changes them. Cannot fail.
std::vector<Arrangement> WholeWordArrangements(const ParsedSource& parsed);

// The words of `parsed` in `arrangement`, in the file's order, each with its
// table's label, its control byte (5-byte entries) and its stated frequency:
// that of the first line of its bytes whose comment states one. The
// warnings: those of the parse, then a warning for each word whose lines'
// comments state two frequencies (the first is read).
// Throws TableReadError, naming the table's last line, where a table's bytes
// do not make whole words of BytesPerWord(arrangement) bytes.
ReadTable GroupWords(const ParsedSource& parsed, Arrangement arrangement);

// GroupWords(ParseTables(source), ...) in the 4-byte arrangement of `order`.
// Throws what ParseTables and GroupWords throw.
ReadTable ReadTableWords(const TableSource& source, ByteOrder order);

// `text` trimmed, control characters escaped and cut to a length that fits in
// a message, for showing a line of a file.
std::string ShownLine(std::string_view text);

}  // namespace dds

#endif  // DDS_TABLE_READER_H_
