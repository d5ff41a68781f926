// SPDX-License-Identifier: MIT
// Throughput of the entry conversion and the cost of one whole run.
// Build the `bench` target and run build/default/bench/bench.
#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <string>

#include <stdlib.h>
#include <sys/resource.h>

#include "Lines.h"
#include "summed_decades.h"
#include "table_files.h"
#include "tables.h"

namespace {

// An entry of `size` bytes that must be read to its end: one point, then
// digits with blanks between them, so that kept and dropped characters count.
std::string Entry(std::size_t size) {
  const std::string unit = "1234 5678 9 ";
  std::string text = "0.";
  text.reserve(size + unit.size());
  while (text.size() < size) text += unit;
  text.resize(size);
  return text;
}

long PeakRssKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void BM_NumberFromText(benchmark::State& state) {
  const std::string text = Entry(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(dds::NumberFromText(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
  // The entry itself is most of this; the conversion adds a fixed amount.
  state.counters["peak_rss_kb"] = static_cast<double>(PeakRssKilobytes());
}
BENCHMARK(BM_NumberFromText)
    ->Arg(1 << 10)
    ->Arg(1 << 20)
    ->Arg(100 << 20)
    ->Unit(benchmark::kMicrosecond);

void BM_GenerateTables(benchmark::State& state) {
  std::string pattern = (std::filesystem::temp_directory_path() / "dds-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    state.SkipWithError("mkdtemp failed");
    return;
  }
  const std::filesystem::path dir = pattern;
  for (auto _ : state) dds::GenerateTables("50", "10.7", dir);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_GenerateTables)->Unit(benchmark::kMicrosecond);

// The summed-decade extremes over a whole band, found without trying its
// steps one by one: the usable band of 50 and 180 MHz clocks, and the whole
// firmware range at a 1.5 MHz clock, where the sum wraps past 2^32 again and
// again.
void BM_SummedExtremes(benchmark::State& state, const char* clock_text, bool whole_range) {
  const dds::Tables tables = dds::ComputeClockTables(clock_text);
  const dds::DecadeWords words = dds::DecadeWordValues(tables);
  const dds::Band band = whole_range ? dds::Band{dds::kLowestSummedHz, dds::kHighestSummedHz}
                                     : *dds::UsableBand(tables.clock_hz);
  for (auto _ : state) {
    benchmark::DoNotOptimize(dds::FindSummedExtremes(tables.clock_hz, words, band));
  }
}
BENCHMARK_CAPTURE(BM_SummedExtremes, usable_band_50MHz, "50", false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SummedExtremes, usable_band_180MHz, "180", false)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SummedExtremes, whole_range_1_5MHz, "1.5", true)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
