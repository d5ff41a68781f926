// SPDX-License-Identifier: MIT
// The small window toolkit that the calculator's form is written against: the
// application and its message loop, a form of fixed size, labeled edits, push
// buttons whose click handlers may raise, the plain message box, the warning
// box and the error box. One header, one backend chosen at build time: Qt 6
// Widgets (toolkit/qt) or the Win32 API (toolkit/win32). Nothing here shows
// either.
//
// Handlers stay plain: whatever a click handler throws is caught here, where
// the toolkit calls it, and shown in the error box; no exception ever crosses
// the backend's event loop, and the window carries on afterwards.
//
// Positions and sizes are pixels at 96 dots per inch; a backend scales them
// to the screen's resolution. Texts are UTF-8.
#ifndef DDS_TOOLKIT_H_
#define DDS_TOOLKIT_H_

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit {

// The application object: made first, in main, before any form.
class Application {
 public:
  Application(int& argc, char** argv);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Runs the message loop until the last form has closed; the exit status.
  int Run();
};

// A visible text, translated where the backend has translations (Qt's
// tr() with `context`), else as it is.
std::string Translate(const char* context, const char* text);

// The program file's name without its extension; titles both message boxes.
std::string ApplicationTitle();

// Shows `text` in a modal box centred on the screen: no icon, one OK button,
// titled with ApplicationTitle(). Returns when the user dismisses it.
void ShowMessage(std::string_view text);

// The same box with the warning icon, for a result the user should check
// before using it.
void ShowWarning(std::string_view text);

// The same box with the error icon, for a fault raised by a handler.
void ShowError(std::string_view text);

// Calls `handler`; an exception it raises is shown with ShowError (its
// what(), or a generic text for a non-standard exception) and goes no further.
void RunHandler(const std::function<void()>& handler);

class Form;

// A control of a form: the form owns it, from its making to the form's end.
class Control {
 public:
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  void SetFocus();

  struct Native;  // the backend's widget or window handle
  Native& native() { return *native_; }
  const Native& native() const { return *native_; }

 protected:
  explicit Control(std::unique_ptr<Native> native);

 private:
  std::unique_ptr<Native> native_;
};

// An edit with its caption label above it, left-aligned with it, the label's
// bottom edge 3 pixels above the edit, the label sized to its text. The edit
// takes any text of any length; Enter and Escape in it do nothing.
class LabeledEdit : public Control {
 public:
  LabeledEdit(std::string_view caption, Form& parent);

  // Places the edit, then its label above it.
  void SetBounds(int left, int top, int width, int height);

  // The text as UTF-8: bytes beyond ASCII stay what they are and never turn
  // into ASCII digits.
  std::string Text() const;
  void SetText(std::string_view text);

  static constexpr int kLabelSpacing = 3;
};

// A push button that is never the default: Enter and Escape do not press it.
class Button : public Control {
 public:
  Button(std::string_view caption, Form& parent);

  void SetBounds(int left, int top, int width, int height);

  // Calls `handler` on each click, through RunHandler.
  void OnClick(std::function<void()> handler);
};

// A top-level window with a fixed client size, a system menu and a close box
// but no minimize or maximize button, in the system's button-face colour, with
// the program's own icon (compiled into it). It opens at its given position
// where it fits there; where it would reach beyond the screen's available
// area (a small screen, a large scale), it is moved just enough to lie
// wholly within it. It owns its controls, and ends them before itself.
class Form {
 public:
  Form(std::string_view caption, int left, int top, int client_width, int client_height);
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  // The form's font: `family` at `points`. Where the system has no such face,
  // a close one stands in, in which each label still fits over its edit.
  void SetFont(std::string_view family, double points);

  // The order in which Tab moves through `controls`, first to last and round.
  void SetTabOrder(std::initializer_list<Control*> controls);

  void Show();
  // Closes the form; the application ends when its last form has closed.
  void Close();

  struct Native;
  Native& native() { return *native_; }

 private:
  friend class Control;
  friend class LabeledEdit;
  friend class Button;
  void Adopt(Control* control);

  std::unique_ptr<Native> native_;
  std::vector<std::unique_ptr<Control>> controls_;
};

}  // namespace toolkit

#endif  // DDS_TOOLKIT_H_
