// SPDX-License-Identifier: GPL-3.0-or-later
// The site configuration on the real windows: the password that the teacher
// types into the password window is checked by the configuration's rule,
// and a broken configuration is told once, in the error box, while the
// program goes on refusing every password.
#include "gui/runner/site_settings.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <chrono>
#include <iostream>

#include "core/run/report_password.h"
#include "run_test_support.h"

namespace miravel::runner {
namespace {

using testing_support::RunFixture;

// Adds one helper to the common run fixture: each test first gives the controller a configuration
// through UseSiteConfig, then calls FinishTest to reach the password window.
class SiteSettings : public RunFixture {
 protected:
  // A finished run of two questions with the password window open.
  void FinishTest() {
    // The file goes in the test's own temporary folder, with the file-name encoding and separators
    // that the open dialog would hand over.
    const std::string test = File("t.DLL");
    // QwCount 2 matches the two questions built; the description and comments are empty because
    // these tests look only at the password step.
    testing_support::TestFileBuilder().Header("Т", "", "").Plain("Option", "QwCount", "2").Questions(2).Save(test);
    StartTest(test);
    // No option is picked, so each of the first two presses answers with whatever the question
    // shows preselected. The third press hits the same button, which on the end screen opens the
    // password window.
    Answer();
    Answer();
    Answer();
    // Every password below is typed into this window, so it must be showing before the tests go
    // on.
    ASSERT_TRUE(dlg->isVisible());
  }
};

TEST_F(SiteSettings, ABrokenFileIsToldOnceAndOpensTheReportToNoOne) {
  const site::LoadResult loaded = site::Parse("[report]\npassword = 407152\n");
  ASSERT_TRUE(loaded.problem);
  // The broken result is still handed to the controller. The loop below then shows that it refuses
  // every password instead of falling back to some other rule.
  UseSiteConfig(*run, loaded);
  // The fixture's BoxRecorder catches the error box without blocking, so the count right after
  // this call is the number of boxes shown.
  ReportSiteProblem("/etc/miravel/miravel.conf", loaded);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].caption, QStringLiteral("Миравель"));
  EXPECT_EQ(boxes.boxes[0].text,
            QStringLiteral("Настройки в файле /etc/miravel/miravel.conf не приняты: в строке 2 пароль отчета записан "
                           "не хешем (задайте его командой «sudo miravel-make --set-report-password»).\n\n"
                           "Отчет не откроется ни с каким паролем, пока администратор не исправит файл "
                           "(его формат описан в «man miravel»)."));

  // The run is finished only after the configuration is in place, so the password window checks
  // against it.
  FinishTest();
  // Both the number written in the file and an empty password must be refused: the window stays
  // open and the report stays hidden.
  for (const QString& typed : {QStringLiteral("407152"), QString()}) {
    TypePassword(typed);
    EXPECT_TRUE(dlg->isVisible()) << typed.toStdString();
    EXPECT_FALSE(form->reportBox->isVisible()) << typed.toStdString();
  }
  // A refusal is handled like any wrong password, so the box count stays at the single box from
  // the load.
  EXPECT_EQ(boxes.boxes.size(), 1u) << "a refused password is a wrong one: no box";
}

TEST_F(SiteSettings, ASoundFileSaysNothingAndItsPasswordOpensTheReport) {
  // HashPassword returns no value in builds without hash support; the test is skipped there
  // because no sound configuration can be written.
  const std::optional<std::string> hash = run::HashPassword("Ёлка 2");
  if (!hash) GTEST_SKIP() << "built without password hashes";
  const site::LoadResult loaded = site::Parse("[report]\npassword = " + *hash + "\n");
  ASSERT_FALSE(loaded.problem);
  UseSiteConfig(*run, loaded);
  // A result without a problem makes ReportSiteProblem show nothing, so no box is recorded.
  ReportSiteProblem("/etc/miravel/miravel.conf", loaded);
  EXPECT_TRUE(boxes.boxes.empty());

  FinishTest();
  // This is the number the accessibility tests use to open the report when no site configuration
  // is given; once the site hash is in force it is refused.
  TypePassword(QStringLiteral("407152"));
  EXPECT_TRUE(dlg->isVisible()) << "the built-in password no longer opens it";
  // TypePassword returns only after checking() turns false, so the window's state below is the
  // final verdict.
  TypePassword(QStringLiteral("Ёлка 2"));
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_TRUE(form->reportBox->isVisible());
}

// Shows that the hash check does not stop the window's event loop while it runs.
TEST_F(SiteSettings, TheHashIsCheckedBesideTheWindow) {
  const std::optional<std::string> hash = run::HashPassword("Ёлка 2");
  if (!hash) GTEST_SKIP() << "built without password hashes";
  UseSiteConfig(*run, site::Parse("[report]\npassword = " + *hash + "\n"));
  FinishTest();
  // The password is typed by hand here, not through TypePassword, so the window can be inspected
  // between Enter and the verdict.
  ui::testing_support::Type(dlg->passwordEdit, QStringLiteral("Ёлка 2"));
  // The clock starts just before Enter, so `took` covers the whole check.
  const auto start = std::chrono::steady_clock::now();
  QTest::keyClick(dlg->passwordEdit, Qt::Key_Return);
  // Under way: OK waits with a note, and the window's events go on.
  EXPECT_FALSE(dlg->okButton->isEnabled());
  EXPECT_TRUE(dlg->waitLabel->isVisible());
  EXPECT_EQ(dlg->waitLabel->text(), QStringLiteral("Проверка…"));
  // The timer's timeout fires only while the event loop runs, so `turns` counts how often the loop
  // ran during the check.
  int turns = 0;  // of the event loop while the hash is checked
  QTimer beat;
  QObject::connect(&beat, &QTimer::timeout, [&] { ++turns; });
  beat.start(10);
  // qWaitFor keeps processing events while it waits, which is what lets the beat timer fire.
  WaitForPasswordCheck();
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  std::cout << "the check took " << took.count() << " ms; the window's event loop turned " << turns
            << " times meanwhile\n";
  // A quarter of the beats the 10 ms timer could give is enough. For example, an 800 ms check
  // needs 800 / 10 / 4 = 20 turns. With integer division, a check shorter than 40 ms needs none.
  EXPECT_GE(turns, took.count() / 10 / 4) << "the window stood still for " << took.count() << " ms";
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_TRUE(form->reportBox->isVisible());
}

TEST_F(SiteSettings, EveryProblemIsNamedWithItsLine) {
  const std::pair<site::Problem, QString> cases[] = {
      {{site::ProblemKind::kUnreadable, 0}, QStringLiteral("файл не читается")},
      {{site::ProblemKind::kNotRegularFile, 0}, QStringLiteral("это не обычный файл")},
      {{site::ProblemKind::kMalformedLine, 3}, QStringLiteral("строка 3 — не комментарий")},
      {{site::ProblemKind::kRepeatedKey, 4}, QStringLiteral("в строке 4 ключ задан второй раз")},
      {{site::ProblemKind::kNoHashSupport, 5}, QStringLiteral("в строке 5 задан хеш")},
      {{site::ProblemKind::kMalformedFolder, 6}, QStringLiteral("в строке 6 папка результатов")},
#ifdef _WIN32
      {{site::ProblemKind::kNotRootsFile, 0}, QStringLiteral("владелец файла — не администраторы")},
      {{site::ProblemKind::kWritableByOthers, 0}, QStringLiteral("файл могут изменить не только администраторы")},
#else
      {{site::ProblemKind::kNotRootsFile, 0}, QStringLiteral("владелец файла — не root")},
      {{site::ProblemKind::kWritableByOthers, 0}, QStringLiteral("файл может изменить не только root")},
#endif
      {{site::ProblemKind::kLooseFolder, 0}, QStringLiteral("папку, в которой лежит файл, может изменить")},
      {{site::ProblemKind::kTooLarge, 0}, QStringLiteral("файл больше 64 КиБ")},
      {{site::ProblemKind::kHashCost, 2}, QStringLiteral("в строке 2 у хеша пароля отчета недопустимая сложность")},
      {{site::ProblemKind::kEmptyPasswordHash, 2}, QStringLiteral("в строке 2 записан хеш пустого пароля")},
  };
  // The pair is taken apart by structured binding. On failure the whole text is printed, so a
  // mismatch shows what was produced.
  for (const auto& [problem, reason] : cases) {
    const QString text = SiteProblemText("/etc/miravel/miravel.conf", problem);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Настройки в файле /etc/miravel/miravel.conf не приняты: ") + reason))
        << text.toStdString();
  }
}

}  // namespace
}  // namespace miravel::runner
