// SPDX-License-Identifier: GPL-3.0-or-later
#include "messages.h"

#if MIRAVEL_HAVE_GETTEXT
#include <libintl.h>

#include <clocale>
#include <filesystem>
#include <system_error>
#endif

namespace miravel::make {

void UseSystemLanguage() {
#if MIRAVEL_HAVE_GETTEXT
  std::setlocale(LC_ALL, "");
#ifdef __linux__
  std::error_code ec;
  // On Linux, two levels up from the program's real path leads to share/locale. If the link cannot
  // be read, gettext's default catalogue folder stays.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const std::filesystem::path catalogues = program.parent_path().parent_path() / "share" / "locale";
    bindtextdomain(kTextDomain, catalogues.c_str());
  }
#endif
  bind_textdomain_codeset(kTextDomain, "UTF-8");
  // From here on, Tr looks messages up in the "miravel-make" domain as UTF-8.
  authoring::SetTranslator([](const char* message) -> const char* { return dgettext(kTextDomain, message); });
#endif
}

}  // namespace miravel::make
