// The page viewer's input: keys and wheel, keyboard focus on links, the find bar, the mouse on links and the selection.
#include "viewer/page_viewer.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>
#include <climits>
#include <cmath>

#include "html/model/html_blocks.h"
#include "html/model/html_forms.h"
#include "html/model/html_section.h"
#include "skin/ui/message_box.h"
#include "viewer/form_controls.h"
#include "viewer/page_viewer_accessible.h"
#include "viewer/viewer_names.h"
#include "viewer/page_viewer_steps.h"
#include "viewer/zoom_steps.h"

namespace lumora::viewer {
namespace {

// The first text of a block, where the keyboard's stop on it is.
const html::TSection* firstSection(const html::TBlock& block) {
  // The cell's items are scanned in order. A summary with no text gives null, and its disclosure
  // then gets no keyboard stop.
  for (const auto& item : block.MyCell->Items)
    if (const auto* section = dynamic_cast<const html::TSection*>(item.get())) return section;
  return nullptr;
}

}  // namespace

// --- Keys and wheel ---

void TPageViewer::keyPressEvent(QKeyEvent* event) {
  // Any key ends middle-button panning and restores the text cursor.
  if (panning_) {
    panning_ = false;
    panTimer_.stop();
    panel_->setCursor(Qt::IBeamCursor);
  }
  // What readers of any document viewer expect, beside the keys below.
  if (event->matches(QKeySequence::SelectAll)) {
    selectAll();
    return;
  }
  if (event->matches(QKeySequence::Copy)) {
    copySelection();
    return;
  }
  if (event->matches(QKeySequence::Find)) {
    showFindBar();
    return;
  }
  // F3 repeats the search only once the find bar exists and holds text. Shift searches upward.
  if (event->key() == Qt::Key_F3 && findText_ && !findText_->text().isEmpty()) {
    findNext((event->modifiers() & Qt::ShiftModifier) != 0);
    return;
  }
  // The focused link's target goes into url_ and target_, which FollowLink reads once the key
  // handling has returned.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focusedLink_) {
    url_ = fromUtf8(focusedLink_->Url);
    target_ = fromUtf8(focusedLink_->Target);
    followLinkLater();
    return;
  }
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focusedSummary_ >= 0) {
    toggleDetails(focusedSummary_);
    return;
  }
  // Keys with modifiers go to Qt, so Shift+arrows and the like do not scroll the page.
  if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) {
    QWidget::keyPressEvent(event);
    return;
  }
  // Page keys move by the scroll bar's page step, and the arrows by fixed steps. The event is
  // accepted only for the keys handled here.
  const int page = vScroll_->pageStep();
  switch (event->key()) {
    case Qt::Key_PageUp: scrollBy(-page); break;
    case Qt::Key_PageDown: scrollBy(page); break;
    case Qt::Key_Home: ScrollTo(0); break;
    case Qt::Key_End: ScrollTo(scrollHeight_); break;
    case Qt::Key_Up: scrollBy(-kLineStep); break;
    case Qt::Key_Down: scrollBy(kLineStep); break;
    case Qt::Key_Left: setHorizontal(hScroll_->value() - kHorizontalStep); break;
    case Qt::Key_Right: setHorizontal(hScroll_->value() + kHorizontalStep); break;
    default: QWidget::keyPressEvent(event); return;
  }
  event->accept();
}

void TPageViewer::wheelEvent(QWheelEvent* event) {
  if (options_ & htNoWheelMouse) {
    QWidget::wheelEvent(event);
    return;
  }
  const int lines = QApplication::wheelScrollLines();
  // Shift+wheel turns sideways (some systems report that as a horizontal turn already).
  const bool sideways = event->angleDelta().y() == 0 || (event->modifiers() & Qt::ShiftModifier);
  // The vertical turn is used when there is one, otherwise the horizontal turn.
  const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
  if (delta == 0) return;
  // Ctrl+wheel zooms by one step per event, whatever the size of the turn. A connected OnZoomWheel
  // listener decides instead. Otherwise the zoom is rounded to a percent (zoom_ 1.1 gives 110) and
  // moved one step.
  if (event->modifiers() & Qt::ControlModifier) {
    const int steps = delta > 0 ? 1 : -1;
    if (isSignalConnected(QMetaMethod::fromSignal(&TPageViewer::OnZoomWheel))) emit OnZoomWheel(this, steps);
    else setZoom(zoomStep(static_cast<int>(std::lround(zoom_ * 100)), steps) / 100.0);
    event->accept();
    return;
  }
  // When the system gives a line count, each event scrolls that many lines against the turn's
  // sign, so an upward turn scrolls up. A count of zero or less scrolls half the delta instead:
  // delta 120 gives -60 pixels.
  const int pixels = lines > 0 ? (delta > 0 ? -kLineStep * lines : kLineStep * lines) : -(delta / 2);
  // A scroll box under the pointer scrolls first; the page once it is at its end.
  const QPoint p = toDocument(event->position().toPoint());
  if (html::scrollBoxesAt(*document_, p.x(), p.y(), pixels, sideways)) {
    boxScrolled();
    event->accept();
    return;
  }
  // A purely horizontal turn that no box took does not move the page, because the page only
  // scrolls vertically here.
  if (event->angleDelta().y() == 0) return;
  scrollBy(pixels);
  event->accept();
}

void TPageViewer::boxScrolled() {
  // The accessible outline is dropped so that it is made again for the new offsets. The panel is
  // repainted.
  if (accessibleTree_) accessibleTree_->invalidate();
  panel_->update();
}

// The result is false only when no box scroll bar is under the point. Any press on a bar is
// consumed.
bool TPageViewer::pressScrollBar(const QPoint& p) {
  const html::TScrollBarHit bar = html::scrollBarAt(*document_, p.x(), p.y());
  if (!bar.Box) return false;
  html::TScrollBox& box = *bar.Box->extras().Scroll;
  if (bar.Part == html::TScrollPart::Thumb) {
    const html::TRect thumb = html::scrollThumbOf(*bar.Box, bar.Vertical);
    const html::TPoint shift = html::scrollShiftAround(*bar.Box);
    thumbBox_ = bar.Box;
    thumbVertical_ = bar.Vertical;
    // The grab is the press's distance from the thumb's leading edge, in document coordinates.
    // Example: a thumb top of 100 with shift 20 and a press at y 130 gives a grab of 10. dragThumb
    // subtracts it so the thumb does not jump under the pointer.
    thumbGrab_ = bar.Vertical ? p.y() - (thumb.Top + shift.Y) : p.x() - (thumb.Left + shift.X);
    return true;
  }
  // The track pages: the view's length less a line, towards the click.
  const int page = std::max(kLineStep, (bar.Vertical ? box.ViewH : box.ViewW) - kLineStep);
  const int step = bar.Part == html::TScrollPart::TrackBefore ? -page : page;
  // scrollTo reports whether the offset changed. Repainting happens only then.
  if (bar.Vertical ? box.scrollTo(box.OffsetX, box.OffsetY + step) : box.scrollTo(box.OffsetX + step, box.OffsetY))
    boxScrolled();
  return true;
}

void TPageViewer::dragThumb(const QPoint& p) {
  const html::TRect track = html::scrollTrackOf(*thumbBox_, thumbVertical_);
  const html::TPoint shift = html::scrollShiftAround(*thumbBox_);
  // The thumb's leading edge is placed relative to the start of the track. scrollOffsetForThumb
  // maps that distance to a scroll offset.
  const int along =
      thumbVertical_ ? p.y() - thumbGrab_ - (track.Top + shift.Y) : p.x() - thumbGrab_ - (track.Left + shift.X);
  const int offset = html::scrollOffsetForThumb(*thumbBox_, thumbVertical_, along);
  html::TScrollBox& box = *thumbBox_->extras().Scroll;
  if (thumbVertical_ ? box.scrollTo(box.OffsetX, offset) : box.scrollTo(offset, box.OffsetY)) boxScrolled();
}

// --- Keyboard: links, copy, find ---

bool TPageViewer::focusNextPrevChild(bool next) {
  // The keyboard order of links and controls: those with a TABINDEX first (in its order), then the rest
  // as the page has them.
  struct TStop {
    const html::TUrlTarget* Link = nullptr;
    html::TFormControlObj* Control = nullptr;
    int Position = 0;
    // Link, Control and Summary tell the stop's kind. Position is the document position used to
    // sort stops in page order.
    int Summary = -1;  // a disclosure's summary: its DETAILS' source position
  };
  std::vector<TStop> ordered, rest;
  // A control counts only when it is a tab stop and its widget has been laid out.
  const auto usable = [this](const html::TFormControlObj* c) {
    return c && c->isTabStop() && formControls_->laidOut(*c);
  };
  for (const auto& [key, stop] : document_->TabOrderList) {
    // Stops with a TABINDEX keep the iteration order of TabOrderList. Their positions stay 0,
    // since they are never sorted.
    if (stop.LinkRun && stop.LinkRun->UrlTarget) ordered.push_back({stop.LinkRun->UrlTarget.get(), nullptr, 0});
    else if (auto* c = dynamic_cast<html::TFormControlObj*>(stop.Control); usable(c))
      ordered.push_back({nullptr, c, 0});
  }
  // This checks whether a stop already appears among the TABINDEX stops, matched by link and
  // control.
  const auto listed = [&ordered](const TStop& s) {
    return std::any_of(ordered.begin(), ordered.end(),
                       [&s](const TStop& o) { return o.Link == s.Link && o.Control == s.Control; });
  };
  // When the page has too many links, link runs give no stops at all. Each run's position is its
  // section's start plus its offset.
  if (!document_->TooManyLinks)
    for (const html::TFontObj* run : document_->LinkList)
      if (run->UrlTarget && run->Section)
        rest.push_back({run->UrlTarget.get(), nullptr, run->Section->StartCurs + run->Pos});
  for (html::TFormControlObj* c : document_->FormControlList) {
    if (!usable(c)) continue;
    rest.push_back({nullptr, c, c->MySection ? c->MySection->StartCurs + c->Pos : 0});
  }
  for (const html::TSectionList::TDisclosure& d : document_->Disclosures) {
    if (const html::TSection* text = firstSection(*d.Summary))
      rest.push_back({nullptr, nullptr, text->StartCurs, d.DetailsPos});
  }
  // A stable sort keeps the page's own order for stops at equal positions.
  std::stable_sort(rest.begin(), rest.end(), [](const TStop& a, const TStop& b) { return a.Position < b.Position; });
  std::vector<TStop> stops = ordered;
  for (const TStop& s : rest) {
    // A link of several runs is one stop.
    if (s.Link && std::any_of(stops.begin(), stops.end(), [&s](const TStop& o) { return o.Link == s.Link; })) continue;
    if (!listed(s)) stops.push_back(s);
  }
  // The current stop is found from the focused control widget, or else the focused summary, or
  // else the focused link.
  html::TFormControlObj* focusedControl = formControls_->controlOf(QApplication::focusWidget());
  const auto at = std::find_if(stops.begin(), stops.end(), [&](const TStop& s) {
    if (focusedControl) return s.Control == focusedControl;
    return focusedSummary_ >= 0 ? s.Summary == focusedSummary_ : (s.Link && s.Link == focusedLink_);
  });
  // Each stop is reached by its kind. The lambda always reports the focus as moved.
  const auto go = [this](const TStop& s) {
    if (s.Control) {
      focusLink(nullptr);
      formControls_->focusControl(*s.Control);
    } else if (s.Summary >= 0) {
      if (!hasFocus()) setFocus(Qt::TabFocusReason);
      // focusLink resets focusedSummary_, so the summary is set after it.
      focusLink(nullptr);
      focusedSummary_ = s.Summary;
      scrollToPosition(s.Position);
    } else {
      if (!hasFocus()) setFocus(Qt::TabFocusReason);
      focusLink(s.Link);
    }
    return true;
  };
  if (stops.empty()) return QWidget::focusNextPrevChild(next);
  // When no stop is current, Tab starts at the first stop and Shift+Tab at the last.
  if (at == stops.end()) return go(next ? stops.front() : stops.back());
  // Going past either end leaves the page. A focused control hands the focus back to the viewer
  // first, so Qt continues from the viewer.
  if (next ? at + 1 == stops.end() : at == stops.begin()) {
    focusLink(nullptr);
    // Out of the page: Qt's order from the viewer itself (the controls are not in it).
    if (focusedControl) setFocus(Qt::TabFocusReason);
    return QWidget::focusNextPrevChild(next);
  }
  return go(next ? *(at + 1) : *(at - 1));
}

void TPageViewer::focusLink(const html::TUrlTarget* link) {
  // Every run of the link is flagged, so links split over several runs draw as focused. The view
  // scrolls to the first run that has a section. A null link clears every flag.
  focusedLink_ = link;
  focusedSummary_ = -1;
  int start = -1;
  for (html::TFontObj* run : document_->LinkList) {
    run->Focused = link && run->UrlTarget.get() == link;
    if (run->Focused && start < 0 && run->Section) start = run->Section->StartCurs + run->Pos;
  }
  if (start >= 0) scrollToPosition(start);
  panel_->update();
  if (QAccessible::isActive()) accessibleTree().linkFocused(link);
}

void TPageViewer::selectionMoved() {
  panel_->update();
  if (QAccessible::isActive()) accessibleTree().selectionMoved();
}

void TPageViewer::setSelection(int From, int To) {
  const int length = document_->documentLength();
  // Both ends are clamped to the document, and the anchor and caret keep their direction. Example:
  // From 10 and To 4 give a selection of 4..10 with the caret at 4. With noSelect_ the range is -1
  // while the caret still moves.
  From = std::clamp(From, 0, length);
  To = std::clamp(To, 0, length);
  selectionAnchor_ = From;
  caret_ = To;
  interaction_.SelStart = noSelect_ ? -1 : std::min(From, To);
  interaction_.SelEnd = noSelect_ ? -1 : std::max(From, To);
  scrollToPosition(To);
  selectionMoved();
}

void TPageViewer::activateLink(const html::TUrlTarget& link) {
  url_ = fromUtf8(link.Url);
  target_ = fromUtf8(link.Target);
  followLinkLater();
}

void TPageViewer::scrollToPosition(int position) {
  // Inside scroll boxes first, then the page.
  if (html::revealInBoxes(*document_, position)) boxScrolled();
  const std::optional<html::TPoint> at = document_->PositionToPoint(position);
  if (!at) return;
  const int y = at->Y;
  // The page scrolls only when the point is above the view or within 30 pixels of its bottom, and
  // then it centres the point. Example: with top 0, a height of 600 and y 580, the page scrolls to
  // 280.
  const int top = vScroll_->value(), height = pagePixels(panel_->height());
  if (y < top) ScrollTo(y);
  else if (y > top + height - 30) ScrollTo(y - height / 2);
}

void TPageViewer::copySelection() {
  const QString text = selectedText();
  // An empty selection leaves the clipboard as it was.
  if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
}

void TPageViewer::clearDocument() {
  // Pointers into the document and the accessible interfaces are let go before the document is
  // cleared.
  focusedLink_ = nullptr;
  focusedSummary_ = -1;
  thumbBox_ = nullptr;
  if (accessibleTree_) accessibleTree_->invalidate();
  document_->Clear();
}

void TPageViewer::showFindBar() {
  // The bar is built once. Each call places it along the viewer's bottom edge at the panel's
  // width, and selects the search text so that typing replaces it.
  if (!findBar_) {
    findBar_ = new QWidget(this);
    findBar_->setObjectName("FindBar");
    findBar_->setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(findBar_);
    layout->setContentsMargins(4, 2, 4, 2);
    findText_ = new QLineEdit(findBar_);
    findText_->setObjectName("FindText");
    findCase_ = new QCheckBox(tr("Match case"), findBar_);
    findStatus_ = new QLabel(findBar_);
    findStatus_->setObjectName("FindStatus");
    auto* close = new QToolButton(findBar_);
    close->setText(QStringLiteral("\u00D7"));
    layout->addWidget(findText_, 1);
    layout->addWidget(findStatus_);
    layout->addWidget(findCase_);
    layout->addWidget(close);
    connect(findText_, &QLineEdit::textEdited, findStatus_, &QLabel::clear);
    connect(close, &QToolButton::clicked, this, &TPageViewer::hideFindBar);
    findText_->installEventFilter(this);
  }
  const int h = findBar_->sizeHint().height();
  findBar_->setGeometry(0, height() - h, panel_->width(), h);
  findBar_->show();
  findBar_->raise();
  findText_->setFocus();
  findText_->selectAll();
}

void TPageViewer::hideFindBar() {
  // The focus first: hiding the focused box would pass the focus on as Tab does, to the page's first link.
  setFocus();
  findBar_->hide();
}

bool TPageViewer::findNext(bool backward) {
  if (!findText_ || findText_->text().isEmpty()) return false;
  const std::u16string text = findText_->text().toStdU16String();
  const bool matchCase = findCase_ && findCase_->isChecked();
  // A forward search starts one past the start of the selection, so the current match is not found
  // again. Without a selection the whole page is searched from its start or end. There is no
  // wrap-around.
  const bool selection = interaction_.SelEnd > interaction_.SelStart;
  int at;
  if (backward) {
    at = document_->SearchBackward(selection ? interaction_.SelStart : document_->documentLength(), text, matchCase);
  } else {
    at = document_->SearchForward(selection ? interaction_.SelStart + 1 : 0, text, matchCase);
  }
  if (at < 0) {
    // Nothing further that way: say whether the page has the text at all.
    const bool elsewhere =
        selection && (backward ? document_->SearchBackward(document_->documentLength(), text, matchCase)
                               : document_->SearchForward(0, text, matchCase)) >= 0;
    if (findStatus_)
      findStatus_->setText(elsewhere ? (backward ? tr("No match above") : tr("No match below")) : tr("Not found"));
    return false;
  }
  if (findStatus_) findStatus_->clear();
  // The match becomes the selection, anchored at its start with the caret at its end.
  interaction_.SelStart = at;
  interaction_.SelEnd = caret_ = at + static_cast<int>(text.size());
  selectionAnchor_ = at;
  scrollToPosition(at);
  selectionMoved();
  return true;
}

int TPageViewer::markWords(const std::vector<std::u16string>& words) {
  std::vector<std::pair<int, int>> marks;
  const auto isWordChar = [this](int position) {
    const auto at = document_->CharAtPosition(position);
    return at && QChar(at->Char).isLetterOrNumber();
  };
  for (const std::u16string& word : words) {
    if (word.empty()) continue;
    std::u16string lower;
    // The word is lowered, and the search ignores case.
    for (const char16_t c : word) lower.push_back(static_cast<char16_t>(QChar(c).toLower().unicode()));
    const int length = static_cast<int>(lower.size());
    // A word's start: the page's own text is searched, so the positions are the document's.
    for (int at = document_->SearchForward(0, lower, false); at >= 0 && marks.size() < 10000;
         at = document_->SearchForward(at + 1, lower, false)) {
      // A match preceded by a letter or digit is skipped when the word starts with one, so only
      // matches at a word start count. Word ends are not checked.
      if (at > 0 && QChar(lower.front()).isLetterOrNumber() && isWordChar(at - 1)) continue;
      marks.emplace_back(at, at + length);
    }
  }
  std::sort(marks.begin(), marks.end());
  // Overlapping marks (one word the start of another) become one.
  std::vector<std::pair<int, int>> merged;
  for (const auto& mark : marks) {
    // Touching marks merge as well as overlapping ones. Example: [5,9) and [9,12) become [5,12).
    if (!merged.empty() && mark.first <= merged.back().second)
      merged.back().second = std::max(merged.back().second, mark.second);
    else merged.push_back(mark);
  }
  interaction_.Marks = std::move(merged);
  panel_->update();
  return markCount();
}

bool TPageViewer::nextMark(bool backward) {
  const std::vector<std::pair<int, int>>& marks = interaction_.Marks;
  if (marks.empty()) return false;
  // With no selection the start point lies beyond every mark, so the first or last mark is found.
  // Example: for marks at 5, 20 and 40 with the selection at 20, forward gives 40 and backward
  // gives 5. There is no wrap-around.
  const int from = interaction_.SelEnd > interaction_.SelStart ? interaction_.SelStart : (backward ? INT_MAX : -1);
  const std::pair<int, int>* found = nullptr;
  if (backward) {
    for (auto it = marks.rbegin(); it != marks.rend() && found == nullptr; ++it)
      if (it->first < from) found = &*it;
  } else {
    for (const auto& mark : marks)
      if (mark.first > from) {
        found = &mark;
        break;
      }
  }
  if (found == nullptr) return false;
  interaction_.SelStart = found->first;
  interaction_.SelEnd = caret_ = found->second;
  selectionAnchor_ = found->first;
  scrollToPosition(found->first);
  selectionMoved();
  return true;
}

bool TPageViewer::eventFilter(QObject* watched, QEvent* event) {
  if (watched == findText_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape) {
      hideFindBar();
      return true;
    }
    // Enter is taken here: a line edit passes it on, and the page would follow its focused link.
    if (key->key() == Qt::Key_F3 || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      findNext((key->modifiers() & Qt::ShiftModifier) != 0);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// --- Mouse, links and selection ---

QPoint TPageViewer::toDocument(const QPoint& panelPoint) const {
  // The horizontal offset counts only while its bar is shown. The panel point is divided by the
  // zoom and floored, then the scroll values are added in document units. Example: zoom 2, point
  // (101, 50) and a vertical scroll of 300 give (50, 325).
  const int x = hScroll_->isVisible() ? hScroll_->value() : 0, y = vScroll_->value();
  if (zoom_ == 1) return {panelPoint.x() + x, panelPoint.y() + y};
  return {static_cast<int>(std::floor(panelPoint.x() / zoom_)) + x,
          static_cast<int>(std::floor(panelPoint.y() / zoom_)) + y};
}

// The result is negative where no text position is found, and callers check for that.
int TPageViewer::positionAt(int x, int y) { return document_->PositionAtPoint(x, y).Position; }

void TPageViewer::extendSelection(int x, int y) {
  // The anchor stays and only the caret moves. Points with no position are ignored.
  if (noSelect_) return;
  const int at = positionAt(x, y);
  if (at < 0) return;
  interaction_.SelStart = std::min(selectionAnchor_, at);
  interaction_.SelEnd = std::max(selectionAnchor_, at);
  caret_ = at;
  selectionMoved();
}

void TPageViewer::panelMouseDown(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  linkJustFollowed_ = false;
  // A press during panning only ends the panning.
  if (panning_) {
    panning_ = false;
    panTimer_.stop();
    panel_->setCursor(Qt::IBeamCursor);
    return;
  }
  const QPoint p = toDocument(event->position().toPoint());
  // The middle button starts panning, which panStep drives from the timer, unless wheel input is
  // switched off.
  if (event->button() == Qt::MiddleButton && !(options_ & htNoWheelMouse)) {
    panning_ = true;
    panStartY_ = panY_ = event->position().toPoint().y();
    panel_->setCursor(Qt::SizeVerCursor);
    panTimer_.start();
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  // A press on a box's scroll bar starts no selection.
  if (pressScrollBar(p)) return;
  selecting_ = true;
  interaction_.LeftButtonDown = true;
  const int at = positionAt(p.x(), p.y());
  mouseDownPosition_ = at;
  if (at >= 0 && !noSelect_) {
    // Shift extends from the existing anchor. A plain press sets a new anchor with an empty
    // selection.
    if (event->modifiers() & Qt::ShiftModifier) {
      interaction_.SelStart = std::min(selectionAnchor_, at);
      interaction_.SelEnd = std::max(selectionAnchor_, at);
    } else {
      selectionAnchor_ = at;
      interaction_.SelStart = interaction_.SelEnd = at;
    }
    caret_ = at;
    selectionMoved();
  }
  document_->SetLinkPressed(true);
}

void TPageViewer::panelMouseMove(QMouseEvent* event) {
  if (panning_) {
    panY_ = event->position().toPoint().y();
    return;
  }
  const QPoint p = toDocument(event->position().toPoint());
  // A thumb is dragged only while the left button is held. A thumb released outside the panel is
  // dropped on the next move.
  if (thumbBox_) {
    if (event->buttons() & Qt::LeftButton) return dragThumb(p);
    thumbBox_ = nullptr;
  }
  const html::TLinkHit hit = document_->LinkAtPoint(p.x(), p.y());
  const bool overLink = (hit.Flags & html::kHitLink) != 0;
  panel_->setCursor(overLink || (hit.Flags & html::kHitFormControl) ? Qt::PointingHandCursor : Qt::IBeamCursor);
  panel_->setToolTip((hit.Flags & html::kHitTitle) ? fromUtf8(hit.Title) : QString());
  const QString newUrl = overLink ? fromUtf8(hit.Url.Url) : QString();
  const QString newTarget = overLink ? fromUtf8(hit.Url.Target) : QString();
  // The hover timer is restarted while over a link, or while one is active, so hoverTimerTick can
  // clear the states after the pointer leaves.
  if (overLink || interaction_.ActiveLink) hoverTimer_.start();
  // OnHotSpotCovered fires only when the link target under the pointer changes.
  if (newUrl != url_ || newTarget != target_) {
    url_ = newUrl;
    target_ = newTarget;
    emit OnHotSpotCovered(this, url_);
  }
  if ((event->buttons() & Qt::LeftButton) && selecting_) {
    const int y = event->position().toPoint().y();
    // Dragging above or below the panel scrolls one line per move event.
    if (y < 0) scrollBy(-kLineStep);
    else if (y > panel_->height()) scrollBy(kLineStep);
    extendSelection(p.x(), p.y());
  }
}

void TPageViewer::panelMouseUp(QMouseEvent* event) {
  if (panning_) {
    // A middle release where it was pressed keeps panning on until the next press or key. A
    // release after moving ends it.
    if (event->button() == Qt::MiddleButton && event->position().toPoint().y() != panStartY_) {
      panning_ = false;
      panTimer_.stop();
      panel_->setCursor(Qt::IBeamCursor);
    }
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  thumbBox_ = nullptr;
  const QPoint p = toDocument(event->position().toPoint());
  const bool wasSelecting = selecting_;
  if (selecting_ && !(event->modifiers() & Qt::ShiftModifier)) extendSelection(p.x(), p.y());
  selecting_ = false;
  interaction_.LeftButtonDown = false;
  document_->SetLinkPressed(false);
  // Links and disclosures react only to a click, meaning a release with an empty selection. A
  // release that ends a double click (-2) is excluded.
  const bool click = interaction_.SelEnd <= interaction_.SelStart;
  if (!wasSelecting || !click || mouseDownPosition_ == -2) return;
  const html::TLinkHit hit = document_->LinkAtPoint(p.x(), p.y());
  const html::THitFlags found = hit.Flags;
  const html::TUrlTarget& link = hit.Url;
  // An image control under the point takes the click before links and disclosures.
  if (auto* image = dynamic_cast<html::TImageFormControlObj*>(hit.FormControl);
      image && (found & html::kHitFormControl)) {
    formControls_->focusControl(*image);  // not when disabled
    image->ImageClick();
    return;
  }
  if (!(found & html::kHitLink)) {
    if (const html::TSectionList::TDisclosure* d = document_->disclosureAt(p.x(), p.y())) toggleDetails(d->DetailsPos);
    return;
  }
  url_ = fromUtf8(link.Url);
  target_ = fromUtf8(link.Target);
  linkText_.clear();
  // The link's text is read by briefly selecting its source range, with the end widened by one so
  // its last character is included. The reader's selection is then restored.
  if (link.Start >= 0 && link.last > link.Start) {
    const int from = document_->SourceToDocPos(link.Start, false), to = document_->SourceToDocPos(link.last, true);
    if (from >= 0 && to > from) {
      const int selStart = interaction_.SelStart, selEnd = interaction_.SelEnd;
      interaction_.SelStart = from;
      interaction_.SelEnd = to + 1;
      linkText_ = selectedText();
      interaction_.SelStart = selStart;
      interaction_.SelEnd = selEnd;
    }
  }
  // Set so that the double click that may follow this release neither selects nor emits.
  linkJustFollowed_ = true;
  followLinkLater();
}

void TPageViewer::followLinkLater() {
  // After the input handling has returned: following the link may replace this viewer. A page that
  // cannot be shown is reported as any failed command is, and the reader stays where they were.
  QMetaObject::invokeMethod(
      this, [this] { skin::runGuarded([this] { FollowLink(); }); }, Qt::QueuedConnection);
}

void TPageViewer::panelDoubleClick(QMouseEvent* event) {
  // This is ignored while processing, and right after a click followed a link.
  if (processing_ || linkJustFollowed_) return;
  const QPoint p = toDocument(event->position().toPoint());
  if (!noSelect_) {
    const int at = positionAt(p.x(), p.y());
    const auto isWordChar = [](char16_t ch) {
      // ASCII letters and digits count as word characters, as does every code of 192 or more.
      return (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9') || ch >= 192;
    };
    const auto found = at >= 0 ? document_->CharAtPosition(at) : std::nullopt;
    html::TSection* const section = found ? found->Section : nullptr;
    // A word character of the same section as the one double-clicked.
    const auto sameWord = [&](int position) {
      const auto other = document_->CharAtPosition(position);
      return other && other->Section == section && isWordChar(other->Char);
    };
    if (section && isWordChar(found->Char)) {
      // The word grows both ways over word characters of the same section, never before the
      // section's start. Example: a double click at 5 inside "foo" at 4..6 selects 4..7.
      int from = at, to = at;
      while (from > section->StartCurs && sameWord(from - 1)) --from;
      while (sameWord(to + 1)) ++to;
      interaction_.SelStart = from;
      interaction_.SelEnd = caret_ = to + 1;
      selectionAnchor_ = from;
      selectionMoved();
    }
  }
  mouseDownPosition_ = -2;  // the release that ends a double click follows no link
  emit OnMouseDouble(this, event->button(), event->modifiers(), event->position().toPoint().x(),
                     event->position().toPoint().y());
}

void TPageViewer::hoverTimerTick() {
  // While the pointer stays over the panel the timer keeps running. After it leaves, the link
  // states are cleared once and the empty hot spot is reported.
  if (panel_->underMouse()) return;
  document_->ClearLinkStates();
  hoverTimer_.stop();
  if (!url_.isEmpty()) {
    url_.clear();
    target_.clear();
    emit OnHotSpotCovered(this, QString());
  }
}

void TPageViewer::panStep() {
  // The distance from where panning began sets the speed. Within 20 pixels nothing moves; up to 60
  // it is 8 pixels per tick, and beyond that 32. Example: 45 pixels below the start scrolls down
  // by 8.
  const int d = panY_ - panStartY_;
  int step = 0;
  if (d < -60) step = -32;
  else if (d < -20) step = -8;
  else if (d > 60) step = 32;
  else if (d > 20) step = 8;
  // Up only, or both ways (Qt has no down-only cursor).
  panel_->setCursor(step < 0 ? Qt::UpArrowCursor : Qt::SizeVerCursor);
  if (step != 0) scrollBy(step);
}

void TPageViewer::FollowLink() {
  bool handled = false;
  emit OnHotSpotClick(this, url_, &handled);
  // A listener that handles the click, or a frame-owned viewer, stops here.
  if (handled || frameOwned_) return;
  // The position is taken before any scroll, so the history entry records where the reader was.
  const int oldPosition = DocPosition();
  const url::ResolvedLink link = resolveLink(utf8(url_));
  const QString destination = fromUtf8(link.fragment);
  if (link.sameDocument) {
    // History and visited links change only when the anchor is found.
    if (ScrollToAnchor(destination)) {
      AddHistoryEntry(currentFile_, documentTitle_, fileType_, {}, oldPosition);
      AddVisitedLink(fromUtf8(link.full()));
    }
    return;
  }
  // A name with a "?" part is no page of the publication: it is not opened.
  const QString name = fromUtf8(link.path + link.query);
  const QString ext = extensionOf(name);
  if (ext == ".htm" || ext == ".html") {
    // Another page is loaded with its fragment appended. The same page only scrolls to the anchor.
    if (name != currentFile_) {
      LoadFromFile(name + destination);
      AddVisitedLink(name + destination);
    } else if (ScrollToAnchor(destination)) {
      AddHistoryEntry(currentFile_, documentTitle_, ftHTML, {}, oldPosition);
      AddVisitedLink(name + destination);
    }
  } else if (isImageName(name)) {
    LoadImageDocument(name);
  }
  // Anything else is not a page: no program is started for it.
}

QString TPageViewer::selectedText() {
  const int length = document_->SelectionLength();
  if (length <= 0) return {};
  // The buffer has room for a terminator. The count written is taken to include it, and the
  // terminator is cut off, so a count of 0 or 1 gives empty text.
  std::u16string buffer(static_cast<size_t>(length) + 1, u'\0');
  const int written = document_->CopySelectionToBuffer(buffer.data(), length + 1);
  buffer.resize(static_cast<size_t>(std::max(0, written - 1)));
  return QString::fromStdU16String(buffer);
}

void TPageViewer::selectAll() {
  if (noSelect_) return;
  interaction_.SelStart = 0;
  // The caret goes to the document's end, while the anchor is left as it was.
  interaction_.SelEnd = caret_ = document_->documentLength();
  selectionMoved();
}

}  // namespace lumora::viewer
