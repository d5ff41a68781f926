// SPDX-License-Identifier: MIT
// The AD9851 and the firmware's tables, as numbers: every other width, count
// and limit in the program is derived from these.
#ifndef DDS_SYNTHESIZER_H_
#define DDS_SYNTHESIZER_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace dds {

// The tuning word: output = word × clock / kWordModulus.
inline constexpr int kWordBits = 32;
inline constexpr std::uint64_t kWordModulus = std::uint64_t{1} << kWordBits;
using Word = std::uint32_t;
static_assert(std::numeric_limits<Word>::digits == kWordBits);

// The clock above which the AD9851 is driven beyond its rating.
inline constexpr double kMaxClockHz = 180e6;

// A crystal runs within this many ppm of its nominal frequency, either way.
// A calibration further off measured something else; a clock that calibrates
// to within this above kMaxClockHz is the chip's maximum clock as its crystal
// really runs.
inline constexpr int kLargestCrystalPpm = 1000;

// The highest clock that is not taken for one beyond the AD9851's rating:
// kMaxClockHz from a crystal kLargestCrystalPpm fast.
inline constexpr double kHighestCrystalClockHz =
    kMaxClockHz * (1000000 + kLargestCrystalPpm) / 1000000;
static_assert(kHighestCrystalClockHz == 180180000);

// The decades whose words decades.inc lists, in its order, 10 Hz first: the
// firmware tunes f by adding each decimal digit of f times its decade's word.
// There is no entry for 1 Hz.
inline constexpr std::size_t kDecadeCount = 7;
inline constexpr std::array<std::int32_t, kDecadeCount> kDecades = [] {
  std::array<std::int32_t, kDecadeCount> decades{};
  std::int32_t decade = 1;
  for (std::int32_t& entry : decades) entry = decade *= 10;
  return decades;
}();

// The decade words alone, in the order of kDecades.
using DecadeWords = std::array<Word, kDecadeCount>;

}  // namespace dds

#endif  // DDS_SYNTHESIZER_H_
