// SPDX-License-Identifier: MIT
// The floor for the calculator's start: a bare Qt 6 Widgets window with the
// same widgets in the same places, and nothing else.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QWidget window;
  window.setWindowTitle("Floor");
  window.setFixedSize(202, 89);
  window.move(795, 315);
  for (const int left : {8, 104}) {
    (new QLabel("Label:", &window))->move(left, 8);
    (new QLineEdit(&window))->setGeometry(left, 24, 89, 21);
    (new QPushButton("Button", &window))->setGeometry(left, 56, 89, 25);
  }
  window.show();
  return application.exec();
}
