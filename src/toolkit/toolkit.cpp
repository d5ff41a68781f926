// SPDX-License-Identifier: MIT
// What the toolkit does the same on every backend.
#include <exception>

#include "toolkit.h"

namespace toolkit {

void RunHandler(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    ShowError(e.what());
  } catch (...) {
    ShowError(Translate("toolkit", "Unknown error"));
  }
}

}  // namespace toolkit
