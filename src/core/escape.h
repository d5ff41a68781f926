// Showing outside text (file names, entry texts) in a message safely.
#ifndef DDS_ESCAPE_H_
#define DDS_ESCAPE_H_

#include <string>
#include <string_view>

namespace dds {

// `text` with every control character written out, so that a name cannot
// forge lines or terminal sequences where a message shows it: \n, \r, \t and
// \e for those, \xHH for the other bytes below 0x20 and for 0x7F, and \u0080
// to \u009F for the C1 controls in UTF-8 (bytes C2 80 to C2 9F). Everything
// else, backslashes and other UTF-8 included, stays as it is. Cannot fail.
std::string EscapeControls(std::string_view text);

}  // namespace dds

#endif  // DDS_ESCAPE_H_
