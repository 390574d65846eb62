// The page viewer on screen: the paint panel, layout at the viewer's width, scroll bars and painting.
#include "viewer/page_viewer.h"

#include <QAccessible>
#include <QTimer>

#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <algorithm>
#include <cmath>

#include "html/layout/html_layout_scroll.h"
#include "html/model/html_blocks.h"
#include "viewer/form_controls.h"
#include "viewer/page_viewer_accessible.h"
#include "viewer/viewer_names.h"
#include "viewer/page_viewer_steps.h"

namespace lumora::viewer {

// --- The paint panel ---

TPaintPanel::TPaintPanel(TPageViewer* viewer) : QWidget(viewer), viewer_(viewer) {
  // The viewer paints every pixel itself: nothing is erased first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setCursor(Qt::IBeamCursor);
}

void TPaintPanel::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  viewer_->paintPanelArea(painter, event->rect());
}

void TPaintPanel::mousePressEvent(QMouseEvent* event) { viewer_->panelMouseDown(event); }
void TPaintPanel::mouseMoveEvent(QMouseEvent* event) { viewer_->panelMouseMove(event); }
void TPaintPanel::mouseReleaseEvent(QMouseEvent* event) { viewer_->panelMouseUp(event); }
void TPaintPanel::mouseDoubleClickEvent(QMouseEvent* event) { viewer_->panelDoubleClick(event); }

// --- Layout and scroll bars ---

int TPageViewer::pagePixels(int panelPixels) const {
  return zoom_ == 1 ? panelPixels : static_cast<int>(std::floor(panelPixels / zoom_));
}

QRect TPageViewer::toPanel(const core::TRect& r) const {
  if (zoom_ == 1) return {r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top};
  const int left = static_cast<int>(std::floor(r.Left * zoom_)), top = static_cast<int>(std::floor(r.Top * zoom_));
  return {left, top, static_cast<int>(std::ceil(r.Right * zoom_)) - left,
          static_cast<int>(std::ceil(r.Bottom * zoom_)) - top};
}

QRect TPageViewer::documentToPanel(const core::TRect& r) const {
  const int x = hScroll_->isVisible() ? hScroll_->value() : 0, y = vScroll_->value();
  return toPanel({r.Left - x, r.Top - y, r.Right - x, r.Bottom - y});
}

void TPageViewer::setZoom(double zoom) {
  zoom = std::clamp(zoom, 0.1, 10.0);
  if (zoom == zoom_) return;
  const int position = DocPosition();
  zoom_ = zoom;
  formControls_->setZoom(zoom);
  if (processing_) return;  // the load under way lays out at the new zoom
  setProcessing(true);
  LayoutDocument();
  setDocPosition(position);
  setProcessing(false);
  panel_->update();
}

int TPageViewer::layOutAt(int width) {
  const int b = frameThickness();
  int scrollWidth = 0;
  scrollHeight_ =
      document_->LayOut(metrics_, std::max(0, pagePixels(height() - b)), std::max(0, pagePixels(width)), scrollWidth);
  maxWidth_ = std::max(scrollWidth, document_->DocumentMaxWidth);
  return scrollHeight_;
}

void TPageViewer::LayoutDocument() {
  const int b = frameThickness();
  const int thickness = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int w = width() - b;
  if (scrollBars_ == ssNone || scrollBars_ == ssHorizontal) {
    layOutAt(w);
  } else if ((options_ & htShowVScroll) || documentSource_.size() >= kTrialLayoutLimit) {
    layOutAt(w - thickness);
  } else {
    // A trial without the bar; the bar's room is taken only when the page needs it.
    const auto needed = [&](int room) {
      room = pagePixels(room);
      const int h = pagePixels(height() - b);
      if (h >= scrollHeight_) {
        if (scrollBars_ != ssHorizontal && scrollBars_ != ssBoth) return false;
        if (scrollHeight_ < h - thickness || room >= maxWidth_) return false;
      }
      return true;
    };
    layOutAt(w);
    if (needed(width() - thickness - b)) {
      layOutAt(w - thickness);
      if (!needed(width() - b)) layOutAt(w);
    }
  }
  laidOutSize_ = size();
  ArrangeScrollBars();
  // The next paint places the controls it draws; those the layout moved out of sight it does not reach.
  formControls_->hideControlsOutOfView();
}

void TPageViewer::ArrangeScrollBars() {
  maxWidth_ = std::min(maxWidth_, kMaxScrollWidth);
  const int b = frameThickness();
  const int thickness = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const bool showV = (options_ & htShowVScroll) != 0;
  const int W = width(), H = height();
  // Room on the panel in the page's pixels.
  const auto room = [this](int panelPixels) { return pagePixels(panelPixels); };
  bool vertical = false, horizontal = false;
  if (scrollBars_ == ssNone || (!showV && room(H - b) >= scrollHeight_ && room(W - b) >= maxWidth_)) {
    // no bars
  } else if (scrollBars_ == ssHorizontal) {
    horizontal = room(W - b) < maxWidth_;
  } else {
    const bool both = scrollBars_ == ssBoth;
    vertical = scrollHeight_ >= room(H - b) ||
               (both && scrollHeight_ >= room(H - b - thickness) && room(W - thickness - b) < maxWidth_);
    horizontal = both && (room(W - b) < maxWidth_ || ((vertical || showV) && room(W - thickness - b) < maxWidth_));
  }
  const bool vShown = vertical || (showV && (scrollBars_ == ssVertical || scrollBars_ == ssBoth));
  const int p = vShown ? W - thickness : W;
  const int offset = b / 2;
  const int panelHeight = std::max(0, H - b - (horizontal ? thickness : 0));
  panel_->setGeometry(offset, offset, std::max(0, p - b), panelHeight);
  borderPanel_->setGeometry(0, 0, W, H);
  hScroll_->setVisible(horizontal);
  hScroll_->setGeometry(offset, H - offset - thickness, std::max(0, p - b), thickness);
  hScroll_->setPageStep(std::max(1, room(p) - 20));
  hScroll_->setRange(0, std::max(0, std::max(maxWidth_, room(p - b)) - room(p - b)));
  vScroll_->setVisible(vShown);
  vScroll_->setEnabled(vertical);
  vScroll_->setGeometry(W - offset - thickness, offset, thickness, panelHeight);
  vScroll_->setPageStep(std::max(1, room(panelHeight) - kLineStep));
  const int position = vScroll_->value();
  vScroll_->blockSignals(true);
  vScroll_->setRange(0, std::max(0, scrollHeight_ - room(panelHeight)));
  vScroll_->setValue(std::min(position, vScroll_->maximum()));
  vScroll_->blockSignals(false);
  updateBorder();
}

void TPageViewer::Relayout() {
  if (processing_) return;
  setProcessing(true);
  const int position = DocPosition();
  emit OnProgress(this, psStarting, 0);
  LayoutDocument();
  setDocPosition(position);
  emit OnProgress(this, psEnding, 100);
  setProcessing(false);
  panel_->update();
}

void TPageViewer::resizeEvent(QResizeEvent*) {
  // A resize that Qt delivers late (a widget shown at the size it was laid out at) changes nothing.
  if (processing_ || size() == laidOutSize_) {
    ArrangeScrollBars();
    return;
  }
  Relayout();
  if (scrollHeight_ < pagePixels(panel_->height())) ScrollTo(0);
  else ScrollTo(vScroll_->value());
  setHorizontal(hScroll_->value());
}

void TPageViewer::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Once the window around the viewer has given it its size (after the events that show it).
  if (parsedUnshown_)
    QTimer::singleShot(0, this, [this] {
      if (parsedUnshown_ && isVisible() && !processing_) rereadForTheScreen();
    });
}

bool TPageViewer::rereadForTheScreen() {
  parsedUnshown_ = false;
  // Only when the page's style asked for the screen's size (media queries, viewport units): nothing the
  // reader did on it is lost, as it has not been on the screen yet.
  if (fileType_ != ftHTML || documentSource_.empty() || !document_->Styles.ViewportAsked) return false;
  const int width = std::max(0, this->width() - frameThickness()),
            height = std::max(0, this->height() - frameThickness());
  if (width == host_.ViewportWidth && height == host_.ViewportHeight) return false;
  setProcessing(true);
  const int position = DocPosition();
  prepareLoad();
  parseDocument(fileType_, currentFile_);
  finishParse();
  MarkVisitedLinks();
  setDocPosition(position);
  setProcessing(false);
  panel_->update();
  return true;
}

void TPageViewer::toggleDetails(int detailsPos) {
  if (processing_ || fileType_ != ftHTML || documentSource_.empty()) return;
  if (!toggledDetails_.erase(detailsPos)) toggledDetails_.insert(detailsPos);
  // What lies above the DETAILS reads the same, so the same scroll position keeps it in place.
  const int top = vScroll_->value(), left = hScroll_->value();
  const int focused = focusedSummary_;
  html::TSectionList::TFormValues forms = document_->SaveFormValues();
  setProcessing(true);
  setUpdatesEnabled(false);
  prepareLoad();
  parseDocument(fileType_, currentFile_);
  finishParse();
  document_->RestoreFormValues(forms);
  MarkVisitedLinks();
  ScrollTo(top);
  setHorizontal(left);
  focusedSummary_ = focused;
  setUpdatesEnabled(true);
  setProcessing(false);
  panel_->update();
  if (QAccessible::isActive()) accessibleTree().pageLoaded();
}

int TPageViewer::clampedTop(int y) const {
  return std::clamp(y, 0, std::max(0, scrollHeight_ - pagePixels(panel_->height())));
}

void TPageViewer::setScrollTop(int y) {
  y = clampedTop(y);
  const int old = lastPaintedTop_;
  if (vScroll_->value() != y) {
    vScroll_->blockSignals(true);
    vScroll_->setValue(y);
    vScroll_->blockSignals(false);
  }
  // A short move shifts what is on the screen and paints only the strip it uncovers; a fixed background
  // or a long move paints everything again.
  const bool fixed = document_->BackgroundPosH.Fixed || document_->BackgroundPosV.Fixed;
  // At a zoom the move is shifted only when it is a whole number of screen pixels: a fraction would leave
  // a seam between the shifted pixels and the strip painted anew.
  const double shift = (old - y) * zoom_;
  const int dy = static_cast<int>(shift);
  if (dy != 0 && dy == shift && !fixed && std::abs(dy) < panel_->height() / 2 && panel_->isVisible()) {
    // Only the pixels: Qt would move every control of the page along, shown or not, which on a long
    // form page costs more than the scroll; the ones on show are moved here.
    panel_->scroll(0, dy, panel_->rect());
    formControls_->scrollShown(dy);
  } else {
    panel_->update();
  }
  lastPaintedTop_ = y;
}

void TPageViewer::ScrollTo(int Y) { setScrollTop(Y); }

void TPageViewer::scrollBy(int dy) { setScrollTop(vScroll_->value() + dy); }

void TPageViewer::setHorizontal(int x) {
  hScroll_->setValue(std::clamp(x, 0, hScroll_->maximum()));
  panel_->update();
}

int TPageViewer::DocPosition() const {
  const int top = vScroll_->value();
  int index = -1;
  const html::TSectionBase* item = document_->FindItemAtY(top, index);
  if (!item || index < 0) return top;
  return ((index + 1) << 16) + std::clamp(top - item->YPosition, 0, 0xFFFF);
}

void TPageViewer::setDocPosition(int position) {
  const int high = (position >> 16) & 0xFFFF;
  if (high == 0) {
    ScrollTo(position);
    return;
  }
  const auto& list = document_->PositionList;
  if (static_cast<size_t>(high - 1) >= list.size()) return;
  ScrollTo(list[static_cast<size_t>(high - 1)]->YPosition + (position & 0xFFFF));
}

bool TPageViewer::ScrollToAnchor(QString Name) {
  if (Name.startsWith('#')) Name = Name.mid(1);
  if (Name.isEmpty()) return false;
  html::TIDObject* object = document_->IDNameList.find(utf8(Name.toUpper()));
  if (!object) return false;
  int y = object->TargetY();
  // A target inside a scroll box (hidden overflow too) is scrolled into view there first.
  const auto* item = dynamic_cast<const html::TSectionBase*>(object);
  const auto* spot = dynamic_cast<const html::TChPosObj*>(object);
  const int position = spot ? document_->SourceToDocPos(spot->ChPos, false) : item ? item->StartCurs : -1;
  if (const html::TBlock* holder = position >= 0 ? html::scrollBoxHolding(*document_, position) : nullptr;
      holder && holder != object) {
    if (html::revealInBoxes(*document_, position)) boxScrolled();
    if (const std::optional<html::TPoint> at = document_->PositionToPoint(position)) y = at->Y;
  }
  ScrollTo(y);
  setHorizontal(0);
  AddVisitedLink(currentFile_ + "#" + Name);
  return true;
}

// --- Painting ---

void TPageViewer::paintPanelArea(QPainter& painter, const QRect& Clip) {
  html::TRect clip{Clip.left(), Clip.top(), Clip.right() + 1, Clip.bottom() + 1};
  if (zoom_ != 1) {
    // The engine paints in the page's pixels; the painter draws them zoom times larger at the screen's
    // resolution, and the clip covers every page pixel that touches the area.
    painter.scale(zoom_, zoom_);
    clip = {static_cast<int>(std::floor(clip.Left / zoom_)), static_cast<int>(std::floor(clip.Top / zoom_)),
            static_cast<int>(std::ceil(clip.Right / zoom_)), static_cast<int>(std::ceil(clip.Bottom / zoom_))};
  }
  QtCanvas canvas(painter, metrics_);
  const int x = hScroll_->isVisible() ? hScroll_->value() : 0;
  const int y = vScroll_->value();
  lastPaintedTop_ = y;
  document_->paintBackground(canvas, clip, x, y);
  document_->Paint(canvas, metrics_, clip, x, y);
  // The focused summary's box in dots, as a focused link's text is.
  for (const html::TSectionList::TDisclosure& d : document_->Disclosures) {
    if (d.DetailsPos != focusedSummary_) continue;
    const html::TRect& box = d.Summary->BorderBox;
    painter.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box.Left - x, box.Top - y, box.Right - box.Left - 1, box.Bottom - box.Top - 1);
  }
}

void TPageViewer::updateBorder() {
  const bool border = borderStyle_ == htSingle || (borderStyle_ == htFocused && hasFocus());
  QPalette p = borderPanel_->palette();
  p.setColor(QPalette::Window, border ? palette().color(QPalette::Shadow) : palette().color(QPalette::Window));
  borderPanel_->setPalette(p);
  borderPanel_->setAutoFillBackground(borderStyle_ != htNone);
  borderPanel_->setVisible(borderStyle_ != htNone);
}

void TPageViewer::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  updateBorder();
  emit OnEnter(this);
}

void TPageViewer::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  updateBorder();
}

}  // namespace lumora::viewer
