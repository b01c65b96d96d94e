// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/ui/guard.h"

#include <QApplication>
#include <QStringDecoder>
#include <cstring>
#include <exception>
#include <string>

#include "gui/ui/dialogs.h"
#include "gui/ui/text.h"

namespace miravel::ui {

// Guarded runs a handler and turns any exception escaping it into a critical message box over the
// active window: the message bytes are read as UTF-8, else through FromCp1251, and ErrorBoxText
// adds a closing full stop.
QString ApplicationTitle() { return QStringLiteral("Миравель"); }

QString ErrorBoxText(const QString& message) {
  // A last character above '.' gets one: "Failed" becomes "Failed.", while a text ending in '.',
  // '!' or ')' stays as it is.
  if (!message.isEmpty() && message.back().unicode() > u'.') return message + u'.';
  return message;
}

QString MessageFromBytes(const char* message) {
  const QByteArrayView bytes(message, static_cast<qsizetype>(std::strlen(message)));
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(bytes);
  // Any invalid UTF-8 sequence sets hasError, so the same bytes are decoded again by FromCp1251.
  if (!utf8.hasError()) return text;
  return FromCp1251(std::string_view(message, std::strlen(message)));
}

void ShowErrorBox(const QString& text) {
  MessageDialog::Show(QMessageBox::Critical, ApplicationTitle(), text, QMessageBox::Ok, QApplication::activeWindow());
}

void Guarded(const std::function<void()>& handler) noexcept {
  QString message;
  try {
    handler();
    return;
  } catch (const std::exception& e) {
    message = MessageFromBytes(e.what());
  } catch (...) {
    message = QStringLiteral("Unexpected failure");
  }
  // Showing the box may throw too; catching that keeps this noexcept function from terminating the
  // program.
  try {
    ShowErrorBox(ErrorBoxText(message));
  } catch (...) {
    // Nothing is left to report to; the event loop goes on.
  }
}

}  // namespace miravel::ui
