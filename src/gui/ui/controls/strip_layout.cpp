// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/ui/controls/strip_layout.h"

#include <QGroupBox>
#include <QWidget>
#include <algorithm>

#include "gui/ui/fonts.h"

namespace miravel::ui {
namespace {

// A strip's height: its size hint within its minimum and maximum height (the
// minimum wins while a change of both has set only the one).
int StripHeight(const QWidget& widget) {
  // Example: minimum 20, hint 30, maximum 25 gives max(20, min(30, 25)) = 25. With minimum 40 and
  // maximum still 25, it gives max(40, 25) = 40.
  return std::max(widget.minimumHeight(), std::min(widget.sizeHint().height(), widget.maximumHeight()));
}

}  // namespace

StripLayout::StripLayout(QWidget* container) : QLayout(container) {
  setContentsMargins(0, 0, 0, 0);
  setSpacing(0);
  // The container's size is its own: the layout sets no minimum on it.
  setSizeConstraint(QLayout::SetNoConstraint);
  // The layout gets the container's whole rectangle rather than its contents rectangle; InnerArea
  // makes the group box inset itself.
  container->setAttribute(Qt::WA_LayoutOnEntireRect);
}

StripLayout::~StripLayout() {
  // The layout owns the items it holds; an item removed by takeAt is no longer deleted here.
  for (const Item& i : items_) delete i.item;
}

void StripLayout::addWidget(QWidget* widget, Place place) {
  addChildWidget(widget);
  // A Corner strip keeps the position its widget had when it was added as its fixed top-left
  // point.
  items_.append({new QWidgetItem(widget), place, widget->pos()});
  invalidate();
}

void StripLayout::addItem(QLayoutItem* item) {
  items_.append({item, Place::Top, QPoint()});
  invalidate();
}

int StripLayout::count() const { return static_cast<int>(items_.size()); }

QLayoutItem* StripLayout::itemAt(int index) const {
  return index >= 0 && index < items_.size() ? items_[index].item : nullptr;
}

QLayoutItem* StripLayout::takeAt(int index) {
  if (index < 0 || index >= items_.size()) return nullptr;
  QLayoutItem* item = items_.takeAt(index).item;
  invalidate();
  return item;
}

// A zero hint keeps the strips from asking the container for any size.
QSize StripLayout::sizeHint() const { return QSize(0, 0); }

QRect StripLayout::InnerArea(const QWidget& container) {
  if (qobject_cast<const QGroupBox*>(&container) != nullptr) {
    // Example: line height 13 in a 100×80 group box gives QRect(2, 15, 96, 63), which is below the
    // title and inside a 2-pixel frame.
    const int top = LineHeight(container.font()) + 2;
    return QRect(2, top, container.width() - 4, container.height() - top - 2);
  }
  return container.rect();
}

void StripLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  const QWidget* container = parentWidget();
  if (container == nullptr) return;
  const QRect inner = InnerArea(*container);
  const int left = inner.left();
  const int right = inner.left() + inner.width();  // exclusive
  int top = inner.top();
  int bottom = inner.top() + inner.height();  // exclusive

  const bool was_placing = placing_;
  placing_ = true;  // the moves and resizes below do not start it again
  // Top strips stack downwards in the order they were added. Bottom strips then stack upwards, the
  // first added lowest. Fill takes what is left between them, and Corner widgets sit at their
  // points at hint size.
  for (const Item& i : items_) {
    if (i.place != Place::Top || i.item->isEmpty()) continue;
    QWidget* w = i.item->widget();
    const int height = StripHeight(*w);
    w->setGeometry(left, top, right - left, height);
    top += height;
  }
  for (const Item& i : items_) {
    if (i.place != Place::Bottom || i.item->isEmpty()) continue;
    QWidget* w = i.item->widget();
    const int height = StripHeight(*w);
    bottom -= height;
    w->setGeometry(left, bottom, right - left, height);
  }
  for (const Item& i : items_) {
    if (i.item->isEmpty()) continue;
    QWidget* w = i.item->widget();
    if (i.place == Place::Fill) {
      // When the strips overlap (bottom above top), the fill keeps its current height instead of
      // being given a negative one.
      w->setGeometry(left, top, right >= left ? right - left : w->width(), bottom >= top ? bottom - top : w->height());
    } else if (i.place == Place::Corner) {
      const QSize hint = w->sizeHint();
      w->setGeometry(QRect(i.corner, hint.isValid() ? hint : w->size()));
    }
  }
  // A call nested inside an outer placement leaves `placing_` set for that outer one.
  placing_ = was_placing;
}

void StripLayout::invalidate() {
  QLayout::invalidate();
  // Moving children may invalidate the layout again; during a placement, or with no container, it
  // is only marked and not placed again.
  if (placing_ || parentWidget() == nullptr) return;
  placing_ = true;
  activate();  // places everything now
  placing_ = false;
}

}  // namespace miravel::ui
