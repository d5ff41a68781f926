// SPDX-License-Identifier: MIT
#include "table_text.h"

#include <array>
#include <string>
#include <string_view>

#include "text.h"

namespace dds {

void RefuseWideText(const TableSource& source) {
  struct Mark {
    std::string_view bytes, shown, encoding;
  };
  // UTF-32's marks first: UTF-32 LE's begins with UTF-16 LE's.
  static constexpr std::array<Mark, 4> kMarks = {{
      {{"\xFF\xFE\x00\x00", 4}, "FF FE 00 00", "UTF-32"},
      {{"\x00\x00\xFE\xFF", 4}, "00 00 FE FF", "UTF-32"},
      {"\xFF\xFE", "FF FE", "UTF-16"},
      {"\xFE\xFF", "FE FF", "UTF-16"},
  }};
  for (const Mark& mark : kMarks) {
    if (!source.text.starts_with(mark.bytes)) continue;
    std::string message = "Cannot read ";
    message += EscapeControls(source.name);
    message += ": it is ";
    message += mark.encoding;
    message += " text (it begins with the bytes ";
    message += mark.shown;
    message += "), which the assembler does not read; save it as plain text (ANSI or UTF-8) ";
    message += "and check it again.";
    throw TableReadError(message);
  }
}

}  // namespace dds
