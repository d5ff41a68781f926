// The two assembler include files of the firmware and the run that writes them.
//
// Both files are ASCII with CR LF after every line, the last (empty) one too:
// a comment header, then four `retlw` lines a word, least significant byte
// first, and an empty line after each word.
#ifndef DDS_TABLES_H_
#define DDS_TABLES_H_

#include <filesystem>
#include <string>
#include <string_view>

namespace dds {

inline constexpr std::string_view kCompletionMessage =
    "Now you can compile source code with MPASM.";
inline constexpr std::string_view kIfTableFile = "iftable.inc";
inline constexpr std::string_view kDecadesTableFile = "decades.inc";

// The decades that decades.inc lists, in its order.
inline constexpr int kDecades[] = {10, 100, 1000, 10000, 100000, 1000000, 10000000};

// The 12 lines of iftable.inc for `if_hz` at `clock_hz` (IfTuningWord). The
// first word line carries the IF in Hz with three decimals (ties to even on
// the exact binary value), right-aligned in 16 characters or wider if needed.
// Throws the ArithmeticError of IfTuningWord.
std::string IfTableText(double clock_hz, double if_hz);

// The 42 lines of decades.inc at `clock_hz` (DecadeTuningWord of each decade).
// Throws the ArithmeticError of DecadeTuningWord.
std::string DecadesTableText(double clock_hz);

// One Calculate run: converts both entry texts (MHz, read by NumberFromText)
// to Hz with HzFromMegahertz, writes iftable.inc if the IF is above 0 (else
// leaves it alone, content and time stamp), then writes decades.inc, both in
// `directory` (empty: the current directory).
//
// Each file's words are computed before its file is touched, and each file is
// replaced whole (WriteWholeFile), so a failed run leaves no partial or empty
// file: a file keeps its earlier content unless it was completed by this run.
// Throws ArithmeticError (a clock of 0 is a division by zero; an entry too
// large for a double an overflow) or FileError; returns normally when done,
// and the caller shows kCompletionMessage.
void GenerateTables(std::string_view clock_text, std::string_view if_text,
                    const std::filesystem::path& directory = {});

}  // namespace dds

#endif  // DDS_TABLES_H_
