/*
 * Polls every visible top-level window every 200 ms, plus once 500 ms after construction, and
 * writes a stderr line for each reported control, value, menu item, popup row or visible view row.
 * Each line is filed under a key naming the thing it describes. report prints a line only when its
 * key is new or its text changed. seen_ is emptied at the start of each scan and filled by report,
 * while printed_ lasts across scans. Keys missing from a pass are dropped from printed_ at its
 * end, so their lines print again when they reappear.
 */
#include "app/component_reporter.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace lumora::app {

namespace {

// Maps a rectangle from the widget's own coordinates to a screen position and keeps its size,
// giving "X Y WIDTH HEIGHT".
QString geometryOf(const QWidget* widget, QRect local) {
  const QPoint at = widget->mapToGlobal(local.topLeft());
  return QStringLiteral("%1 %2 %3 %4").arg(at.x()).arg(at.y()).arg(local.width()).arg(local.height());
}

}  // namespace

ComponentReporter::ComponentReporter(QObject* parent) : QObject(parent) {
  connect(&timer_, &QTimer::timeout, this, &ComponentReporter::scan);
  timer_.start(200);
  QTimer::singleShot(500, this, &ComponentReporter::scan);
}

// The line is printed and remembered only when it differs from the last one printed for that key.
// The flush makes a script reading stderr see it at once.
void ComponentReporter::report(const QString& key, const QString& line) {
  seen_.insert(key);
  auto it = printed_.find(key);
  if (it != printed_.end() && *it == line) return;
  printed_.insert(key, line);
  std::fprintf(stderr, "lumora: %s\n", qPrintable(line));
  std::fflush(stderr);
}

void ComponentReporter::reportRows(QAbstractItemView* view) {
  const QAbstractItemModel* model = view->model();
  if (model == nullptr) return;
  int reported = 0;
  // Depth first through the rows on show (a tree's open branches), at most 200 of them.
  std::vector<QModelIndex> pending{view->rootIndex()};
  while (!pending.empty() && reported < 200) {
    const QModelIndex parent = pending.back();
    pending.pop_back();
    // Children are pushed in reverse so they pop in row order. The root is expanded but never
    // reported itself.
    for (int row = model->rowCount(parent) - 1; row >= 0; --row) pending.push_back(model->index(row, 0, parent));
    if (parent == view->rootIndex()) continue;
    const QRect place = view->visualRect(parent);
    // Rows with no rectangle or outside the viewport are skipped and do not count toward the 200.
    if (place.isEmpty() || !view->viewport()->rect().intersects(place)) continue;
    // A row drawn by a widget of its own names itself to accessibility.
    QString text = parent.data().toString();
    if (text.isEmpty()) text = parent.data(Qt::AccessibleTextRole).toString();
    // The key counts shown rows in order, so it names a place on screen, and a scroll reprints
    // each place whose text changed.
    report(QStringLiteral("row %1 %2").arg(quintptr(view)).arg(++reported),
           QStringLiteral("row %1 %2").arg(geometryOf(view->viewport(), place), text));
  }
}

void ComponentReporter::scan() {
  seen_.clear();
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (!window->isVisible()) continue;
    // Each visible action that is not a separator is reported with its & markers removed. The key
    // is the menu plus the text, so two items with the same text in one menu share a key.
    if (auto* menu = qobject_cast<QMenu*>(window)) {
      for (QAction* item : menu->actions()) {
        if (item->isSeparator() || !item->isVisible()) continue;
        const QString text = item->text().remove('&');
        report(QStringLiteral("menuitem %1 %2").arg(quintptr(menu)).arg(text),
               QStringLiteral("menuitem %1 %2").arg(geometryOf(menu, menu->actionGeometry(item)), text));
      }
      continue;
    }
    if (window->windowType() == Qt::Popup) {
      // A list's popup: its rows.
      for (QAbstractItemView* list : window->findChildren<QAbstractItemView*>()) {
        const QAbstractItemModel* model = list->model();
        if (!list->isVisible() || model == nullptr) continue;
        // Only the first 200 rows are reported, keyed by row number, and nothing else in the popup
        // is reported.
        for (int row = 0; row < std::min(model->rowCount(list->rootIndex()), 200); ++row) {
          const QModelIndex index = model->index(row, 0, list->rootIndex());
          const QString text = index.data().toString();
          report(QStringLiteral("listitem %1 %2").arg(quintptr(list)).arg(row),
                 QStringLiteral("listitem %1 %2").arg(geometryOf(list->viewport(), list->visualRect(index)), text));
        }
      }
      continue;
    }
    // Untitled windows get no window line, but their named controls are still reported.
    if (!window->windowTitle().isEmpty())
      report(QStringLiteral("window %1").arg(quintptr(window)), QStringLiteral("window %1").arg(window->windowTitle()));
    for (QWidget* child : window->findChildren<QWidget*>()) {
      const QString name = child->objectName();
      // Only named, visible widgets are looked at.
      if (name.isEmpty() || !child->isVisible()) continue;
      // Buttons are reported by place only; the controls that hold something with what they hold.
      std::optional<QString> value;
      // Any widget that is not a slider, combo box, line edit, label, item view or button is
      // skipped. An item view gets its row lines and a component line but no value line.
      if (auto* slider = qobject_cast<QAbstractSlider*>(child)) value = QString::number(slider->value());
      else if (auto* combo = qobject_cast<QComboBox*>(child)) value = combo->currentText();
      else if (auto* edit = qobject_cast<QLineEdit*>(child)) value = edit->text();
      else if (auto* label = qobject_cast<QLabel*>(child)) value = label->text();
      else if (auto* view = qobject_cast<QAbstractItemView*>(child)) reportRows(view);
      else if (!qobject_cast<QAbstractButton*>(child)) continue;
      // The key is the object name alone, so same-named widgets in different windows share one
      // entry.
      report("component " + name, QStringLiteral("component %1 %2").arg(name, geometryOf(child, child->rect())));
      if (value) report("value " + name, QStringLiteral("value %1 %2").arg(name, *value));
    }
  }
  // What is no longer on show is printed again when it comes back (a menu opened a second time).
  for (auto it = printed_.begin(); it != printed_.end();)
    it = seen_.contains(it.key()) ? std::next(it) : printed_.erase(it);
}

}  // namespace lumora::app
