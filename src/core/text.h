// SPDX-License-Identifier: MIT
// Text for people: outside text (file names, entry texts) shown safely, and
// long sentences broken into lines.
#ifndef DDS_TEXT_H_
#define DDS_TEXT_H_

#include <string>
#include <string_view>

namespace dds {

// `text` with every control character written out, so that a name cannot
// forge lines or terminal sequences where a message shows it: \n, \r, \t and
// \e for those, \xHH for the other bytes below 0x20 and for 0x7F, and \u0080
// to \u009F for the C1 controls in UTF-8 (bytes C2 80 to C2 9F). Everything
// else, backslashes and other UTF-8 included, stays as it is. Cannot fail.
std::string EscapeControls(std::string_view text);

// An entry's text as a message quotes it: at most `limit` bytes, cut at a
// UTF-8 character boundary with "..." where something was cut, then escaped as
// EscapeControls does. Cannot fail.
std::string ShownText(std::string_view text, std::size_t limit = 40);

// `text` broken at blanks into lines of at most `width` characters (a longer
// word stands alone on its line), the lines after the first indented by
// `indent` blanks; every line ends in "\n". Precondition: indent < width.
std::string Wrapped(std::string_view text, std::size_t width, std::size_t indent);

}  // namespace dds

#endif  // DDS_TEXT_H_
