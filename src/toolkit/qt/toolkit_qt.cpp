// SPDX-License-Identifier: MIT
#include "toolkit_qt.h"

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

#include <limits>
#include <memory>
#include <optional>

namespace toolkit {

namespace {

std::unique_ptr<QApplication> g_application;

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

struct EditNative : Control::Native {
  EditNative(std::string_view caption, QWidget* parent)
      : edit(new QLineEdit(parent)), label(new QLabel(FromUtf8(caption), parent)) {
    edit->setMaxLength(std::numeric_limits<int>::max());
    label->setBuddy(edit);
  }
  ~EditNative() override {
    delete label;
    delete edit;
  }
  QWidget* widget() const override { return edit; }
  QLineEdit* edit;
  QLabel* label;
};

struct ButtonNative : Control::Native {
  ButtonNative(std::string_view caption, QWidget* parent)
      : button(new QPushButton(FromUtf8(caption), parent)) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }
  ~ButtonNative() override { delete button; }
  QWidget* widget() const override { return button; }
  QPushButton* button;
};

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

void ShowBox(QMessageBox::Icon icon, std::string_view text) {
  ScreenCentredBox box(icon, FromUtf8(ApplicationTitle()), FromUtf8(text), QMessageBox::Ok);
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

struct Form::Native {
  QWidget window;
};

Application::Application(int& argc, char** argv) {
  g_application = std::make_unique<QApplication>(argc, argv);
}

Application::~Application() { g_application.reset(); }

int Application::Run() { return QApplication::exec(); }

std::string Translate(const char* context, const char* text) {
  return QCoreApplication::translate(context, text).toStdString();
}

std::string ApplicationTitle() {
  return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdString();
}

void ShowMessage(std::string_view text) { ShowBox(QMessageBox::NoIcon, text); }

void ShowError(std::string_view text) { ShowBox(QMessageBox::Critical, text); }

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

Control::Control(std::unique_ptr<Native> native) : native_(std::move(native)) {}
Control::~Control() = default;
void Control::SetFocus() { native_->widget()->setFocus(); }

LabeledEdit::LabeledEdit(std::string_view caption, Form& parent)
    : Control(std::make_unique<EditNative>(caption, WidgetOf(parent))) {
  parent.Adopt(this);
}

void LabeledEdit::SetBounds(int left, int top, int width, int height) {
  QLabel* label = LabelOf(*this);
  EditOf(*this)->setGeometry(left, top, width, height);
  label->adjustSize();
  label->move(left, top - kLabelSpacing - label->height());
}

std::string LabeledEdit::Text() const {
  return static_cast<const EditNative&>(native()).edit->text().toUtf8().toStdString();
}

void LabeledEdit::SetText(std::string_view text) { EditOf(*this)->setText(FromUtf8(text)); }

Button::Button(std::string_view caption, Form& parent)
    : Control(std::make_unique<ButtonNative>(caption, WidgetOf(parent))) {
  parent.Adopt(this);
}

void Button::SetBounds(int left, int top, int width, int height) {
  ButtonOf(*this)->setGeometry(left, top, width, height);
}

void Button::OnClick(std::function<void()> handler) {
  QObject::connect(ButtonOf(*this), &QPushButton::clicked, ButtonOf(*this),
                   [handler = std::move(handler)] { RunHandler(handler); });
}

Form::Form(std::string_view caption, int left, int top, int client_width, int client_height)
    : native_(std::make_unique<Native>()) {
  QWidget& window = native_->window;
  window.setWindowTitle(FromUtf8(caption));
  window.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  window.setFixedSize(client_width, client_height);
  window.move(left, top);
  // The program's own icon, from its resources (/program-icon/*.png), where
  // it has one: no theme lookup, which costs the start more than the window.
  const QDir icons(":/program-icon");
  QIcon icon;
  for (const QString& file : icons.entryList(QDir::Files)) icon.addFile(icons.filePath(file));
  if (!icon.isNull()) window.setWindowIcon(icon);
  QPalette colours = window.palette();
  colours.setColor(QPalette::Window, colours.color(QPalette::Button));
  window.setPalette(colours);
  window.setAutoFillBackground(true);
}

Form::~Form() = default;

void Form::Adopt(Control* control) { controls_.emplace_back(control); }

void Form::SetFont(std::string_view family, double points, const std::vector<std::string>& must_fit,
                   int width) {
  QStringList texts;
  for (const std::string& text : must_fit) texts.push_back(FromUtf8(text));
  native_->window.setFont(ChooseFont(FromUtf8(family), points, texts, width));
}

void Form::SetTabOrder(std::initializer_list<Control*> controls) {
  Control* previous = nullptr;
  for (Control* control : controls) {
    if (previous) QWidget::setTabOrder(previous->native().widget(), control->native().widget());
    previous = control;
  }
}

void Form::Show() { native_->window.show(); }

void Form::Close() { native_->window.close(); }

QWidget* WidgetOf(Form& form) { return &form.native().window; }
QLineEdit* EditOf(LabeledEdit& edit) { return static_cast<EditNative&>(edit.native()).edit; }
QLabel* LabelOf(LabeledEdit& edit) { return static_cast<EditNative&>(edit.native()).label; }
QPushButton* ButtonOf(Button& button) { return static_cast<ButtonNative&>(button.native()).button; }

}  // namespace toolkit
