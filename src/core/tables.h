// SPDX-License-Identifier: MIT
// The two assembler include files of the firmware and the run that writes them.
//
// Both files are ASCII with CR LF after every line, the last (empty) one too:
// a comment header, then four `retlw` lines a word, least significant byte
// first, and an empty line after each word.
#ifndef DDS_TABLES_H_
#define DDS_TABLES_H_

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dds {

inline constexpr std::string_view kCompletionMessage =
    "Now you can compile source code with MPASM.";
inline constexpr std::string_view kIfTableFile = "iftable.inc";
inline constexpr std::string_view kDecadesTableFile = "decades.inc";
inline constexpr std::string_view kCHeaderFile = "dds_tables.h";

// The decades that decades.inc lists, in its order.
inline constexpr int kDecades[] = {10, 100, 1000, 10000, 100000, 1000000, 10000000};

// A decade as people write it: "10 Hz", "100 kHz", "10 MHz".
std::string DecadeName(int decade);

// A tuning word as the tables list it, and whether it wrapped: the rounded
// result was 2^32 or more, and only its low 32 bits remain.
struct TableWord {
  std::uint32_t word = 0;
  bool wrapped = false;
};

// Everything a run writes, computed before any file is touched.
struct Tables {
  double clock_hz = 0;
  double if_hz = 0;
  std::optional<TableWord> if_word;            // IfTuningWord, when if_hz > 0
  std::array<TableWord, 7> decade_words = {};  // DecadeTuningWord of kDecades, in order
};

// The decade words alone, 10 Hz first, as the firmware sums them.
std::array<std::uint32_t, 7> DecadeWordValues(const Tables& tables);

// Reads both entry texts (MHz, by EntryHz) and computes every word. Pure:
// reads and writes nothing. Throws ArithmeticError in the order a run meets
// it: the clock's conversion, the IF's, the IF word, then the decade words;
// its message names the entry, its text and the fault, and ends with the
// arithmetic's own name for it:
//   an entry too large for a double: OverflowError (see EntryMegahertz);
//   a clock of 0: DivisionByZeroError, `The clock "" has no digits:
//   floating-point division by zero.` (or `... "0" is 0 MHz: ...`);
//   an IF word beyond 64 bits: InvalidOperationError, `The IF "10" is too
//   large for the clock "0.000000004": invalid floating-point operation.`;
//   a decade word beyond 64 bits: InvalidOperationError, `The clock
//   "0.000000004" is too small for the word of 10 MHz: ...`; a decade step
//   beyond a double: OverflowError, `The clock "..." is too small for the
//   decade words: floating-point overflow.`
Tables ComputeTables(std::string_view clock_text, std::string_view if_text);

// The 12 lines of iftable.inc. The first word line carries the IF in Hz with
// three decimals (ties to even on the exact binary value), right-aligned in
// 16 characters or wider if needed. Precondition: tables.if_word.
std::string IfTableText(const Tables& tables);

// The 42 lines of decades.inc.
std::string DecadesTableText(const Tables& tables);

// dds_tables.h, the same words for C and C++ firmware (C99 and later): an
// include guard, <stdint.h>, a comment naming the clock and the IF in Hz,
// DDS_CLOCK_HZ (a double literal that reads back as the clock exactly),
// DDS_IF_WORD (a UINT32_C hex literal; absent for an IF of 0, as
// iftable.inc is then not written) and `static const uint32_t
// dds_decade_words[7]`, the words of 10 Hz … 10 MHz, each with its decade in a
// comment. LF line ends, as C sources have everywhere.
std::string CHeaderText(const Tables& tables);

// Which files a run writes besides the two include files.
struct TableFiles {
  bool c_header = false;  // dds_tables.h
};

// One file of a run: its fixed name and its bytes.
struct OutputFile {
  std::string_view name;  // kIfTableFile, kDecadesTableFile or kCHeaderFile
  std::string contents;
};

// The files a run writes, in this order: iftable.inc (only if the IF is above
// 0), decades.inc, and dds_tables.h if asked for. Pure.
std::vector<OutputFile> OutputFiles(const Tables& tables, TableFiles which = {});

// Replaces the OutputFiles of `tables` together, all or nothing, in
// `directory` (empty: the current directory) by ReplaceFiles; with an IF of 0
// an existing iftable.inc is left alone, content and time stamp. A failure leaves every earlier
// file as it was, but for the one case ReplaceFiles spells out in its message. Throws FileError.
void WriteTables(const Tables& tables, const std::filesystem::path& directory = {},
                 TableFiles which = {});

// One Calculate run: WriteTables(ComputeTables(clock_text, if_text)), so a
// text that cannot be read touches no file. Throws ArithmeticError or
// FileError; returns normally when done, and the caller shows
// kCompletionMessage.
void GenerateTables(std::string_view clock_text, std::string_view if_text,
                    const std::filesystem::path& directory = {});

}  // namespace dds

#endif  // DDS_TABLES_H_
