// SPDX-License-Identifier: MIT
// The amateur bands from 160 m to 6 m, as each IARU region bounds them, so
// that a plan can say where its spurs fall against the bands a builder uses.
#ifndef DDS_AMATEUR_BANDS_H_
#define DDS_AMATEUR_BANDS_H_

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace dds {

struct AmateurBand {
  std::string_view name;  // "20m"
  std::uint64_t from_hz = 0;
  std::uint64_t to_hz = 0;
};

// The IARU regions as the command line and the page take them; the first is
// the default.
inline constexpr std::array<std::string_view, 3> kRegionNames = {"1", "2", "3"};

// The region (1, 2 or 3) of one of kRegionNames. Throws EntryError naming
// kRegionEntry for any other text.
int RegionFromText(std::string_view text);

// The bands of `region`, in increasing order of frequency. Precondition:
// `region` is 1, 2 or 3.
std::span<const AmateurBand> AmateurBands(int region);

}  // namespace dds

#endif  // DDS_AMATEUR_BANDS_H_
