// SPDX-License-Identifier: MIT
// The page's snprintf, in place of the C library's. The one caller in the
// module is the JSON library, writing a control character in a string as
// \u followed by 4 hex digits ("\\u%04x", twice for a pair). The C
// library's snprintf brings its whole printf with it, floating point and
// all: a tenth of the page, gzipped. Any other conversion is a fault of
// this file, and stops the module (a trap) rather than print wrong text.
#include <cstdarg>
#include <cstddef>

extern "C" int snprintf(char* out, std::size_t size, const char* format, ...) {
  static constexpr char kHex[] = "0123456789abcdef";
  va_list arguments;
  va_start(arguments, format);
  std::size_t length = 0;
  const auto put = [&](char c) {
    if (length + 1 < size) out[length] = c;
    ++length;
  };
  for (const char* f = format; *f != '\0'; ++f) {
    if (*f != '%') {
      put(*f);
    } else if (f[1] == '0' && f[2] == '4' && f[3] == 'x') {
      const unsigned value = va_arg(arguments, unsigned);
      for (int shift = 12; shift >= 0; shift -= 4) put(kHex[(value >> shift) & 0xF]);
      f += 3;
    } else {
      __builtin_trap();
    }
  }
  va_end(arguments);
  if (size > 0) out[length < size ? length : size - 1] = '\0';
  return static_cast<int>(length);
}
