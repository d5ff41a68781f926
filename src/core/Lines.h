// Frequency entry text: turns whatever the user typed into a number.
#ifndef DDS_LINES_H_
#define DDS_LINES_H_

#include <string>
#include <string_view>

namespace dds {

// The numeric characters of `text`: digits and points kept in order, each
// comma turned into a point, every other byte dropped (blanks, letters, signs,
// exponent letters, bytes beyond ASCII). A result that begins with a point gets
// a "0" in front; a text with none of them yields a single blank " ". Never
// empty. Cannot fail.
std::string CleanNumber(std::string_view text);

// The value of CleanNumber(text) as a decimal number, rounded to the nearest
// double (ties to even). Never negative: "-3" is 3 and "1e6" is 16. A text
// without digits is 0; a numeric text with a second point is read up to it
// ("1.2.3" is 1.2). A number too small for a double becomes 0 or a subnormal.
// Throws OverflowError for a number that rounds beyond the largest double.
// One pass over the text with a fixed amount of extra memory, however long.
double NumberFromText(std::string_view text);

}  // namespace dds

#endif  // DDS_LINES_H_
