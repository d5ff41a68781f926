// SPDX-License-Identifier: MIT
// The small window toolkit that the calculator's form is written against: a
// form of fixed size, labeled edits, push buttons whose click handlers may
// raise, the plain message box and the error box. Built on Qt 6 Widgets.
//
// Handlers stay plain: whatever a click handler throws is caught here, where
// the toolkit calls it, and shown in the error box; no exception ever crosses
// Qt's event loop, and the window carries on afterwards.
#ifndef DDS_TOOLKIT_H_
#define DDS_TOOLKIT_H_

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>
#include <string_view>

namespace toolkit {

// The program file's name without its extension; titles both message boxes.
QString ApplicationTitle();

// Shows `text` in a modal box centred on the screen: no icon, one OK button,
// titled with ApplicationTitle(). Returns when the user dismisses it.
void ShowMessage(const QString& text);

// The same box with the error icon, for a fault raised by a handler.
void ShowError(const QString& text);

// Calls `handler`; an exception it raises is shown with ShowError (its
// what(), or a generic text for a non-standard exception) and goes no further.
void RunHandler(const std::function<void()>& handler);

// The form's font: `family` at `points` if the machine has it; otherwise the
// first of a list of close sans faces at that size whose rendering of every
// text in `must_fit` is at most `width` pixels wide; otherwise the first face
// of the list shrunk until the texts fit.
QFont ChooseFont(const QString& family, double points, const QStringList& must_fit, int width);

// A top-level window with a fixed client size, a system menu and a close box
// but no minimize or maximize button, at a fixed position on the screen, in
// the system's button-face colour.
class Form : public QWidget {
 public:
  Form(const QString& caption, QPoint position, QSize client_size);
};

// An edit with its caption label above it, left-aligned with it, the label's
// bottom edge 3 pixels above the edit, the label sized to its text. The edit
// takes any text of any length.
class LabeledEdit : public QLineEdit {
 public:
  LabeledEdit(const QString& caption, QWidget* parent);

  // Places the edit, then its label above it.
  void SetBounds(int left, int top, int width, int height);

  // The text as 8-bit characters (UTF-8): bytes beyond ASCII stay what they
  // are and never turn into ASCII digits.
  std::string Text() const;
  void SetText(std::string_view text);

  QLabel* EditLabel() const { return label_; }

  static constexpr int kLabelSpacing = 3;

 private:
  QLabel* label_;
};

// A push button that is never the default: Enter and Escape do not press it.
class Button : public QPushButton {
 public:
  Button(const QString& caption, QWidget* parent);

  void SetBounds(int left, int top, int width, int height) {
    setGeometry(left, top, width, height);
  }

  // Calls `handler` on each click, through RunHandler.
  void OnClick(std::function<void()> handler);
};

}  // namespace toolkit

#endif  // DDS_TOOLKIT_H_
