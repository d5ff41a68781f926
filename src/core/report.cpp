#include "report.h"

#include <nlohmann/json.hpp>

#include <iomanip>
#include <sstream>

#include "tables.h"
#include "tuning.h"

namespace dds {

namespace {

constexpr int kDecimals = 9;

std::string DecadeName(int decade) {
  if (decade >= 1000000) return std::to_string(decade / 1000000) + " MHz";
  if (decade >= 1000) return std::to_string(decade / 1000) + " kHz";
  return std::to_string(decade) + " Hz";
}

ReportRow Row(std::string name, double clock_hz, double requested_hz, std::uint32_t word) {
  const ExactBinary actual =
      (ExactBinary::FromInteger(word) * ExactBinary::FromDouble(clock_hz)).TimesPowerOfTwo(-32);
  return {std::move(name), requested_hz, word, actual,
          actual - ExactBinary::FromDouble(requested_hz)};
}

// The error is linear in the digits, so each extreme takes digit 9 where the
// decade's error has the wanted sign and 0 elsewhere; when no decade's error
// has that sign, the nearest to it is a single digit 1 on the best decade.
// `sign` is +1 for the largest error, -1 for the smallest.
void Extreme(const std::vector<ReportRow>& decades, int sign, ExactBinary& error,
             std::uint64_t& at_hz) {
  const ExactBinary nine = ExactBinary::FromInteger(9);
  error = ExactBinary();
  at_hz = 0;
  std::uint64_t decade = 10;
  for (const ReportRow& row : decades) {
    if ((sign > 0 && row.error_hz > ExactBinary()) || (sign < 0 && row.error_hz < ExactBinary())) {
      error = error + nine * row.error_hz;
      at_hz += 9 * decade;
    }
    decade *= 10;
  }
  if (at_hz != 0) return;
  decade = 10;
  for (const ReportRow& row : decades) {
    const bool better = sign > 0 ? row.error_hz > error : row.error_hz < error;
    if (at_hz == 0 || better) {
      error = row.error_hz;
      at_hz = decade;
    }
    decade *= 10;
  }
}

std::string Hz(const ExactBinary& value) { return value.ToFixed(kDecimals); }
std::string Hz(double value) { return Hz(ExactBinary::FromDouble(value)); }

}  // namespace

Report MakeReport(std::string_view clock_text, std::string_view if_text) {
  const Tables tables = ComputeTables(clock_text, if_text);
  Report report;
  report.clock_hz = tables.clock_hz;
  report.resolution_hz = ExactBinary::FromDouble(report.clock_hz).TimesPowerOfTwo(-32);

  if (tables.if_word) {
    report.rows.push_back(Row("IF", report.clock_hz, tables.if_hz, tables.if_word->word));
    if (tables.if_word->wrapped) {
      report.warnings.push_back(
          "The IF word wrapped: the IF is at or above the clock (to within half a tuning step), "
          "so only the low 32 bits of its word remain.");
    }
    if (tables.if_hz > report.clock_hz / 2) {
      report.warnings.push_back(
          "The IF is above half the clock, so the synthesizer's output there is an alias.");
    }
  }
  std::vector<ReportRow> decades;
  for (std::size_t i = 0; i < std::size(kDecades); ++i) {
    decades.push_back(
        Row(DecadeName(kDecades[i]), report.clock_hz, kDecades[i], tables.decade_words[i].word));
  }
  if (report.clock_hz > kAd9851MaxClockHz) {
    report.warnings.push_back("The clock is above the AD9851's maximum of 180 MHz.");
  }
  SummedDecades& summed = report.summed_decades;
  Extreme(decades, +1, summed.max_error_hz, summed.max_error_at_hz);
  Extreme(decades, -1, summed.min_error_hz, summed.min_error_at_hz);
  report.rows.insert(report.rows.end(), decades.begin(), decades.end());
  return report;
}

std::string ReportText(const Report& report) {
  std::ostringstream out;
  out << "Clock:        " << Hz(report.clock_hz) << " Hz\n";
  out << "Tuning step:  " << report.resolution_hz.ToFixed(15) << " Hz (clock / 2^32)\n\n";
  out << std::left << std::setw(8) << "Word" << std::right << std::setw(22) << "Requested Hz"
      << std::setw(10) << "Hex" << std::setw(12) << "Decimal" << std::setw(24) << "Actual Hz"
      << std::setw(16) << "Error Hz" << '\n';
  for (const ReportRow& row : report.rows) {
    out << std::left << std::setw(8) << row.name << std::right << std::setw(22)
        << Hz(row.requested_hz) << std::setw(10) << HexWord(row.word) << std::setw(12) << row.word
        << std::setw(24) << Hz(row.actual_hz) << std::setw(16) << Hz(row.error_hz) << '\n';
  }
  const SummedDecades& summed = report.summed_decades;
  out << "\nSummed decades, 10 Hz to 99999990 Hz:\n";
  out << "  largest error:  " << Hz(summed.max_error_hz) << " Hz at " << summed.max_error_at_hz
      << " Hz\n";
  out << "  smallest error: " << Hz(summed.min_error_hz) << " Hz at " << summed.min_error_at_hz
      << " Hz\n";
  for (const std::string& warning : report.warnings) out << "\nWarning: " << warning;
  if (!report.warnings.empty()) out << '\n';
  return out.str();
}

std::string ReportJson(const Report& report) {
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  for (const ReportRow& row : report.rows) {
    rows.push_back({{"name", row.name},
                    {"requested_hz", row.requested_hz},
                    {"word", row.word},
                    {"hex", HexWord(row.word)},
                    {"actual_hz", row.actual_hz.ToDouble()},
                    {"error_hz", row.error_hz.ToDouble()}});
  }
  const SummedDecades& summed = report.summed_decades;
  const nlohmann::ordered_json json = {
      {"clock_hz", report.clock_hz},
      {"resolution_hz", report.resolution_hz.ToDouble()},
      {"rows", rows},
      {"summed_decades",
       {{"max_error_hz", summed.max_error_hz.ToDouble()},
        {"max_error_at_hz", summed.max_error_at_hz},
        {"min_error_hz", summed.min_error_hz.ToDouble()},
        {"min_error_at_hz", summed.min_error_at_hz}}},
      {"warnings", report.warnings},
  };
  return json.dump(2) + "\n";
}

}  // namespace dds
