/*
 * Gives a window three zoom items with their shortcuts and holds the current percent. Every change
 * goes through setPercent, which passes the value through validZoom and then raises OnZoomChange.
 * Zoom in and out step from the held percent with zoomStep, and Actual size goes back to
 * kZoomDefault. followWheel connects a viewer's Ctrl+wheel signal to the same zoomBy path.
 */
#include "viewer/zoom_control.h"

#include <QKeySequence>
#include <QWidget>

#include "skin/ui/controls.h"
#include "viewer/frame_viewer.h"
#include "viewer/page_viewer.h"

namespace lumora::viewer {

TZoomControl::TZoomControl(QWidget* window, QObject* itemsParent) : QObject(window) {
  QObject* parent = itemsParent != nullptr ? itemsParent : window;
  ZoomInItem = new skin::TMenuItem("Zoom in", "ZoomInItem", parent);
  // Ctrl+plus is also what Ctrl+Shift+= gives where plus is a shifted key (Qt matches both).
  ZoomInItem->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
  ZoomOutItem = new skin::TMenuItem("Zoom out", "ZoomOutItem", parent);
  ZoomOutItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
  ZoomResetItem = new skin::TMenuItem("Actual size", "ZoomResetItem", parent);
  ZoomResetItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
  // Adding the items to the window makes their shortcuts work anywhere in it, whichever object
  // ItemsParent names.
  for (skin::TMenuItem* item : {ZoomInItem, ZoomOutItem, ZoomResetItem}) window->addAction(item);
  connect(ZoomInItem, &QAction::triggered, this, [this] { zoomBy(1); });
  connect(ZoomOutItem, &QAction::triggered, this, [this] { zoomBy(-1); });
  connect(ZoomResetItem, &QAction::triggered, this, [this] { setPercent(kZoomDefault); });
}

void TZoomControl::setPercent(int percent) {
  // For example, 500 lies outside 30 to 400 and becomes 100, while 95 lies within the range and is
  // kept even though it is not a step.
  percent_ = validZoom(percent);
  emit OnZoomChange(percent_);
}

void TZoomControl::zoomBy(int steps) { setPercent(zoomStep(percent_, steps)); }

void TZoomControl::followWheel(TPageViewer& viewer) {
  // The sender argument is ignored, so a wheel over any viewer moves the one shared percent.
  connect(&viewer, &TPageViewer::OnZoomWheel, this, [this](QObject*, int steps) { zoomBy(steps); });
}

void TZoomControl::followWheel(TFrameViewer& viewer) {
  connect(&viewer, &TFrameViewer::OnZoomWheel, this, [this](QObject*, int steps) { zoomBy(steps); });
}

}  // namespace lumora::viewer
