// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of a run, without any window: registration, opening, Start,
// Answer and Back, the question scale, the options, the clock and its
// time-out, the report password and the report.
#include "core/run/test_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/testdata/cipher.h"

namespace miravel::run {
namespace {

using namespace miravel::literals;
namespace stdfs = std::filesystem;

// The real system in a folder of the test's, on a fixed date, drawing 7.
class FolderOs : public platform::SystemServices {
 public:
  // Keeps the folder given; every profile file the run writes, such as its journal, lands there,
  // inside the test's own temporary folder.
  explicit FolderOs(std::string folder) : folder_(std::move(folder)) {}
  std::string ProfileFolder() override { return folder_; }
  // The same date text on every call, whatever the clock says.
  std::string ShortDateText() override { return "10.12.2026"; }
  // Returns 7 % bound: a bound of 4 gives 3 and a bound of 10 gives 7. A bound of 0 returns 0
  // rather than taking a remainder by zero.
  unsigned Random(unsigned bound) override { return bound == 0 ? 0 : 7 % bound; }

 private:
  std::string folder_;
};

// The report's lines.
class Lines : public ReportSink {
 public:
  // Every line the report appends, in order; tests compare it whole against the expected lines.
  std::vector<Text> lines;
  // Colours are dropped; no test checks them.
  void SetColor(ReportColor) override {}
  void AppendLine(const Text& line) override { lines.push_back(line); }
};

// The question text shown once the scale has passed the last question by answering or by moving
// it.
const Text kAllAnswered("Вы ответили на все вопросы! Пригласите преподавателя для просмотра Ваших результатов"_w);
// The question text shown when the clock runs out; where both apply, this one wins.
const Text kTimeUp("Ваше время истекло. Пригласите преподавателя для просмотра Ваших результатов"_w);

// Each test gets a fresh temporary folder, a FolderOs over it and a TestRun over that FolderOs.
class Run : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    // A random number in the folder's name keeps runs of the tests from sharing a journal or test
    // files.
    dir_ = stdfs::temp_directory_path() / ("miravel-test-run-" + std::to_string(rd()));
    stdfs::create_directories(dir_);
    // Made before the run, which is given a reference to it.
    os_ = std::make_unique<FolderOs>(dir_.string());
    run_ = std::make_unique<TestRun>(*os_);
  }
  // Removes the folder and everything in it: journal, test files and any file left by a test.
  void TearDown() override { stdfs::remove_all(dir_); }

  // A test of `count` questions "Вопрос n" with options "n-0".."n-3", option
  // n % 4 right, `minutes` long.
  std::string MakeTest(const std::string& count, const std::string& minutes) {
    // All five question sections are always written, whatever `count` says, so a count of 0, -3 or
    // 3 still leaves sections for questions 1 to 5.
    platform::ProfileDocument doc;
    // Texts go through testdata::Cr, while QwCount, Time and otv are written as plain text.
    doc.Set("Main", "TestName", testdata::Cr("Тест"_w));
    doc.Set("Option", "QwCount", count);
    doc.Set("Option", "Time", minutes);
    // The right-option code for question n is kCodes[n % 4], whose index is the right option:
    // question 2 gets "%", so "2-2" is right; question 4 gets "@", so "4-0" is right.
    static const char* const kCodes[] = {"@", "&", "%", "#"};
    for (int n = 1; n <= 5; ++n) {
      const std::string section = "qw " + std::to_string(n);
      doc.Set(section, "QwText", testdata::Cr(Text("Вопрос "_w) + std::to_string(n)));
      for (int k = 0; k < 4; ++k)
        doc.Set(section, "va" + std::to_string(k), testdata::Cr(std::to_string(n) + "-" + std::to_string(k)));
      doc.Set(section, "otv", kCodes[n % 4]);
    }
    // Count and minutes are in the name, so calls with different values write different files and
    // a repeat overwrites the earlier one.
    const std::string path = (dir_ / ("test" + count + "-" + minutes + ".DLL")).string();
    doc.SaveAs(path);
    return path;
  }

  // Registration, opening and Start.
  void Begin(const std::string& count = "5", const std::string& minutes = "1") {
    // Both registration flags must be true before Open is enabled.
    run_->RegistrationChanged(true, true);
    run_->Open(MakeTest(count, minutes), Text("Иванов Иван"_w), Text("ГР-11"_w));
    // Start moves the run into answering on question 1.
    run_->Start();
  }

  stdfs::path dir_;
  // Declared before run_, so it outlives the run that refers to it; members are destroyed in
  // reverse order.
  std::unique_ptr<FolderOs> os_;
  std::unique_ptr<TestRun> run_;
};

// What the windows show before anything was done: the run gives every text.
TEST_F(Run, TheWindowsStartWithTheRunsTexts) {
  const HeaderView header = run_->header();
  EXPECT_TRUE(header.shown);
  // Title, description and comments all show the same placeholder until a test is opened.
  for (const Text* text : {&header.title, &header.description, &header.comments})
    EXPECT_EQ(*text, "---тест не выбран---"_w);
  EXPECT_EQ(header.question_count, "00");
  EXPECT_EQ(header.time, "00");
  const QuestionView question = run_->question();
  EXPECT_EQ(question.heading, "Вопрос №"_w);
  EXPECT_EQ(question.number, "15");
  EXPECT_EQ(question.text, "Label16");
  EXPECT_EQ(question.scale_minimum, 1);
  EXPECT_EQ(question.scale_maximum, 10);
  EXPECT_EQ(question.position, 1);
  // The scale only takes input from Start on.
  EXPECT_FALSE(question.scale_enabled) << "no input before Start";
  EXPECT_EQ(question.option_count, 0);
  const ButtonsView buttons = run_->buttons();
  EXPECT_EQ(buttons.answer_caption, "Ответить"_w);
  EXPECT_FALSE(buttons.answer_shown);
  EXPECT_FALSE(buttons.open_enabled);
  EXPECT_TRUE(buttons.start_shown);
  EXPECT_FALSE(buttons.start_enabled);
  const ClockView clock = run_->clock();
  // Before any test the gauge has a maximum of 100; opening a test sets it from the test's time.
  EXPECT_EQ(clock.gauge_maximum, 100);
  EXPECT_EQ(clock.gauge_progress, 0);
  EXPECT_FALSE(clock.running);
  const ReportView report = run_->report();
  EXPECT_FALSE(report.box_shown);
  EXPECT_FALSE(report.totals_shown);
  EXPECT_FALSE(report.save_enabled);
  EXPECT_FALSE(report.print_enabled);
}

TEST_F(Run, RegistrationAndOpening) {
  EXPECT_EQ(run_->stage(), Stage::kRegistration);
  EXPECT_FALSE(run_->buttons().open_enabled);
  // A true first flag is not enough; Open stays disabled until both are true.
  run_->RegistrationChanged(true, false);
  EXPECT_FALSE(run_->buttons().open_enabled);
  run_->RegistrationChanged(true, true);
  EXPECT_TRUE(run_->buttons().open_enabled);
  EXPECT_TRUE(run_->buttons().open_default);
  // Dropping either flag disables Open again, but the default mark set earlier is not cleared.
  run_->RegistrationChanged(false, true);
  EXPECT_FALSE(run_->buttons().open_enabled);
  EXPECT_TRUE(run_->buttons().open_default) << "the default mark stays";

  // A cancelled choice keeps the name and group, and opens nothing.
  run_->Open(std::nullopt, Text("Петров"_w), Text("Б-2"_w));
  // Open with no file leaves the stage as it was, though the name and group typed are kept.
  EXPECT_EQ(run_->stage(), Stage::kRegistration);
  EXPECT_EQ(run_->fullName(), "Петров"_w);
  EXPECT_EQ(run_->header().title, "---тест не выбран---"_w);
  EXPECT_FALSE(run_->buttons().start_enabled);

  // A 2-minute, 5-question test.
  run_->Open(MakeTest("5", "2"), Text("Иванов"_w), Text("А-1"_w));
  EXPECT_EQ(run_->stage(), Stage::kTestOpen);
  EXPECT_EQ(run_->header().title, "Тест"_w);
  EXPECT_EQ(run_->header().question_count, "5");
  EXPECT_EQ(run_->header().time, "2");
  // Two minutes become a gauge of 120, one step per second, and the gauge starts full.
  EXPECT_EQ(run_->clock().gauge_maximum, 120);
  EXPECT_EQ(run_->clock().gauge_progress, 120);
  EXPECT_TRUE(run_->buttons().start_enabled);
  EXPECT_TRUE(run_->buttons().start_default);
  EXPECT_EQ(run_->fullName(), "Иванов"_w);
  EXPECT_TRUE(run_->header().shown);
  EXPECT_FALSE(run_->buttons().answer_shown);

  // A time the gauge cannot hold: the header is the new test's, the gauge
  // and Start stay, and the name is not taken.
  for (const std::string minutes : {"-1", "35791395"}) {
    try {
      run_->Open(MakeTest("3", minutes), Text("Сидоров"_w), Text("В-3"_w));
      // Reached only if Open did not throw.
      FAIL() << "no error for " << minutes;
    } catch (const std::out_of_range& e) {
      EXPECT_EQ(std::string(e.what()), "Value must be between 1 and 2147483647");
    }
    // The header already shows the new test's count although the gauge kept its 120 and the name
    // stayed: the header is changed before the time is checked.
    EXPECT_EQ(run_->header().question_count, "3");
    EXPECT_EQ(run_->clock().gauge_maximum, 120);
    EXPECT_EQ(run_->fullName(), "Иванов"_w);
  }
}

TEST_F(Run, AnsweringStepsForwardAndBackAndShowsRecordedAnswers) {
  Begin();
  EXPECT_EQ(run_->stage(), Stage::kAnswering);
  EXPECT_FALSE(run_->header().shown);
  // Five questions give a scale of 6; the last step is the end position, not a question.
  EXPECT_EQ(run_->question().scale_maximum, 6);
  EXPECT_EQ(run_->question().position, 1);
  EXPECT_EQ(run_->question().text, "Вопрос 1"_w);
  EXPECT_EQ(run_->question().number, "1");
  EXPECT_EQ(run_->question().option_count, 4);
  EXPECT_EQ(run_->question().options[2], "1-2");
  // -1 means no option chosen.
  EXPECT_EQ(run_->question().chosen, -1);
  EXPECT_TRUE(run_->clock().running);
  EXPECT_TRUE(run_->buttons().answer_shown);
  EXPECT_FALSE(run_->buttons().back_enabled);
  // Answer becomes the default button only after an option is chosen.
  EXPECT_FALSE(run_->buttons().answer_default);

  run_->ChooseOption(1);
  EXPECT_TRUE(run_->buttons().answer_default);
  // Records option 1 for question 1 and steps to question 2 with no option chosen.
  run_->Answer();
  EXPECT_EQ(run_->question().position, 2);
  EXPECT_TRUE(run_->buttons().back_enabled);
  EXPECT_EQ(run_->question().chosen, -1);
  run_->ChooseOption(3);
  // Back records the option chosen on question 2 as well; RecordedOption(2) shows it below.
  run_->Back();  // records question 2 and goes back
  EXPECT_EQ(run_->question().position, 1);
  EXPECT_EQ(run_->question().chosen, 1) << "question 1's answer shows again";
  EXPECT_FALSE(run_->buttons().back_enabled);
  // Moving the scale shows the recorded option of the question it lands on.
  run_->MoveScale(2);
  EXPECT_EQ(run_->question().chosen, 3);
  // A choice made without Answer or Back is lost when the scale moves away: question 2 still shows
  // 3.
  run_->ChooseOption(0);
  run_->MoveScale(3);  // moving records nothing
  run_->MoveScale(2);
  EXPECT_EQ(run_->question().chosen, 3);
  EXPECT_EQ(run_->journal().RecordedOption(2), 3);
  EXPECT_EQ(run_->journal().RecordedOption(3), -1);
  // Back at question 1 stays there.
  run_->MoveScale(1);
  run_->Back();
  EXPECT_EQ(run_->question().position, 1);
}

TEST_F(Run, TheEndScreenAndTheReport) {
  Begin();
  for (int n = 1; n <= 5; ++n) {
    // Option n % 4 is right, so questions 1 to 3 are answered rightly; 4 and 5 get options 1 and 2
    // where 0 and 1 are right.
    run_->ChooseOption(n <= 3 ? n % 4 : (n + 1) % 4);  // three right
    run_->Answer();
  }
  EXPECT_EQ(run_->stage(), Stage::kFinished);
  // Position 6 is the scale's end for five questions.
  EXPECT_EQ(run_->question().position, 6);
  EXPECT_EQ(run_->question().text, kAllAnswered);
  // Name and group, joined by a carriage return.
  EXPECT_EQ(run_->question().heading, "Иванов Иван\rГР-11"_w);
  EXPECT_FALSE(run_->question().number_shown);
  EXPECT_FALSE(run_->question().options_shown);
  EXPECT_FALSE(run_->question().scale_enabled);
  EXPECT_FALSE(run_->clock().running);
  EXPECT_FALSE(run_->buttons().back_enabled);
  EXPECT_TRUE(run_->buttons().answer_asks_for_report);
  EXPECT_EQ(run_->buttons().answer_caption, "Отчет"_w);
  EXPECT_TRUE(run_->buttons().answer_enabled);

  // On the end screen Answer opens the password window instead of stepping.
  run_->Answer();
  EXPECT_TRUE(run_->password(PasswordTries::Clock::now()).shown);
  EXPECT_FALSE(run_->buttons().answer_enabled);
  EXPECT_EQ(run_->question().position, 6);
  // Closed without the password: it may be asked for again, and asking
  // moves nothing.
  run_->PasswordClosed();
  EXPECT_TRUE(run_->buttons().answer_enabled);
  EXPECT_FALSE(run_->password(PasswordTries::Clock::now()).shown);
  run_->Answer();
  EXPECT_TRUE(run_->password(PasswordTries::Clock::now()).shown);
  EXPECT_EQ(run_->question().position, 6);

  Lines report;
  // A refused password writes no report lines and leaves the window open.
  run_->EnterPassword("407153", report);
  EXPECT_TRUE(report.lines.empty());
  EXPECT_TRUE(run_->password(PasswordTries::Clock::now()).shown);
  EXPECT_FALSE(run_->report().save_enabled) << "no report to save before the right password";
  EXPECT_FALSE(run_->report().print_enabled);
  // No results row is due before a report has been shown.
  EXPECT_FALSE(run_->TakeResultRow());
  run_->EnterPassword(Text(TestRun::kReportPassword), report);
  EXPECT_EQ(run_->stage(), Stage::kReport);
  EXPECT_FALSE(run_->password(PasswordTries::Clock::now()).shown);
  EXPECT_TRUE(run_->report().box_shown);
  EXPECT_TRUE(run_->report().totals_shown);
  EXPECT_FALSE(run_->question().text_centred);
  EXPECT_EQ(run_->rightCount(), 3);
  // A right question writes 3 lines and a wrong one 6: 3 × 3 + 2 × 6 = 21.
  EXPECT_EQ(report.lines.size(), 3u * 3 + 6u * 2);
  EXPECT_EQ(run_->question().text, "Итого:"_w);
  EXPECT_EQ(run_->report().right_total, "Правильных ответов: 3"_w);
  EXPECT_EQ(run_->report().wrong_total, "Неправильных ответов: 2"_w);
  EXPECT_FALSE(run_->report().journal_changed_shown);
  ASSERT_TRUE(run_->reportSummary());
  EXPECT_FALSE(run_->reportSummary()->journal_changed);
  EXPECT_TRUE(run_->report().save_enabled);
  EXPECT_TRUE(run_->report().print_enabled);
  EXPECT_EQ(run_->buttons().answer_caption, "Отчет"_w);
  // The results row is due once, for the first report shown.
  EXPECT_TRUE(run_->TakeResultRow());
  EXPECT_FALSE(run_->TakeResultRow());
  Lines again;
  // Begins and finishes a check directly, bypassing EnterPassword, with a right verdict on the
  // report screen.
  ASSERT_TRUE(run_->BeginPasswordCheck(PasswordTries::Clock::now()));
  run_->PasswordChecked(true, again, PasswordTries::Clock::now());
  EXPECT_FALSE(again.lines.empty()) << "the report was written again";
  EXPECT_FALSE(run_->TakeResultRow()) << "a report shown again adds no second row";

  // Close removes the journal file that answering created.
  const std::string journal = run_->journal().Path();
  EXPECT_TRUE(stdfs::exists(journal));
  run_->Close();
  EXPECT_FALSE(stdfs::exists(journal));
}

// The report holds what each answer recorded when it was given: a test file
// changed during the run changes only the answers recorded after it.
TEST_F(Run, TheReportComesFromWhatWasRecordedAsTheTestFileHeldItThen) {
  // Three questions, one minute.
  Begin("3", "1");
  run_->ChooseOption(1);  // right: "1-1"
  run_->Answer();
  // Question 2's right option is 2 (2 % 4), so option 0 is wrong.
  run_->ChooseOption(0);  // wrong: "2-0", the right one is "2-2"
  run_->Answer();
  // The teacher's test file is replaced in the middle of the run: new texts,
  // and other right options.
  platform::ProfileDocument doc;
  doc.Set("Option", "QwCount", "3");
  doc.Set("Option", "Time", "1");
  for (int n = 1; n <= 3; ++n) {
    const std::string section = "qw " + std::to_string(n);
    doc.Set(section, "QwText", testdata::Cr(Text("Новый вопрос "_w) + std::to_string(n)));
    for (int k = 0; k < 4; ++k)
      doc.Set(section, "va" + std::to_string(k), testdata::Cr("new " + std::to_string(n) + "-" + std::to_string(k)));
    // "#" is kCodes[3]: in the new file option 3 is right for every question.
    doc.Set(section, "otv", "#");
  }
  // Overwrites the very file the run opened, between the second and third answers.
  doc.SaveAs(run_->testFile());
  // Question 3 is answered after the change, so its text and right option come from the new file.
  run_->ChooseOption(2);  // wrong in the new file: "new 3-2", the right one is "new 3-3"
  run_->Answer();
  // Question 1's shown option still comes from what was recorded.
  run_->MoveScale(1);
  EXPECT_EQ(run_->question().chosen, 1) << "question 1 shows the option recorded";
  // Moving to 4, the end for three questions, finishes the test without recording; Answer then
  // opens the password window.
  run_->MoveScale(4);
  run_->Answer();
  Lines report;
  run_->EnterPassword(Text(TestRun::kReportPassword), report);
  // The line closing each question's block: 87 asterisks.
  const Text separator(87, '*');
  // Questions 1 and 2 are graded from the old file's texts and right options, question 3 from the
  // new file's.
  EXPECT_EQ(report.lines, (std::vector<Text>{
                              Text("ВОПРОС № 1 ---ВЕРНО--- "_w),
                              "",
                              separator,
                              Text("ВОПРОС № 2 ---ОШИБКА---"_w),
                              Text("Вопрос 2"_w),
                              Text("Вы ответили: 2-0"_w),
                              Text("Правильный вариант 2-2"_w),
                              "",
                              separator,
                              Text("ВОПРОС № 3 ---ОШИБКА---"_w),
                              Text("Новый вопрос 3"_w),
                              Text("Вы ответили: new 3-2"_w),
                              Text("Правильный вариант new 3-3"_w),
                              "",
                              separator,
                          }));
  // Only question 1 counts as right; the new file's right options do not regrade the answers
  // recorded before it.
  EXPECT_EQ(run_->rightCount(), 1);
  EXPECT_FALSE(run_->report().journal_changed_shown);
}

// A journal changed behind the run's back changes nothing of the report,
// the totals or the options shown again; the teacher is told beside the
// totals and in the report's summary.
TEST_F(Run, AJournalChangedBehindTheRunsBackIsMarkedAndGradesNothing) {
  // Question 1 answered wrongly ("1-0"; "1-1" is right), 2 rightly, 3 never.
  const auto play = [this](const std::function<void(const std::string& journal)>& change) {
    // A fresh run for each case; MakeTest rewrites the same test file, and the previous play's
    // Close has removed its journal.
    run_ = std::make_unique<TestRun>(*os_);
    Begin("3", "1");
    // Option 0 on question 1 is wrong (1 is right); option 2 on question 2 is right.
    run_->ChooseOption(0);
    run_->Answer();
    run_->ChooseOption(2);
    run_->Answer();
    // The journal is changed after two answers are recorded and before the report.
    change(run_->journal().Path());
    run_->MoveScale(1);
    // The option question 1 shows after the change, compared below with the unchanged play's.
    const std::int32_t shown = run_->question().chosen;
    run_->MoveScale(4);
    run_->Answer();
    Lines report;
    run_->EnterPassword(Text(TestRun::kReportPassword), report);
    // Removes this play's journal so the next play starts without one.
    run_->Close();
    return std::make_pair(shown, report.lines);
  };
  const auto [shown, lines] = play([](const std::string&) {});
  // Question 1 shows the wrong option 0 it was given.
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(run_->rightCount(), 1);
  EXPECT_FALSE(run_->report().journal_changed_shown);

  // Sections with every answer right, for question 1 and for the one never
  // answered.
  const auto right = [](int n) {
    // A section claiming question n was answered rightly: given and reference options are both
    // "n-(n % 4)".
    const Text option = std::to_string(n) + "-" + std::to_string(n % 4);
    // Keys and values joined with CRLF line ends, one key per line.
    return "[" + testdata::JournalSection(n) + "]\r\n" + Text("Текст вопроса=Вопрос "_w) + std::to_string(n) + "\r\n" +
           Text("ВариантДан="_w) + option + "\r\n" + Text("ВариантЭталон="_w) + option + "\r\n" +
           Text("ВариантДанНомер="_w) + std::to_string(n % 4) + "\r\n";
  };
  const auto read = [](const std::string& path) {
    // Reads the file as raw bytes so its line ends and encoding stay as they are.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  };
  const auto write = [](const std::string& path, const std::string& bytes) {
    // Truncates the file first, so the journal holds exactly the bytes given.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  };
  struct Case {
    const char* what;
    std::function<void(const std::string&)> change;
  } cases[] = {
      {"question 1 made right",
       [&](const std::string& path) {
         const std::string text = read(path);
         // Replaces everything before section 2 with a right section 1, so the file now says
         // question 1 was right.
         write(path, right(1) + text.substr(text.find("[" + testdata::JournalSection(2))));
       }},
      {"a section removed",
       [&](const std::string& path) {
         const std::string text = read(path);
         // Keeps only what precedes section 2, dropping it and all after it.
         write(path, text.substr(0, text.find("[" + testdata::JournalSection(2))));
       }},
      {"a section added", [&](const std::string& path) { write(path, read(path) + right(3)); }},
      {"a question text changed",
       [&](const std::string& path) {
         std::string text = read(path);
         // Changes question 1's recorded text in place and leaves the rest of the file as it was.
         text.replace(text.find("Вопрос 1"_w), 8, "Вопрос X"_w);
         write(path, text);
       }},
      {"removed", [](const std::string& path) { stdfs::remove(path); }},
  };
  // Every kind of change must leave the shown option, the report lines and the totals as the
  // unchanged play had them, and must only raise the changed mark.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto [shown_now, lines_now] = play(c.change);
    EXPECT_EQ(shown_now, shown);
    EXPECT_EQ(lines_now, lines);
    EXPECT_EQ(run_->rightCount(), 1);
    EXPECT_EQ(run_->report().right_total, "Правильных ответов: 1"_w);
    EXPECT_TRUE(run_->report().journal_changed_shown);
    ASSERT_TRUE(run_->reportSummary());
    EXPECT_TRUE(run_->reportSummary()->journal_changed);
  }
}

TEST_F(Run, TheScaleToTheEndEndsTheTestUnrecorded) {
  Begin();
  run_->ChooseOption(2);
  // Moving to 6, the end for five questions, finishes the test without recording option 2; no
  // journal is ever created.
  run_->MoveScale(6);
  EXPECT_EQ(run_->stage(), Stage::kFinished);
  EXPECT_EQ(run_->question().text, kAllAnswered);
  EXPECT_FALSE(run_->journal().Created());
}

TEST_F(Run, TheClockCountsDownAndTheTimeOutAsksForTheReport) {
  Begin("5", "1");
  run_->ChooseOption(0);
  run_->Answer();
  run_->ChooseOption(1);  // chosen on question 2, never confirmed
  // Sixty one-second ticks empty a one-minute gauge.
  for (int i = 0; i < 60; ++i) run_->Tick();
  EXPECT_EQ(run_->clock().gauge_progress, 0);
  EXPECT_EQ(run_->stage(), Stage::kAnswering) << "the time-out comes a tick after the gauge is empty";
  run_->Tick();
  EXPECT_EQ(run_->stage(), Stage::kFinished);
  EXPECT_FALSE(run_->clock().running);
  EXPECT_TRUE(run_->password(PasswordTries::Clock::now()).shown);
  EXPECT_FALSE(run_->buttons().answer_enabled);
  // The scale stands at 3 while question 2 was shown; the choice on it was never recorded.
  EXPECT_EQ(run_->question().position, 3) << "the scale stands one past the question shown";
  EXPECT_EQ(run_->question().text, kTimeUp);
  EXPECT_FALSE(run_->question().options_shown);
  EXPECT_FALSE(run_->question().scale_enabled);
  EXPECT_FALSE(run_->buttons().back_enabled);
  EXPECT_EQ(run_->question().heading, "Иванов Иван\rГР-11"_w);
  EXPECT_EQ(run_->journal().RecordedOption(2), -1);
  // Asked for again after the password window was closed: nothing moves.
  run_->PasswordClosed();
  // With the test timed out, asking again only reopens the window; the scale and text stay.
  run_->Answer();
  EXPECT_EQ(run_->question().position, 3);
  EXPECT_EQ(run_->question().text, kTimeUp);

  // On the last question the end steps run first and the time-out message
  // wins.
  run_ = std::make_unique<TestRun>(*os_);
  // One question and no time: the first tick ends it.
  Begin("1", "0");
  run_->Tick();
  // Position 2 is the end for one question; the time-out text replaces the all-answered one.
  EXPECT_EQ(run_->question().position, 2);
  EXPECT_EQ(run_->question().text, kTimeUp);
}

TEST_F(Run, AWrongPasswordRecordsTheAnswerShownAndMovesOn) {
  // No time, so the first tick times out.
  Begin("5", "0");
  run_->ChooseOption(2);
  run_->Tick();  // time-out on question 1: the scale moves to 2
  Lines report;
  // A wrong password creates the journal and steps the scale from 2 to 3, while question 2 still
  // has no recorded option.
  run_->EnterPassword("1", report);
  EXPECT_EQ(run_->journal().RecordedOption(2), -1);
  EXPECT_TRUE(run_->journal().Created());
  EXPECT_EQ(run_->question().position, 3);
  EXPECT_TRUE(run_->password(PasswordTries::Clock::now()).shown);
}

TEST_F(Run, EachReportPasswordRuleUnlocksTheReportOnlyWithItsPassword) {
  // Empty when built without hashes; the hash case is then left out.
  const std::optional<std::string> hash = HashPassword("Учитель 7");
  struct Case {
    const char* name;
    ReportPassword rule;
    std::optional<Text> right;  // nothing: no password opens the report
    std::vector<Text> wrong;
  };
  std::vector<Case> cases = {
      {"built-in", ReportPassword::BuiltIn(), Text(TestRun::kReportPassword), {"407153", Text("Учитель 7"_w)}},
      {"refuse all", ReportPassword::RefuseAll(), std::nullopt, {Text(TestRun::kReportPassword), ""}},
  };
  if (hash) {
    cases.push_back({"hash",
                     ReportPassword::Hash(*hash),
                     Text("Учитель 7"_w),
                     {Text(TestRun::kReportPassword), Text("учитель 7"_w), ""}});
  }
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new run starts with the built-in rule; the case's rule is set before the test opens.
    run_ = std::make_unique<TestRun>(*os_);
    EXPECT_EQ(run_->reportPassword().kind(), ReportPassword::Kind::kBuiltIn) << "a new run's rule";
    run_->SetReportPassword(c.rule);
    Begin("2", "1");
    // Three is the end for two questions: the test finishes unrecorded and Answer opens the
    // password window.
    run_->MoveScale(3);
    run_->Answer();
    ASSERT_TRUE(run_->password(PasswordTries::Clock::now()).shown);
    Lines report;
    // A refused password is a wrong one: the window stays, the scale moves on.
    for (const Text& typed : c.wrong) {
      const std::int32_t position = run_->question().position;
      run_->EnterPassword(typed, report);
      EXPECT_TRUE(run_->password(PasswordTries::Clock::now()).shown) << typed;
      EXPECT_EQ(run_->stage(), Stage::kFinished) << typed;
      // Each refusal moves the scale one step but never past its maximum: from 3 with a maximum of
      // 3 it stays at 3.
      EXPECT_EQ(run_->question().position, std::min(position + 1, run_->question().scale_maximum)) << typed;
      EXPECT_TRUE(report.lines.empty()) << typed;
    }
    // The refuse-all rule has no password that opens the report.
    if (!c.right) continue;
    run_->EnterPassword(*c.right, report);
    EXPECT_EQ(run_->stage(), Stage::kReport);
    EXPECT_FALSE(run_->password(PasswordTries::Clock::now()).shown);
    EXPECT_FALSE(report.lines.empty());
  }
  // Skipped only after every other case has run, so their results still count.
  if (!hash) GTEST_SKIP() << "built without password hashes: the hash rule was not tried";
}

TEST_F(Run, FromTheFifthWrongPasswordTheWindowWaitsBeforeTheNext) {
  using Clock = PasswordTries::Clock;
  Begin("2", "1");
  run_->MoveScale(3);
  run_->Answer();
  Lines report;
  // One fixed time for the first four checks, so no real time passes between them.
  const Clock::time_point t = Clock::now();
  // Four wrong ones, and the right one is taken at once.
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(run_->BeginPasswordCheck(t));
    run_->PasswordChecked(false, report, t);
  }
  // Four wrong ones in a row set no wait.
  EXPECT_TRUE(run_->passwordTries().Ready(t));
  // The fifth wrong one in a row sets a one-second wait.
  run_->EnterPassword("407153", report);  // the fifth
  EXPECT_EQ(run_->passwordTries().wrongInARow(), 5);
  EXPECT_FALSE(run_->passwordTries().Ready(Clock::now()));
  // While the window waits the right password is not taken either; the run
  // stays as it was.
  run_->EnterPassword(Text(TestRun::kReportPassword), report);
  EXPECT_EQ(run_->stage(), Stage::kFinished);
  EXPECT_TRUE(run_->password(PasswordTries::Clock::now()).shown);
  EXPECT_EQ(run_->passwordTries().wrongInARow(), 5);
  // Closing the window and asking again keeps the count and the wait.
  run_->PasswordClosed();
  run_->Answer();
  EXPECT_FALSE(run_->passwordTries().Ready(Clock::now()));
  // The earliest time a check may begin again.
  const Clock::time_point later = Clock::now() + run_->passwordTries().WaitLeft(Clock::now());
  // One millisecond early is still refused.
  EXPECT_FALSE(run_->BeginPasswordCheck(later - std::chrono::milliseconds(1)));
  ASSERT_TRUE(run_->BeginPasswordCheck(later));
  EXPECT_FALSE(run_->BeginPasswordCheck(later)) << "one check at a time";
  // The right verdict at the end of the wait opens the report.
  run_->PasswordChecked(true, report, later);
  EXPECT_EQ(run_->stage(), Stage::kReport);
  EXPECT_FALSE(report.lines.empty());
}

TEST_F(Run, ARightPasswordCheckedAfterTheWindowClosedShowsNoReport) {
  Begin("2", "1");
  run_->MoveScale(3);
  run_->Answer();
  Lines report;
  const auto t = PasswordTries::Clock::now();
  // The window closes while a check is under way; its right verdict then opens nothing.
  ASSERT_TRUE(run_->BeginPasswordCheck(t));
  run_->PasswordClosed();
  run_->PasswordChecked(true, report, t);
  EXPECT_EQ(run_->stage(), Stage::kFinished);
  EXPECT_FALSE(run_->report().box_shown);
  EXPECT_TRUE(report.lines.empty());
  // Answer is enabled again, and a new check with the right password opens the report.
  EXPECT_TRUE(run_->buttons().answer_enabled) << "the report may be asked for again";
  run_->Answer();
  run_->EnterPassword(Text(TestRun::kReportPassword), report);
  EXPECT_EQ(run_->stage(), Stage::kReport);
}

TEST_F(Run, ATestWithoutQuestionsEndsOnlyByTimeOut) {
  Begin("0", "1");
  // With no questions the scale's maximum is 1, so position 1 is both the first question and the
  // end.
  EXPECT_EQ(run_->question().scale_maximum, 1);
  run_->ChooseOption(1);
  run_->Answer();
  // Answer records option 1 for question 1 but cannot step past it, so the run keeps answering
  // until the clock ends it.
  EXPECT_EQ(run_->question().position, 1);
  EXPECT_EQ(run_->stage(), Stage::kAnswering);
  EXPECT_EQ(run_->journal().RecordedOption(1), 1);
  // A negative count keeps the scale's maximum, and every move ends the test.
  run_ = std::make_unique<TestRun>(*os_);
  Begin("-3", "1");
  // A negative count leaves the scale's maximum of 10 as it was before the test.
  EXPECT_EQ(run_->question().scale_maximum, 10);
  // Every move on this scale ends the test.
  run_->MoveScale(2);
  EXPECT_EQ(run_->stage(), Stage::kFinished);
}

TEST_F(Run, AFailedRecordingMovesNothing) {
  Begin();
  run_->ChooseOption(1);
  // The profile folder goes, and a file takes its name.
  stdfs::rename(dir_, dir_.string() + "-away");
  std::ofstream(dir_.string()) << "x";
  // The failed write throws out of Answer before the scale moves or the choice is cleared.
  EXPECT_THROW(run_->Answer(), platform::ProfileWriteError);
  EXPECT_EQ(run_->question().position, 1);
  EXPECT_EQ(run_->question().chosen, 1);
  stdfs::remove(dir_);
  // With the folder back in place, the same Answer records and steps on.
  stdfs::rename(dir_.string() + "-away", dir_);
  run_->Answer();
  EXPECT_EQ(run_->question().position, 2);
}

}  // namespace
}  // namespace miravel::run
