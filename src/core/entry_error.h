// SPDX-License-Identifier: MIT
// An entry that a use cannot take as it stands: the user must change it.
#ifndef DDS_ENTRY_ERROR_H_
#define DDS_ENTRY_ERROR_H_

#include <stdexcept>

namespace dds {

// A value that is read well enough but lies outside what the use accepts: a
// band beyond 10 Hz ... 99 999 990 Hz, a set frequency the firmware cannot
// tune to. Its message names the entry and says what it must be. The command
// line reports it as a mistake in its arguments (exit status 2); the window
// and the page show it as any other error.
class EntryError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

}  // namespace dds

#endif  // DDS_ENTRY_ERROR_H_
