#pragma once
// The page zoom as a window offers it: Ctrl+plus (and Ctrl+=), Ctrl+minus and Ctrl+0 wherever the focus is
// in the window, and Ctrl+wheel over its pages, moving through the steps of zoom_steps.h. The window says
// what a zoom changes (OnZoomChange) and may put the three items in a menu.

#include <QObject>

#include "viewer/zoom_steps.h"

class QWidget;

namespace lumora::skin {
class TMenuItem;
}

namespace lumora::viewer {

class TFrameViewer;
class TPageViewer;

class TZoomControl : public QObject {
  Q_OBJECT
 public:
  // The keys are Window's; the items are children of ItemsParent (a menu; Window when null), named as a
  // language file addresses them.
  explicit TZoomControl(QWidget* window, QObject* itemsParent = nullptr);

  skin::TMenuItem* ZoomInItem;     // Ctrl+plus (and Ctrl+=)
  skin::TMenuItem* ZoomOutItem;    // Ctrl+minus
  skin::TMenuItem* ZoomResetItem;  // Ctrl+0

  int percent() const { return percent_; }
  // A percent outside the steps' range (a hand-edited setting) is 100. Raises OnZoomChange.
  void setPercent(int percent);
  void zoomBy(int steps);
  // Ctrl+wheel over the pages of Viewer moves the zoom a step (and zooms every page of the window).
  void followWheel(TPageViewer& viewer);
  void followWheel(TFrameViewer& viewer);

 signals:
  void OnZoomChange(int percent);

 private:
  int percent_ = kZoomDefault;
};

}  // namespace lumora::viewer
