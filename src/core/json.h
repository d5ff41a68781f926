// SPDX-License-Identifier: MIT
// The one way a value becomes JSON text, so that every front end prints the
// same bytes for the same value.
#ifndef DDS_JSON_H_
#define DDS_JSON_H_

#include <nlohmann/json.hpp>

#include <string>

namespace dds {

// `value` indented by two blanks, keys in the order they were added, and a
// final "\n". A string that is not valid UTF-8 (an entry typed in another
// encoding) has each invalid byte written as U+FFFD, so that the text is
// always valid JSON. Cannot fail.
std::string JsonText(const nlohmann::ordered_json& value);

}  // namespace dds

#endif  // DDS_JSON_H_
