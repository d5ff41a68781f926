// SPDX-License-Identifier: MIT
#include "json.h"

#include <cassert>
#include <cstdint>
#include <utility>

namespace dds {

namespace {

using Json = nlohmann::ordered_json;

// The library's numbers are doubles and 64-bit integers, so a JsonNumber
// travels as binary data of its own subtype, which no other value uses, and
// so does JsonRaw's text: both are written as they are.
constexpr std::uint64_t kNumberSubtype = 'N';

// As the library's dump with an indent of two, but for JsonNumbers.
void Append(std::string& out, const Json& value, std::size_t indent) {
  const auto scalar = [](const Json& item) {
    return item.dump(-1, ' ', false, Json::error_handler_t::replace);
  };
  if (value.is_binary()) {
    assert(value.get_binary().subtype() == kNumberSubtype);
    out.append(value.get_binary().begin(), value.get_binary().end());
  } else if (value.is_structured() && !value.empty()) {
    const bool object = value.is_object();
    out += object ? "{\n" : "[\n";
    bool first = true;
    for (const auto& item : value.items()) {
      if (!first) out += ",\n";
      first = false;
      out.append(indent + 2, ' ');
      if (object) out += scalar(Json(item.key())) + ": ";
      Append(out, item.value(), indent + 2);
    }
    out += '\n';
    out.append(indent, ' ');
    out += object ? '}' : ']';
  } else {
    out += scalar(value);
  }
}

}  // namespace

std::string JsonNumberText(const Rational& value) {
  return FixedText(value, ExactDecimals(value).value_or(kEndlessJsonDecimals));
}

Json JsonNumber(const Rational& value) { return JsonRaw(JsonNumberText(value)); }

Json JsonRaw(std::string text) {
  return Json::binary(std::vector<std::uint8_t>(text.begin(), text.end()), kNumberSubtype);
}

Json JsonArrayOf(std::size_t items, std::size_t indent,
                 const std::function<Json(std::size_t)>& item) {
  if (items == 0) return Json::array();
  std::string out = "[\n";
  for (std::size_t i = 0; i < items; ++i) {
    if (i > 0) out += ",\n";
    out.append(indent + 2, ' ');
    Append(out, item(i), indent + 2);
  }
  out += '\n';
  out.append(indent, ' ');
  out += ']';
  std::vector<std::uint8_t> bytes(out.begin(), out.end());
  out = std::string();  // freed before the copy is handed on
  return Json::binary(std::move(bytes), kNumberSubtype);
}

std::string JsonText(const Json& value) {
  std::string out;
  Append(out, value, 0);
  out += '\n';  // not out + "\n": a check's text may be tens of MB, not to be copied
  return out;
}

}  // namespace dds
