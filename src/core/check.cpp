// SPDX-License-Identifier: MIT
#include "check.h"

#include <algorithm>

#include "Lines.h"
#include "figures.h"
#include "json.h"
#include "synthesizer.h"
#include "text.h"
#include "tuning.h"
#include "warnings.h"

namespace dds {

namespace {

constexpr int kDecimals = 3;

// Clocks above 0 Hz; while words are intersected the upper end may be open-ended.
struct Span {
  bool empty = false;
  Rational from = 0;
  bool from_included = false;
  std::optional<Rational> to;
  bool to_included = false;
};

// The clocks at which `word` is `hz` rounded to nearest, ties to even: where
// hz × 2^32 / clock lies within half a unit of the word, its ends included
// for an even word (a tie goes to it) and left out for an odd one.
Span NearestSpan(Word word, const Rational& hz) {
  const Rational scaled = hz * kWordModulus;
  const bool even = word % 2 == 0;
  Span span{false, scaled / (Rational(word) + Rational(1, 2)), even, std::nullopt, even};
  if (word > 0) span.to = scaled / (Rational(word) - Rational(1, 2));
  return span;
}

// The clocks at which `word` is `hz` truncated: word <= hz × 2^32 / clock < word + 1.
Span FloorSpan(Word word, const Rational& hz) {
  const Rational scaled = hz * kWordModulus;
  Span span{false, scaled / (Rational(word) + 1), false, std::nullopt, true};
  if (word > 0) span.to = scaled / Rational(word);
  return span;
}

Span EmptySpan() {
  Span span;
  span.empty = true;
  return span;
}

Span Intersection(const Span& a, const Span& b) {
  if (a.empty || b.empty) return EmptySpan();
  Span span = a;
  if (b.from > span.from || (b.from == span.from && !b.from_included)) {
    span.from = b.from;
    span.from_included = b.from_included;
  }
  if (b.to && (!span.to || *b.to < *span.to || (*b.to == *span.to && !b.to_included))) {
    span.to = b.to;
    span.to_included = b.to_included;
  }
  if (span.to && (span.from > *span.to ||
                  (span.from == *span.to && !(span.from_included && span.to_included)))) {
    return EmptySpan();
  }
  return span;
}

bool Contains(const Span& span, const Rational& clock) {
  if (span.empty) return false;
  const bool above = clock > span.from || (clock == span.from && span.from_included);
  const bool below = !span.to || clock < *span.to || (clock == *span.to && span.to_included);
  return above && below;
}

// The clocks on which the most spans agree, and how many those are; none
// where two different sets of spans agree as often (the clock is then
// ambiguous) or none agree at all.
struct Meeting {
  Span span;
  std::size_t count = 0;
};

std::optional<Meeting> BestMeeting(const std::vector<Span>& spans) {
  // Coverage changes only at the spans' ends, so it is counted at places
  // 2k (the k-th end itself) and 2k + 1 (the open gap after it): exact, and
  // in one sort and one sweep however many words there are.
  std::vector<Rational> ends;
  for (const Span& span : spans) {
    if (span.empty) continue;
    ends.push_back(span.from);
    if (span.to) ends.push_back(*span.to);
  }
  if (ends.empty()) return std::nullopt;
  std::sort(ends.begin(), ends.end());
  ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
  const auto place = [&](const Rational& end) {
    return 2 * static_cast<std::ptrdiff_t>(std::lower_bound(ends.begin(), ends.end(), end) -
                                           ends.begin());
  };
  const std::ptrdiff_t places = 2 * static_cast<std::ptrdiff_t>(ends.size());
  std::vector<std::pair<std::ptrdiff_t, std::ptrdiff_t>>
      covered;  // first and last place of each span
  std::vector<std::ptrdiff_t> change(static_cast<std::size_t>(places) + 1);
  for (const Span& span : spans) {
    if (span.empty) {
      covered.push_back({1, 0});
      continue;
    }
    const std::ptrdiff_t first = place(span.from) + (span.from_included ? 0 : 1);
    const std::ptrdiff_t last = span.to ? place(*span.to) - (span.to_included ? 0 : 1) : places - 1;
    covered.push_back({first, last});
    if (first > last) continue;
    ++change[static_cast<std::size_t>(first)];
    --change[static_cast<std::size_t>(last) + 1];
  }
  std::vector<std::ptrdiff_t> count(static_cast<std::size_t>(places));
  std::ptrdiff_t running = 0, best = 0;
  for (std::size_t at = 0; at < count.size(); ++at)
    best = std::max(best, count[at] = running += change[at]);
  if (best == 0) return std::nullopt;
  const auto from =
      static_cast<std::ptrdiff_t>(std::find(count.begin(), count.end(), best) - count.begin());
  const auto to =
      static_cast<std::ptrdiff_t>(count.rend() - std::find(count.rbegin(), count.rend(), best)) - 1;
  // One set of spans agrees most only if its places are one run that no span
  // enters or leaves: a set found at two places apart covers all between.
  if (std::count(count.begin() + from, count.begin() + to + 1, best) != to - from + 1)
    return std::nullopt;
  Meeting meeting{Span{}, static_cast<std::size_t>(best)};
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const auto [first, last] = covered[i];
    if (first > last) continue;
    if ((first > from && first <= to) || (last >= from && last < to)) return std::nullopt;
    if (first <= from && from <= last) meeting.span = Intersection(meeting.span, spans[i]);
  }
  return meeting;
}

// A word that states its frequency.
struct Stated {
  Word word;
  Rational hz;
};

// The clocks the stated words were made for: every one the nearest; else
// every one the floor; else more than half of them agreeing, nearest first.
std::optional<InferredClock> Infer(const std::vector<Stated>& stated) {
  std::vector<Span> nearest, floor;
  for (const Stated& s : stated) {
    nearest.push_back(NearestSpan(s.word, s.hz));
    floor.push_back(FloorSpan(s.word, s.hz));
  }
  const std::optional<Meeting> by_nearest = BestMeeting(nearest);
  const std::optional<Meeting> by_floor = BestMeeting(floor);
  const auto count = [](const std::optional<Meeting>& m) { return m ? m->count : 0; };
  std::optional<Meeting> chosen;
  Rounding rounding = Rounding::kNearest;
  if (count(by_nearest) == stated.size()) {
    chosen = by_nearest;
  } else if (count(by_floor) == stated.size()) {
    chosen = by_floor;
    rounding = Rounding::kFloor;
  } else if (count(by_floor) > count(by_nearest)) {
    chosen = by_floor;
    rounding = Rounding::kFloor;
  } else {
    chosen = by_nearest;
  }
  // Without an upper end (only words of 0 agree) the words tell no clock.
  if (!chosen || 2 * chosen->count <= stated.size() || !chosen->span.to) return std::nullopt;
  const Span& span = chosen->span;
  return InferredClock{{span.from, span.from_included, *span.to, span.to_included},
                       rounding,
                       chosen->count,
                       stated.size()};
}

// The clock in `interval` with the fewest significant digits in MHz (of
// several, the one nearest the middle), and how many decimals its MHz take.
std::pair<Rational, int> ShortestClock(const ClockInterval& interval) {
  const Rational middle = (interval.from_hz + interval.to_hz) / 2;
  constexpr int kFinest = -30;  // 10^-30 Hz: far below any difference two words can make
  for (int power = static_cast<int>(DigitsOf(Floor(interval.to_hz)).size()); power >= kFinest;
       --power) {
    const Rational unit = PowerOfTen(power);
    Integer low = Ceil(interval.from_hz / unit);
    if (!interval.from_included && Rational(low) * unit == interval.from_hz) ++low;
    low = std::max(low, Integer(1));
    Integer high = Floor(interval.to_hz / unit);
    if (!interval.to_included && Rational(high) * unit == interval.to_hz) --high;
    if (low > high) continue;
    const Integer pick = std::clamp(Floor(middle / unit + Rational(1, 2)), low, high);
    return {Rational(pick) * unit, std::max(0, 6 - power)};
  }
  return {interval.from_hz, 9};  // a single clock that no short decimal gives: itself
}

std::string Hz(const Rational& value) { return Grouped(FixedText(value, kDecimals)); }

// A stated frequency as its comment gave it: no more decimals than it has,
// up to 9.
std::string StatedText(const Rational& value) {
  int decimals = 0;
  while (decimals < 9 && denominator(value * PowerOfTen(decimals)) != 1) ++decimals;
  return Grouped(FixedText(value, decimals));
}

std::string Lsb(const Integer& off) {
  return Grouped(DigitsOf(abs(off))) + (off < 0 ? " LSB below" : " LSB above");
}

std::string ClockText(const Check& check) { return check.clock_mhz + " MHz"; }

std::string IntervalText(const ClockInterval& interval) {
  return "from " + Hz(interval.from_hz) + " Hz to " + Hz(interval.to_hz) + " Hz";
}

// "iftable.inc line 8 and decades.inc lines 8, 13 and 18".
std::string Places(const std::vector<std::pair<std::string, int>>& places) {
  std::vector<std::pair<std::string, std::vector<int>>> files;
  for (const auto& [file, line] : places) {
    if (files.empty() || files.back().first != file) files.push_back({file, {}});
    files.back().second.push_back(line);
  }
  std::vector<std::string> parts;
  for (const auto& [file, lines] : files) {
    std::vector<std::string> numbers;
    for (const int line : lines) numbers.push_back(std::to_string(line));
    parts.push_back(file + (lines.size() == 1 ? " line " : " lines ") + Listed(numbers));
  }
  return Listed(parts);
}

CheckedWord Checked(const ReadWord& read, const Rational& clock) {
  CheckedWord checked;
  checked.line = read.line;
  checked.word = read.word;
  checked.actual_hz = Rational(read.word) * clock / kWordModulus;
  if (!read.stated_hz) return checked;
  checked.stated_hz = read.stated_hz;
  checked.error_hz = checked.actual_hz - *read.stated_hz;
  const Rational units = *read.stated_hz * kWordModulus / clock;
  const Integer modulus(kWordModulus);
  const Integer nearest = RoundedToEven(units) % modulus;
  checked.off_lsb = Integer(read.word) - nearest;
  checked.floor = *checked.off_lsb != 0 && Integer(read.word) == Floor(units) % modulus;
  return checked;
}

// The warnings of the words at the clock: words that wrap, then flagged
// words, truncated ones together when every flagged word is truncated.
void WordWarnings(Check& check) {
  std::vector<std::pair<std::string, int>> truncated;
  std::vector<std::string> off;
  bool all_floor = true;
  for (const CheckedFile& file : check.files) {
    for (const CheckedWord& word : file.words) {
      if (!word.stated_hz) continue;
      const std::string where = EscapeControls(file.name) + ", line " + std::to_string(word.line);
      if (*word.stated_hz * kWordModulus / check.clock_hz >=
          Rational(kWordModulus) - Rational(1, 2)) {
        check.warnings.push_back(where + ": " + StatedText(*word.stated_hz) +
                                 " Hz is at or above the clock (to within half a tuning step), so "
                                 "its word wraps: only the low 32 bits remain.");
      }
      if (*word.off_lsb == 0) continue;
      all_floor = all_floor && word.floor;
      if (word.floor) truncated.push_back({EscapeControls(file.name), word.line});
      const Integer nearest = Integer(word.word) - *word.off_lsb;
      off.push_back(where + ": its word " + HexWord(word.word) + " gives " + Hz(word.actual_hz) +
                    " Hz, but its comment states " + StatedText(*word.stated_hz) +
                    " Hz, whose nearest word is " + HexWord(nearest.convert_to<Word>()) +
                    ": it is " + Lsb(*word.off_lsb) + " that" +
                    (word.floor ? ", truncated." : "."));
    }
  }
  if (off.empty()) return;
  if (all_floor) {
    check.warnings.push_back(
        (truncated.size() == 1 ? "The word of " + Places(truncated) + " is truncated: it is"
                               : "The words of " + Places(truncated) + " are truncated: each is") +
        " the floor of its stated frequency, 1 LSB below the nearest word.");
    return;
  }
  check.warnings.insert(check.warnings.end(), off.begin(), off.end());
}

std::string RoundingName(Rounding rounding) {
  return rounding == Rounding::kNearest ? "nearest" : "floor";
}

// How the stated words fit the interval, as one sentence.
std::string FitText(const InferredClock& inferred) {
  const std::string rounded = inferred.rounding == Rounding::kNearest ? "rounded to the nearest"
                                                                      : "truncated (rounded down)";
  std::string text;
  if (inferred.fitting < inferred.stated) {
    text = std::to_string(inferred.fitting) + " of the " + std::to_string(inferred.stated) +
           " words that state their frequency are " + rounded;
  } else if (inferred.stated == 1) {
    text = "The one word that states its frequency is " + rounded;
  } else {
    text = "Every word that states its frequency is " + rounded;
  }
  text += " at any clock " + IntervalText(inferred.interval);
  if (inferred.fitting < inferred.stated) {
    text += inferred.stated - inferred.fitting == 1 ? "; the other fits no such clock."
                                                    : "; the others fit no such clock.";
  } else if (inferred.rounding == Rounding::kFloor) {
    text += ", and at no clock is every one the nearest.";  // one word alone always is
  } else {
    text += ".";
  }
  return text;
}

// How far a word is off the nearest, in LSB, signed; "floor" for a truncated one.
std::string OffText(const CheckedWord& word) {
  if (!word.off_lsb || *word.off_lsb == 0) return "";
  const std::string size = Grouped(DigitsOf(abs(*word.off_lsb)));
  return (*word.off_lsb < 0 ? "-" : "+") + size + (word.floor ? " floor" : "");
}

}  // namespace

Check CheckFiles(const std::vector<TableSource>& files, const std::optional<GivenClock>& given,
                 ByteOrder order) {
  Check check;
  if (given) {
    check.clock_given = true;
    check.clock_hz = ExactValue(given->hz);
    check.clock_mhz = ShortestText(given->megahertz);
  }
  std::vector<std::pair<std::string, ReadTable>> tables;
  std::vector<Stated> stated;
  for (const TableSource& file : files) {
    ReadTable table = ReadTableWords(file, order);
    check.warnings.insert(check.warnings.end(), table.warnings.begin(), table.warnings.end());
    for (const ReadWord& word : table.words) {
      // A stated 0 Hz fits any clock or none, so it tells nothing of the clock.
      if (word.stated_hz && *word.stated_hz > 0) stated.push_back({word.word, *word.stated_hz});
    }
    tables.push_back({file.name, std::move(table)});
  }
  check.stated_words = stated.size();
  if (!stated.empty()) check.inferred = Infer(stated);

  if (!check.clock_given) {
    if (!check.inferred) {
      throw ClockNeededError(
          stated.empty()
              ? "No word of these tables states its frequency in a comment, so the clock they "
                "were made for cannot be inferred: give it with -c."
              : "The frequencies that the comments state agree on no one clock, so the clock "
                "these tables were made for cannot be inferred: give it with -c.");
    }
    const auto [clock, decimals] = ShortestClock(check.inferred->interval);
    check.clock_hz = clock;
    check.clock_mhz = FixedText(clock / 1000000, decimals);
  }

  if (check.clock_given && check.inferred) {
    const ClockInterval& interval = check.inferred->interval;
    const Span span{false, interval.from_hz, interval.from_included, interval.to_hz,
                    interval.to_included};
    if (!Contains(span, check.clock_hz)) {
      const auto [made_for, decimals] = ShortestClock(interval);
      check.warnings.push_back("These words were made for a clock of " +
                               FixedText(made_for / 1000000, decimals) + " MHz (" +
                               IntervalText(interval) + "), not " + ClockText(check) + ".");
    }
  } else if (check.clock_given && !stated.empty()) {
    check.warnings.push_back(
        "The frequencies that the comments state agree on no one clock: each word is checked "
        "against the clock given.");
  }
  if (check.clock_hz > Rational(kHighestCrystalClockHz))
    check.warnings.push_back(ClockAboveMaximumWarning());

  for (const auto& [name, table] : tables) {
    CheckedFile checked{name, {}};
    for (const ReadWord& word : table.words) checked.words.push_back(Checked(word, check.clock_hz));
    check.files.push_back(std::move(checked));
  }
  WordWarnings(check);
  return check;
}

std::string CheckText(const Check& check) {
  std::string out =
      "Clock: " + ClockText(check) + (check.clock_given ? ", given\n" : ", inferred\n");
  if (check.inferred) {
    out += "  " + Wrapped(FitText(*check.inferred), 76, 2);
  } else if (check.stated_words == 0) {
    out += "  No word states its frequency in a comment.\n";
  } else {
    out += "  The frequencies that the comments state agree on no one clock.\n";
  }
  for (const CheckedFile& file : check.files) {
    out += '\n';  // appended: GCC 12 at -O3 warns falsely of a literal before a string
    out += EscapeControls(file.name) + "\n";
    std::vector<std::vector<std::string>> rows = {
        {"Line", "Hex", "Decimal", "Stated Hz", "Actual Hz", "Error Hz", "LSB off"}};
    for (const CheckedWord& word : file.words) {
      rows.push_back({std::to_string(word.line), HexWord(word.word),
                      Grouped(std::to_string(word.word)),
                      word.stated_hz ? StatedText(*word.stated_hz) : "-", Hz(word.actual_hz),
                      word.error_hz ? Hz(*word.error_hz) : "-", OffText(word)});
    }
    out += Columns(rows, "rlrrrrl", 2);
  }
  return out;
}

std::string CheckJson(const Check& check) {
  const auto or_null = [](const std::optional<Rational>& value) -> nlohmann::ordered_json {
    if (!value) return nullptr;
    return JsonNumber(*value);
  };
  nlohmann::ordered_json clock = {
      {"given", check.clock_given},   {"clock_hz", JsonNumber(check.clock_hz)},
      {"clock_mhz", check.clock_mhz}, {"clock_from_hz", nullptr},
      {"clock_to_hz", nullptr},       {"rounding", nullptr},
      {"fitting_words", nullptr},     {"stated_words", check.stated_words},
  };
  if (check.inferred) {
    clock["clock_from_hz"] = JsonNumber(check.inferred->interval.from_hz);
    clock["clock_to_hz"] = JsonNumber(check.inferred->interval.to_hz);
    clock["rounding"] = RoundingName(check.inferred->rounding);
    clock["fitting_words"] = check.inferred->fitting;
  }
  nlohmann::ordered_json files = nlohmann::ordered_json::array();
  for (const CheckedFile& file : check.files) {
    nlohmann::ordered_json words = nlohmann::ordered_json::array();
    for (const CheckedWord& word : file.words) {
      words.push_back({
          {"line", word.line},
          {"hex", HexWord(word.word)},
          {"word", word.word},
          {"stated_hz", or_null(word.stated_hz)},
          {"actual_hz", JsonNumber(word.actual_hz)},
          {"error_hz", or_null(word.error_hz)},
          {"off_lsb",
           word.off_lsb ? JsonNumber(Rational(*word.off_lsb)) : nlohmann::ordered_json(nullptr)},
          {"truncated", word.floor},
      });
    }
    files.push_back({{"file", file.name}, {"words", words}});
  }
  const nlohmann::ordered_json json = {
      {"schema", kJsonSchema}, {"clock", clock}, {"files", files}, {"warnings", check.warnings}};
  return JsonText(json);
}

}  // namespace dds
