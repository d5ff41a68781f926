// SPDX-License-Identifier: MIT
#include "uses.h"

#include <initializer_list>

#include "entry.h"
#include "entry_error.h"
#include "exact.h"
#include "extended.h"
#include "figures.h"
#include "summed_decades.h"
#include "table_text.h"
#include "text.h"
#include "tuning.h"
#include "warnings.h"

namespace dds {

namespace {

// An entry and its text beginning a sentence: `The clock "5O"`.
std::string Named(std::string_view name, std::string_view text) {
  return Capitalized(QuotedEntry(name, text));
}

// The entries' warnings before the `later` ones.
std::vector<std::string> WithEntryWarnings(std::initializer_list<Entry> entries,
                                           std::vector<std::string> later) {
  std::vector<std::string> warnings = EntryWarnings(entries);
  warnings.insert(warnings.end(), std::make_move_iterator(later.begin()),
                  std::make_move_iterator(later.end()));
  return warnings;
}

// Hz of an entry, exactly, read as every entry is.
Rational HzOf(std::string_view name, std::string_view text) {
  return ExactValue(EntryHz(name, text));
}

std::string Range() {
  return HzText(kLowestSummedHz) + " Hz to " + HzText(kHighestSummedHz) + " Hz";
}

// The band of the edges as typed, rounded inward to 10 Hz; an edge not given
// is the usable band's (UsableBand; without one, the firmware's whole range),
// and with neither given there is no band to read: the use takes its default.
std::optional<Band> ChosenBand(const std::optional<std::string_view>& from_text,
                               const std::optional<std::string_view>& to_text, double clock_hz) {
  if (!from_text && !to_text) return std::nullopt;
  const std::optional<Band> usable = UsableBand(clock_hz);
  const Rational from = from_text ? HzOf(kFromEntry, *from_text)
                                  : Rational(usable ? usable->from_hz : kLowestSummedHz);
  const Rational to =
      to_text ? HzOf(kToEntry, *to_text) : Rational(usable ? usable->to_hz : kHighestSummedHz);
  if (std::optional<Band> band = BandWithin(from, to)) return band;

  // The defaults lie within the range: only a given edge can leave it.
  if (from_text && !BandWithin(from, kHighestSummedHz)) {
    throw EntryError(Named(kFromEntry, *from_text) + " is " + HzText(from) +
                     " Hz, but the band must lie within " + Range() + ".");
  }
  if (to_text && !BandWithin(kLowestSummedHz, to)) {
    throw EntryError(Named(kToEntry, *to_text) + " is " + HzText(to) +
                     " Hz, but the band must lie within " + Range() + ".");
  }
  const auto edge = [](std::string_view name, const std::optional<std::string_view>& text) {
    return text ? "(" + QuotedEntry(name, *text) + ")" : std::string("(the default)");
  };
  throw EntryError("The band from " + HzText(from) + " Hz " + edge(kFromEntry, from_text) + " to " +
                   HzText(to) + " Hz " + edge(kToEntry, to_text) + " holds no multiple of 10 Hz.");
}

}  // namespace

Calculation Calculate(const CalculationEntries& entries, TableFiles which) {
  Calculation calculation;
  calculation.tables = ComputeTables(entries.clock, entries.intermediate);
  calculation.files = OutputFiles(calculation.tables, which);
  calculation.warnings =
      WithEntryWarnings({{kClockEntry, entries.clock}, {kIfEntry, entries.intermediate}},
                        TableWarnings(calculation.tables));
  return calculation;
}

Report MakeReport(const ReportEntries& entries) {
  const Tables tables = ComputeTables(entries.clock, entries.intermediate);
  Report report = MakeReport(tables, ChosenBand(entries.from, entries.to, tables.clock_hz));
  report.warnings = WithEntryWarnings({{kClockEntry, entries.clock},
                                       {kIfEntry, entries.intermediate},
                                       {kFromEntry, entries.from.value_or("")},
                                       {kToEntry, entries.to.value_or("")}},
                                      std::move(report.warnings));
  return report;
}

Calibration Calibrate(const CalibrationEntries& entries) {
  const Tables tables = ComputeClockTables(entries.clock);
  const Rational set_hz = HzOf(kSetEntry, entries.set);
  const std::optional<std::uint64_t> set = FirmwareFrequency(set_hz);
  if (!set) {
    throw EntryError(Named(kSetEntry, entries.set) + " is " + HzText(set_hz) +
                     " Hz, but the firmware tunes only to multiples of 10 Hz from " + Range() +
                     ".");
  }
  const double measured_hz = EntryHz(kMeasuredEntry, entries.measured);
  if (measured_hz == 0) {
    throw CalibrationError(ZeroEntry(kMeasuredEntry, entries.measured) + ", which gives no clock.");
  }
  Calibration calibration = Calibrate(tables, *set, measured_hz);
  calibration.warnings =
      WithEntryWarnings({{kClockEntry, entries.clock},
                         {kSetEntry, entries.set},
                         {kMeasuredEntry, entries.measured, MeasuredInHz(*set, measured_hz)}},
                        std::move(calibration.warnings));
  return calibration;
}

Plan MakePlan(const PlanEntries& entries) {
  const Tables tables = ComputeTables(entries.clock, entries.intermediate);
  // Both edges are given, so there is always a band or an EntryError.
  const Band band = *ChosenBand(entries.from, entries.to, tables.clock_hz);
  Plan plan = MakePlan(tables, LoModeFromText(entries.lo), band, RegionFromText(entries.region));
  plan.warnings = WithEntryWarnings({{kClockEntry, entries.clock},
                                     {kIfEntry, entries.intermediate},
                                     {kFromEntry, entries.from},
                                     {kToEntry, entries.to}},
                                    std::move(plan.warnings));
  return plan;
}

Check CheckTables(const CheckEntries& entries) {
  // Every size first, as the command line refuses a file too large as it
  // reads it, before the next; then what the bytes are.
  for (const TableSource& file : entries.files) RefuseOversizedTable(file);
  for (const TableSource& file : entries.files) RefuseWideText(file);
  if (!entries.clock) return CheckFiles(entries.files, std::nullopt, entries.order);
  const std::string_view text = *entries.clock;
  const GivenClock clock{EntryHz(kClockEntry, text), EntryMegahertz(kClockEntry, text)};
  // The same fault as a clock of 0 is in every other use, which divides by it.
  if (clock.hz == 0) throw DivisionByZeroError(ZeroEntry(kClockEntry, text));
  Check check = CheckFiles(entries.files, clock, entries.order);
  check.warnings = WithEntryWarnings({{kClockEntry, text}}, std::move(check.warnings));
  return check;
}

}  // namespace dds
