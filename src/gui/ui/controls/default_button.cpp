// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/ui/controls/default_button.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace miravel::ui {

// A focused push button wins even when it is not the default. Otherwise the first visible, enabled
// default button that findChildren yields (descendants included) is taken, or nullptr when there
// is none.
QPushButton* ButtonForEnter(const QWidget& window) {
  if (auto* focused = qobject_cast<QPushButton*>(window.focusWidget())) return focused;
  for (QPushButton* b : window.findChildren<QPushButton*>()) {
    if (b->isDefault() && b->isVisible() && b->isEnabled()) return b;
  }
  return nullptr;
}

bool IsPlainEnter(const QKeyEvent& event) {
  if (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter) return false;
  // Only Shift, Control and Alt are masked, so Enter with the keypad or Meta modifier still counts
  // as plain.
  return (event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == Qt::NoModifier;
}

}  // namespace miravel::ui
