// SPDX-License-Identifier: MIT
// The one way a value becomes JSON text, so that every front end prints the
// same bytes for the same value.
#ifndef DDS_JSON_H_
#define DDS_JSON_H_

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <string_view>

#include "exact.h"

namespace dds {

// The decimals of a JSON number whose decimals never end.
inline constexpr int kEndlessJsonDecimals = 9;

// `value` as a JSON number of any size and precision, for JsonText: its exact
// decimal digits where they end (every value made of doubles and words does),
// otherwise rounded to kEndlessJsonDecimals, ties to even. Not bound by the
// double's range or precision: 1e400 is written with all its 401 digits, so
// that a figure the text shows is never an error in JSON. A reader that
// parses numbers as doubles gets the double nearest to an exact value.
nlohmann::ordered_json JsonNumber(const Rational& value);

// The number of the form of every JSON output, its "schema": raised whenever
// a key of any output is added, renamed or removed, so that a script can
// tell the form it reads.
inline constexpr int kJsonSchema = 1;

// The digits JsonNumber writes for `value`.
std::string JsonNumberText(const Rational& value);

// JSON text that a writer wrote itself, for JsonText to put in as it is: for
// a list too long to build as values first. Precondition: one valid JSON
// value laid out as JsonText lays it out where it goes (its lines after the
// first indented by that depth), numbers as JsonNumberText writes them.
nlohmann::ordered_json JsonRaw(std::string text);

// An array of `items` as JsonText writes it at `indent` blanks, each item
// made by `item(i)` only when it is written, so that a long array is never
// held as values whole: for JsonText to place as it is (a JsonNumber of its
// text) at that indentation.
nlohmann::ordered_json JsonArrayOf(std::size_t items, std::size_t indent,
                                   const std::function<nlohmann::ordered_json(std::size_t)>& item);

// One object written member by member as JsonText writes it at `indent`
// blanks, for objects made by the hundred thousand, where building each as
// a value costs more than all the rest. Keys are plain ASCII: no quote,
// backslash or control character.
class JsonObjectWriter {
 public:
  explicit JsonObjectWriter(std::size_t indent) : indent_(indent) {}
  void Member(std::string_view key, const nlohmann::ordered_json& value);
  // As Member(key, JsonNumber(value)).
  void Number(std::string_view key, const Rational& value);
  // The object, for JsonText to place as it is at that indentation (as an
  // item of JsonArrayOf, say).
  nlohmann::ordered_json Done();

 private:
  void Key(std::string_view key);
  std::string out_;
  std::size_t indent_;
};

// `value` indented by two blanks, keys in the order they were added, and a
// final "\n"; a JsonNumber is written as its digits. A string that is not
// valid UTF-8 (an entry typed in another encoding) has each invalid byte
// written as U+FFFD, so that the text is always valid JSON. Cannot fail.
std::string JsonText(const nlohmann::ordered_json& value);

}  // namespace dds

#endif  // DDS_JSON_H_
