// SPDX-License-Identifier: MIT
// The calculator window under Qt's offscreen platform: what it shows, how it
// answers the keyboard, and what Calculate and Close do.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>
#include <limits>
#include <memory>
#include <optional>

#include "DDS.h"
#include "table_files.h"
#include "tables.h"
#include "test_support.h"
#include "toolkit_qt.h"

namespace {

using dds::testing::Names;
using dds::testing::ReadFile;
using dds::testing::ScratchDir;

// What a message box showed before the test dismissed it.
struct SeenBox {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int buttons = 0;
  bool modal = false;
  bool centred = false;
};

// Runs `action`, which is expected to open a modal message box; answers it
// with OK and returns what it showed, or nothing if no box came.
std::optional<SeenBox> AnswerBox(const std::function<void()>& action) {
  std::optional<SeenBox> seen;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    SeenBox s;
    s.title = box->windowTitle();
    s.text = box->text();
    s.icon = box->icon();
    s.buttons = static_cast<int>(box->buttons().size());
    s.modal = box->isModal();
    const QPoint screen_centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    s.centred = (box->geometry().center() - screen_centre).manhattanLength() <= 2;
    seen = s;
    box->button(QMessageBox::Ok)->click();
  });
  poll.start();
  action();
  // A box, if any, has been answered inside `action`; give a late one a chance.
  for (int i = 0; i < 5 && !seen; ++i) QTest::qWait(20);
  poll.stop();
  return seen;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_dir_ = std::filesystem::current_path();
    std::filesystem::current_path(cwd_.path());
    form_ = std::make_unique<TForm1>();
    Form1 = form_.get();
    form_->Show();
    window_ = toolkit::WidgetOf(*form_);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
    QApplication::setActiveWindow(window_);
  }
  void TearDown() override {
    Form1 = nullptr;
    form_.reset();
    std::filesystem::current_path(previous_dir_);
  }

  ScratchDir cwd_;
  std::filesystem::path previous_dir_;
  std::unique_ptr<TForm1> form_;
  QWidget* window_ = nullptr;
};

QLineEdit* Edit(toolkit::LabeledEdit* edit) { return toolkit::EditOf(*edit); }
QLabel* Label(toolkit::LabeledEdit* edit) { return toolkit::LabelOf(*edit); }
QPushButton* Push(toolkit::Button* button) { return toolkit::ButtonOf(*button); }

TEST_F(WindowTest, StartsWithTheDefaultEntries) {
  EXPECT_EQ(window_->windowTitle(), "Vorbek Calculator");
  EXPECT_EQ(Edit(form_->DDS_CLOCK)->text(), "50");
  EXPECT_EQ(Edit(form_->IFrequency)->text(), "10.7");
  EXPECT_EQ(Label(form_->DDS_CLOCK)->text(), "DDS Clock [MHz]:");
  EXPECT_EQ(Label(form_->IFrequency)->text(), "IF [MHz]:");
  EXPECT_EQ(Push(form_->bCalculate)->text(), "Calculate");
  EXPECT_EQ(Push(form_->bClose)->text(), "Close");
  EXPECT_EQ(QApplication::focusWidget(), Edit(form_->DDS_CLOCK));
}

TEST_F(WindowTest, IconIsCompiledIn) {
  const QIcon icon = window_->windowIcon();
  ASSERT_FALSE(icon.isNull());
  const QList<QSize> sizes = icon.availableSizes();
  EXPECT_EQ(sizes.size(), 2);
  EXPECT_TRUE(sizes.contains(QSize(48, 48)));
  EXPECT_TRUE(sizes.contains(QSize(128, 128)));
}

TEST_F(WindowTest, FixedSizeFlagsAndGeometry) {
  EXPECT_EQ(window_->size(), QSize(202, 89));
  EXPECT_EQ(window_->minimumSize(), QSize(202, 89));
  EXPECT_EQ(window_->maximumSize(), QSize(202, 89));
  EXPECT_EQ(window_->pos(), QPoint(795, 315));
  const Qt::WindowFlags flags = window_->windowFlags();
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);

  struct Case {
    QWidget* widget;
    QRect geometry;
  };
  const Case cases[] = {
      {Edit(form_->DDS_CLOCK), QRect(8, 24, 89, 21)},
      {Push(form_->bCalculate), QRect(8, 56, 89, 25)},
      {Push(form_->bClose), QRect(104, 56, 89, 25)},
      {Edit(form_->IFrequency), QRect(104, 24, 89, 21)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.widget->geometry(), c.geometry) << qPrintable(c.widget->objectName());

  for (toolkit::LabeledEdit* control : {form_->DDS_CLOCK, form_->IFrequency}) {
    const QLabel* label = Label(control);
    const QLineEdit* edit = Edit(control);
    EXPECT_EQ(label->x(), edit->x());
    EXPECT_EQ(label->y() + label->height() + 3, edit->y());
    EXPECT_EQ(label->size(), label->sizeHint());
    // Each label keeps to the column of its edit.
    EXPECT_LE(label->x() + label->width(), edit->x() + edit->width())
        << qPrintable(label->text()) << " in " << qPrintable(label->font().family());
  }
}

TEST_F(WindowTest, TabOrderRunsClockCalculateCloseIf) {
  const QWidget* expected[] = {Push(form_->bCalculate), Push(form_->bClose),
                               Edit(form_->IFrequency), Edit(form_->DDS_CLOCK)};
  Edit(form_->DDS_CLOCK)->setFocus();
  for (const QWidget* next : expected) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next);
  }
}

TEST_F(WindowTest, EnterAndEscapeInAnEntryPressNothing) {
  for (toolkit::LabeledEdit* control : {form_->DDS_CLOCK, form_->IFrequency}) {
    QLineEdit* edit = Edit(control);
    const std::optional<SeenBox> box = AnswerBox([&] {
      edit->setFocus();
      QTest::keyClick(edit, Qt::Key_Return);
      QTest::keyClick(edit, Qt::Key_Enter);
      QTest::keyClick(edit, Qt::Key_Escape);
    });
    EXPECT_FALSE(box.has_value());
  }
  EXPECT_TRUE(Names(cwd_.path()).empty());
  EXPECT_TRUE(window_->isVisible());
}

TEST_F(WindowTest, TabThenSpaceCalculatesTheDefaults) {
  Edit(form_->DDS_CLOCK)->setFocus();
  const std::optional<SeenBox> box = AnswerBox([&] {
    QTest::keyClick(Edit(form_->DDS_CLOCK), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  });
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->text, "Now you can compile source code with MPASM.");
  EXPECT_EQ(box->title, QCoreApplication::applicationName());
  EXPECT_EQ(box->title, "window_tests");  // this test program's file name
  EXPECT_EQ(box->icon, QMessageBox::NoIcon);
  EXPECT_EQ(box->buttons, 1);
  EXPECT_TRUE(box->modal);
  EXPECT_TRUE(box->centred);

  // The same bytes that the run itself writes for the defaults.
  ScratchDir expected;
  dds::GenerateTables("50", "10.7", expected.path());
  EXPECT_EQ(ReadFile(cwd_ / "iftable.inc"), ReadFile(expected / "iftable.inc"));
  EXPECT_EQ(ReadFile(cwd_ / "decades.inc"), ReadFile(expected / "decades.inc"));
  EXPECT_NE(ReadFile(cwd_ / "iftable.inc").find("retlw    039h     ;    10700000.000\r\n"),
            std::string::npos);
}

TEST_F(WindowTest, EmptyClockShowsTheErrorBoxAndWritesNothing) {
  Edit(form_->DDS_CLOCK)->setText("");
  Edit(form_->IFrequency)->setText("10,7 MHz");
  const std::optional<SeenBox> box = AnswerBox([&] { Push(form_->bCalculate)->click(); });
  ASSERT_TRUE(box.has_value());
  // The same words as dds-tables and the page give.
  EXPECT_EQ(box->text, "The clock \"\" has no digits: floating-point division by zero.");
  EXPECT_EQ(box->icon, QMessageBox::Critical);
  EXPECT_EQ(box->title, "window_tests");
  EXPECT_TRUE(box->modal);
  EXPECT_TRUE(Names(cwd_.path()).empty());

  // Still usable, entries as they were: mend the clock and run again.
  EXPECT_TRUE(window_->isVisible());
  EXPECT_EQ(Edit(form_->DDS_CLOCK)->text(), "");
  EXPECT_EQ(Edit(form_->IFrequency)->text(), "10,7 MHz");
  Edit(form_->DDS_CLOCK)->setText("50");
  const std::optional<SeenBox> again = AnswerBox([&] { Push(form_->bCalculate)->click(); });
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->text, "Now you can compile source code with MPASM.");
  EXPECT_EQ(Names(cwd_.path()), (std::set<std::string>{"decades.inc", "iftable.inc"}));
}

TEST_F(WindowTest, EntriesTakeLongTextAndNonAsciiNeverBecomesADigit) {
  const QString long_text(100000, QChar('1'));
  Edit(form_->IFrequency)->setText(long_text);
  EXPECT_EQ(Edit(form_->IFrequency)->text().size(), long_text.size());
  Edit(form_->IFrequency)->setText("10.7");
  // A full-width five is dropped like a letter: the clock reads as 0.
  Edit(form_->DDS_CLOCK)->setText(QString::fromUtf8("\xEF\xBC\x95"));
  EXPECT_EQ(form_->DDS_CLOCK->Text(), "\xEF\xBC\x95");
  const std::optional<SeenBox> box = AnswerBox([&] { Push(form_->bCalculate)->click(); });
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->text,
            "The clock \"\xEF\xBC\x95\" has no digits: floating-point division by zero.");
}

TEST_F(WindowTest, CloseEndsTheApplication) {
  bool ended_by_close = true;
  QTimer::singleShot(0, Push(form_->bClose), [&] { Push(form_->bClose)->click(); });
  // A watchdog, so that a Close that does nothing fails instead of hanging.
  QTimer::singleShot(10000, qApp, [&] {
    ended_by_close = false;
    QCoreApplication::exit(1);
  });
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_TRUE(ended_by_close);
  EXPECT_FALSE(window_->isVisible());
}

TEST(ChooseFontTest, FallsBackToAFaceAndSizeThatFit) {
  const QStringList texts = {"DDS Clock [MHz]:", "IF [MHz]:"};
  // No such face here: one of the close faces, at 8 points if one fits.
  const QFont chosen = toolkit::ChooseFont("No Such Face Anywhere", 8, texts, 89);
  EXPECT_NE(chosen.family(), "No Such Face Anywhere");
  EXPECT_LE(QFontMetrics(chosen).horizontalAdvance(texts[0]), 89) << qPrintable(chosen.family());
  // A column too narrow for any face at 8 points: the size gives way.
  const QFont shrunk = toolkit::ChooseFont("No Such Face Anywhere", 8, texts, 60);
  EXPECT_LT(shrunk.pointSizeF(), 8);
  EXPECT_LE(QFontMetrics(shrunk).horizontalAdvance(texts[0]), 60) << shrunk.pointSizeF();
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  toolkit::Application application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
