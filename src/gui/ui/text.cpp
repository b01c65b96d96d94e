// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/ui/text.h"

namespace miravel::ui {

QString FromCp1251(std::string_view text) {
  // Every Windows-1251 byte becomes exactly one UTF-16 unit, so the string is sized to the input
  // once and each unit is then written in place.
  QString screen(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
  char16_t* out = reinterpret_cast<char16_t*>(screen.data());
  // The byte is passed as unsigned char, so bytes from 0x80 up reach ToUnicode as 128 to 255
  // rather than as negative chars.
  for (const char c : text) *out++ = static_cast<char16_t>(platform::cp1251::ToUnicode(static_cast<unsigned char>(c)));
  return screen;
}

// The conversion goes through UTF-8: toStdString gives UTF-8 bytes, and FromUtf8 makes each
// character one byte.
Text ToCp1251(const QString& text) { return platform::cp1251::FromUtf8(text.toStdString()); }

}  // namespace miravel::ui
