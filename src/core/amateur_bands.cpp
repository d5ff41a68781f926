// SPDX-License-Identifier: MIT
#include "amateur_bands.h"

#include <string>

#include "entry.h"
#include "entry_error.h"
#include "text.h"
#include "warnings.h"

namespace dds {

namespace {

// The band edges of the IARU band plans: the Region 1 HF band plan (effective
// 16 October 2020), with 6 m from the Region 1 VHF managers' handbook (50 to
// 52 MHz, the part its band plan covers); the Region 2 band plan; the Region 3
// band plan (interim, September 2019), whose 40 m band ends at 7.2 MHz as the
// ITU Radio Regulations (Article 5) allocate it there. 60 m is the band of
// WRC-15, 5351.5 to 5366.5 kHz, in every region. National allocations that
// are wider or narrower are not shown.
constexpr AmateurBand kRegion1[] = {
    {"160m", 1810000, 2000000},  {"80m", 3500000, 3800000},   {"60m", 5351500, 5366500},
    {"40m", 7000000, 7200000},   {"30m", 10100000, 10150000}, {"20m", 14000000, 14350000},
    {"17m", 18068000, 18168000}, {"15m", 21000000, 21450000}, {"12m", 24890000, 24990000},
    {"10m", 28000000, 29700000}, {"6m", 50000000, 52000000},
};
constexpr AmateurBand kRegion2[] = {
    {"160m", 1800000, 2000000},  {"80m", 3500000, 4000000},   {"60m", 5351500, 5366500},
    {"40m", 7000000, 7300000},   {"30m", 10100000, 10150000}, {"20m", 14000000, 14350000},
    {"17m", 18068000, 18168000}, {"15m", 21000000, 21450000}, {"12m", 24890000, 24990000},
    {"10m", 28000000, 29700000}, {"6m", 50000000, 54000000},
};
constexpr AmateurBand kRegion3[] = {
    {"160m", 1800000, 2000000},  {"80m", 3500000, 3900000},   {"60m", 5351500, 5366500},
    {"40m", 7000000, 7200000},   {"30m", 10100000, 10150000}, {"20m", 14000000, 14350000},
    {"17m", 18068000, 18168000}, {"15m", 21000000, 21450000}, {"12m", 24890000, 24990000},
    {"10m", 28000000, 29700000}, {"6m", 50000000, 54000000},
};

}  // namespace

int RegionFromText(std::string_view text) {
  for (std::size_t i = 0; i < kRegionNames.size(); ++i) {
    if (text == kRegionNames[i]) return static_cast<int>(i) + 1;
  }
  throw EntryError(Capitalized(QuotedEntry(kRegionEntry, text)) + " is none of " +
                   Listed({kRegionNames.begin(), kRegionNames.end()}) + ".");
}

std::span<const AmateurBand> AmateurBands(int region) {
  switch (region) {
    case 1:
      return kRegion1;
    case 2:
      return kRegion2;
    default:
      break;
  }
  return kRegion3;
}

}  // namespace dds
