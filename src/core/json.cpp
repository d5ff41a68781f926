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

// How many bytes the values placed as they are take, for the text to be
// reserved at once rather than doubled.
std::size_t PlacedBytes(const Json& value) {
  if (value.is_binary()) return value.get_binary().size();
  std::size_t bytes = 0;
  if (value.is_structured()) {
    for (const auto& item : value.items()) bytes += PlacedBytes(item.value());
  }
  return bytes;
}

}  // namespace

std::string JsonNumberText(const Rational& value) {
  return FixedText(value, ExactDecimals(value).value_or(kEndlessJsonDecimals));
}

Json JsonNumber(const Rational& value) { return JsonRaw(JsonNumberText(value)); }

Json JsonRaw(std::string text) {
  return Json::binary(std::vector<std::uint8_t>(text.begin(), text.end()), kNumberSubtype);
}

void JsonObjectWriter::Key(std::string_view key) {
  out_ += out_.empty() ? "{\n" : ",\n";
  out_.append(indent_ + 2, ' ');
  out_ += '"';
  out_ += key;
  out_ += "\": ";
}

void JsonObjectWriter::Member(std::string_view key, const Json& value) {
  Key(key);
  // The commonest scalars written as the library's dump writes them.
  if (value.is_null()) {
    out_ += "null";
  } else if (value.is_boolean()) {
    out_ += value.get<bool>() ? "true" : "false";
  } else if (value.is_number_unsigned()) {
    out_ += std::to_string(value.get<std::uint64_t>());
  } else if (value.is_number_integer()) {
    out_ += std::to_string(value.get<std::int64_t>());
  } else {
    Append(out_, value, indent_ + 2);
  }
}

void JsonObjectWriter::Number(std::string_view key, const Rational& value) {
  Key(key);
  out_ += JsonNumberText(value);
}

Json JsonObjectWriter::Done() {
  if (out_.empty()) return Json::object();
  out_ += '\n';
  out_.append(indent_, ' ');
  out_ += '}';
  return JsonRaw(std::move(out_));
}

Json JsonArrayOf(std::size_t items, std::size_t indent,
                 const std::function<Json(std::size_t)>& item) {
  if (items == 0) return Json::array();
  // Written straight into the bytes the value keeps: an array of a check's
  // words may be tens of MB, not to be held twice.
  std::vector<std::uint8_t> out;
  const auto add = [&out](std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
  };
  add("[\n");
  std::string text;
  for (std::size_t i = 0; i < items; ++i) {
    text.clear();
    if (i > 0) text += ",\n";
    text.append(indent + 2, ' ');
    Append(text, item(i), indent + 2);
    add(text);
  }
  add("\n");
  out.insert(out.end(), indent, ' ');
  add("]");
  return Json::binary(std::move(out), kNumberSubtype);
}

std::string JsonText(const Json& value) {
  std::string out;
  out.reserve(PlacedBytes(value) + 4096);  // the rest is a few lines, unless warnings are many
  Append(out, value, 0);
  out += '\n';  // not out + "\n": a check's text may be tens of MB, not to be copied
  return out;
}

}  // namespace dds
