// SPDX-License-Identifier: MIT
// The two assembler include files of the firmware: their words and their
// bytes. Pure; the run that puts them on disk is table_files.h, in dds_io.
//
// Both files are ASCII with CR LF after every line, the last (empty) one too:
// a comment header, then four `retlw` lines a word, least significant byte
// first, and an empty line after each word.
#ifndef DDS_TABLES_H_
#define DDS_TABLES_H_

#include <array>
#include <cstdint>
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

// Reads both entry texts (MHz, by NumberFromText), scales them to Hz with
// HzFromMegahertz and computes every word. Pure: reads and writes nothing.
// Throws ArithmeticError in the order a run meets it: the clock's conversion,
// the IF's, the IF word, then the decade words (a clock of 0 is a division by
// zero; an entry too large for a double an overflow).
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

}  // namespace dds

#endif  // DDS_TABLES_H_
