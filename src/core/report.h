// What the tuning words really produce: each word's actual frequency and
// error, the tuning step, and the worst error of words summed from decades as
// the firmware sums them. Computed exactly from the same words as the tables.
#ifndef DDS_REPORT_H_
#define DDS_REPORT_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "exact_binary.h"

namespace dds {

struct ReportRow {
  std::string name;       // "IF", or the decade such as "10 Hz", "10 MHz"
  double requested_hz;    // as the tables use it
  std::uint32_t word;     // as the tables list it
  ExactBinary actual_hz;  // word × clock / 2^32
  ExactBinary error_hz;   // actual - requested
};

// Over every f = sum of d_k × 10^k (digits d_k 0..9, k = 1..7, not all 0),
// whose word the firmware builds as the sum of d_k × (the word of 10^k): the
// largest and smallest error, sum of d_k × (error of 10^k), and the lowest f
// at which each occurs.
struct SummedDecades {
  ExactBinary max_error_hz;
  std::uint64_t max_error_at_hz = 0;
  ExactBinary min_error_hz;
  std::uint64_t min_error_at_hz = 0;
};

struct Report {
  double clock_hz = 0;
  ExactBinary resolution_hz;    // clock / 2^32, the frequency of one word unit
  std::vector<ReportRow> rows;  // the IF (when above 0, as in the files), then 10 Hz up
  SummedDecades summed_decades;
  std::vector<std::string> warnings;  // one sentence each, saying why
};

// The clock above which the AD9851 is driven beyond its rating.
inline constexpr double kAd9851MaxClockHz = 180e6;

// Reads the texts as GenerateTables does and computes the same words; writes
// nothing. Throws what GenerateTables would throw for the arithmetic.
Report MakeReport(std::string_view clock_text, std::string_view if_text);

// A table for people: Hz with 9 decimals (rounded to nearest, ties to even).
std::string ReportText(const Report& report);

// One JSON object: clock_hz, resolution_hz, rows (name, requested_hz, word,
// hex, actual_hz, error_hz), summed_decades (max_error_hz, max_error_at_hz,
// min_error_hz, min_error_at_hz) and warnings. Hz are the nearest doubles.
std::string ReportJson(const Report& report);

}  // namespace dds

#endif  // DDS_REPORT_H_
