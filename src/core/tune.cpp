// SPDX-License-Identifier: MIT
#include "tune.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>

#include "extended.h"
#include "figures.h"
#include "json.h"
#include "summed_decades.h"
#include "tuning.h"
#include "warnings.h"

namespace dds {

namespace {

__extension__ using Wide = unsigned __int128;  // GCC's and clang's, on every target we build

// The page's module (DDS_SMALLEST_CODE) tunes one frequency at a time: it
// leaves out the 128-bit integers' figures, which only a long list needs,
// and takes the rationals' every time, to the same bytes (TuneTest holds
// both paths to them).
#ifdef DDS_SMALLEST_CODE
constexpr bool kSmallestCode = true;
#else
constexpr bool kSmallestCode = false;
#endif

// The word an LO mode sends for the summed word of RF.
Word LoWord(LoMode mode, Word summed, Word if_word) {
  switch (mode) {
    case LoMode::kRfPlusIf:
      return static_cast<Word>(summed + if_word);
    case LoMode::kRfMinusIf:
      return static_cast<Word>(summed - if_word);
    case LoMode::kIfMinusRf:
      break;
  }
  return static_cast<Word>(if_word - summed);
}

// "00" to "99": the digits two at a time, half the dependent divisions of
// one at a time, which a list's JSON of long exact decimals spends most of
// its time in.
constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// Exactly `count` decimal digits of `value` (zeros first) at `out`.
// Precondition: value < 10^count.
void WriteFixedDigits(char* out, std::uint64_t value, int count) {
  // The low half apart: two shorter chains of divisions, which the
  // processor runs side by side.
  if (count > 10) {
    WriteFixedDigits(out + count - 10, value % 10'000'000'000, 10);
    value /= 10'000'000'000;
    count -= 10;
  }
  for (; count >= 2; count -= 2, value /= 100) {
    const std::size_t pair = 2 * static_cast<std::size_t>(value % 100);
    out[count - 2] = kDigitPairs[pair];
    out[count - 1] = kDigitPairs[pair + 1];
  }
  if (count == 1) out[0] = static_cast<char>('0' + static_cast<int>(value));
}

// The decimal digits of `value`, at least `least` of them (zeros first),
// written backwards from `end`; returns the first. 64-bit divisions where
// they do: a 128-bit one is a call of the runtime's.
char* WriteDigits(char* end, Wide value, std::ptrdiff_t least = 1) {
  char* first = end;
  while (value > UINT64_MAX) {
    *--first = static_cast<char>('0' + static_cast<int>(value % 10));
    value /= 10;
  }
  auto rest = static_cast<std::uint64_t>(value);
  for (; rest >= 100; rest /= 100) {
    const std::size_t pair = 2 * static_cast<std::size_t>(rest % 100);
    *--first = kDigitPairs[pair + 1];
    *--first = kDigitPairs[pair];
  }
  if (rest >= 10) {
    const std::size_t pair = 2 * static_cast<std::size_t>(rest);
    *--first = kDigitPairs[pair + 1];
    *--first = kDigitPairs[pair];
  } else {
    *--first = static_cast<char>('0' + static_cast<int>(rest));
  }
  while (end - first < least) *--first = '0';
  return first;
}

void AppendDigits(std::string& out, Wide value) {
  char digits[40];
  char* const end = digits + sizeof digits;
  const char* const first = WriteDigits(end, value);
  out.append(first, static_cast<std::size_t>(end - first));
}

// A key of a tuning in the JSON's list, on its own line as JsonText indents
// it, with what comes before its value: one piece to append, not four.
class KeyLine {
 public:
  constexpr explicit KeyLine(std::string_view name) {
    constexpr std::string_view kBefore = "\n      \"", kAfter = "\": ";
    char* next = std::copy(kBefore.begin(), kBefore.end(), line_);
    next = std::copy(name.begin(), name.end(), next);
    next = std::copy(kAfter.begin(), kAfter.end(), next);
    size_ = static_cast<std::size_t>(next - line_);
  }
  constexpr operator std::string_view() const { return {line_, size_}; }

 private:
  char line_[32]{};
  std::size_t size_ = 0;
};
constexpr KeyLine kRequestedKey("requested_hz"), kLoKey("lo_hz"), kHexKey("hex"), kWordKey("word"),
    kActualKey("actual_hz"), kErrorKey("error_hz"), kDirectWordKey("direct_word"),
    kDirectActualKey("direct_actual_hz"), kDirectErrorKey("direct_error_hz");

// A signed value n / 2^k.
struct Scaled {
  Wide magnitude = 0;
  bool negative = false;
};

// The figures of a long list are most of its cost: as rationals (Rational's
// every step reduces its fraction) 100 000 frequencies take a second. Every
// value here is a whole number over one power of two, 2^k, which the clock,
// the IF and the word set, so the figures come from 128-bit integers where
// the run's values fit in them (every clock and IF that a receiver has), to
// the same digits as FixedText, HzText and JsonNumber give; otherwise from
// rationals.
class Arithmetic {
 public:
  Arithmetic(double clock_hz, const std::optional<TuneLo>& lo) : clock_hz_(clock_hz), lo_(lo) {
    std::uint64_t clock_significand = 0, if_significand = 0;
    int clock_exponent = 0, if_exponent = 0;
    DecomposeDouble(clock_hz, clock_significand, clock_exponent);
    if (lo_) DecomposeDouble(lo_->if_hz, if_significand, if_exponent);
    k_ = std::max(0, kWordBits - clock_exponent);
    if (if_significand != 0) k_ = std::max(k_, -if_exponent);
    const int actual_shift = clock_exponent - kWordBits + k_;  // >= 0
    const int if_shift = if_significand != 0 ? if_exponent + k_ : 0;
    // Actual and target below 2^100: an error times 10^6 stays below 2^121,
    // a fraction times 10 below 2^124.
    constexpr int kFrequencyBits = 27;  // kHighestSummedHz < 2^27
    static_assert(kHighestSummedHz < (std::uint64_t{1} << kFrequencyBits));
    fast_ = k_ <= 100 && kWordBits + 53 + actual_shift <= 100 && kFrequencyBits + k_ + 1 <= 100 &&
            (if_significand == 0 || 53 + if_shift + 1 <= 100);
    if (!fast_) return;
    clock_numerator_ = static_cast<Wide>(clock_significand) << actual_shift;
    if_numerator_ = static_cast<Wide>(if_significand) << if_shift;
  }

  Scaled Target(std::uint64_t requested_hz) const {
    const Wide rf = static_cast<Wide>(requested_hz) << k_;
    if (!lo_) return {rf, false};
    switch (lo_->mode) {
      case LoMode::kRfPlusIf:
        return {rf + if_numerator_, false};
      case LoMode::kRfMinusIf:
        return {rf - if_numerator_, false};
      case LoMode::kIfMinusRf:
        break;
    }
    return {if_numerator_ - rf, false};
  }

  Scaled Actual(Word word) const { return {word * clock_numerator_, false}; }

  static Scaled Difference(const Scaled& a, const Scaled& b) {
    return a.magnitude >= b.magnitude ? Scaled{a.magnitude - b.magnitude, false}
                                      : Scaled{b.magnitude - a.magnitude, true};
  }

  // round(target × 2^32 / clock), ties to even, modulo 2^32: over 2^k the
  // clock is clock_numerator / 2^32, so the word is target / clock_numerator.
  Word DirectWord(std::uint64_t requested_hz) const {
    if (!fast()) {
      const Rational exact = TargetHz(requested_hz) * kWordModulus / ExactValue(clock_hz_);
      return static_cast<Word>((RoundedToEven(exact) % kWordModulus).convert_to<std::uint64_t>());
    }
    const Wide target = Target(requested_hz).magnitude;
    Wide quotient = target / clock_numerator_;
    const Wide twice_rest = 2 * (target % clock_numerator_);
    if (twice_rest > clock_numerator_ || (twice_rest == clock_numerator_ && (quotient & 1) != 0)) {
      ++quotient;
    }
    return static_cast<Word>(quotient);
  }

  Rational TargetHz(std::uint64_t requested_hz) const {
    const Rational rf(requested_hz);
    return lo_ ? RequestedLo(lo_->mode, rf, ExactValue(lo_->if_hz)) : rf;
  }
  Rational ActualHz(Word word) const {
    return Rational(word) * ExactValue(clock_hz_) / kWordModulus;
  }

  bool fast() const { return !kSmallestCode && fast_; }

  // Whether the target is at or above half the clock, clock_numerator × 2^31.
  bool AtOrAboveHalfClock(std::uint64_t requested_hz) const {
    if (fast()) return Target(requested_hz).magnitude >= clock_numerator_ << (kWordBits - 1);
    return TargetHz(requested_hz) * 2 >= ExactValue(clock_hz_);
  }

  // round(value × 10^6), ties to even, of the magnitude.
  Wide Rounded(const Scaled& value) const {
    const Wide scaled = value.magnitude * 1000000;
    Wide whole = scaled >> k_;
    if (k_ > 0) {
      const Wide rest = scaled & ((static_cast<Wide>(1) << k_) - 1);
      const Wide half = static_cast<Wide>(1) << (k_ - 1);
      if (rest > half || (rest == half && (whole & 1) != 0)) ++whole;
    }
    return whole;
  }

  // The length of AppendRounded's text, without writing it.
  std::size_t RoundedSize(const Scaled& value, int places) const {
    const Wide whole = Rounded(value);
    char buffer[48];
    const auto digits = static_cast<std::size_t>(buffer + sizeof buffer -
                                                 WriteDigits(buffer + sizeof buffer, whole));
    const std::size_t before =
        std::max(digits, static_cast<std::size_t>(places) + 1) - static_cast<std::size_t>(places);
    return (value.negative && whole != 0 ? 1 : 0) + before + (before - 1) / 3 + 1 +
           static_cast<std::size_t>(places);
  }

  // round(value × 10^6), its point `places` from the right, grouped: the
  // text of HzText(value) for places 6, and of MilliHzText(value) for 3.
  void AppendRounded(std::string& out, const Scaled& value, int places) const {
    const Wide whole = Rounded(value);
    // The digits, with zeros before them to reach one before the point.
    char digits[48];
    char* const end = digits + sizeof digits;
    const char* const first = WriteDigits(end, whole, places + 1);
    char text[64];
    char* next = text;
    if (value.negative && whole != 0) *next++ = '-';
    const char* const point = end - places;
    for (const char* digit = first; digit < point; ++digit) {
      if (digit > first && (point - digit) % 3 == 0) *next++ = ' ';
      *next++ = *digit;
    }
    *next++ = '.';
    for (const char* digit = point; digit < end; ++digit) *next++ = *digit;
    out.append(text, static_cast<std::size_t>(next - text));
  }

  // The exact decimal of value, as JsonNumberText writes it.
  void AppendExact(std::string& out, const Scaled& value) const {
    if (value.magnitude == 0) {
      out += '0';
      return;
    }
    // In lowest terms: n / 2^k with n odd, or k = 0. Its decimals then end
    // after exactly k digits.
    const auto low = static_cast<std::uint64_t>(value.magnitude);
    const int zeros =
        low != 0 ? std::countr_zero(low)
                 : 64 + std::countr_zero(static_cast<std::uint64_t>(value.magnitude >> 64));
    const int k = k_ - std::min(zeros, k_);
    const Wide magnitude = value.magnitude >> (k_ - k);
    char text[192];
    char* next = text;
    if (value.negative) *next++ = '-';
    char whole[40];
    const char* const first = WriteDigits(whole + sizeof whole, magnitude >> k);
    next = std::copy(first, static_cast<const char*>(whole + sizeof whole), next);
    if (k > 0) {
      *next++ = '.';
      // Many digits at a time: the fraction times 10^chunk stays below 2^127.
      const Wide mask = (static_cast<Wide>(1) << k) - 1;
      const int chunk = std::min(19, 3 * (127 - k) / 10);
      std::uint64_t scale = 1;
      for (int i = 0; i < chunk; ++i) scale *= 10;
      Wide fraction = magnitude & mask;
      for (int left = k; left > 0;) {
        fraction *= scale;
        std::uint64_t digits = static_cast<std::uint64_t>(fraction >> k);
        fraction &= mask;
        char part[19];
        WriteFixedDigits(part, digits, chunk);
        const int take = std::min(chunk, left);
        next = std::copy(part, part + take, next);
        left -= take;
      }
    }
    out.append(text, static_cast<std::size_t>(next - text));
  }

 private:
  double clock_hz_;
  std::optional<TuneLo> lo_;
  int k_ = 0;  // every value here is a numerator over 2^k_
  bool fast_ = false;
  Wide clock_numerator_ = 0;  // clock × 2^k / 2^32: the actual of word 1
  Wide if_numerator_ = 0;     // IF × 2^k
};

// The cells of a tuning in the text's table, in the order of kTuneLoColumns
// but for the kinds of word; kLoCell is empty without an IF.
enum Cell : std::size_t {
  kRequestedCell,
  kLoCell,
  kSummedHexCell,
  kSummedWordCell,
  kSummedActualCell,
  kSummedErrorCell,
  kDirectHexCell,
  kDirectWordCell,
  kDirectActualCell,
  kDirectErrorCell,
  kCellCount
};

// Where each cell of a tuning ends in the text of its cells.
class CellEnds {
 public:
  void push_back(std::size_t end) { ends_[count_++] = end; }
  void clear() { count_ = 0; }
  std::size_t operator[](std::size_t cell) const { return ends_[cell]; }

 private:
  std::array<std::size_t, kCellCount> ends_{};
  std::size_t count_ = 0;
};

// The figures of tunings, the fast way or the exact one, appended to one
// text: a list of many frequencies makes no string for each figure.
class Figuring {
 public:
  explicit Figuring(const Tunings& tunings)
      : tunings_(tunings), arithmetic_(tunings.clock_hz, tunings.lo) {}

  // Appends the cells of `tuning` to `out`, and the end of each to `ends`.
  void AppendCells(std::string& out, CellEnds& ends, const Tuning& tuning) const {
    out += HzText(tuning.requested_hz);
    ends.push_back(out.size());
    if (arithmetic_.fast()) {
      const Scaled target = arithmetic_.Target(tuning.requested_hz);
      if (tunings_.lo) arithmetic_.AppendRounded(out, target, kHzDecimals);
      ends.push_back(out.size());
      for (const Word word : {tuning.word, tuning.direct_word}) {
        const Scaled actual = arithmetic_.Actual(word);
        AppendWord(out, ends, word);
        arithmetic_.AppendRounded(out, actual, kHzDecimals);
        ends.push_back(out.size());
        arithmetic_.AppendRounded(out, Arithmetic::Difference(actual, target), kMilliHzDecimals);
        ends.push_back(out.size());
      }
    } else {
      const Rational target = arithmetic_.TargetHz(tuning.requested_hz);
      if (tunings_.lo) out += HzText(target);
      ends.push_back(out.size());
      for (const Word word : {tuning.word, tuning.direct_word}) {
        const Rational actual = arithmetic_.ActualHz(word);
        AppendWord(out, ends, word);
        out += HzText(actual);
        ends.push_back(out.size());
        out += MilliHzText(actual - target);
        ends.push_back(out.size());
      }
    }
  }

  // The length of each cell of `tuning` as AppendCells writes it, without
  // writing the figures where the fast integers tell their lengths.
  void CellSizes(std::array<std::size_t, kCellCount>& sizes, const Tuning& tuning,
                 std::string& scratch, CellEnds& ends) const {
    if (!arithmetic_.fast()) {
      scratch.clear();
      ends.clear();
      AppendCells(scratch, ends, tuning);
      for (std::size_t i = 0; i < kCellCount; ++i) sizes[i] = ends[i] - (i == 0 ? 0 : ends[i - 1]);
      return;
    }
    const auto digits = [](std::uint64_t value) {
      std::size_t count = 1;
      for (value /= 10; value != 0; value /= 10) ++count;
      return count;
    };
    const std::size_t requested = digits(tuning.requested_hz);
    sizes[kRequestedCell] = requested + (requested - 1) / 3;
    const Scaled target = arithmetic_.Target(tuning.requested_hz);
    sizes[kLoCell] = tunings_.lo ? arithmetic_.RoundedSize(target, kHzDecimals) : 0;
    std::size_t cell = kSummedHexCell;
    for (const Word word : {tuning.word, tuning.direct_word}) {
      const Scaled actual = arithmetic_.Actual(word);
      sizes[cell++] = kWordBits / 4;
      sizes[cell++] = digits(word);
      sizes[cell++] = arithmetic_.RoundedSize(actual, kHzDecimals);
      sizes[cell++] =
          arithmetic_.RoundedSize(Arithmetic::Difference(actual, target), kMilliHzDecimals);
    }
  }

  // Appends the tuning's JSON object, as JsonText lays it out in the list.
  void AppendJson(std::string& out, const Tuning& tuning) const {
    // Each key's whole line before its value at once (KeyLine).
    const auto key = [&](std::string_view line) { out += line; };
    out += "    {";
    key(kRequestedKey);
    AppendDigits(out, tuning.requested_hz);
    out += ',';
    if (arithmetic_.fast()) {
      const Scaled target = arithmetic_.Target(tuning.requested_hz);
      if (tunings_.lo) {
        key(kLoKey);
        arithmetic_.AppendExact(out, target);
        out += ',';
      }
      const auto figures = [&](Word word, std::string_view actual_key, std::string_view error_key) {
        const Scaled actual = arithmetic_.Actual(word);
        key(actual_key);
        arithmetic_.AppendExact(out, actual);
        out += ',';
        key(error_key);
        arithmetic_.AppendExact(out, Arithmetic::Difference(actual, target));
      };
      AppendWordJson(out, key, tuning.word, true);
      figures(tuning.word, kActualKey, kErrorKey);
      out += ',';
      AppendWordJson(out, key, tuning.direct_word, false);
      figures(tuning.direct_word, kDirectActualKey, kDirectErrorKey);
    } else {
      const Rational target = arithmetic_.TargetHz(tuning.requested_hz);
      if (tunings_.lo) {
        key(kLoKey);
        out += JsonNumberText(target) + ',';
      }
      const auto figures = [&](Word word, std::string_view actual_key, std::string_view error_key) {
        const Rational actual = arithmetic_.ActualHz(word);
        key(actual_key);
        out += JsonNumberText(actual) + ',';
        key(error_key);
        out += JsonNumberText(actual - target);
      };
      AppendWordJson(out, key, tuning.word, true);
      figures(tuning.word, kActualKey, kErrorKey);
      out += ',';
      AppendWordJson(out, key, tuning.direct_word, false);
      figures(tuning.direct_word, kDirectActualKey, kDirectErrorKey);
    }
    out += "\n    }";
  }

  const Arithmetic& arithmetic() const { return arithmetic_; }

 private:
  static void AppendWord(std::string& out, CellEnds& ends, Word word) {
    out += HexWord(word);
    ends.push_back(out.size());
    AppendDigits(out, word);
    ends.push_back(out.size());
  }

  // "hex" and "word" of the summed word, "direct_word" of the direct one.
  template <typename Key>
  static void AppendWordJson(std::string& out, const Key& key, Word word, bool summed) {
    if (summed) {
      key(kHexKey);
      out += '"';
      out += HexWord(word);
      out += "\",";
      key(kWordKey);
    } else {
      key(kDirectWordKey);
    }
    AppendDigits(out, word);
    out += ',';
  }

  const Tunings& tunings_;
  Arithmetic arithmetic_;
};

// "30 MHz" of a whole number of Hz, as the plan's warnings write MHz.
std::string Megahertz(const Rational& hz) { return MegahertzText(hz) + " MHz"; }

// The frequencies (or LOs) at or above half the clock, in one warning.
std::optional<std::string> AliasWarning(const Tunings& tunings, const Arithmetic& arithmetic) {
  std::size_t count = 0;
  const Tuning* first = nullptr;
  for (const Tuning& tuning : tunings.tunings) {
    if (!arithmetic.AtOrAboveHalfClock(tuning.requested_hz)) continue;
    if (count++ == 0) first = &tuning;
  }
  if (count == 0) return std::nullopt;
  const Rational half = ExactValue(tunings.clock_hz) / 2;
  const std::string rf = Megahertz(Rational(first->requested_hz));
  const std::string where = "at or above half the clock, " + Megahertz(half) +
                            ", where the synthesizer's output is an alias";
  if (!tunings.lo) {
    if (count == 1) return "The frequency " + rf + " is " + where + ".";
    return std::to_string(count) + " of the frequencies, the first of them " + rf + ", are " +
           where + ".";
  }
  const std::string lo = Megahertz(arithmetic.TargetHz(first->requested_hz));
  if (count == 1) return "The LO of " + rf + ", " + lo + ", is " + where + ", not the LO.";
  return "The LO of " + std::to_string(count) + " of the frequencies, the first of them " + rf +
         " (its LO " + lo + "), is " + where + ", not the LO.";
}

}  // namespace

Tunings MakeTunings(const Tables& tables, std::optional<LoMode> lo,
                    const std::vector<std::uint64_t>& frequencies_hz) {
  Tunings tunings;
  tunings.clock_hz = tables.clock_hz;
  if (lo) tunings.lo = TuneLo{tables.if_hz, *lo};
  tunings.warnings = TableWarnings(tables);
  const DecadeWords words = DecadeWordValues(tables);
  const Word if_word = tables.if_word ? tables.if_word->word : 0;
  const Arithmetic arithmetic(tunings.clock_hz, tunings.lo);
  tunings.tunings.reserve(frequencies_hz.size());
  for (const std::uint64_t f : frequencies_hz) {
    assert(f % 10 == 0 && f >= kLowestSummedHz && f <= kHighestSummedHz);
    const Word summed = SummedWord(words, f);
    tunings.tunings.push_back(
        {f, lo ? LoWord(*lo, summed, if_word) : summed, arithmetic.DirectWord(f)});
  }
  if (std::optional<std::string> warning = AliasWarning(tunings, arithmetic)) {
    tunings.warnings.push_back(std::move(*warning));
  }
  return tunings;
}

Rational TargetHz(const Tunings& tunings, const Tuning& tuning) {
  return Arithmetic(tunings.clock_hz, tunings.lo).TargetHz(tuning.requested_hz);
}

Rational ActualHz(const Tunings& tunings, Word word) {
  return Rational(word) * ExactValue(tunings.clock_hz) / kWordModulus;
}

std::vector<TuningFigures> MakeTuningFigures(const Tunings& tunings) {
  const Figuring figuring(tunings);
  std::vector<TuningFigures> figures;
  figures.reserve(tunings.tunings.size());
  std::string cells;
  CellEnds ends;
  for (const Tuning& tuning : tunings.tunings) {
    cells.clear();
    ends.clear();
    figuring.AppendCells(cells, ends, tuning);
    const auto cell = [&](Cell i) {
      const std::size_t begin = i == 0 ? 0 : ends[i - 1];
      return cells.substr(begin, ends[i] - begin);
    };
    figures.push_back({cell(kRequestedCell),
                       cell(kLoCell),
                       {cell(kSummedHexCell), cell(kSummedWordCell), cell(kSummedActualCell),
                        cell(kSummedErrorCell)},
                       {cell(kDirectHexCell), cell(kDirectWordCell), cell(kDirectActualCell),
                        cell(kDirectErrorCell)}});
  }
  return figures;
}

std::string TuningsText(const Tunings& tunings) {
  const Rational clock = ExactValue(tunings.clock_hz);
  std::string out = "Clock:        " + HzText(clock) + " Hz\n";
  out += "Tuning step:  " + SignificantText(clock / kWordModulus, 6) + " Hz (clock / 2^" +
         std::to_string(kWordBits) + ")\n";
  if (tunings.lo) {
    out += "IF:           " + HzText(ExactValue(tunings.lo->if_hz)) + " Hz\n";
    out += "LO mode:      " + std::string(LoModeName(tunings.lo->mode)) + " (" +
           std::string(LoFormula(tunings.lo->mode)) + ")\n";
  }
  out += tunings.lo
             ? "\nSummed: the LO's word that the firmware sends, the decade words of RF and the\n"
               "IF word added up modulo 2^32.\n"
               "Direct: round(LO * 2^32 / clock), the nearest word to the LO.\n\n"
             : "\nSummed: the word the firmware sends, its decade words added up modulo 2^32.\n"
               "Direct: round(f * 2^32 / clock), the nearest word.\n\n";

  // The table: each column as wide as its widest cell, the kind of word to
  // the left and the figures to the right, as Columns lays them out. A list
  // may hold a million frequencies, so there is no string for each cell: the
  // widths come from the cells' lengths, and then the cells of one tuning at
  // a time are written into the lines.
  const Figuring figuring(tunings);
  std::string cells;
  CellEnds ends;
  const auto make_cells = [&](const Tuning& tuning) {
    cells.clear();
    ends.clear();
    figuring.AppendCells(cells, ends, tuning);
  };
  const auto cell = [&](std::size_t i) {
    const std::size_t begin = i == 0 ? 0 : ends[i - 1];
    return std::string_view(cells).substr(begin, ends[i] - begin);
  };

  const bool lo = tunings.lo.has_value();
  std::vector<std::string_view> names(kTuneColumns.begin(), kTuneColumns.end());
  if (lo) names.assign(kTuneLoColumns.begin(), kTuneLoColumns.end());
  // The table's columns, each the cell it shows in the summed word's row and
  // in the direct word's (kCellCount for none).
  struct Column {
    std::size_t summed, direct;
  };
  std::vector<Column> columns;
  columns.reserve(names.size());
  columns.push_back({kRequestedCell, kCellCount});
  if (lo) columns.push_back({kLoCell, kCellCount});
  const std::size_t kind = columns.size();  // the column of "summed" and "direct"
  columns.push_back({kCellCount, kCellCount});
  columns.push_back({kSummedHexCell, kDirectHexCell});
  columns.push_back({kSummedWordCell, kDirectWordCell});
  columns.push_back({kSummedActualCell, kDirectActualCell});
  columns.push_back({kSummedErrorCell, kDirectErrorCell});
  std::vector<std::size_t> width(columns.size());
  for (std::size_t c = 0; c < columns.size(); ++c) width[c] = names[c].size();
  width[kind] = std::max<std::size_t>(width[kind], 6);
  std::array<std::size_t, kCellCount> sizes{};
  for (const Tuning& tuning : tunings.tunings) {
    figuring.CellSizes(sizes, tuning, cells, ends);
    for (std::size_t c = 0; c < columns.size(); ++c) {
      for (const std::size_t i : {columns[c].summed, columns[c].direct}) {
        if (i != kCellCount) width[c] = std::max(width[c], sizes[i]);
      }
    }
  }
  std::size_t line_size = 1;
  for (const std::size_t w : width) line_size += w + 2;
  out.reserve(out.size() + (2 * tunings.tunings.size() + 1) * line_size);
  const auto line = [&](const auto& text_of) {
    const std::size_t start = out.size();
    for (std::size_t c = 0; c < columns.size(); ++c) {
      if (c > 0) out += "  ";
      const std::string_view text = text_of(c);
      const std::size_t pad = width[c] - text.size();
      if (c != kind) out.append(pad, ' ');
      out += text;
      if (c == kind) out.append(pad, ' ');
    }
    const std::size_t last = out.find_last_not_of(' ');
    out.resize(last == std::string::npos || last < start ? start : last + 1);
    out += '\n';
  };
  line([&](std::size_t c) { return names[c]; });
  for (const Tuning& tuning : tunings.tunings) {
    make_cells(tuning);
    for (const bool summed : {true, false}) {
      line([&](std::size_t c) -> std::string_view {
        if (c == kind) return summed ? "summed" : "direct";
        const std::size_t i = summed ? columns[c].summed : columns[c].direct;
        return i == kCellCount ? std::string_view() : cell(i);
      });
    }
  }
  return out;
}

std::string TuningsJson(const Tunings& tunings) {
  // The rest by JsonText, and the list, which may hold a million tunings,
  // written straight into the text where JsonText leaves room for it: at the
  // key of the list, found by its line, as no string holds a line end.
  const std::string rest = JsonText({
      {"schema", kJsonSchema},
      {"clock_hz", JsonNumber(ExactValue(tunings.clock_hz))},
      {"tunings", JsonRaw("")},
      {"warnings", tunings.warnings},
  });
  constexpr std::string_view kKey = "\n  \"tunings\": ";
  const std::size_t at = rest.find(kKey) + kKey.size();
  const Figuring figuring(tunings);
  std::string out;
  out.reserve(rest.size() + 4 + tunings.tunings.size() * 512);
  out.append(rest, 0, at);
  out += '[';
  for (std::size_t i = 0; i < tunings.tunings.size(); ++i) {
    out += i == 0 ? "\n" : ",\n";
    figuring.AppendJson(out, tunings.tunings[i]);
  }
  out += tunings.tunings.empty() ? "]" : "\n  ]";
  out.append(rest, at);
  return out;
}

}  // namespace dds
