// SPDX-License-Identifier: MIT
// What the Qt backend's controls are made of, for code that must reach the
// widgets themselves: the window tests, and nothing else.
#ifndef DDS_TOOLKIT_QT_H_
#define DDS_TOOLKIT_QT_H_

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <vector>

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

// A label's text and the width it must keep to: its edit's.
struct LabelColumn {
  QString text;
  int width = 0;
};

// The form's font: `family` at `points` if the machine has it; otherwise the
// first of a list of close sans faces at that size in which every label keeps
// to its column; otherwise the first face of the list shrunk until they do.
QFont ChooseFont(const QString& family, double points, const std::vector<LabelColumn>& labels);

}  // namespace toolkit

#endif  // DDS_TOOLKIT_QT_H_
