// SPDX-License-Identifier: MIT
// What the Qt backend's controls are made of, for code that must reach the
// widgets themselves: the window tests, and nothing else.
#ifndef DDS_TOOLKIT_QT_H_
#define DDS_TOOLKIT_QT_H_

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

#include "toolkit.h"

namespace toolkit {

struct Control::Native {
  virtual ~Native() = default;
  virtual QWidget* widget() const = 0;
};

QWidget* WidgetOf(Form& form);
QLineEdit* EditOf(LabeledEdit& edit);
QLabel* LabelOf(LabeledEdit& edit);
QPushButton* ButtonOf(Button& button);

// The form's font: `family` at `points` if the machine has it; otherwise the
// first of a list of close sans faces at that size whose rendering of every
// text in `must_fit` is at most `width` pixels wide; otherwise the first face
// of the list shrunk until the texts fit.
QFont ChooseFont(const QString& family, double points, const QStringList& must_fit, int width);

}  // namespace toolkit

#endif  // DDS_TOOLKIT_QT_H_
