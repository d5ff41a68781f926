// SPDX-License-Identifier: MIT
#include "toolkit.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPalette>
#include <QScreen>

#include <exception>
#include <limits>
#include <optional>

namespace toolkit {

namespace {

// A message box centred on the screen rather than over the active window.
class ScreenCentredBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  // The box takes its final size only as it is shown, so place it here, just
  // before it appears.
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      QRect placed(QPoint(), size());
      placed.moveCenter(screen->availableGeometry().center());
      setGeometry(placed);  // the box itself, not its frame, on the centre
    }
  }
};

void ShowBox(QMessageBox::Icon icon, const QString& text) {
  ScreenCentredBox box(icon, ApplicationTitle(), text, QMessageBox::Ok);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

int WidestText(const QFont& font, const QStringList& texts) {
  const QFontMetrics metrics(font);
  int widest = 0;
  for (const QString& text : texts) widest = std::max(widest, metrics.horizontalAdvance(text));
  return widest;
}

}  // namespace

QString ApplicationTitle() {
  return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

void ShowMessage(const QString& text) { ShowBox(QMessageBox::NoIcon, text); }

void ShowError(const QString& text) { ShowBox(QMessageBox::Critical, text); }

void RunHandler(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    ShowError(QString::fromUtf8(e.what()));
  } catch (...) {
    ShowError(QCoreApplication::translate("toolkit", "Unknown error"));
  }
}

QFont ChooseFont(const QString& family, double points, const QStringList& must_fit, int width) {
  const QStringList families = QFontDatabase::families();
  if (families.contains(family)) {
    QFont font(family);
    font.setPointSizeF(points);
    return font;
  }
  // Faces close to the classic 8-point dialog sans, the narrower ones later.
  static const QStringList kCloseFaces = {"Microsoft Sans Serif",
                                          "Liberation Sans",
                                          "Arimo",
                                          "Arial",
                                          "Nimbus Sans",
                                          "FreeSans",
                                          "DejaVu Sans Condensed",
                                          "Nimbus Sans Narrow",
                                          "DejaVu Sans"};
  std::optional<QFont> first_present;  // the face to shrink if none fits
  for (const QString& face : kCloseFaces) {
    if (!families.contains(face)) continue;
    QFont font(face);
    font.setPointSizeF(points);
    if (WidestText(font, must_fit) <= width) return font;
    if (!first_present) first_present = font;
  }
  QFont fallback = first_present.value_or(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
  fallback.setPointSizeF(points);
  while (fallback.pointSizeF() > 4 && WidestText(fallback, must_fit) > width) {
    fallback.setPointSizeF(fallback.pointSizeF() - 0.5);
  }
  return fallback;
}

Form::Form(const QString& caption, QPoint position, QSize client_size) {
  setWindowTitle(caption);
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFixedSize(client_size);
  move(position);
  // The program's own icon, from its resources (/program-icon/*.png), where
  // it has one: no theme lookup, which costs the start more than the window.
  const QDir icons(":/program-icon");
  QIcon icon;
  for (const QString& file : icons.entryList(QDir::Files)) icon.addFile(icons.filePath(file));
  if (!icon.isNull()) setWindowIcon(icon);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, colours.color(QPalette::Button));
  setPalette(colours);
  setAutoFillBackground(true);
}

LabeledEdit::LabeledEdit(const QString& caption, QWidget* parent)
    : QLineEdit(parent), label_(new QLabel(caption, parent)) {
  setMaxLength(std::numeric_limits<int>::max());
  label_->setBuddy(this);
}

void LabeledEdit::SetBounds(int left, int top, int width, int height) {
  setGeometry(left, top, width, height);
  label_->adjustSize();
  label_->move(left, top - kLabelSpacing - label_->height());
}

std::string LabeledEdit::Text() const { return text().toUtf8().toStdString(); }

void LabeledEdit::SetText(std::string_view text) {
  setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

Button::Button(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
  setAutoDefault(false);
  setDefault(false);
}

void Button::OnClick(std::function<void()> handler) {
  connect(this, &QPushButton::clicked, this,
          [handler = std::move(handler)] { RunHandler(handler); });
}

}  // namespace toolkit
