// SPDX-License-Identifier: MIT
// The check of tables a builder already has: what each word really gives, and
// the clock the words were made for, exactly.
//
// A word w stands for w × clock / 2^32. For a stated frequency f it is the
// nearest word at every clock where f × 2^32 / clock rounds to w (ties to
// even), and the floor where it truncates to w; each is an interval of
// clocks, and the clock of a table is where those of its words meet.
#ifndef DDS_CHECK_H_
#define DDS_CHECK_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "entry_error.h"
#include "exact.h"
#include "synthesizer.h"
#include "table_reader.h"

namespace dds {

// No clock was given and the tables do not tell it: no word states its
// frequency, or the stated frequencies agree on no one clock.
class ClockNeededError : public EntryError {
 public:
  using EntryError::EntryError;
};

// How the words were rounded from their stated frequencies.
enum class Rounding { kNearest, kFloor };

// An interval of clocks in Hz; the upper end is always finite.
struct ClockInterval {
  Rational from_hz;
  bool from_included = false;
  Rational to_hz;
  bool to_included = false;
};

// The clocks that the words stating their frequencies were made for.
struct InferredClock {
  ClockInterval interval;
  Rounding rounding = Rounding::kNearest;
  std::size_t fitting = 0;  // how many stated words fit every clock of the interval
  std::size_t stated = 0;   // of how many that state a frequency above 0
};

struct CheckedWord {
  int line = 0;  // of its first byte
  Word word = 0;
  Rational actual_hz;  // word × clock / kWordModulus
  std::optional<Rational> stated_hz;
  std::optional<Rational> error_hz;  // actual - stated
  // word - the nearest word for the stated frequency: 0 where it is the
  // nearest, negative where it is below. Both words as the synthesizer takes
  // them, modulo 2^32.
  std::optional<Integer> off_lsb;
  bool floor = false;  // off, and the floor of the stated frequency (truncated)
};

struct CheckedFile {
  std::string name;
  std::vector<CheckedWord> words;
};

struct Check {
  bool clock_given = false;
  Rational clock_hz;      // the given clock, or the shortest decimal in `inferred`
  std::string clock_mhz;  // that clock in MHz, as few digits as it takes
  // From the stated frequencies; none where no word states one or they agree
  // on no clock.
  std::optional<InferredClock> inferred;
  std::size_t stated_words = 0;  // of all files, stating a frequency above 0
  std::vector<CheckedFile> files;
  std::vector<std::string> warnings;  // one sentence each, saying why
};

// A clock given for a check, above 0: in Hz as the tables use it, and in MHz
// as it was read, to be shown.
struct GivenClock {
  double hz = 0;
  double megahertz = 0;
};

// Checks `files` together, as the tables of one firmware: one clock for all
// (the use, CheckTables of CheckEntries in uses.h, reads the entries). With
// a `given` clock that clock is used; without one the clock is inferred:
// - the clocks for which every stated word is the nearest; else
// - those for which every stated word is the floor (the words are truncated);
// - else the clocks on which most stated words agree, when that is more than
//   half of them, the others being flagged;
// and of those, the decimal with the fewest digits in MHz. A word that is not
// the nearest word for its stated frequency at the clock is flagged, and said
// in a warning, so that a strict run can refuse it. The warnings: the
// reader's (ReadTableWords), then the check's own.
// Preconditions: `files` is not empty.
// Throws TableReadError (ReadTableWords) for a file that cannot be read, and
// ClockNeededError where there is no clock.
Check CheckFiles(const std::vector<TableSource>& files, const std::optional<GivenClock>& given,
                 ByteOrder order);

// For people: the clock and how it was found, a table of each file's words
// (Hz with 3 decimals, in groups of three digits). The warnings are the front
// end's to show, as with ReportText.
std::string CheckText(const Check& check);

// One JSON object: clock {given, clock_hz, clock_mhz, clock_from_hz,
// clock_to_hz, rounding ("nearest" or "floor"), fitting_words (these four
// null when nothing was inferred), stated_words}; files [{file, words [{line,
// hex, word, stated_hz, actual_hz, error_hz, off_lsb, truncated}]}], the
// stated ones null for a word without; warnings. Every number is exact
// (JsonNumber), the ends of the interval to 9 decimals where their decimals
// never end.
std::string CheckJson(const Check& check);

}  // namespace dds

#endif  // DDS_CHECK_H_
