// SPDX-License-Identifier: MIT
#include "toolkit_qt.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPalette>
#include <QScreen>
#include <QStringList>
#include <QWindow>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

#include "placement.h"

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

  // Sized to its text in the form's font, its bottom edge kLabelSpacing
  // pixels above the edit.
  void PlaceLabel() {
    label->adjustSize();
    label->move(edit->x(), edit->y() - LabeledEdit::kLabelSpacing - label->height());
  }

  QLineEdit* edit;
  QLabel* label;
  Form::Native* form = nullptr;
  bool placed = false;  // SetBounds has given the edit its place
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

bool Fits(const QFont& font, const std::vector<LabelColumn>& labels) {
  const QFontMetrics metrics(font);
  return std::all_of(labels.begin(), labels.end(), [&](const LabelColumn& label) {
    return metrics.horizontalAdvance(label.text) <= label.width;
  });
}

// Whether the machine has the face. Asked of that face alone: listing every
// family would cost each start in proportion to the fonts installed.
bool Installed(const QString& family) { return !QFontDatabase::styles(family).isEmpty(); }

// The screen that shows the most of `frame`; the primary screen where none
// shows any of it.
const QScreen* ScreenShowingMost(const QRect& frame) {
  const QScreen* chosen = QGuiApplication::primaryScreen();
  long long most = 0;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect shared = screen->geometry().intersected(frame);
    const long long area = static_cast<long long>(shared.width()) * shared.height();
    if (area > most) {
      most = area;
      chosen = screen;
    }
  }
  return chosen;
}

// Fits the form once more when its window is first exposed: only then has
// the window manager put its frame around it, and the frame must fit too.
class FrameWatch : public QObject {
 public:
  explicit FrameWatch(Form::Native& form) : form_(form) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Form::Native& form_;
};

}  // namespace

struct Form::Native {
  // Moves the window, its frame included where it has one yet, just enough
  // to lie within the available area of the screen that shows most of it.
  void FitOnScreen() {
    const QRect frame = window.frameGeometry();
    const QScreen* screen = ScreenShowingMost(frame);
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const ScreenRect fitted = FitWithin({frame.x(), frame.y(), frame.width(), frame.height()},
                                        {area.x(), area.y(), area.width(), area.height()});
    if (QPoint(fitted.left, fitted.top) != frame.topLeft()) window.move(fitted.left, fitted.top);
  }

  // The font asked for, or where the machine lacks it the stand-in in which
  // every placed label fits over its edit; then each label sized to it.
  void FitLabels() {
    if (font_family) {
      std::vector<LabelColumn> columns;
      for (const EditNative* edit : labeled) {
        if (edit->placed) columns.push_back({edit->label->text(), edit->edit->width()});
      }
      window.setFont(ChooseFont(*font_family, font_points, columns));
    }
    for (EditNative* edit : labeled) {
      if (edit->placed) edit->PlaceLabel();
    }
  }

  QWidget window;
  std::optional<QString> font_family;  // as SetFont asked
  double font_points = 0;
  std::vector<EditNative*> labeled;  // the labeled edits, owned as controls
  FrameWatch frame_watch{*this};
};

bool FrameWatch::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
    watched->removeEventFilter(this);
    form_.FitOnScreen();
  }
  return false;
}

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

void ShowWarning(std::string_view text) { ShowBox(QMessageBox::Warning, text); }

void ShowError(std::string_view text) { ShowBox(QMessageBox::Critical, text); }

QFont ChooseFont(const QString& family, double points, const std::vector<LabelColumn>& labels) {
  if (Installed(family)) {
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
    if (!Installed(face)) continue;
    QFont font(face);
    font.setPointSizeF(points);
    if (Fits(font, labels)) return font;
    if (!first_present) first_present = font;
  }
  QFont fallback = first_present.value_or(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
  fallback.setPointSizeF(points);
  while (fallback.pointSizeF() > 4 && !Fits(fallback, labels)) {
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
  auto& edit = static_cast<EditNative&>(native());
  edit.form = &parent.native();
  edit.form->labeled.push_back(&edit);
}

void LabeledEdit::SetBounds(int left, int top, int width, int height) {
  auto& edit = static_cast<EditNative&>(native());
  edit.edit->setGeometry(left, top, width, height);
  edit.placed = true;
  // A new column may ask for another stand-in face, and every label with it.
  edit.form->FitLabels();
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

Form::~Form() {
  // The controls' widgets are the window's children: they go first, while the
  // window stands, and the window then has none left to delete a second time.
  controls_.clear();
  native_.reset();
}

void Form::Adopt(Control* control) { controls_.emplace_back(control); }

void Form::SetFont(std::string_view family, double points) {
  native_->font_family = FromUtf8(family);
  native_->font_points = points;
  native_->FitLabels();
}

void Form::SetTabOrder(std::initializer_list<Control*> controls) {
  Control* previous = nullptr;
  for (Control* control : controls) {
    if (previous) QWidget::setTabOrder(previous->native().widget(), control->native().widget());
    previous = control;
  }
}

void Form::Show() {
  // The frame is not known before the window is shown: fit the window alone
  // now, so that without a window manager it opens where it stays; and with
  // one, the frame too once it is there.
  native_->FitOnScreen();
  // Its native window made now (winId) and watched from before it shows, so
  // that no first exposure goes unseen.
  native_->window.winId();
  if (QWindow* handle = native_->window.windowHandle()) {
    handle->installEventFilter(&native_->frame_watch);
  }
  native_->window.show();
}

void Form::Close() { native_->window.close(); }

QWidget* WidgetOf(Form& form) { return &form.native().window; }
QLineEdit* EditOf(LabeledEdit& edit) { return static_cast<EditNative&>(edit.native()).edit; }
QLabel* LabelOf(LabeledEdit& edit) { return static_cast<EditNative&>(edit.native()).label; }
QPushButton* ButtonOf(Button& button) { return static_cast<ButtonNative&>(button.native()).button; }

}  // namespace toolkit
