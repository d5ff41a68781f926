// SPDX-License-Identifier: MIT
// The keys of every JSON output, held against the schema number that the
// outputs carry: a key added, renamed or removed fails here until the number
// is raised and the new key sets are written down beside the old ones.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "json.h"
#include "uses.h"

namespace dds {
namespace {

using KeySet = std::set<std::string>;

// Every key of `value` as a path: "summed_decades.from_hz" for a key of an
// object, "rows[].name" for a key of the objects in a list.
void CollectKeys(const nlohmann::json& value, const std::string& prefix, KeySet& keys) {
  if (value.is_object()) {
    for (const auto& item : value.items()) {
      keys.insert(prefix + item.key());
      CollectKeys(item.value(), prefix + item.key() + ".", keys);
    }
  } else if (value.is_array()) {
    const std::string list = prefix.empty() ? "[]." : prefix.substr(0, prefix.size() - 1) + "[].";
    for (const auto& item : value) CollectKeys(item, list, keys);
  }
}

// The keys of the outputs together, each of which must carry the schema.
KeySet KeysOf(const std::vector<std::string>& outputs) {
  KeySet keys;
  for (const std::string& output : outputs) {
    const nlohmann::json json = nlohmann::json::parse(output);
    EXPECT_EQ(json.value("schema", 0), kJsonSchema) << output.substr(0, 200);
    CollectKeys(json, "", keys);
  }
  return keys;
}

// Each output's key sets by schema number, oldest first. A released
// schema's sets are never changed: a change of keys is a new number.
const std::map<int, std::map<std::string, KeySet>> kSchemas = {
    {1,
     {
         {"report",
          {"schema", "clock_hz", "tuning_step_hz", "rows", "rows[].name", "rows[].requested_hz",
           "rows[].hex", "rows[].word", "rows[].actual_hz", "rows[].error_hz", "summed_decades",
           "summed_decades.from_hz", "summed_decades.to_hz", "summed_decades.max_error_hz",
           "summed_decades.max_error_at_hz", "summed_decades.min_error_hz",
           "summed_decades.min_error_at_hz", "warnings"}},
         {"calibrate",
          {"schema", "nominal_clock_hz", "set_hz", "word", "hex", "expected_hz", "measured_hz",
           "clock_hz", "clock_mhz", "offset_hz", "offset_ppm", "warnings"}},
         {"plan",
          {"schema",
           "clock_hz",
           "if_hz",
           "lo",
           "band",
           "band.from_hz",
           "band.to_hz",
           "lo_range",
           "lo_range.from_hz",
           "lo_range.to_hz",
           "error",
           "error.max_hz",
           "error.max_at_rf_hz",
           "error.min_hz",
           "error.min_at_rf_hz",
           "image_dbc",
           "crossings",
           "crossings[].lo_hz",
           "crossings[].rf_hz",
           "crossings[].fraction",
           "crossings[].harmonics",
           "region",
           "bands",
           "bands[].name",
           "bands[].from_hz",
           "bands[].to_hz",
           "bands[].nearest_crossing_rf_hz",
           "bands[].distance_hz",
           "bands[].inside",
           "warnings"}},
         {"check",
          {"schema",
           "clock",
           "clock.given",
           "clock.clock_hz",
           "clock.clock_mhz",
           "clock.clock_from_hz",
           "clock.clock_to_hz",
           "clock.rounding",
           "clock.fitting_words",
           "clock.stated_words",
           "clock.byte_order",
           "clock.also",
           "clock.left_out",
           "clock.estimate",
           "files",
           "files[].file",
           "files[].words",
           "files[].words[].line",
           "files[].words[].hex",
           "files[].words[].word",
           "files[].words[].stated_hz",
           "files[].words[].actual_hz",
           "files[].words[].error_hz",
           "files[].words[].off_lsb",
           "files[].words[].truncated",
           "files[].words[].table",
           "files[].words[].stated_by",
           "files[].words[].control",
           "warnings"}},
         {"tune",
          {"schema", "clock_hz", "tunings", "tunings[].requested_hz", "tunings[].lo_hz",
           "tunings[].hex", "tunings[].word", "tunings[].actual_hz", "tunings[].error_hz",
           "tunings[].direct_word", "tunings[].direct_actual_hz", "tunings[].direct_error_hz",
           "warnings"}},
     }},
};

// Each output of entries that show all its keys: a null or absent part and
// the part itself, together.
std::map<std::string, KeySet> KeysOfEveryOutput() {
  const Calculation calculation = Calculate({"180", "10.7"});
  std::vector<TableSource> files;
  for (const OutputFile& file : calculation.files) {
    files.push_back({std::string(file.name), file.contents});
  }
  return {
      {"report", KeysOf({ReportJson(MakeReport(ReportEntries{"180", "10.7"})),
                         ReportJson(MakeReport(ReportEntries{"0.00001", "0"}))})},
      {"calibrate", KeysOf({CalibrationJson(Calibrate({"50", "7", "7.0001225"}))})},
      {"plan", KeysOf({PlanJson(MakePlan({"180", "9", "1.8", "30"})),
                       PlanJson(MakePlan({"20", "9", "1.8", "30"}))})},
      {"check", KeysOf({CheckJson(CheckTables({files})), CheckJson(CheckTables({files, "180"}))})},
      {"tune", KeysOf({TuningsJson(Tune({"180", {{"7.074"}}})),
                       TuningsJson(Tune({"180", {{"7.074"}}, "9"}))})},
  };
}

TEST(JsonKeysTest, EveryOutputHasTheKeysOfItsSchema) {
  ASSERT_EQ(kSchemas.rbegin()->first, kJsonSchema)
      << "the outputs carry schema " << kJsonSchema << ": write its key sets into kSchemas";
  const std::map<std::string, KeySet> produced = KeysOfEveryOutput();
  const std::map<std::string, KeySet>& expected = kSchemas.rbegin()->second;
  for (const auto& [output, keys] : expected) {
    SCOPED_TRACE(output);
    ASSERT_TRUE(produced.count(output));
    EXPECT_EQ(produced.at(output), keys)
        << "the keys of the " << output << " output changed: raise kJsonSchema (json.h), list "
        << "the new key sets under that number here and in the man page";
  }
  EXPECT_EQ(produced.size(), expected.size());
}

// A schema number stands for one set of keys: each new number changes some.
TEST(JsonKeysTest, EachSchemaChangesTheKeys) {
  for (auto it = kSchemas.begin(); std::next(it) != kSchemas.end(); ++it) {
    EXPECT_EQ(std::next(it)->first, it->first + 1);
    EXPECT_NE(std::next(it)->second, it->second) << "schema " << std::next(it)->first;
  }
}

}  // namespace
}  // namespace dds
