// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader gets from the two windows. In every stage of a run
// (registration, the test's header shown, a question shown, the end screen,
// the password window, the report) a walk over QAccessible from the window
// reaches every control with the role of its kind, a name a person
// understands, its value and its state; and what a screen reader does
// through the same interfaces (set a value, toggle an option) works.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QMetaEnum>
#include <QStringList>
#include <QTest>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "run_test_support.h"

namespace miravel::runner::testing_support {
namespace {

using Role = QAccessible::Role;

// The Cyrillic literals in this file are UTF-8 bytes, so they are converted explicitly before
// being compared with accessibility texts.
QString Str(const char* utf8) { return QString::fromUtf8(utf8); }

// Roles are compared by their enum key name, such as "Button", so a failure message is readable. A
// value with no key falls back to its number.
QString RoleName(Role role) {
  const char* key = QMetaEnum::fromType<QAccessible::Role>().valueToKey(role);
  return key != nullptr ? QString::fromLatin1(key) : QString::number(role);
}

// What one control must show a screen reader.
struct Expected {
  // The same key scheme Walk builds, so each entry is found by one map lookup.
  const char* object;  // objectName; "RadioGroup1/N" for the group's N-th option
  Role role;
  QString name;
  // Words for states that must hold: "shown" or "hidden", "enabled" or
  // "disabled", "checked" or "unchecked", "readonly", "editable",
  // "password", "focusable".
  const char* states;
  // The optional fields are checked only when set; a row with none of them checks just the role,
  // name and states.
  std::optional<double> value = {};  // the value interface's current value
  std::optional<double> maximum = {};  // ... and its maximum
  std::optional<QString> text = {};  // the text interface's whole text
  std::optional<QString> description = {};
};

// Chooses which top-level widget a stage walks: the main window or the password window.
enum class Window { Main, Password };

// In the order a run passes through; Reach relies on each stage lying after the ones before it.
enum class StageId { Registration, HeaderShown, QuestionShown, EndScreen, PasswordWindow, Report };

// One row per stage. After the first stage a row lists only the controls whose role, name or state
// matters at that point, not all of them.
struct Stage {
  StageId id;
  const char* name;
  Window window;
  std::vector<Expected> controls;
};

// The test every stage runs through: two questions, three minutes.
constexpr int kSeconds = 3 * 60;
// The same strings go into the test file in SetUp and into the expected labels, so the header
// stages compare against what was written.
const char* const kTestName = "Древний Египет";
const char* const kDescription = "Проверка знаний о Египте";
const char* const kComments = "Выберите один вариант";
const char* const kAllAnswered = "Вы ответили на все вопросы! Пригласите преподавателя для просмотра Ваших результатов";

// A function-local static, built once on first call. INSTANTIATE_TEST_SUITE_P calls it when tests
// are registered.
const std::vector<Stage>& Stages() {
  // Some values follow from Reach: Register types "гр-11" and the group edit is expected to show
  // "ГР-11". With two questions the scale runs to 3, and the end screen moves it to 3. Reach picks
  // option 1 on question 1, so only option 1 is checked. Question 1 right and question 2 wrong
  // give the report's counts of 1 and 1.
  static const std::vector<Stage> stages = {
      {StageId::Registration,
       "Registration",
       Window::Main,
       {
           {.object = "Form1", .role = Role::Window, .name = Str("Миравель"), .states = "shown"},
           {.object = "GroupBox1", .role = Role::Grouping, .name = Str("Регистрация пользователя"), .states = "shown"},
           {.object = "Label1",
            .role = Role::StaticText,
            .name = Str("Ф.И.О. ..........................."),
            .states = "shown"},
           {.object = "Edit1",
            .role = Role::EditableText,
            .name = Str("Ф.И.О."),
            .states = "shown enabled editable focusable",
            .text = QString(),
            .description = Str("Введите свою фмилию, имя, отчество")},
           {.object = "Label2",
            .role = Role::StaticText,
            .name = Str("№ группы ......................."),
            .states = "shown"},
           {.object = "Edit2",
            .role = Role::EditableText,
            .name = Str("№ группы"),
            .states = "shown enabled editable focusable",
            .text = QString(),
            .description = Str("Введите свою группу")},
           {.object = "Button1",
            .role = Role::Button,
            .name = Str("Открыть"),
            .states = "shown disabled focusable",
            .description = Str("Открывает файл теста")},
           {.object = "Button2", .role = Role::Button, .name = Str("Начать"), .states = "shown disabled"},
           {.object = "Button3", .role = Role::Button, .name = Str("Ответить"), .states = "hidden"},
           {.object = "Button4", .role = Role::Button, .name = Str("Назад"), .states = "hidden"},
           {.object = "Gauge1",
            .role = Role::ProgressBar,
            .name = Str("Оценка оставшегося времени"),
            .states = "shown"},
           {.object = "GroupBox2", .role = Role::Grouping, .name = Str("Информация о тесте"), .states = "shown"},
           {.object = "Label4", .role = Role::StaticText, .name = Str("Название теста"), .states = "shown"},
           {.object = "Label3",
            .role = Role::StaticText,
            .name = Str("---тест не выбран---"),
            .states = "shown",
            .description = Str("Название теста")},
           {.object = "Label10",
            .role = Role::StaticText,
            .name = Str("Количество вопросов в тесте:"),
            .states = "shown"},
           {.object = "Label11", .role = Role::StaticText, .name = Str("00"), .states = "shown"},
           {.object = "Label13", .role = Role::StaticText, .name = Str("минут"), .states = "shown"},
           {.object = "TrackBar1",
            .role = Role::Slider,
            .name = Str("Шкала вопросов"),
            .states = "disabled",
            .value = 1},
           {.object = "Memo1",
            .role = Role::EditableText,
            .name = Str("Результаты выполненого теста"),
            .states = "hidden readonly"},
           {.object = "StatusBar1", .role = Role::StatusBar, .name = QString(), .states = "shown"},
       }},
      {StageId::HeaderShown,
       "HeaderShown",
       Window::Main,
       {
           {.object = "Edit1",
            .role = Role::EditableText,
            .name = Str("Ф.И.О."),
            .states = "shown enabled",
            .text = Str("Иванов Иван")},
           {.object = "Edit2",
            .role = Role::EditableText,
            .name = Str("№ группы"),
            .states = "shown enabled",
            .text = Str("ГР-11")},
           {.object = "Button1", .role = Role::Button, .name = Str("Открыть"), .states = "shown enabled"},
           {.object = "Button2", .role = Role::Button, .name = Str("Начать"), .states = "shown enabled focusable"},
           {.object = "Label3", .role = Role::StaticText, .name = Str(kTestName), .states = "shown"},
           {.object = "Label5", .role = Role::StaticText, .name = Str(kDescription), .states = "shown"},
           {.object = "Label8", .role = Role::StaticText, .name = Str(kComments), .states = "shown"},
           {.object = "Label11", .role = Role::StaticText, .name = Str("2"), .states = "shown"},
           {.object = "Label12", .role = Role::StaticText, .name = Str("3"), .states = "shown"},
           {.object = "Gauge1",
            .role = Role::ProgressBar,
            .name = Str("Оценка оставшегося времени"),
            .states = "shown",
            .value = kSeconds,
            .maximum = kSeconds},
       }},
      {StageId::QuestionShown,
       "QuestionShown",
       Window::Main,
       {
           {.object = "GroupBox1", .role = Role::Grouping, .name = Str("Регистрация пользователя"), .states = "hidden"},
           {.object = "Edit1", .role = Role::EditableText, .name = Str("Ф.И.О."), .states = "hidden"},
           {.object = "GroupBox2", .role = Role::Grouping, .name = Str("Информация о тесте"), .states = "hidden"},
           {.object = "Label14", .role = Role::StaticText, .name = Str("Вопрос №"), .states = "shown"},
           {.object = "Label15", .role = Role::StaticText, .name = Str("1"), .states = "shown"},
           {.object = "TrackBar1",
            .role = Role::Slider,
            .name = Str("Шкала вопросов"),
            .states = "shown enabled focusable",
            .value = 1,
            .maximum = 3},
           {.object = "Label16",
            .role = Role::StaticText,
            .name = Str("Вопрос 1"),
            .states = "shown",
            .description = Str("Наименование вопроса")},
           {.object = "RadioGroup1",
            .role = Role::Grouping,
            .name = Str("Варианты ответов"),
            .states = "shown enabled"},
           {.object = "RadioGroup1/0",
            .role = Role::RadioButton,
            .name = Str("1-0"),
            .states = "shown enabled unchecked"},
           {.object = "RadioGroup1/1",
            .role = Role::RadioButton,
            .name = Str("1-1"),
            .states = "shown enabled checked focusable"},
           {.object = "RadioGroup1/2",
            .role = Role::RadioButton,
            .name = Str("1-2"),
            .states = "shown enabled unchecked"},
           {.object = "RadioGroup1/3",
            .role = Role::RadioButton,
            .name = Str("1-3"),
            .states = "shown enabled unchecked"},
           {.object = "Button2", .role = Role::Button, .name = Str("Начать"), .states = "hidden"},
           {.object = "Button3", .role = Role::Button, .name = Str("Ответить"), .states = "shown enabled"},
           {.object = "Button4",
            .role = Role::Button,
            .name = Str("Назад"),
            .states = "shown disabled",
            .description = Str("Перейти к предыдущему вопросу")},
           {.object = "Gauge1",
            .role = Role::ProgressBar,
            .name = Str("Оценка оставшегося времени"),
            .states = "shown",
            .value = kSeconds,
            .maximum = kSeconds},
       }},
      {StageId::EndScreen,
       "EndScreen",
       Window::Main,
       {
           {.object = "Label16", .role = Role::StaticText, .name = Str(kAllAnswered), .states = "shown"},
           {.object = "Label14", .role = Role::StaticText, .name = Str("Иванов Иван\rГР-11"), .states = "shown"},
           {.object = "Label15", .role = Role::StaticText, .name = Str("2"), .states = "hidden"},
           {.object = "RadioGroup1", .role = Role::Grouping, .name = Str("Варианты ответов"), .states = "hidden"},
           {.object = "Button3", .role = Role::Button, .name = Str("Отчет"), .states = "shown enabled"},
           {.object = "Button4", .role = Role::Button, .name = Str("Назад"), .states = "shown disabled"},
           {.object = "TrackBar1",
            .role = Role::Slider,
            .name = Str("Шкала вопросов"),
            .states = "shown disabled",
            .value = 3},
           {.object = "Memo1",
            .role = Role::EditableText,
            .name = Str("Результаты выполненого теста"),
            .states = "hidden"},
       }},
      {StageId::PasswordWindow,
       "PasswordWindow",
       Window::Password,
       {
           {.object = "PasswordDlg", .role = Role::Dialog, .name = Str("Просмотр отчета"), .states = "shown"},
           {.object = "Label1", .role = Role::StaticText, .name = Str("Введите пароль"), .states = "shown"},
           {.object = "Password",
            .role = Role::EditableText,
            .name = Str("Введите пароль"),
            .states = "shown enabled editable password focusable"},
           {.object = "OKBtn", .role = Role::Button, .name = Str("OK"), .states = "shown enabled"},
           {.object = "CancelBtn", .role = Role::Button, .name = Str("Cancel"), .states = "shown enabled"},
       }},
      {StageId::Report,
       "Report",
       Window::Main,
       {
           {.object = "Label16", .role = Role::StaticText, .name = Str("Итого:"), .states = "shown"},
           {.object = "Label17", .role = Role::StaticText, .name = Str("Правильных ответов: 1"), .states = "shown"},
           {.object = "Label18", .role = Role::StaticText, .name = Str("Неправильных ответов: 1"), .states = "shown"},
           {.object = "JournalChangedLabel",
            .role = Role::StaticText,
            .name = Str("Внимание: журнал ответов изменен в обход программы"),
            .states = "hidden"},
           {.object = "Button3", .role = Role::Button, .name = Str("Отчет"), .states = "shown disabled"},
           {.object = "Memo1",
            .role = Role::EditableText,
            .name = Str("Результаты выполненого теста"),
            .states = "shown readonly focusable",
            .description = Str("Результаты выполненого теста")},
       }},
  };
  // A reference to the static vector; the objects' names are string literals, which live as long
  // as the program.
  return stages;
}

// Every interface under `root` (itself included) by the objectName of its
// object, reached as a screen reader reaches them: through child(). The
// radio buttons of the option group are keyed "RadioGroup1/N" in order.
std::map<QString, QAccessibleInterface*> Walk(QAccessibleInterface* root) {
  // emplace keeps the first interface for a name. Each window is walked on its own, so "Label1" in
  // the main window and in the password window never meet.
  std::map<QString, QAccessibleInterface*> found;
  // An explicit stack gives a depth-first walk without recursion.
  std::vector<QAccessibleInterface*> todo{root};
  while (!todo.empty()) {
    QAccessibleInterface* iface = todo.back();
    todo.pop_back();
    const QObject* object = iface->object();
    // An object without a name gets no key, but its children are still walked.
    const QString name = object != nullptr ? object->objectName() : QString();
    if (!name.isEmpty()) found.emplace(name, iface);
    // Counts only the option group's radio-button children, so the keys run 0..3 in child order
    // even if other children come between them.
    int options = 0;
    for (int i = 0; i < iface->childCount(); ++i) {
      QAccessibleInterface* child = iface->child(i);
      // Null children are skipped, so one missing interface does not end the walk.
      if (child == nullptr) continue;
      // An option button can be found both under its own objectName, if it has one, and under this
      // positional key.
      if (name == QStringLiteral("RadioGroup1") && child->role() == Role::RadioButton)
        found.emplace(QStringLiteral("RadioGroup1/%1").arg(options++), child);
      todo.push_back(child);
    }
  }
  return found;
}

// The words of `words` whose states do not hold for `iface`.
QStringList MissingStates(QAccessibleInterface* iface, const char* words) {
  // Each state word is tested against one field of this state.
  const QAccessible::State s = iface->state();
  // "unchecked" also requires checkable, so a control that cannot be checked never passes as
  // unchecked. "shown" is simply the absence of invisible.
  const std::map<QString, bool> holds = {{"shown", !s.invisible},      {"hidden", s.invisible},
                                         {"enabled", !s.disabled},     {"disabled", s.disabled},
                                         {"checked", s.checked},       {"unchecked", s.checkable && !s.checked},
                                         {"readonly", s.readOnly},     {"editable", s.editable},
                                         {"password", s.passwordEdit}, {"focusable", s.focusable}};
  QStringList missing;
  // Words are split on single spaces, and empty pieces from doubled spaces are dropped.
  for (const QString& word : QString::fromLatin1(words).split(u' ', Qt::SkipEmptyParts)) {
    const auto it = holds.find(word);
    // An unknown word counts as missing, so a misspelt state in the table fails the test instead
    // of passing silently.
    if (it == holds.end()) missing << QStringLiteral("(no such state word: %1)").arg(word);
    else if (!it->second) missing << word;
  }
  // An empty list means every word holds; the caller joins it and compares with "".
  return missing;
}

// Reads the text from 0 to characterCount, which is the whole text.
QString WholeText(QAccessibleInterface* iface) {
  QAccessibleTextInterface* text = iface->textInterface();
  // Without a text interface this returns a marker that can never equal an expected text, so the
  // comparison fails with a readable message.
  return text != nullptr ? text->text(0, text->characterCount()) : QStringLiteral("(not readable as text)");
}

// Every test starts from a file with two questions and three minutes. With Questions(2), the right
// option is n % 4: option 1 for question 1 and option 2 for question 2.
class Accessibility : public RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    // The file is written after the base SetUp, which has already made the folder and started the
    // program.
    path = File("egypt.DLL");
    TestFileBuilder()
        .Header(kTestName, kDescription, kComments)
        .Plain("Option", "QwCount", "2")
        .Plain("Option", "Time", "3")
        .Questions(2)
        .Save(path);
  }

  // Brings the run to `stage`: question 1 answered right (option 1),
  // question 2 wrong (option 3 of 2).
  void Reach(StageId stage) {
    // Registration is the state straight after start-up, so nothing is done.
    if (stage == StageId::Registration) return;
    // The header stage stops after opening, before Start, so the test's information is shown but
    // no question.
    if (stage == StageId::HeaderShown) {
      Register();
      Open(path);
      return;
    }
    // StartTest stretches the countdown interval to a day, so the gauge stays at kSeconds during
    // the stages below.
    StartTest(path);
    // Option 1 is the right answer to question 1.
    Pick(1);
    if (stage == StageId::QuestionShown) return;
    Answer();
    // Option 3 is wrong for question 2, whose right option is 2.
    Pick(3);
    Answer();
    if (stage == StageId::EndScreen) return;
    // On the end screen this button reads "Отчет" and opens the password window.
    Answer();  // "Отчет"
    // Lets the password window be shown before its stage is inspected.
    QApplication::processEvents();
    if (stage == StageId::PasswordWindow) return;
    // With no site configuration this password opens the report; TypePassword waits for the
    // verdict.
    TypePassword(QStringLiteral("407152"));
  }

  // The controls of `window` as a screen reader reaches them.
  std::map<QString, QAccessibleInterface*> Controls(QWidget* window) {
    // A missing root is reported. An empty map is returned so the caller's lookup fails instead of
    // dereferencing null.
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window);
    EXPECT_NE(root, nullptr);
    return root != nullptr ? Walk(root) : std::map<QString, QAccessibleInterface*>{};
  }

  // Walks the window again on every call, so it sees controls that have changed since the last
  // walk. After a failed expectation it returns nullptr.
  QAccessibleInterface* Control(QWidget* window, const QString& name) {
    const auto controls = Controls(window);
    const auto it = controls.find(name);
    EXPECT_NE(it, controls.end()) << name.toStdString() << " is not reached from its window";
    return it != controls.end() ? it->second : nullptr;
  }

  std::string path;
};

// The parameter is an index into Stages().
class EveryStage : public Accessibility, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(EveryStage, EachControlHasTheRoleNameValueAndStateOfItsKind) {
  const Stage& stage = Stages()[GetParam()];
  Reach(stage.id);
  // The cast is needed because the two pointers have different types inside the conditional.
  QWidget* window = stage.window == Window::Main ? static_cast<QWidget*>(form.get()) : dlg.get();
  ASSERT_TRUE(window->isVisible());
  // One walk per stage; all expected controls are looked up in it.
  const auto controls = Controls(window);

  for (const Expected& e : stage.controls) {
    // Every failure in this loop names the control it concerns.
    SCOPED_TRACE(e.object);
    const auto it = controls.find(QString::fromLatin1(e.object));
    // ASSERT ends the test at the first control that cannot be reached, since the checks after it
    // would need its interface.
    ASSERT_NE(it, controls.end()) << "not reached from the window";
    QAccessibleInterface* iface = it->second;
    EXPECT_EQ(RoleName(iface->role()), RoleName(e.role));
    // Compared as std::string, so the Cyrillic appears readably in failure output.
    EXPECT_EQ(iface->text(QAccessible::Name).toStdString(), e.name.toStdString());
    // The joined list is empty exactly when every wanted state holds. The message repeats the
    // whole wanted set.
    EXPECT_EQ(MissingStates(iface, e.states).join(u' ').toStdString(), "") << "wanted: " << e.states;
    // A value interface is required as soon as either the value or the maximum is expected.
    if (e.value || e.maximum) {
      QAccessibleValueInterface* value = iface->valueInterface();
      ASSERT_NE(value, nullptr) << "no value";
      if (e.value) {
        // Exact comparison of doubles is used here; the expected values are whole numbers such as
        // 180 and 3.
        EXPECT_EQ(value->currentValue().toDouble(), *e.value);
      }
      if (e.maximum) {
        EXPECT_EQ(value->maximumValue().toDouble(), *e.maximum);
      }
    }
    // An expected empty QString checks that the edit is really empty, not just that the check was
    // skipped.
    if (e.text) {
      EXPECT_EQ(WholeText(iface).toStdString(), e.text->toStdString());
    }
    if (e.description) {
      EXPECT_EQ(iface->text(QAccessible::Description).toStdString(), e.description->toStdString());
    }
  }
}

// One instance per stage, named by the stage's name, so each test name ends in the stage it
// checks.
INSTANTIATE_TEST_SUITE_P(Run, EveryStage, ::testing::Range<std::size_t>(0, Stages().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& stage) {
                           return std::string(Stages()[stage.param].name);
                         });

TEST_F(Accessibility, EachEditIsLabelledByTheLabelBesideIt) {
  // The password window is shown without finishing a run, only so that its controls can be walked.
  dlg->show();
  struct Case {
    QWidget* window;
    const char* edit;
    const char* label;
  };
  for (const Case& c : {Case{form.get(), "Edit1", "Label1"}, Case{form.get(), "Edit2", "Label2"},
                        Case{dlg.get(), "Password", "Label1"}}) {
    SCOPED_TRACE(c.edit);
    // Control has already flagged a missing edit. ASSERT stops before the null is used.
    QAccessibleInterface* edit = Control(c.window, QString::fromLatin1(c.edit));
    ASSERT_NE(edit, nullptr);
    // The label beside it (a group box's title labels what it holds too).
    const QObject* label = edit->object()->parent()->findChild<QObject*>(QString::fromLatin1(c.label));
    ASSERT_NE(label, nullptr);
    QStringList labels;
    // Counts Label relations whose source is exactly that label object, so any other labelling
    // relation does not count.
    for (const auto& [by, relation] : edit->relations(QAccessible::Label))
      if (by->object() == label) labels << by->text(QAccessible::Name);
    // Exactly one, so a missing relation and a duplicate one both fail.
    EXPECT_EQ(labels.size(), 1) << "labelled by " << c.label;
  }
}

TEST_F(Accessibility, AScreenReaderChoosesOneOptionAtATimeAndTheAnswerIsRecorded) {
  // Starts at question 1 with the countdown stretched; no option is picked by mouse.
  StartTest(path);
  // Walks again on every call, so each state read is current after an action.
  const auto option = [this](int k) { return Control(form.get(), QStringLiteral("RadioGroup1/%1").arg(k)); };
  // Toggling each option in turn leaves it alone checked.
  for (int k : {2, 0, 3, 1}) {
    SCOPED_TRACE(k);
    QAccessibleActionInterface* action = option(k)->actionInterface();
    ASSERT_NE(action, nullptr);
    // The toggle action must be offered before it is used; this is what a screen reader would look
    // for.
    ASSERT_TRUE(action->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    action->doAction(QAccessibleActionInterface::toggleAction());
    // After each toggle exactly one option is checked: the one just toggled.
    for (int other = 0; other < 4; ++other) EXPECT_EQ(option(other)->state().checked, other == k) << other;
  }
  // Pressing "Ответить" as a screen reader does records option 1, right.
  Control(form.get(), QStringLiteral("Button3"))
      ->actionInterface()
      ->doAction(QAccessibleActionInterface::pressAction());
  // qWaitFor processes events until question 2's text is shown, which proves the press was
  // handled.
  EXPECT_TRUE(QTest::qWaitFor([&] {
    return Control(form.get(), QStringLiteral("Label16"))->text(QAccessible::Name) == QStringLiteral("Вопрос 2");
  }));
  // Going back shows question 1 again with the answer recorded for it.
  Back();
  EXPECT_TRUE(option(1)->state().checked) << "the answer given through the options' actions was recorded";
}

// Gauge values trace as 180 - 10 = 170, then 169, then 169 - 25 = 144. Ticks call the handler
// directly, one second each.
TEST_F(Accessibility, TheScaleAndTheGaugeReportTheirValuesAsTheRunGoesOn) {
  StartTest(path);
  QAccessibleInterface* gauge = Control(form.get(), QStringLiteral("Gauge1"));
  QAccessibleInterface* scale = Control(form.get(), QStringLiteral("TrackBar1"));
  // Both interfaces are read on every step, so their absence ends the test here.
  ASSERT_NE(gauge->valueInterface(), nullptr);
  ASSERT_NE(scale->valueInterface(), nullptr);
  struct Step {
    int ticks;  // timer ticks before the step
    int position;  // the scale's value set as a screen reader sets it
    const char* question;
  };
  int seconds = kSeconds;
  for (const Step& step : {Step{10, 2, "Вопрос 2"}, Step{1, 1, "Вопрос 1"}, Step{25, 2, "Вопрос 2"}}) {
    SCOPED_TRACE(step.question);
    Ticks(step.ticks);
    seconds -= step.ticks;
    EXPECT_EQ(gauge->valueInterface()->currentValue().toInt(), seconds);
    // The scale is set through its value interface, as a screen reader sets it, and the question
    // follows the position.
    scale->valueInterface()->setCurrentValue(step.position);
    EXPECT_EQ(scale->valueInterface()->currentValue().toInt(), step.position);
    EXPECT_EQ(Control(form.get(), QStringLiteral("Label16"))->text(QAccessible::Name).toStdString(), step.question);
    // Label15 shows the position as the question's number.
    EXPECT_EQ(Control(form.get(), QStringLiteral("Label15"))->text(QAccessible::Name).toStdString(),
              std::to_string(step.position));
  }
}

// The report was reached with question 1 right and question 2 answered "2-3" where "2-2" is right.
TEST_F(Accessibility, TheReportBoxReadsAsTheReportsLines) {
  Reach(StageId::Report);
  const QString text = WholeText(Control(form.get(), QStringLiteral("Memo1")));
  // The report box's lines in order, each found after the one before.
  const QStringList lines = {Str("ВОПРОС № 1 ---ВЕРНО---"), Str("ВОПРОС № 2 ---ОШИБКА---"), Str("Вопрос 2"),
                             Str("Вы ответили: 2-3"), Str("Правильный вариант 2-2")};
  qsizetype from = 0;
  for (const QString& line : lines) {
    // Searching from the end of the previous match makes the lines count only in this order.
    const qsizetype at = text.indexOf(line, from);
    EXPECT_GE(at, from) << line.toStdString() << " in: " << text.toStdString();
    // A line that is not found leaves `from` unchanged, so the lines after it are still searched.
    if (at >= 0) from = at + line.size();
  }
}

}  // namespace
}  // namespace miravel::runner::testing_support
