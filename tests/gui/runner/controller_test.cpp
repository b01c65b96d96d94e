// SPDX-License-Identifier: GPL-3.0-or-later
// Whole runs on the real windows: registration, opening, answering, the
// track bar, the countdown and time-out, the report password and the report,
// the answer journal on disk.
#include "gui/runner/controller.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#ifdef _WIN32
#include <windows.h>

#include <cstdlib>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "fifo_release.h"
#include "hidden_mark.h"
#include "run_test_support.h"

namespace miravel::runner {
namespace {

using namespace testing_support;
using miravel::literals::operator""_w;

// The message on the end screen when the track bar reaches the position after the last question,
// whether by answering or by moving the thumb.
const QString kAllAnswered =
    QStringLiteral("Вы ответили на все вопросы! Пригласите преподавателя для просмотра Ваших результатов");
// The message on the end screen after a time-out; it replaces kAllAnswered when both would be
// shown.
const QString kTimeUp = QStringLiteral("Ваше время истекло. Пригласите преподавателя для просмотра Ваших результатов");
// Name and group as shown in the end-screen heading, joined by a carriage return so that they take
// two lines, 32 pixels high.
const QString kStudent = QStringLiteral("Иванов Иван\rГР-11");
// The text that each of the three header labels shows when a test file cannot be read.
const QString kNoTest = QStringLiteral("Ошибка открытия теста");
// A line of 87 stars that closes each question's block in the report.
const QString kStars(87, QChar('*'));
// Report lines for a right answer are blue and lines for a wrong one are red, down to the closing
// stars.
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);

// --- registration -------------------------------------------------------------

using Registration = RunFixture;

// The Open button needs text in both the name box and the group box; Start stays disabled until a
// test is open.
TEST_F(Registration, TheOpenButtonFollowsBothEditBoxes) {
  EXPECT_FALSE(form->openButton->isEnabled());
  ui::testing_support::Type(form->nameEdit, QStringLiteral("Иванов"));
  EXPECT_FALSE(form->openButton->isEnabled());
  ui::testing_support::Type(form->groupEdit, QStringLiteral("гр-11"));
  // The group is stored upper-cased while it is typed.
  EXPECT_EQ(form->groupEdit->text(), QStringLiteral("ГР-11"));
  EXPECT_TRUE(form->openButton->isEnabled());
  EXPECT_TRUE(form->openButton->isDefault());
  form->nameEdit->clear();
  EXPECT_FALSE(form->openButton->isEnabled());
  EXPECT_TRUE(form->openButton->isDefault()) << "the default flag stays set";
  // Only emptiness counts: two spaces enable the button just as a name would.
  form->nameEdit->setText(QStringLiteral("  "));  // spaces count as text
  EXPECT_TRUE(form->openButton->isEnabled());
  EXPECT_FALSE(form->startButton->isEnabled());
}

// Register fills both edit boxes; dialogs counts the file dialogs shown so far.
TEST_F(Registration, EnterOpensTheDialogAndACancelStillStoresNameAndGroup) {
  Register();
  QTest::keyClick(form->groupEdit, Qt::Key_Return);
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(run->run().fullName(), W("Иванов Иван"));
  EXPECT_EQ(run->run().group(), W("ГР-11"));
  // A cancelled dialog opens no test, so the placeholder stays and Start stays off, but name and
  // group are already stored.
  EXPECT_EQ(form->testNameLabel->text(), QStringLiteral("---тест не выбран---"));
  EXPECT_FALSE(form->startButton->isEnabled());

  // With a test open both Button1 and Button2 are default: Enter in an edit
  // box clicks Button1, which comes first.
  const std::string path = File("t.DLL");
  TestFileBuilder().Header("Т", "О", "К").Plain("Option", "QwCount", "1").Save(path);
  Open(path);
  EXPECT_TRUE(form->startButton->isDefault());
  form->nameEdit->setFocus();
  QTest::keyClick(form->nameEdit, Qt::Key_Return);
  // One dialog from the Enter above, one from Open and one from this Enter make three.
  EXPECT_EQ(dialogs, 3);
  EXPECT_TRUE(form->registrationGroup->isVisible()) << "Button2 was not clicked";
  // Emptying an edit box disables Button1 only; Enter then starts the test.
  form->nameEdit->clear();
  QTest::keyClick(form->nameEdit, Qt::Key_Return);
  EXPECT_FALSE(form->registrationGroup->isVisible());
  // The cleared name is not stored, because only a click on Open stores the name and the group.
  EXPECT_EQ(run->run().fullName(), W("Иванов Иван")) << "stored at the last click on Button1";
}

// --- opening a test -------------------------------------------------------------

using Opening = RunFixture;

// A missing file fills the header labels with kNoTest and zeroes the count, the time and the
// gauge, yet still enables Start, with no message box.
TEST_F(Opening, AFileThatDoesNotExistShowsTheDefaultsAndStartIsEnabled) {
  Register();
  Open(File("нет такого.DLL"));
  for (const ui::MnemonicLabel* l : {form->testNameLabel, form->descriptionLabel, form->commentsLabel})
    EXPECT_EQ(l->text(), kNoTest) << l->objectName().toStdString();
  EXPECT_EQ(form->questionCountLabel->text(), QStringLiteral("00"));
  EXPECT_EQ(form->timeLabel->text(), QStringLiteral("0"));
  EXPECT_EQ(form->timeGauge->maximum(), 0);
  EXPECT_EQ(form->timeGauge->value(), 0);
  EXPECT_TRUE(form->startButton->isEnabled());
  EXPECT_TRUE(form->startButton->isDefault());
  EXPECT_TRUE(boxes.boxes.empty());
}

#ifndef _WIN32
// Only a regular file is read: a FIFO, a device or a folder opens like a
// missing file, at once, and never blocks the window.
TEST_F(Opening, WhatIsNoRegularFileOpensLikeAMissingFileAtOnce) {
  // The FIFO, two devices and a folder must all be turned down before any read is tried, so that
  // none of them can stall the window.
  const std::string fifo = File("pipe.DLL");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  stdfs::create_directory(File("folder.DLL"));
  Register();
  for (const std::string& path : {fifo, std::string("/dev/zero"), std::string("/dev/null"), File("folder.DLL")}) {
    // A FifoRelease on the FIFO is made for each pass of the loop and ends with it.
    const FifoRelease release(fifo);
    QElapsedTimer clock;
    clock.start();
    Open(path);
    const qint64 elapsed = clock.elapsed();
    // Two seconds is the bound for "at once"; a blocked read of the FIFO or an endless read of
    // /dev/zero would go past it.
    EXPECT_LT(elapsed, 2000) << path;
    for (const ui::MnemonicLabel* l : {form->testNameLabel, form->descriptionLabel, form->commentsLabel})
      EXPECT_EQ(l->text(), kNoTest) << path << " " << l->objectName().toStdString();
    EXPECT_EQ(form->timeLabel->text(), QStringLiteral("0")) << path;
    EXPECT_TRUE(boxes.boxes.empty()) << path;
  }
}
#endif

// Opening a test fills the header labels, the count and the time from the file, and a second
// opening overwrites every one of them.
TEST_F(Opening, TheHeaderIsDecodedAndASecondOpeningReplacesIt) {
  const std::string first = File("first.DLL");
  TestFileBuilder()
      .Header("История & право", "Древний Египет", "Выберите один вариант")
      .Plain("Option", "QwCount", "0x0A")
      .Plain("Option", "Time", "5")
      .Save(first);
  Register();
  Open(first);
  EXPECT_EQ(form->testNameLabel->text(), QStringLiteral("История & право"));
  EXPECT_EQ(form->descriptionLabel->text(), QStringLiteral("Древний Египет"));
  EXPECT_EQ(form->commentsLabel->text(), QStringLiteral("Выберите один вариант"));
  // The question count is shown as the raw text, so "0x0A" is not turned into 10.
  EXPECT_EQ(form->questionCountLabel->text(), QStringLiteral("0x0A")) << "shown as stored";
  EXPECT_EQ(form->timeLabel->text(), QStringLiteral("5"));
  EXPECT_EQ(run->run().timeLimit(), 5);
  // The gauge counts seconds: a time of 5 minutes gives 5 × 60 = 300, and the gauge starts full.
  EXPECT_EQ(form->timeGauge->maximum(), 300);
  EXPECT_EQ(form->timeGauge->value(), 300);
  EXPECT_EQ(form->timeGauge->percent(), 100);

  const std::string second = File("second.DLL");
  TestFileBuilder()
      .Header("Физика", "", "Без комментариев")
      .Plain("Option", "QwCount", "много")
      .Plain("Option", "Time", "1")
      .Save(second);
  Open(second);
  EXPECT_EQ(form->testNameLabel->text(), QStringLiteral("Физика"));
  // An empty value that is present in the file is shown as empty; only a missing file falls back
  // to kNoTest.
  EXPECT_EQ(form->descriptionLabel->text(), QString()) << "present but empty: no default";
  EXPECT_EQ(form->questionCountLabel->text(), QStringLiteral("много"));
  // Time 1 gives 1 × 60 = 60 seconds.
  EXPECT_EQ(form->timeGauge->maximum(), 60);
  EXPECT_EQ(run->run().test()->Path(), second);

  // A cancelled opening keeps the test.
  Open("");
  EXPECT_EQ(run->run().test()->Path(), second);
  EXPECT_EQ(form->testNameLabel->text(), QStringLiteral("Физика"));
}

// The time in minutes times 60 must land between 1 and 2147483647 for the gauge, or the opening
// stops after the header with a message box.
TEST_F(Opening, ATimeTheGaugeCannotTakeStopsTheOpeningAfterTheHeader) {
  struct Case {
    const char* time;
    bool opened_before;  // a good test was open before
  };
  // -1 gives -60, below 1; 35791395 × 60 = 2147483700, above the top; 35791394 × 60 = 2147483640
  // just fits.
  for (const Case& c : {Case{"-1", false}, Case{"-1", true}, Case{"35791395", false}, Case{"35791394", true}}) {
    SCOPED_TRACE(testing::Message() << c.time << (c.opened_before ? " after a test" : ""));
    // Each case starts from a fresh window and an empty list of message boxes.
    Restart();
    boxes.boxes.clear();
    Register();
    if (c.opened_before) {
      const std::string good = File("good.DLL");
      TestFileBuilder().Header("Первый", "", "").Plain("Option", "Time", "2").Save(good);
      Open(good);
    }
    // A new name is typed before the failing click, to check that the click does not store it.
    form->nameEdit->setText(QStringLiteral("Петров"));
    const std::string bad = File("bad.DLL");
    TestFileBuilder().Header("Второй", "", "").Plain("Option", "Time", c.time).Save(bad);
    Open(bad);

    // The largest time that fits opens with no message box and a gauge of 2147483640.
    if (std::string(c.time) == "35791394") {  // the longest time that fits
      EXPECT_TRUE(boxes.boxes.empty());
      EXPECT_EQ(form->timeGauge->maximum(), 2147483640);
      continue;
    }
    ASSERT_EQ(boxes.boxes.size(), 1U);
    EXPECT_EQ(boxes.boxes[0].caption, QStringLiteral("Миравель"));
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("Value must be between 1 and 2147483647."));
    // The header and the time are the new file's; the gauge and Start are not.
    EXPECT_EQ(form->testNameLabel->text(), QStringLiteral("Второй"));
    EXPECT_EQ(form->timeLabel->text(), QString::fromLatin1(c.time));
    EXPECT_EQ(run->run().test()->Path(), bad);
    // The gauge keeps what it had: 120 from the earlier 2-minute test, or else its untouched
    // maximum of 100 and value of 0.
    EXPECT_EQ(form->timeGauge->maximum(), c.opened_before ? 120 : 100);
    EXPECT_EQ(form->timeGauge->value(), c.opened_before ? 120 : 0);
    // Start stays enabled only if a good test was open before; the failed opening does not enable
    // it.
    EXPECT_EQ(form->startButton->isEnabled(), c.opened_before);
    // Name and group are not stored by the failed click.
    EXPECT_EQ(run->run().fullName(), c.opened_before ? W("Иванов Иван") : Text());
  }
}

// --- answering -------------------------------------------------------------------

class Running : public RunFixture {
 protected:
  // Each test here starts from a five-question test with a time of one minute, whose gauge holds
  // 60 seconds.
  void SetUp() override {
    RunFixture::SetUp();
    path = File("five.DLL");
    TestFileBuilder()
        .Header("Тест", "", "")
        .Plain("Option", "QwCount", "5")
        .Plain("Option", "Time", "1")
        .Questions(5)
        .Save(path);
  }

  std::string path;
};

// Start hides registration and test info, shows Answer and Back, starts the countdown and shows
// question 1.
TEST_F(Running, StartShowsTheFirstQuestion) {
  StartTest(path);
  EXPECT_FALSE(form->registrationGroup->isVisible());
  EXPECT_FALSE(form->testInfoGroup->isVisible());
  EXPECT_FALSE(form->startButton->isVisible());
  EXPECT_TRUE(form->answerButton->isVisible());
  EXPECT_TRUE(form->answerButton->isEnabled());
  EXPECT_EQ(form->answerButton->text(), QStringLiteral("Ответить"));
  EXPECT_TRUE(form->backButton->isVisible());
  EXPECT_FALSE(form->backButton->isEnabled());
  EXPECT_TRUE(form->countdown->isActive());
  EXPECT_EQ(form->questionArea->geometry(), QRect(0, 0, 462, 348));
  EXPECT_EQ(form->questionScale->minimum(), 1);
  // The track bar runs from 1 to count + 1: positions 1–5 are the questions and position 6 is the
  // end screen.
  EXPECT_EQ(form->questionScale->maximum(), 6);
  EXPECT_EQ(form->questionScale->value(), 1);
  EXPECT_TRUE(form->questionScale->isEnabled());
  EXPECT_EQ(form->questionHeading->text(), QStringLiteral("Вопрос №"));
  EXPECT_EQ(form->questionNumberLabel->text(), QStringLiteral("1"));
  EXPECT_EQ(form->questionLabel->text(), QStringLiteral("Вопрос 1"));
  // The builder's options for question n read "n-0" to "n-3", and no option is selected yet.
  EXPECT_EQ(form->optionGroup->optionTexts(),
            (QStringList{QStringLiteral("1-0"), QStringLiteral("1-1"), QStringLiteral("1-2"), QStringLiteral("1-3")}));
  EXPECT_EQ(form->optionGroup->options()->checkedId(), -1);
  EXPECT_EQ(form->timeGauge->value(), 60);
  // The journal file is made only at the first recorded answer, so it does not exist yet.
  EXPECT_FALSE(stdfs::exists(run->run().journal().Path())) << "nothing recorded yet";
}

// Before Start the track bar and the options are disabled, so Tab passes over them and the track
// bar does not move.
TEST_F(Running, TheQuestionAreaTakesNoInputBeforeStart) {
  EXPECT_FALSE(form->questionScale->isEnabled());
  EXPECT_FALSE(form->optionGroup->isEnabled());
  Register();
  Open(path);
  form->groupEdit->setFocus();
  QTest::keyClick(form->groupEdit, Qt::Key_Tab);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  // Three Tabs from the group box go to Open, then Start, and back to the name box.
  EXPECT_EQ(QApplication::focusWidget(), form->nameEdit) << "Edit2, Button1, Button2, back to Edit1";
  EXPECT_EQ(form->questionScale->value(), 1);
}

// Each Answer or Back writes the shown question and its choice to the journal, and coming back
// selects the recorded option again.
TEST_F(Running, AnswersAreRecordedAndShownAgainWhenTheStudentComesBack) {
  StartTest(path);
  Pick(2);
  EXPECT_TRUE(form->answerButton->isDefault()) << "choosing an option makes Button3 the default";
  Answer();
  EXPECT_EQ(form->questionNumberLabel->text(), QStringLiteral("2"));
  EXPECT_EQ(form->optionGroup->options()->checkedId(), -1);
  EXPECT_TRUE(form->backButton->isEnabled());
  ASSERT_TRUE(stdfs::exists(run->run().journal().Path()));
  // The journal is hidden after it is written, and the fake OS logs its path as the last hidden
  // file.
  EXPECT_EQ(os.hidden.back(), run->run().journal().Path());

  // Enter on the option answers question 2 with option 3.
  Pick(3);
  // Enter on an option answers like the Answer button.
  QTest::keyClick(form->optionGroup->option(3), Qt::Key_Return);
  EXPECT_EQ(form->questionNumberLabel->text(), QStringLiteral("3"));
  // Back from 3 without a choice records "no answer" for 3.
  Back();
  EXPECT_EQ(form->questionNumberLabel->text(), QStringLiteral("2"));
  EXPECT_EQ(form->optionGroup->options()->checkedId(), 3) << "the recorded option is selected again";
  Back();
  EXPECT_EQ(form->optionGroup->options()->checkedId(), 2);
  EXPECT_FALSE(form->backButton->isEnabled()) << "question 1";

  const std::string journal = ReadAll(run->run().journal().Path());
  // Builds one journal section with CRLF line ends: question text, the given option's text, an
  // empty reference and the option number, -1 for none.
  const auto section = [](int n, const char* question, const char* given, const char* reference, int option) {
    return "[" + W("Вопрос№") + std::to_string(n) + "]\r\n" + W("Текст вопроса=") + W(question) + "\r\n" +
           W("ВариантДан=") + W(given) + "\r\n" + W("ВариантЭталон=") + W(reference) + "\r\n" + W("ВариантДанНомер=") +
           std::to_string(option) + "\r\n";
  };
  // The right options are not in the file.
  EXPECT_EQ(journal, section(1, "Вопрос 1", "1-2", "", 2) + section(2, "Вопрос 2", "2-3", "", 3) +
                         section(3, "Вопрос 3", "нет ответа", "", -1));
  // Answering question 1 again overwrites its record.
  Pick(1);
  Answer();
  EXPECT_NE(ReadAll(run->run().journal().Path()).find(W("ВариантДан=1-1")), std::string::npos);
}

// Moving the thumb shows each question in turn, and position 6 ends the test without writing the
// journal, so the choice on question 1 is lost.
TEST_F(Running, DraggingTheThumbShowsEveryQuestionAndTheEndEndsTheTestUnrecorded) {
  StartTest(path);
  Pick(1);  // chosen but never confirmed
  std::vector<QString> shown;
  // What the screen shows after each run of the track bar's handler.
  QObject::connect(form->questionScale, &ui::TrackBar::positionNotified, form->questionScale, [&] {
    shown.push_back(form->questionNumberLabel->isVisible() ? form->questionNumberLabel->text() : QStringLiteral("end"));
  });
  const QRect thumb = ui::testing_support::ThumbRect(*form->questionScale);
  const int y = thumb.center().y();
  QTest::mousePress(form->questionScale, Qt::LeftButton, Qt::NoModifier, thumb.center());
  // Moves in steps of two pixels to the right edge, so that the thumb passes through every
  // position.
  for (int x = thumb.center().x(); x < form->questionScale->width(); x += 2)
    QTest::mouseMove(form->questionScale, {x, y});
  QTest::mouseRelease(form->questionScale, Qt::LeftButton, Qt::NoModifier, {form->questionScale->width() - 1, y});
  // std::unique only drops repeats that stand next to each other, which keeps the order of the
  // positions passed.
  shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
  EXPECT_EQ(shown, (std::vector<QString>{"2", "3", "4", "5", "end"}));

  EXPECT_EQ(form->questionScale->value(), 6);
  EXPECT_FALSE(form->questionScale->isEnabled());
  EXPECT_EQ(form->questionLabel->text(), kAllAnswered);
  EXPECT_EQ(form->questionHeading->text(), kStudent);
  EXPECT_EQ(form->questionHeading->height(), 32) << "name and group on two lines";
  EXPECT_FALSE(form->questionNumberLabel->isVisible());
  EXPECT_FALSE(form->optionGroup->isVisible());
  EXPECT_EQ(form->answerButton->text(), QStringLiteral("Отчет"));
  EXPECT_TRUE(form->answerButton->isEnabled());
  EXPECT_FALSE(form->backButton->isEnabled());
  // The end screen stops the countdown, and Answer becomes "Отчет", which asks for the report.
  EXPECT_FALSE(form->countdown->isActive());
  EXPECT_FALSE(stdfs::exists(run->run().journal().Path())) << "moving the track bar records nothing";
}

TEST_F(Running, TheKeysMoveTheTrackBarWithoutRecording) {
  StartTest(path);
  form->questionScale->setFocus();
  // PageDown moves by two here, from 1 to 3; Left then goes to 2 and Home to 1; Back is enabled
  // everywhere but on question 1.
  QTest::keyClick(form->questionScale, Qt::Key_PageDown);  // +2 on this track bar
  EXPECT_EQ(form->questionNumberLabel->text(), QStringLiteral("3"));
  QTest::keyClick(form->questionScale, Qt::Key_Left);
  EXPECT_EQ(form->questionNumberLabel->text(), QStringLiteral("2"));
  EXPECT_TRUE(form->backButton->isEnabled());
  QTest::keyClick(form->questionScale, Qt::Key_Home);
  EXPECT_EQ(form->questionNumberLabel->text(), QStringLiteral("1"));
  EXPECT_FALSE(form->backButton->isEnabled());
  // Keys move the track bar just as dragging does, and nothing is recorded.
  EXPECT_FALSE(stdfs::exists(run->run().journal().Path()));
}

TEST_F(Running, TheLastAnswerShowsTheEndScreenAndTheGaugeStops) {
  StartTest(path);
  // Three ticks take the gauge from 60 to 57, and it stays at 57 once the end screen stops the
  // countdown.
  Ticks(3);
  for (int n = 1; n <= 5; ++n) {
    // Picks options 1, 2, 3, 0 and 1 for questions 1 to 5.
    Pick(n % 4);
    Answer();
  }
  EXPECT_EQ(form->questionLabel->text(), kAllAnswered);
  EXPECT_EQ(form->answerButton->text(), QStringLiteral("Отчет"));
  EXPECT_TRUE(form->answerButton->isEnabled());
  EXPECT_FALSE(form->countdown->isActive());
  EXPECT_EQ(form->timeGauge->value(), 57);
  // Reaching the end by answering does not show the password dialog; only "Отчет" or a time-out
  // does.
  EXPECT_FALSE(dlg->isVisible());
}

// With a count of 0, or none, the track bar's maximum is 0 + 1 = 1, so Answer records question 1
// but has no position to move to; only the time-out ends the test.
TEST_F(Running, ATestWithoutAQuestionCountEndsOnlyByTimeOut) {
  for (const char* count : std::initializer_list<const char*>{"0", nullptr}) {
    SCOPED_TRACE(count ? count : "missing");
    Restart();
    const std::string empty = File("empty.DLL");
    TestFileBuilder b;
    b.Header("Пусто", "", "").Plain("Option", "Time", "0");
    if (count) b.Plain("Option", "QwCount", count);
    b.Save(empty);
    StartTest(empty);
    EXPECT_EQ(form->questionScale->maximum(), 1);
    EXPECT_EQ(form->questionNumberLabel->text(), QStringLiteral("1"));
    // No question 1 in the file: the label is empty, and the journal gets "НЕТ" as the question
    // text.
    EXPECT_EQ(form->questionLabel->text(), QString()) << "no question 1 in the file";
    EXPECT_EQ(form->optionGroup->optionTexts(), QStringList(4, QString()));
    Pick(0);
    Answer();
    EXPECT_EQ(form->questionScale->value(), 1) << "recorded, and the position stays";
    EXPECT_EQ(form->answerButton->text(), QStringLiteral("Ответить"));
    EXPECT_NE(ReadAll(run->run().journal().Path()).find(W("Текст вопроса=НЕТ")), std::string::npos);
    // With a time of 0 the gauge starts empty, and the next tick brings the time-out and shows the
    // password dialog.
    Ticks(1);
    EXPECT_EQ(form->questionLabel->text(), kTimeUp);
    EXPECT_TRUE(dlg->isVisible());
  }
}

// --- the countdown and the time-out -------------------------------------------------

using TimeOut = Running;

// A real timer with a time of 0 times out on its first tick, about one second after Start; 900 ms
// leaves room for timer slack.
TEST_F(TimeOut, ATimeOfZeroEndsTheTestWithTheFirstRealTickASecondAfterStart) {
  const std::string zero = File("zero.DLL");
  TestFileBuilder().Plain("Option", "QwCount", "5").Questions(5).Save(zero);
  QElapsedTimer clock;
  StartTest(zero, /*real_timer=*/true);
  clock.start();
  EXPECT_EQ(form->timeGauge->percent(), 0);
  ASSERT_TRUE(QTest::qWaitFor([this] { return dlg->isVisible(); }, 5000));
  EXPECT_GE(clock.elapsed(), 900);
  EXPECT_EQ(form->questionLabel->text(), kTimeUp);
  EXPECT_FALSE(form->countdown->isActive());
}

// One tick takes one second off the gauge: after 59 ticks 1 is left, after 60 it is empty, and the
// time-out comes on the 61st tick.
TEST_F(TimeOut, TheGaugeLosesOneATickAndTheTimeOutComesOnTheTickAfterEmpty) {
  StartTest(path);  // one minute
  Ticks(59);
  EXPECT_EQ(form->timeGauge->value(), 1);
  Ticks(1);
  EXPECT_EQ(form->timeGauge->value(), 0);
  EXPECT_EQ(form->timeGauge->percent(), 0);
  EXPECT_FALSE(dlg->isVisible()) << "the gauge shows empty for one tick";
  Ticks(1);
  EXPECT_TRUE(dlg->isVisible());
}

// A time-out on question q moves the thumb to q + 1 and records nothing; here question 2 leaves
// the thumb at 3.
TEST_F(TimeOut, OnAQuestionBelowTheCountTheThumbStandsOneFurther) {
  StartTest(path);
  Pick(0);
  Answer();
  Pick(3);  // on question 2, not confirmed
  Ticks(61);
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_EQ(form->questionLabel->text(), kTimeUp);
  EXPECT_EQ(form->questionHeading->text(), kStudent);
  EXPECT_FALSE(form->questionNumberLabel->isVisible());
  EXPECT_FALSE(form->optionGroup->isVisible());
  EXPECT_EQ(form->questionScale->value(), 3);
  EXPECT_FALSE(form->questionScale->isEnabled());
  EXPECT_EQ(form->answerButton->text(), QStringLiteral("Отчет"));
  // Answer is disabled because the time-out opened the password dialog.
  EXPECT_FALSE(form->answerButton->isEnabled());
  EXPECT_FALSE(form->backButton->isEnabled());
  EXPECT_FALSE(form->countdown->isActive());
  EXPECT_EQ(ReadAll(run->run().journal().Path()).find(W("[Вопрос№2]")), std::string::npos)
      << "the choice on question 2 was not confirmed";
}

// From question 5 the time-out's step lands on 6, which runs the end-screen steps, and then the
// time-out message overwrites kAllAnswered.
TEST_F(TimeOut, OnTheLastQuestionTheEndStepsRunFirstAndTheTimeOutMessageWins) {
  StartTest(path);
  form->questionScale->setValue(5);
  Ticks(61);
  EXPECT_EQ(form->questionScale->value(), 6);
  EXPECT_EQ(form->questionLabel->text(), kTimeUp);
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_FALSE(form->answerButton->isEnabled());
}

// --- the report ---------------------------------------------------------------------

class Report : public Running {
 protected:
  // Answers questions 1..answered of the five, the first `right` of them
  // right, and passes the rest without answering.
  void AnswerSome(int answered, int right) {
    // The right option for question n is n % 4, as the report's "Правильный вариант 4-0" confirms;
    // a wrong one is (n + 1) % 4, which is 4-1 for question 4.
    StartTest(path);
    for (int n = 1; n <= answered; ++n) {
      Pick(n <= right ? n % 4 : (n + 1) % 4);
      Answer();
    }
  }
  // Gathers each line of the report box with its color, in order.
  std::vector<std::pair<QString, QColor>> Lines() const {
    std::vector<std::pair<QString, QColor>> lines;
    for (int i = 0; i < form->reportBox->lineCount(); ++i)
      lines.emplace_back(form->reportBox->lineText(i), form->reportBox->lineColor(i));
    return lines;
  }
};

// With 3 of 5 right, the right password shows 3 blue blocks of 3 lines and 2 red blocks of 6: 9 +
// 12 = 21 lines, and totals of 3 and 2.
TEST_F(Report, TheRightPasswordShowsTheGradedReportAndTheTotals) {
  AnswerSome(5, 3);
  EXPECT_EQ(form->questionLabel->text(), kAllAnswered);
  Answer();  // "Отчет"
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_FALSE(form->answerButton->isEnabled());
  EXPECT_EQ(form->questionScale->value(), 6);
  // Lets the dialog's focus settle before the focused widget is checked.
  QApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), dlg->passwordEdit);
  TypePassword(QStringLiteral("407152"));

  EXPECT_FALSE(dlg->isVisible());
  EXPECT_TRUE(form->reportBox->isVisible());
  // The report box sits under the question label within the question area, which measures 462 ×
  // 348.
  EXPECT_EQ(form->reportBox->geometry(), QRect(0, 156, 462, 192));
  EXPECT_EQ(form->questionLabel->text(), QStringLiteral("Итого:"));
  EXPECT_EQ(form->questionLabel->alignment(), Qt::AlignLeft | Qt::AlignTop);
  EXPECT_TRUE(form->rightTotalLabel->isVisible());
  EXPECT_TRUE(form->wrongTotalLabel->isVisible());
  EXPECT_EQ(form->rightTotalLabel->text(), QStringLiteral("Правильных ответов: 3"));
  EXPECT_EQ(form->wrongTotalLabel->text(), QStringLiteral("Неправильных ответов: 2"));
  EXPECT_FALSE(form->journalChangedLabel->isVisible()) << "nobody changed the journal";
  EXPECT_EQ(run->run().rightCount(), 3);
  EXPECT_FALSE(form->answerButton->isEnabled()) << "the report is written once";
  EXPECT_FALSE(form->backButton->isEnabled());

  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 3U * 3 + 6U * 2);
  for (int n = 1; n <= 3; ++n) {
    const std::size_t at = static_cast<std::size_t>(3 * (n - 1));
    // A right block is the heading, which ends in a space, an empty line and the stars.
    EXPECT_EQ(lines[at].first, QStringLiteral("ВОПРОС № %1 ---ВЕРНО--- ").arg(n));
    EXPECT_EQ(lines[at + 1].first, QString());
    EXPECT_EQ(lines[at + 2].first, kStars);
    for (std::size_t i = at; i < at + 3; ++i) EXPECT_EQ(lines[i].second, kBlue) << i;
  }
  // A wrong block adds the question text, the given option and the right option between the
  // heading and the empty line.
  const std::vector<QString> wrong4 = {QStringLiteral("ВОПРОС № 4 ---ОШИБКА---"),
                                       QStringLiteral("Вопрос 4"),
                                       QStringLiteral("Вы ответили: 4-1"),
                                       QStringLiteral("Правильный вариант 4-0"),
                                       QString(),
                                       kStars};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(lines[9 + i].first, wrong4[i]) << i;
    EXPECT_EQ(lines[9 + i].second, kRed) << i;
  }
  // Question 5's wrong block starts right after question 4's six lines, at index 15.
  EXPECT_EQ(lines[15].first, QStringLiteral("ВОПРОС № 5 ---ОШИБКА---"));
}

// A question that was never recorded shows "Нет ответа. Время закончилось" as its question text,
// its given answer and its right answer.
TEST_F(Report, TwoQuestionsOneRightOneNeverRecorded) {
  const std::string two = File("two.DLL");
  TestFileBuilder().Plain("Option", "QwCount", "2").Plain("Option", "Time", "1").Questions(2).Save(two);
  StartTest(two);
  Pick(1);
  Answer();
  // Sixty-one ticks are the one-minute time-out, which opens the password dialog.
  Ticks(61);  // time out on question 2
  TypePassword(QStringLiteral("407152"));
  const QString missing = QStringLiteral("Нет ответа. Время закончилось");
  const std::vector<std::pair<QString, QColor>> want = {
      {QStringLiteral("ВОПРОС № 1 ---ВЕРНО--- "), kBlue},
      {QString(), kBlue},
      {kStars, kBlue},
      {QStringLiteral("ВОПРОС № 2 ---ОШИБКА---"), kRed},
      {missing, kRed},
      {QStringLiteral("Вы ответили: ") + missing, kRed},
      {QStringLiteral("Правильный вариант ") + missing, kRed},
      {QString(), kRed},
      {kStars, kRed},
  };
  EXPECT_EQ(Lines(), want);
  EXPECT_EQ(form->rightTotalLabel->text(), QStringLiteral("Правильных ответов: 1"));
  EXPECT_EQ(form->wrongTotalLabel->text(), QStringLiteral("Неправильных ответов: 1"));
}

// With no answer at all, each of the 5 questions gives a red block of 6 lines, 30 in all, with
// "Непредвиденная ошибка" in place of the texts.
TEST_F(Report, WithoutAnyAnswerEveryQuestionIsAnUnexpectedError) {
  StartTest(path);
  Ticks(61);
  TypePassword(QStringLiteral("407152"));
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 30U);
  EXPECT_EQ(lines[1].first, QStringLiteral("Непредвиденная ошибка"));
  EXPECT_EQ(lines[2].first, QStringLiteral("Вы ответили: Непредвиденная ошибка"));
  EXPECT_EQ(form->rightTotalLabel->text(), QStringLiteral("Правильных ответов: 0"));
  EXPECT_EQ(form->wrongTotalLabel->text(), QStringLiteral("Неправильных ответов: 5"));
}

// A wrong password records the question the thumb stands on and moves one position on, as Answer
// would, while the dialog stays open.
TEST_F(Report, AWrongPasswordRecordsTheAnswerShownAndMovesOn) {
  AnswerSome(2, 2);
  Ticks(61);  // on question 3: the thumb stands at 4
  ASSERT_TRUE(dlg->isVisible());
  for (const QString& wrong :
       {QStringLiteral("407152 "), QStringLiteral(" 407152"), QString(), QStringLiteral("4071520")}) {
    TypePassword(wrong);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->passwordEdit->text(), wrong) << "the typed text stays";
    EXPECT_FALSE(form->reportBox->isVisible());
    EXPECT_FALSE(form->rightTotalLabel->isVisible());
  }
  // The first wrong one recorded question 4 (shown, unanswered, in the hidden
  // option group) and moved to 5; the second recorded 5 and reached the end;
  // the others recorded the end position, which changes nothing on screen.
  const std::string journal = ReadAll(run->run().journal().Path());
  // The first wrong password recorded question 4 and moved to 5, and the second recorded 5 and
  // moved to 6.
  EXPECT_NE(journal.find(W("[Вопрос№4]")), std::string::npos);
  EXPECT_NE(journal.find(W("[Вопрос№5]")), std::string::npos);
  EXPECT_EQ(form->questionScale->value(), 6);
  EXPECT_EQ(form->questionLabel->text(), kAllAnswered);
  // Only the two answers given before the time-out are right, since questions 4 and 5 were
  // recorded without a choice.
  TypePassword(QStringLiteral("407152"));
  EXPECT_EQ(form->rightTotalLabel->text(), QStringLiteral("Правильных ответов: 2"));
}

// The first four wrong passwords cost nothing; the fifth disables OK for 1 s and the sixth for 2
// s, counted down on the wait label.
TEST_F(Report, FromTheFifthWrongPasswordOkWaitsWithANoteAndTheWindowStaysUsable) {
  AnswerSome(5, 5);
  Answer();  // "Отчет"
  for (int i = 0; i < 4; ++i) {
    TypePassword(QStringLiteral("1"));
    EXPECT_TRUE(dlg->okButton->isEnabled()) << "no wait after the first four";
    EXPECT_FALSE(dlg->waitLabel->isVisible());
  }
  TypePassword(QStringLiteral("2"));  // the fifth: 1 s
  EXPECT_FALSE(dlg->okButton->isEnabled());
  EXPECT_TRUE(dlg->waitLabel->isVisible());
  EXPECT_EQ(dlg->waitLabel->text(), QStringLiteral("Ждите 1 с"));
  EXPECT_EQ(dlg->okButton->toolTip(), QStringLiteral("Ждите 1 с")) << "what a screen reader says of OK";
  EXPECT_EQ(dlg->promptLabel->text(), QStringLiteral("Введите пароль"));
  // Meanwhile the box takes typing, Enter takes nothing, and Cancel works.
  TypePassword(QStringLiteral("407152"));
  EXPECT_EQ(dlg->passwordEdit->text(), QStringLiteral("407152"));
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_FALSE(form->reportBox->isVisible());
  QTest::mouseClick(dlg->cancelButton, Qt::LeftButton);
  EXPECT_FALSE(dlg->isVisible());
  // Opening the dialog again does not reset the wait: OK is still disabled.
  Answer();  // asked for again: the wait goes on
  EXPECT_FALSE(dlg->okButton->isEnabled());
  // The 3-second bound leaves room beyond the 1-second wait.
  EXPECT_TRUE(QTest::qWaitFor([this] { return dlg->okButton->isEnabled(); }, 3000));
  EXPECT_FALSE(dlg->waitLabel->isVisible());
  // The sixth wrong one waits 2 s, counted down.
  TypePassword(QStringLiteral("3"));
  EXPECT_EQ(dlg->waitLabel->text(), QStringLiteral("Ждите 2 с"));
  // The label counts down once a second, from 2 s to 1 s, before OK comes back.
  EXPECT_TRUE(QTest::qWaitFor([this] { return dlg->waitLabel->text() == QStringLiteral("Ждите 1 с"); }, 2000));
  EXPECT_FALSE(dlg->okButton->isEnabled());
  EXPECT_TRUE(QTest::qWaitFor([this] { return dlg->okButton->isEnabled(); }, 2000));
  // The right one, once the wait is over, opens the report at once.
  TypePassword(QStringLiteral("407152"));
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_EQ(form->rightTotalLabel->text(), QStringLiteral("Правильных ответов: 5"));
}

// Cancel, Esc and the close box each hide the dialog and enable "Отчет" again, and asking again
// does not move the track bar.
TEST_F(Report, ClosingThePasswordWindowLetsTheTeacherAskAgain) {
  AnswerSome(5, 5);
  Answer();  // "Отчет"
  struct Way {
    const char* name;
    std::function<void()> close;
  };
  const std::vector<Way> ways = {
      {"Cancel", [this] { QTest::mouseClick(dlg->cancelButton, Qt::LeftButton); }},
      {"Esc", [this] { QTest::keyClick(dlg->passwordEdit, Qt::Key_Escape); }},
      {"close box", [this] { dlg->close(); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    ASSERT_TRUE(dlg->isVisible());
    way.close();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_TRUE(form->answerButton->isEnabled()) << "the report can be asked for again";
    EXPECT_FALSE(form->reportBox->isVisible());
    Answer();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(form->answerButton->isEnabled());
    EXPECT_EQ(form->questionScale->value(), 6);
    EXPECT_EQ(form->questionLabel->text(), kAllAnswered);
  }
  TypePassword(QStringLiteral("407152"));
  EXPECT_FALSE(form->answerButton->isEnabled()) << "the report is shown: nothing to ask for";
  EXPECT_EQ(form->rightTotalLabel->text(), QStringLiteral("Правильных ответов: 5"));
  // Five right blocks of 3 lines make 15.
  EXPECT_EQ(form->reportBox->lineCount(), 15);
}

// After a time-out, asking again only shows the dialog: the thumb stays at 3 and the journal bytes
// do not change.
TEST_F(Report, AskingAgainAfterATimeOutMovesNothing) {
  AnswerSome(1, 1);
  Ticks(61);  // on question 2: the thumb stands at 3, question 3 in the hidden group
  QTest::mouseClick(dlg->cancelButton, Qt::LeftButton);
  const QString journal_before = QString::fromStdString(ReadAll(run->run().journal().Path()));
  Answer();
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_EQ(form->questionScale->value(), 3);
  EXPECT_EQ(form->questionLabel->text(), kTimeUp);
  EXPECT_EQ(QString::fromStdString(ReadAll(run->run().journal().Path())), journal_before);
}

// A negative or missing count makes the report fail with "Range check error.", which leaves an
// empty report box, no totals and a right count of 0, even though question 1 was right.
TEST_F(Report, ANegativeOrMissingQuestionCountFailsTheReport) {
  for (const char* count : std::initializer_list<const char*>{"-1", nullptr}) {
    SCOPED_TRACE(count ? count : "missing");
    Restart();
    boxes.boxes.clear();
    const std::string bad = File("bad.DLL");
    TestFileBuilder b;
    b.Plain("Option", "Time", "1").Questions(2);
    if (count) b.Plain("Option", "QwCount", count);
    b.Save(bad);
    StartTest(bad);
    Pick(1);
    Answer();
    if (count) {
      // Below 0 the track bar keeps its maximum of 10 and the next position ends the test.
      EXPECT_EQ(form->questionScale->maximum(), 10);
      EXPECT_EQ(form->questionLabel->text(), kAllAnswered);
      // The test ended by answering, so this asks for the report.
      Answer();
    } else {
      // A missing count gives a maximum of 1, so only the time-out can end the test.
      Ticks(61);
    }
    TypePassword(QStringLiteral("407152"));
    ASSERT_EQ(boxes.boxes.size(), 1U);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("Range check error."));
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_TRUE(form->reportBox->isVisible());
    EXPECT_EQ(form->reportBox->lineCount(), 0);
    EXPECT_FALSE(form->rightTotalLabel->isVisible());
    EXPECT_FALSE(form->wrongTotalLabel->isVisible());
    EXPECT_NE(form->questionLabel->text(), QStringLiteral("Итого:"));
    // The question label keeps its centered alignment, since the report step did not finish.
    EXPECT_EQ(form->questionLabel->alignment(), Qt::AlignHCenter | Qt::AlignTop);
    EXPECT_EQ(run->run().rightCount(), 0);
  }
}

// A count of 0 gives a report with no lines, no message box and totals of 0 and 0.
TEST_F(Report, ACountOfZeroGivesAnEmptyReportAndZeroTotals) {
  const std::string zero = File("zero.DLL");
  TestFileBuilder().Plain("Option", "QwCount", "0").Plain("Option", "Time", "1").Save(zero);
  StartTest(zero);
  Ticks(61);
  TypePassword(QStringLiteral("407152"));
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(form->reportBox->lineCount(), 0);
  EXPECT_EQ(form->rightTotalLabel->text(), QStringLiteral("Правильных ответов: 0"));
  EXPECT_EQ(form->wrongTotalLabel->text(), QStringLiteral("Неправильных ответов: 0"));
}

// A count of 2147483647 plus 1 overflows, the track bar ignores that maximum and keeps 10, but the
// report still tries to write a block for every counted question.
TEST_F(Report, ATestClaimingBillionsOfQuestionsFillsTheBoxAndStops) {
  const std::string huge = File("huge.DLL");
  TestFileBuilder().Plain("Option", "QwCount", "2147483647").Plain("Option", "Time", "1").Questions(3).Save(huge);
  StartTest(huge);
  EXPECT_EQ(form->questionScale->maximum(), 10) << "count + 1 wraps round and is ignored";
  Pick(1);
  Answer();
  Ticks(61);
  // Limits the box to 1000 lines, so that filling it comes quickly and stops with an error.
  form->reportBox->setCapacity(1000);
  TypePassword(QStringLiteral("407152"));
  ASSERT_EQ(boxes.boxes.size(), 1U);
  EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("RichEdit line insertion error."));
  // The box holds as many lines as fit, starting with question 1's right block, and the totals are
  // not shown.
  EXPECT_EQ(form->reportBox->lineCount(), 1000);
  EXPECT_EQ(form->reportBox->lineText(0), QStringLiteral("ВОПРОС № 1 ---ВЕРНО--- "));
  EXPECT_EQ(run->run().rightCount(), 1);
  EXPECT_FALSE(form->rightTotalLabel->isVisible()) << "the totals are not shown";
}

// --- the journal on disk ------------------------------------------------------------

using JournalFile = Running;

// When the journal cannot be written, Answer and Back show an error and stay on the question, and
// the earlier contents of the file stay as they were.
TEST_F(JournalFile, AJournalThatCannotBeWrittenStopsTheStepAndLosesNothing) {
  StartTest(path);
  Pick(1);
  Answer();
  const std::string recorded = ReadAll(run->run().journal().Path());
  // The profile folder goes away and a file takes its name: no one, not
  // even the superuser, can write the journal there now.
  const stdfs::path home = dir / "home";
  // A plain file now has the profile folder's name, so no path below it can be created.
  stdfs::rename(home, dir / "away");
  std::ofstream(home.string()) << "x";
  Pick(2);
  Answer();
  ASSERT_EQ(boxes.boxes.size(), 1U);
  EXPECT_EQ(boxes.boxes[0].text, QString::fromStdString("Unable to write to " + run->run().journal().Path() + "."));
  // The step stops before the move: the thumb stays on question 2 and the choice stays selected.
  EXPECT_EQ(form->questionScale->value(), 2) << "the track bar did not move";
  EXPECT_EQ(form->optionGroup->options()->checkedId(), 2) << "the choice is still on screen";
  Back();
  // Back also tries to record, fails with a second box and does not move.
  EXPECT_EQ(boxes.boxes.size(), 2U);
  EXPECT_EQ(form->questionScale->value(), 2);

  stdfs::remove(home);
  // With the folder back, the same Answer records question 2 and moves to 3 with no new box.
  stdfs::rename(dir / "away", home);
  EXPECT_EQ(ReadAll(run->run().journal().Path()), recorded) << "the earlier answer is kept";
  Answer();
  EXPECT_EQ(form->questionScale->value(), 3);
  EXPECT_EQ(boxes.boxes.size(), 2U);
}

// Closing the main window deletes the journal; with no journal, close still returns true and
// deletes nothing.
TEST_F(JournalFile, IsDeletedWhenTheMainWindowCloses) {
  StartTest(path);
  Pick(0);
  Answer();
  const std::string journal = run->run().journal().Path();
  ASSERT_TRUE(stdfs::exists(journal));
  EXPECT_EQ(stdfs::path(journal).parent_path(), dir / "home");
  EXPECT_TRUE(form->close());
  EXPECT_FALSE(stdfs::exists(journal));
  // No journal yet: closing deletes nothing and is not refused.
  Restart();
  EXPECT_TRUE(form->close());
}

TEST_F(JournalFile, ADateFormWithSlashesStillNamesAFileInTheProfileFolder) {
  // Slashes in the date form cannot go into a file name, so the expected name has dots in their
  // place, with the suffix 7 right after the date.
  os.date = "12/10/26";
  Restart();
  EXPECT_EQ(run->run().journal().Path(), (dir / "home" / "tmp12.10.267.ini").string());
  StartTest(path);
  Pick(0);
  Answer();
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_TRUE(stdfs::exists(run->run().journal().Path()));
}

#ifdef _WIN32
// The windows on the system itself, nothing faked: the journal is created
// exclusively in the user's profile folder under today's short date, hidden
// after each answer, and deleted when the window closes.
TEST_F(JournalFile, OnTheSystemItselfTheJournalIsHiddenInTheProfileFolderUnderTodaysDate) {
  // Uses the real system services in place of the fake OS.
  platform::Services& system = platform::System();
  Restart(system);

  const std::string folder = system.ProfileFolder();
  ASSERT_FALSE(folder.empty());
  const char* profile = std::getenv("USERPROFILE");
  ASSERT_NE(profile, nullptr);
  // The profile folder must be USERPROFILE, compared without regard to case in code page 1251.
  EXPECT_TRUE(platform::cp1251::EqualsIgnoringCase(folder, profile)) << folder << " / " << profile;
  const std::string journal = run->run().journal().Path();
  const std::string date = system.ShortDateText();
  ASSERT_FALSE(date.empty());
  EXPECT_EQ(journal.substr(0, folder.size() + 1), folder + "\\");
  const std::string name = journal.substr(folder.size() + 1);
  // The name is "tmp", the date in its file-name form, a number and ".ini".
  const std::string prefix = "tmp" + testdata::JournalFileNameDate(date);
  EXPECT_EQ(name.substr(0, prefix.size()), prefix) << name << ", today " << date;
  EXPECT_EQ(name.substr(name.size() - 4), ".ini") << name;
  EXPECT_FALSE(stdfs::exists(journal)) << "nothing is written before the first answer";

  StartTest(path);
  Pick(2);
  Answer();
  ASSERT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text.toStdString();
  ASSERT_EQ(run->run().journal().Path(), journal);
  const DWORD attributes = GetFileAttributesA(journal.c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << journal;
  // The hidden flag is checked only if KeepsHiddenMark reports that the folder keeps it.
  const bool marks_kept = miravel::testing_support::KeepsHiddenMark(folder);
  if (marks_kept) {
    EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, DWORD{0}) << attributes;
  }
  // A second exclusive creation of the same path reports kTaken, which shows the journal was
  // created that way.
  EXPECT_EQ(system.CreateExclusive(journal), platform::Services::Creation::kTaken) << "created exclusively";
  EXPECT_EQ(run->run().journal().RecordedOption(1), 2);
  Pick(3);
  Answer();
  if (marks_kept) {
    EXPECT_NE(GetFileAttributesA(journal.c_str()) & FILE_ATTRIBUTE_HIDDEN, DWORD{0});
  }
  EXPECT_EQ(run->run().journal().RecordedOption(2), 3);

  EXPECT_TRUE(form->close());
  EXPECT_FALSE(stdfs::exists(journal)) << "deleted with the window";
}
#endif

// A journal left under the number the generator gives (7) is skipped at start-up: the run draws
// another number, does not show its answer and does not write to it.
TEST_F(JournalFile, AJournalLeftBehindIsNotTakenOver) {
  // A run that did not close normally left number 7 (the number the generator
  // gives) with an answer to question 1.
  const std::string left = (dir / "home" / "tmp10.12.20267.ini").string();
  // The fake generator always draws 7, so the new run's first choice is this path.
  ASSERT_EQ(run->run().journal().Path(), left);
  platform::ProfileFile old(left);
  old.WriteText("Вопрос№1"_w, "ВариантДан"_w, "1-1");
  old.WriteNumber("Вопрос№1"_w, "ВариантДанНомер"_w, 1);
  Restart();
  // Restart finds the file taken and moves on to another suffix.
  EXPECT_NE(run->run().journal().Suffix(), 7);
  EXPECT_NE(run->run().journal().Path(), left);
  StartTest(path);
  EXPECT_EQ(form->optionGroup->options()->checkedId(), -1) << "the old answer does not show";
  Pick(0);
  Answer();
  // The new run's answer to question 1 went to its own file, so "1-1" is still in the old one.
  EXPECT_NE(ReadAll(left).find("1-1"), std::string::npos) << "the old journal is left alone";
}

// Another program drew the same number and answered first: its journal is
// never read, written or deleted by this run, which takes a free name at its
// first answer.
TEST_F(JournalFile, ANameTakenAfterStartUpStaysWithItsOwner) {
  // The name drawn at start-up is taken before the first answer, so the run picks a free name only
  // when it first writes.
  const std::string drawn = run->run().journal().Path();
  platform::ProfileFile other(drawn);
  other.WriteText("Вопрос№1"_w, "ВариантДан"_w, "1-3");
  other.WriteNumber("Вопрос№1"_w, "ВариантДанНомер"_w, 3);
  const std::string theirs = ReadAll(drawn);
  StartTest(path);
  EXPECT_EQ(form->optionGroup->options()->checkedId(), -1) << "the other program's answer does not show";
  Pick(0);
  Answer();
  const std::string mine = run->run().journal().Path();
  EXPECT_NE(mine, drawn);
  EXPECT_EQ(stdfs::path(mine).parent_path(), dir / "home");
  EXPECT_NE(ReadAll(mine).find(W("ВариантДан=1-0")), std::string::npos);
  Back();
  // Back reads this run's own journal, so option 0 is selected, not the other program's 3.
  EXPECT_EQ(form->optionGroup->options()->checkedId(), 0);
  EXPECT_TRUE(form->close());
  EXPECT_FALSE(stdfs::exists(mine));
  EXPECT_EQ(ReadAll(drawn), theirs) << "neither written nor deleted";
}

#ifndef _WIN32
// A run killed while it replaced its journal leaves the new file behind; the
// next start removes it, and nothing else.
TEST_F(JournalFile, StartUpRemovesWhatAKilledRunLeftInTheMiddleOfAWrite) {
  // A child that exits at once and is reaped gives a pid whose process no longer runs, for the
  // name of a half-written file.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  const stdfs::path home = dir / "home";
  // A leftover has the journal's name plus ".~<pid>-0"; the same name with more after it does not
  // match and is kept.
  const std::string leftover = "tmp10.12.20263.ini.~" + std::to_string(child) + "-0";
  const std::string journal = "tmp10.12.20263.ini";
  const std::string similar = "tmp10.12.20263.ini.~" + std::to_string(child) + "-0.odt";
  for (const std::string& name : {leftover, journal, similar}) std::ofstream((home / name).string()) << "";
  Restart();
  EXPECT_FALSE(stdfs::exists(home / leftover));
  EXPECT_TRUE(stdfs::exists(home / journal));
  EXPECT_TRUE(stdfs::exists(home / similar));
}
#endif

// Every one of today's usual hundred names is taken by a journal left
// behind, each with the right answer to every question: the run takes a
// name of its own, grades only its own answers, and leaves the hundred files
// as they were, through the whole run and the close.
TEST_F(Report, WithEveryUsualNameTakenNoJournalIsTakenOver) {
  // Fills every usual suffix for today with a journal whose answers are all right, and keeps each
  // file's bytes for the check at the end.
  std::vector<std::pair<std::string, std::string>> left;
  for (unsigned s = 0; s < testdata::kJournalSuffixes; ++s) {
    const std::string journal = testdata::JournalPath(os.profile, os.date, s);
    platform::ProfileDocument doc;
    for (int n = 1; n <= 5; ++n) {
      const Text section = testdata::JournalSection(n);
      // The right option for question n is n % 4, so each given answer matches its reference.
      const Text right = std::to_string(n) + "-" + std::to_string(n % 4);
      doc.Set(section, testdata::journal_keys::kQuestionText, W("Вопрос ") + std::to_string(n));
      doc.Set(section, testdata::journal_keys::kGivenAnswer, right);
      doc.Set(section, testdata::journal_keys::kReferenceAnswer, right);
      doc.Set(section, testdata::journal_keys::kGivenOption, std::to_string(n % 4));
    }
    doc.SaveAs(journal);
    left.emplace_back(journal, ReadAll(journal));
  }
  Restart();
  // All usual names are taken, so the run's suffix is at least kJournalSuffixes, and the path is
  // built the same way.
  EXPECT_GE(run->run().journal().Suffix(), testdata::kJournalSuffixes);
  EXPECT_EQ(run->run().journal().Path(), testdata::JournalPath(os.profile, os.date, run->run().journal().Suffix()));
  // Question 1 gets option (1 + 1) % 4 = 2, which is wrong, so a right count of 0 shows that no
  // other journal's right answers were graded.
  AnswerSome(1, 0);  // question 1 answered wrongly; 2 to 5 never answered
  EXPECT_EQ(form->optionGroup->options()->checkedId(), -1) << "no answer of another run shows";
  Ticks(61);
  TypePassword(QStringLiteral("407152"));
  EXPECT_EQ(run->run().rightCount(), 0);
  EXPECT_EQ(form->rightTotalLabel->text(), QStringLiteral("Правильных ответов: 0"));
  const std::string mine = run->run().journal().Path();
  EXPECT_TRUE(form->close());
  EXPECT_FALSE(stdfs::exists(mine));
  // Each journal left behind must be byte for byte as it was, after the whole run and the close.
  for (const auto& [journal, content] : left) EXPECT_EQ(ReadAll(journal), content) << journal;
}

}  // namespace
}  // namespace miravel::runner
