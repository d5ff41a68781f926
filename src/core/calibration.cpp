// SPDX-License-Identifier: MIT
#include "calibration.h"

#include <array>

#include "json.h"
#include "summed_decades.h"
#include "text.h"
#include "tuning.h"
#include "warnings.h"

namespace dds {

namespace {

constexpr int kDecimals = 9;

std::string Hz(const Rational& value) { return FixedText(value, kDecimals); }

}  // namespace

std::optional<std::uint64_t> FirmwareFrequency(const Rational& hz) {
  // To nearest, ties to even: floor(hz + 1/2), one less on an exact tie that lands odd.
  Integer whole = Floor(hz + Rational(1, 2));
  if (Rational(whole) - hz == Rational(1, 2) && bit_test(whole, 0)) --whole;
  if (whole < kLowestSummedHz || whole > kHighestSummedHz || whole % 10 != 0) return std::nullopt;
  return whole.convert_to<std::uint64_t>();
}

Calibration Calibrate(const Tables& tables, std::uint64_t set_hz, double measured_hz) {
  Calibration calibration;
  calibration.nominal_clock_hz = tables.clock_hz;
  calibration.set_hz = set_hz;
  calibration.measured_hz = measured_hz;
  calibration.word = SummedWord(DecadeWordValues(tables), set_hz);
  if (measured_hz == 0) {
    throw CalibrationError("A measured frequency of 0 gives no clock.");
  }
  if (calibration.word == 0) {
    throw CalibrationError("The firmware's word for " + std::to_string(set_hz) +
                           " Hz is 0 at this clock, so no measurement of it gives the clock.");
  }
  const Rational nominal = ExactValue(tables.clock_hz);
  const Rational two32 = PowerOfTwo(32);
  calibration.expected_hz = Rational(calibration.word) * nominal / two32;
  calibration.clock_hz = ExactValue(measured_hz) * two32 / calibration.word;
  calibration.offset_hz = calibration.clock_hz - nominal;
  calibration.offset_ppm = calibration.offset_hz / nominal * 1000000;

  calibration.warnings = TableWarnings(tables);
  if (Rational(set_hz) * 2 >= nominal) {
    calibration.warnings.push_back(
        "The set frequency is at or above half the clock, where the synthesizer's output is an "
        "alias: the counter may have read another frequency than the one the word makes.");
  }
  return calibration;
}

std::string ClockMegahertzText(const Calibration& calibration) {
  return FixedText(calibration.clock_hz / 1000000, kDecimals);
}

std::string CalibrationText(const Calibration& c) {
  std::string out;
  out += "Nominal clock:  " + Hz(ExactValue(c.nominal_clock_hz)) + " Hz\n";
  out += "Set to:         " + std::to_string(c.set_hz) + " Hz, word " + HexWord(c.word) + " (" +
         std::to_string(c.word) + ") as the firmware sums it\n";
  out += "Expected:       " + Hz(c.expected_hz) + " Hz, that word at the nominal clock\n";
  out += "Measured:       " + Hz(ExactValue(c.measured_hz)) + " Hz\n";
  out += "True clock:     " + Hz(c.clock_hz) + " Hz\n";
  out += "Offset:         " + Hz(c.offset_hz) + " Hz, " + FixedText(c.offset_ppm, kDecimals) +
         " ppm\n";
  out += "\nThe clock to type into the window or to give --clock: " + ClockMegahertzText(c) + "\n";
  for (const std::string& warning : c.warnings) {
    out += '\n';
    out += Wrapped("Warning: " + warning, 78, 9);
  }
  return out;
}

std::string CalibrationJson(const Calibration& c) {
  const nlohmann::ordered_json json = {
      {"nominal_clock_hz", c.nominal_clock_hz},
      {"set_hz", c.set_hz},
      {"word", c.word},
      {"expected_hz", NearestDouble(c.expected_hz)},
      {"measured_hz", c.measured_hz},
      {"clock_hz", NearestDouble(c.clock_hz)},
      {"clock_mhz", ClockMegahertzText(c)},
      {"offset_hz", NearestDouble(c.offset_hz)},
      {"offset_ppm", NearestDouble(c.offset_ppm)},
      {"warnings", c.warnings},
  };
  return JsonText(json);
}

}  // namespace dds
