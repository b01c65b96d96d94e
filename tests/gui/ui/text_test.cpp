// SPDX-License-Identifier: GPL-3.0-or-later
// The conversion between Windows-1251 text and the windows' QString.
#include "gui/ui/text.h"

#include <gtest/gtest.h>

#include <string>

namespace miravel::ui {
namespace {

TEST(Cp1251TextTest, EveryByteGoesToItsCharacterAndBack) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const QString shown = FromCp1251(all);
  ASSERT_EQ(shown.size(), 256);
  EXPECT_EQ(shown[0xC0], QChar(u'А'));
  EXPECT_EQ(shown[0xB8], QChar(u'ё'));
  EXPECT_EQ(shown[0x88], QChar(u'€'));
  EXPECT_EQ(shown[0x98], QChar(u'\u0098'));  // unassigned: its C1 control, so the byte survives
  EXPECT_EQ(ToCp1251(shown), all);
}

TEST(Cp1251TextTest, ACharacterWithoutAWindows1251FormBecomesOneQuestionMark) {
  struct Case {
    QString typed;
    std::string bytes;
  };
  const Case cases[] = {
      {QStringLiteral("Иванов"), "\xC8\xE2\xE0\xED\xEE\xE2"},
      {QStringLiteral("a中b"), "a?b"},
      {QStringLiteral("x\U0001F600y"), "x?y"},  // a surrogate pair is one character
      {QString(), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ToCp1251(c.typed), c.bytes) << c.typed.toStdString();
}

}  // namespace
}  // namespace miravel::ui
