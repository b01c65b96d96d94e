// SPDX-License-Identifier: GPL-3.0-or-later
// The one conversion between the program's Windows-1251 text and QString,
// the windows' Unicode.
#pragma once

#include <QString>
#include <string_view>

#include "core/platform/cp1251.h"

namespace miravel::ui {

// Every Windows-1251 byte is one UTF-16 unit, so the text is decoded in one
// pass, straight into the QString.
QString FromCp1251(std::string_view text);

// A character with no Windows-1251 form (as typed into an edit) becomes "?".
Text ToCp1251(const QString& text);

}  // namespace miravel::ui
