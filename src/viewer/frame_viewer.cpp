/*
 * Hosts a top-level frameset of page viewers and loads documents either into that set as a whole
 * or into single frames within it. Two levels of history are kept. The main list `entries_` holds
 * the newest entry at index 0, and `historyIndex_` marks the entry shown. Each frame also keeps
 * its own `LocalHistory`, stamped with a sequence number, and Back and Forward prefer the most
 * recent frame step over the main list. Framesets referred to only by history entries stay alive
 * but hidden until `freeIfUnused` or the destructor frees them. User actions are refused while
 * `busy()`, visited links are kept newest first and re-marked after each move, and settings are
 * stored, pushed to the current viewers and applied by `setUpViewer` to every new one.
 */
#include "viewer/frame_viewer.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

#include "html/model/html_section.h"
#include "html/model/html_frameset.h"
#include "url/link_resolver.h"
#include "url/url_utils.h"
#include "viewer/viewer_names.h"
#include "viewer/zoom_steps.h"

namespace lumora::viewer {

namespace {

// A load that replaces the viewers leaves the keyboard focus on the page shown, when it was on the page before
// or nowhere in the window (as before the window is first shown): Qt would pass it on to the next widget of
// the window, as Tab does, or drop it with the viewer that held it, and the window's keys would go elsewhere.
class TFocusHandOver {
 public:
  // Must be built before the load starts so it sees the old focus; each user holds it as a const
  // local, so the destructor also runs when the load throws.
  explicit TFocusHandOver(TFrameViewer& owner) : owner_(owner) {
    const QWidget* focus = owner.window()->focusWidget();
    hadFocus_ = focus == nullptr || focus == owner.window() || owner.isAncestorOf(focus);
  }
  // Leaves focus alone when it already sits, visibly, in or under one of the shown viewers.
  // Otherwise it gives focus to the focused viewer, or else to the first viewer of the set current
  // at scope end.
  ~TFocusHandOver() {
    if (!hadFocus_) return;
    const QWidget* focus = owner_.window()->focusWidget();
    const std::vector<TPageViewer*>& shown = owner_.currentFrameSet()->ViewerList;
    if (focus && focus->isVisibleTo(owner_.window()) &&
        std::any_of(shown.begin(), shown.end(),
                    [focus](TPageViewer* v) { return v == focus || v->isAncestorOf(focus); }))
      return;
    TPageViewer* page = owner_.FocusedViewer();
    if (!page && !shown.empty()) page = shown.front();
    if (page) page->setFocus(Qt::OtherFocusReason);
  }
  // Holds a reference and acts on destruction, so a copy would hand focus over twice.
  TFocusHandOver(const TFocusHandOver&) = delete;
  TFocusHandOver& operator=(const TFocusHandOver&) = delete;

 private:
  TFrameViewer& owner_;
  bool hadFocus_ = false;
};

}  // namespace

// Starts with an empty frameset as the current one, so `current_` is never null; the default page
// background comes from the palette's Button role.
TFrameViewer::TFrameViewer(QWidget* parent) : QWidget(parent) {
  resize(150, 150);
  defBackground_ = palette().color(QPalette::Button);
  current_ = new TFrameSet(this, this);
  current_->show();
}

// Several entries can share one frameset, so sets are gathered without duplicates to delete each
// only once.
TFrameViewer::~TFrameViewer() {
  // Framesets kept by the history only are freed here; the current one goes with the widget.
  std::vector<TFrameSet*> sets;
  for (const TMainEntry& e : entries_)
    if (e.FrameSet && e.FrameSet != current_ && std::find(sets.begin(), sets.end(), e.FrameSet) == sets.end())
      sets.push_back(e.FrameSet);
  for (TFrameSet* s : sets) delete s;
}

// Every frameset child follows the widget's size, including hidden ones kept by the history.
void TFrameViewer::resizeEvent(QResizeEvent*) {
  for (QObject* child : children())
    if (auto* set = qobject_cast<TFrameSet*>(child)) set->setGeometry(rect());
}

// Focus given to the frame viewer is passed straight on to the page viewer that should hold it.
void TFrameViewer::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  if (TPageViewer* v = FocusedViewer()) v->setFocus();
}

// Modifiers must match exactly, so Ctrl+Alt+Left is not Back. Unmatched keys go to QWidget's
// default handling and are not accepted here.
void TFrameViewer::keyPressEvent(QKeyEvent* event) {
  const bool alt = event->modifiers() == Qt::AltModifier, plain = event->modifiers() == Qt::NoModifier;
  if ((alt && event->key() == Qt::Key_Left) || (plain && event->key() == Qt::Key_Backspace)) {
    GoBack();
  } else if (alt && event->key() == Qt::Key_Right) {
    GoForward();
  } else if (plain && event->key() == Qt::Key_F5) {
    if (!busy()) ReloadCurrent();
  } else {
    QWidget::keyPressEvent(event);
    return;
  }
  event->accept();
}

// Newest first, in the same order as `entries_`, so index `historyIndex_` names the page shown.
QStringList TFrameViewer::History() const {
  QStringList names;
  for (const TMainEntry& e : entries_) names.push_back(e.File);
  return names;
}

QStringList TFrameViewer::TitleHistory() const {
  QStringList titles;
  for (const TMainEntry& e : entries_) titles.push_back(e.Title);
  return titles;
}

QString TFrameViewer::CurrentFile() const { return current_->CurrentFile; }
QString TFrameViewer::DocumentTitle() const { return current_->DocumentTitle; }

// A set with a single viewer answers that viewer even when its `FocusedViewer` field was never
// set.
TPageViewer* TFrameViewer::FocusedViewer() const {
  if (current_->ViewerList.size() == 1) return current_->ViewerList.front();
  return current_->FocusedViewer;
}

// Emits on every call with the given state, even when nothing changes.
void TFrameViewer::setOwnBusy(bool on) {
  busy_ = on;
  emit OnProcessing(this, on);
}

// Each viewer is listed at most once. The signal fires only when `busy()` changes, so two viewers
// starting one after the other give a single report.
void TFrameViewer::viewerProcessing(TPageViewer* viewer, bool on) {
  const bool before = busy();
  if (on) {
    if (!busyViewers_.contains(viewer)) busyViewers_.push_back(viewer);
  } else {
    busyViewers_.removeAll(viewer);
  }
  if (busy() != before) emit OnProcessing(this, busy());
}

// Resolves against the focused viewer's base and file; see `resolveLink`.
QString TFrameViewer::ExpandName(const QString& Name) const { return fromUtf8(resolveLink(utf8(Name)).full()); }

// Each of base and current file is taken from the focused viewer when it has one, else from the
// current frameset.
url::ResolvedLink TFrameViewer::resolveLink(std::string_view link) const {
  TPageViewer* focused = FocusedViewer();
  url::LinkBase base;
  base.base = utf8(focused && !focused->Base().isEmpty() ? focused->Base() : current_->Base);
  base.currentFile =
      utf8(focused && !focused->CurrentFile().isEmpty() ? focused->CurrentFile() : current_->CurrentFile);
  return url::resolveLink(link, base);
}

// --- Top-level documents ---

void TFrameViewer::LoadFromFile(const QString& FileName) {
  // Ignored while busy. The name is resolved with an empty base; when it is not found,
  // `EfvLoadError` names it without its fragment.
  if (busy()) return;
  const std::string written = utf8(FileName);
  const url::ResolvedLink link = url::resolveLink(written, {});
  if (!link.exists) throw EfvLoadError("Can't locate file: " + url::SplitAtHash(written).Name);
  // The file as found: the load below does not look for it again under another letter case.
  LoadDocument(fromUtf8(link.full()));
}

// A different file is built in a new frameset, which replaces the current one only after it has
// loaded. If that load throws, the new set is deleted and the current set stays as it was. The
// same file is loaded again into the current set.
void TFrameViewer::LoadDocument(const QString& FileName) {
  const TFocusHandOver focus(*this);
  setOwnBusy(true);
  // Cleared so that viewers replaced by this load do not stay listed as processing.
  busyViewers_.clear();
  const url::NameAndDestination parts = url::SplitAtHash(utf8(FileName));
  const QString file = fromUtf8(parts.Name), destination = fromUtf8(parts.Destination);
  const QString oldFile = current_->CurrentFile;
  // A position is remembered only for a single-viewer set; a frameset's entry records 0.
  const int oldPosition = current_->ViewerList.size() == 1 ? current_->ViewerList.front()->DocPosition() : 0;
  try {
    // Compared without regard to case, so when "Page.htm" is shown, a load of "page.htm#top" takes
    // the in-place branch.
    if (ExpandName(file).compare(oldFile, Qt::CaseInsensitive) != 0) {
      auto* set = new TFrameSet(this, this);
      set->setGeometry(rect());
      try {
        set->LoadFromFile(file, destination);
      } catch (...) {
        delete set;
        throw;
      }
      TFrameSet* old = current_;
      // The old set is hidden, not deleted: `AddHistoryEntry` keeps it when an entry still refers
      // to it and frees it otherwise.
      old->ReleaseFrames();
      current_ = set;
      showFrameSet(set);
      old->hide();
      AddHistoryEntry(THistoryKind::NewDocument, old, oldFile, old->DocumentTitle, oldPosition);
    } else {
      // Painting is held off during the in-place reload, and turned back on for both outcomes.
      setUpdatesEnabled(false);
      try {
        current_->LoadFromFile(file, destination);
      } catch (...) {
        setUpdatesEnabled(true);
        throw;
      }
      setUpdatesEnabled(true);
      AddHistoryEntry(THistoryKind::SameDocument, nullptr, oldFile, QString(), oldPosition);
    }
    AddVisitedLink(current_->CurrentFile + destination);
    MarkVisitedLinks();
  } catch (...) {
    // On failure the busy flag is dropped before rethrowing; the focus hand-over still runs as the
    // stack unwinds.
    setOwnBusy(false);
    throw;
  }
  setOwnBusy(false);
}

// The setters update only the current set's viewers, so a set brought back from the history is
// given the present zoom, theme and font here. `raise` puts it above the hidden sets.
void TFrameViewer::showFrameSet(TFrameSet* set) {
  set->setParent(this);
  for (TPageViewer* viewer : set->ViewerList) {
    viewer->setZoom(zoom_);
    viewer->setReadingTheme(readingTheme_);
    viewer->setReaderFont(readerFont_, readerFontPoints_);
  }
  set->setGeometry(rect());
  set->show();
  set->raise();
  set->followZoom();  // shown at the zoom of now, which may not be the one it was left at
  update();
}

void TFrameViewer::freeIfUnused(TFrameSet* set) {
  // A null set, the current set and any set still named by an entry are kept.
  if (!set || set == current_) return;
  for (const TMainEntry& e : entries_)
    if (e.FrameSet == set) return;
  // Later: the link that led here may have been clicked in one of its viewers.
  set->hide();
  set->deleteLater();
}

// The entry is removed before the check, because `freeIfUnused` looks for other entries that still
// refer to the set.
void TFrameViewer::dropEntry(int index) {
  TFrameSet* set = entries_[index].FrameSet;
  entries_.removeAt(index);
  freeIfUnused(set);
}

// First the entry being left, at `historyIndex_`, is updated with the old state. Then every newer
// entry is dropped, the new current entry is prepended and the list is trimmed. Example: entries
// [C,B,A] with B shown (index 1) and D loaded: entry 1 is updated, C is dropped, D is prepended,
// giving [D,B,A] at index 0; with a limit of 2, A is then dropped.
void TFrameViewer::AddHistoryEntry(THistoryKind Kind, TFrameSet* OldSet, const QString& OldFile,
                                   const QString& OldTitle, int OldPosition) {
  // With history off, only the frameset that was left needs freeing.
  if (historyMaxCount_ <= 0) {
    if (Kind == THistoryKind::NewDocument) freeIfUnused(OldSet);
    return;
  }
  switch (Kind) {
    case THistoryKind::NewDocument:
      // A document with no file name is not recorded.
      if (current_->CurrentFile.isEmpty()) {
        freeIfUnused(OldSet);
        return;
      }
      if (!entries_.isEmpty()) {
        entries_[historyIndex_] = {OldSet->CurrentFile, OldSet, OldSet->DocumentTitle, OldPosition};
        OldSet->DropForwardEntries();
      } else {
        // With no entry yet, nothing refers to the old set, so it is deleted.
        OldSet->hide();
        OldSet->deleteLater();
      }
      break;
    // The entry keeps the current set, with the position held before the reload.
    case THistoryKind::SameDocument:
      if (current_->CurrentFile.isEmpty()) return;
      if (!entries_.isEmpty())
        entries_[historyIndex_] = {current_->CurrentFile, current_, current_->DocumentTitle, OldPosition};
      break;
    // The only frame of a set changed page: the entry left keeps the old file and title together
    // with the current set.
    case THistoryKind::InOnlyFrame:
      if (OldFile.isEmpty()) return;
      if (!entries_.isEmpty()) entries_[historyIndex_] = {OldFile, current_, OldTitle, OldPosition};
      break;
  }
  // Entries before `historyIndex_` are the forward steps; each loop removes index 0 until the
  // shown entry is first.
  while (historyIndex_ > 0) {
    --historyIndex_;
    dropEntry(0);
  }
  entries_.prepend({current_->CurrentFile, current_, current_->DocumentTitle, 0});
  historyIndex_ = 0;
  // One removal is enough: the list grew by one, and `setHistoryMaxCount` clears the list whenever
  // the limit changes.
  if (entries_.size() > historyMaxCount_) dropEntry(historyMaxCount_);
  emit OnHistoryChange(this);
}

void TFrameViewer::SetHistoryIndex(int Index) {
  // Refuses the index already shown, any index out of range, and any call while busy.
  if (Index == historyIndex_ || Index < 0 || Index >= entries_.size() || busy()) return;
  setOwnBusy(true);
  moveInHistory(Index);
  setOwnBusy(false);
}

// State is saved into the entry left only when a file is shown. A different set is swapped in: a
// single-viewer set is restored at the saved position, while a frameset passes -1. With the same
// set, only the scroll position is restored.
void TFrameViewer::moveInHistory(int index) {
  if (index == historyIndex_ || index < 0 || index >= entries_.size()) return;
  const TFocusHandOver focus(*this);
  if (!current_->CurrentFile.isEmpty()) {
    entries_[historyIndex_].Title = current_->DocumentTitle;
    // The position comes from the first viewer, or is 0 when the set has none.
    entries_[historyIndex_].Position = current_->ViewerList.empty() ? 0 : current_->ViewerList.front()->DocPosition();
  }
  const TMainEntry& entry = entries_[index];
  TFrameSet* set = entry.FrameSet;
  if (set && set != current_) {
    TFrameSet* old = current_;
    current_ = set;
    showFrameSet(set);
    set->RestoreFrames(set->ViewerList.size() == 1 ? entry.Position : -1);
    old->ReleaseFrames();
    old->hide();
  } else if (set && !set->ViewerList.empty()) {
    set->ViewerList.front()->setDocPosition(entry.Position);
  }
  historyIndex_ = index;
  emit OnHistoryChange(this);
  MarkVisitedLinks();
}

// The frame to step back is the one whose current local entry has the highest sequence and that
// has an older entry. Example: frame A at index 0 of 3 entries with sequence 7, and frame B at
// index 0 of 2 entries with sequence 9: B moves to index 1. With no such frame, the main list
// moves one older; an index past the end is ignored by `moveInHistory`.
void TFrameViewer::GoBack() {
  if (busy()) return;
  // One processing span around the move, so the owner sees the new index when it ends.
  setOwnBusy(true);
  current_->RebuildFrameList();
  TfvFrame* best = nullptr;
  for (TfvFrame* f : current_->FrameList) {
    // The test `LocalIndex <= size - 2` means an older entry exists; an empty history gives -2, so
    // that frame is skipped.
    if (f->LocalIndex > f->LocalHistory.size() - 2) continue;
    if (!best || f->LocalHistory[f->LocalIndex].Sequence > best->LocalHistory[best->LocalIndex].Sequence) best = f;
  }
  if (best) moveInFrame(*best, best->LocalIndex + 1);
  else moveInHistory(historyIndex_ + 1);
  setOwnBusy(false);
}

// Picks the frame whose next newer entry has the lowest sequence, so steps are redone in the order
// they were first made.
void TFrameViewer::GoForward() {
  if (busy()) return;
  setOwnBusy(true);
  current_->RebuildFrameList();
  TfvFrame* best = nullptr;
  for (TfvFrame* f : current_->FrameList) {
    if (f->LocalIndex <= 0) continue;
    if (!best || f->LocalHistory[f->LocalIndex - 1].Sequence < best->LocalHistory[best->LocalIndex - 1].Sequence)
      best = f;
  }
  if (best) moveInFrame(*best, best->LocalIndex - 1);
  else moveInHistory(historyIndex_ - 1);
  setOwnBusy(false);
}

// Uses the same tests as `GoBack`, without rebuilding the frame list. An empty main list gives -2,
// which is below index 0.
bool TFrameViewer::BackButtonEnabled() const {
  if (historyIndex_ <= entries_.size() - 2) return true;
  for (TfvFrame* f : current_->FrameList)
    if (f->LocalIndex <= f->LocalHistory.size() - 2) return true;
  return false;
}

bool TFrameViewer::FwdButtonEnabled() const {
  if (historyIndex_ > 0) return true;
  for (TfvFrame* f : current_->FrameList)
    if (f->LocalIndex > 0) return true;
  return false;
}

// Every frame of the current set is released and restored from its source, passing -1 as the
// position.
void TFrameViewer::ReloadCurrent() {
  const TFocusHandOver focus(*this);
  setOwnBusy(true);
  busyViewers_.clear();
  current_->ReleaseFrames();
  current_->RestoreFrames(-1);
  MarkVisitedLinks();
  setOwnBusy(false);
}

// Entries are dropped from the end so that each frameset is freed once its last entry goes; the
// current set survives through the rule in `freeIfUnused`. The signal fires only when some history
// existed.
void TFrameViewer::ClearHistory() {
  bool had = !entries_.isEmpty();
  while (!entries_.isEmpty()) dropEntry(entries_.size() - 1);
  for (TfvFrame* f : current_->FrameList) {
    had = had || !f->LocalHistory.isEmpty();
    f->LocalHistory.clear();
    f->LocalIndex = 0;
  }
  historyIndex_ = 0;
  if (had) emit OnHistoryChange(this);
}

void TFrameViewer::Repaint() {
  for (TPageViewer* v : current_->ViewerList) v->paintPanel()->update();
  current_->update();
}

// --- Frames ---

void TFrameViewer::setZoom(double zoom) {
  zoom_ = zoom;
  for (TPageViewer* viewer : current_->ViewerList) viewer->setZoom(zoom);
  current_->followZoom();
}

void TFrameViewer::setReadingTheme(const html::TReadingTheme& theme) {
  readingTheme_ = theme;
  for (TPageViewer* viewer : current_->ViewerList) viewer->setReadingTheme(theme);
  update();
}

void TFrameViewer::setReaderFont(const QString& family, double points) {
  // No-op when the family is the same and either it is empty (the size does not matter then) or
  // the size matches. Example: "" at 12 followed by "" at 14 does nothing.
  if (family == readerFont_ && (family.isEmpty() || points == readerFontPoints_)) return;
  readerFont_ = family;
  readerFontPoints_ = points;
  for (TPageViewer* viewer : current_->ViewerList) viewer->setReaderFont(family, points);
  // The page shown is reloaded so its layout picks up the font, unless nothing is loaded or a load
  // is running.
  if (!CurrentFile().isEmpty() && !busy()) ReloadCurrent();
}

// Applies the stored settings to a newly made viewer, maps the `fv` options onto its `ht` options
// and routes its signals here. The lambdas capture raw pointers to the viewer and the frame.
void TFrameViewer::setUpViewer(TPageViewer& viewer, TfvFrame& Frame) {
  viewer.setFrameOwned(true);
  viewer.setZoom(zoom_);
  viewer.setReadingTheme(readingTheme_);
  viewer.setReaderFont(readerFont_, readerFontPoints_);
  // No focus border when either set has border size 0, or when `fvNoFocusRect` or `fvNoBorder` is
  // set.
  viewer.setBorderStyle(current_->BorderSize == 0 || Frame.MasterSet->BorderSize == 0 ||
                                (options_ & (fvNoFocusRect | fvNoBorder))
                            ? htNone
                            : htFocused);
  if (Frame.NoScroll) viewer.setScrollBars(ssNone);
  viewer.setDefBackground(defBackground_);
  viewer.setDefFontName(defFontName_);
  viewer.setDefPreFontName(defPreFontName_);
  // A negative frame margin means the frame gives none: -1 falls back to the viewer-wide margin.
  viewer.setMarginWidth(Frame.MarginWidth >= 0 ? Frame.MarginWidth : marginWidth_);
  viewer.setMarginHeight(Frame.MarginHeight >= 0 ? Frame.MarginHeight : marginHeight_);
  unsigned ht = 0;
  if (options_ & fvOverLinksActive) ht |= htOverLinksActive;
  if (options_ & fvNoLinkUnderline) ht |= htNoLinkUnderline;
  if (options_ & fvPrintTableBackground) ht |= htPrintTableBackground;
  if (options_ & fvPrintBackground) ht |= htPrintBackground;
  if (options_ & fvPrintMonochromeBlack) ht |= htPrintMonochromeBlack;
  if (options_ & fvShowVScroll) ht |= htShowVScroll;
  if (options_ & fvNoWheelMouse) ht |= htNoWheelMouse;
  if (options_ & fvShowDummyCaret) ht |= htShowDummyCaret;
  viewer.sethtOptions(ht);
  viewer.setHistoryMaxCount(historyMaxCount_);
  TPageViewer* v = &viewer;
  TfvFrame* frame = &Frame;
  connect(v, &TPageViewer::OnHotSpotClick, this,
          [this, v](QObject*, const QString& src, bool* handled) { hotSpotClick(v, src, handled); });
  connect(v, &TPageViewer::OnProcessing, this, [this, v](QObject*, bool on) { viewerProcessing(v, on); });
  connect(v, &TPageViewer::OnProgress, this,
          [this](QObject* s, TProgressStage st, int p) { emit OnProgress(s, st, p); });
  connect(v, &TPageViewer::OnParseBegin, this, [this](QObject* s) { emit OnParseBegin(s); });
  connect(v, &TPageViewer::OnParseEnd, this, [this](QObject* s) { emit OnParseEnd(s); });
  connect(v, &TPageViewer::OnHotSpotCovered, this,
          [this, v](QObject*, const QString& src) { emit OnHotSpotTargetCovered(v, v->Target(), src); });
  // Entering a viewer marks it as the focused one of the frame's master set; `FocusedViewer` and
  // link resolution use it.
  connect(v, &TPageViewer::OnEnter, this, [frame, v](QObject*) { frame->MasterSet->FocusedViewer = v; });
  connect(v, &TPageViewer::OnObjectClick, this, &TFrameViewer::OnObjectClick);
  connect(v, &TPageViewer::OnObjectFocus, this, &TFrameViewer::OnObjectFocus);
  connect(v, &TPageViewer::OnObjectBlur, this, &TFrameViewer::OnObjectBlur);
  connect(v, &TPageViewer::OnObjectChange, this, &TFrameViewer::OnObjectChange);
  connect(v, &TPageViewer::OnFileBrowse, this, &TFrameViewer::OnFileBrowse);
  // A receiver of `OnZoomWheel` takes over. Otherwise the zoom steps from the current percentage:
  // zoom 1.1 gives 110, and `zoomStep(110, steps) / 100` is set.
  connect(v, &TPageViewer::OnZoomWheel, this, [this](QObject* s, int steps) {
    if (isSignalConnected(QMetaMethod::fromSignal(&TFrameViewer::OnZoomWheel))) emit OnZoomWheel(s, steps);
    else setZoom(zoomStep(static_cast<int>(std::lround(zoom_ * 100)), steps) / 100.0);
  });
  // Relayed only when a receiver exists. `UniqueConnection` keeps it single when both this call
  // and `connectNotify` reach the same viewer.
  relayFormSubmit(*v);
  // Only with `fvMetaRefresh` set. An empty target reloads the frame's own source, resolved with
  // no base; any other target is resolved by the frame's viewer. The delay is in seconds and is
  // given to the timer in milliseconds, and the timer starts only when the link exists.
  connect(v, &TPageViewer::OnMetaRefresh, this, [this, frame](QObject*, int delay, const QString& target) {
    if (!(options_ & fvMetaRefresh)) return;
    const url::ResolvedLink link =
        target.isEmpty() ? url::resolveLink(utf8(frame->Source), {}) : frame->Viewer->resolveLink(utf8(target));
    frame->RefreshName = target.isEmpty() ? frame->Source : fromUtf8(link.full());
    if (link.exists) frame->RefreshTimer.start(delay * 1000);
  });
}

void TFrameViewer::relayFormSubmit(TPageViewer& viewer) {
  if (isSignalConnected(QMetaMethod::fromSignal(&TFrameViewer::OnFormSubmit)))
    connect(&viewer, &TPageViewer::OnFormSubmit, this, &TFrameViewer::OnFormSubmit, Qt::UniqueConnection);
}

// A receiver connected to `OnFormSubmit` after viewers exist still gets submits from the current
// set's viewers.
void TFrameViewer::connectNotify(const QMetaMethod& signal) {
  QWidget::connectNotify(signal);
  if (signal == QMetaMethod::fromSignal(&TFrameViewer::OnFormSubmit))
    for (TPageViewer* v : current_->ViewerList) relayFormSubmit(*v);
}

// Order of choice: the link's own target, then the viewer's base target, then the nearest
// enclosing sub-frameset with a base target, stopping at this widget; else empty.
QString TFrameViewer::resolveTarget(TPageViewer* viewer, const QString& linkTarget) const {
  if (!linkTarget.isEmpty()) return linkTarget;
  if (!viewer->BaseTarget().isEmpty()) return viewer->BaseTarget();
  for (QWidget* w = viewer->parentWidget(); w; w = w->parentWidget()) {
    if (auto* set = qobject_cast<TSubFrameSet*>(w); set && !set->BaseTarget.isEmpty()) return set->BaseTarget;
    if (w == this) break;
  }
  return {};
}

void TFrameViewer::hotSpotClick(TPageViewer* viewer, const QString& Url, bool* Handled) {
  *Handled = true;
  if (busy()) return;
  current_->FocusedViewer = viewer;
  url_ = Url;
  target_ = resolveTarget(viewer, viewer->Target());
  bool handled = false;
  // The owner may take the click itself by setting `handled`; nothing further happens then.
  emit OnHotSpotTargetClick(this, target_, url_, &handled);
  if (handled) return;
  const url::ResolvedLink link = viewer->resolveLink(utf8(Url));
  const QString destination = fromUtf8(link.fragment), query = fromUtf8(link.query);
  // A same-document link gives an empty name; the loads below then use the frame's or set's
  // current file.
  const QString name = link.sameDocument ? QString() : fromUtf8(link.path);
  auto* frame = qobject_cast<TfvFrame*>(viewer->parentWidget());
  TfvFrame* placeFrame = nullptr;
  bool top = false;
  // Empty or "_self" loads into the clicked frame; nothing happens when the viewer is not directly
  // inside a frame.
  if (target_.isEmpty() || target_.compare("_self", Qt::CaseInsensitive) == 0) {
    placeFrame = frame;
    if (!placeFrame) return;
  } else if (const auto it = current_->FrameNames.find(target_.toUpper()); it != current_->FrameNames.end()) {
    placeFrame = it->second;
  } else if (target_.compare("_top", Qt::CaseInsensitive) == 0) {
    top = true;
  } else if (target_.compare("_parent", Qt::CaseInsensitive) == 0) {
    // The enclosing frame of the frameset the clicked frame sits in, or the top.
    QWidget* w = frame ? frame->parentWidget() : nullptr;
    for (; w && w != current_; w = w->parentWidget())
      if (auto* f = qobject_cast<TfvFrame*>(w)) {
        placeFrame = f;
        break;
      }
    top = placeFrame == nullptr;
  } else {
    // Any other target asks the owner for a new window, and only when something is connected; the
    // link is marked visited first.
    if (receivers(SIGNAL(OnBlankWindowRequest(QObject*, QString, QString))) > 0) {
      AddVisitedLink(name + query + destination);
      MarkVisitedLinks();
      emit OnBlankWindowRequest(this, target_, url_);
    }
    return;
  }
  setOwnBusy(true);
  try {
    // Out of an ordinary page, a link replaces the top-level document.
    if (placeFrame && current_->ViewerList.size() == 1 && !name.isEmpty() &&
        name.compare(current_->CurrentFile, Qt::CaseInsensitive) != 0)
      top = true;
    if (top) {
      // `LoadDocument` sets and clears the own flag itself, so the flag is dropped around the call
      // and set again for the rest of this span.
      setOwnBusy(false);
      LoadDocument((name.isEmpty() ? current_->CurrentFile : name) + destination);
      setOwnBusy(true);
    } else if (placeFrame) {
      LoadFrameFile(*placeFrame, name, destination, false, true);
    }
    // Without a query the loads above already record name plus fragment, so only links with a
    // query add an entry here.
    if (!query.isEmpty()) AddVisitedLink(name + query + destination);
    MarkVisitedLinks();
  } catch (...) {
    // The page the link names cannot be shown: the reader is told why (by the caller) and stays put.
    setOwnBusy(false);
    throw;
  }
  setOwnBusy(false);
}

namespace {

// A page read to tell whether it is a frameset is handed on, not read again.
void loadFramePage(TPageViewer& viewer, const QString& name, std::optional<std::string>& text) {
  // The text is moved in and then reset, so it cannot be handed on a second time.
  if (text) viewer.LoadFromFile(name, std::move(*text));
  else viewer.LoadFromFile(name);
  text.reset();
}

}  // namespace

// An empty name means the frame's current source. A different name goes to `replaceFrameContent`
// when the frame holds a frameset or the new page is one, and otherwise into the frame's viewer.
// The same name with a viewer reloads it keeping the position when `Refresh` is set, or scrolls to
// the anchor otherwise. The same name with a frameset resets each sub-frame to its `OrigSource`.
void TFrameViewer::LoadFrameFile(TfvFrame& Frame, QString Name, const QString& Destination, bool Refresh,
                                 bool AddHistory) {
  const TFocusHandOver focus(*this);
  Frame.RefreshTimer.stop();
  const QString oldSource = Frame.Source;
  if (Name.isEmpty()) Name = oldSource;
  // The destination may come with or without '#': both "#sec" and "sec" give "page.htm#sec".
  const QString dest = Destination.startsWith('#') ? Destination.mid(1) : Destination;
  const QString withDest = Name + (dest.isEmpty() ? QString() : "#" + dest);
  // Set before loading so the loads see the new source; it is restored if any of them throws.
  Frame.Source = Name;
  try {
    const bool different = Name.compare(oldSource, Qt::CaseInsensitive) != 0;
    std::optional<std::string> text;
    bool isFrameset = false;
    // Image and text files are not read to test for a frameset; a page that is read is handed on
    // rather than read again.
    if (different && !(isImageName(Name) || isTextName(Name))) {
      text = readPageFile(Name);
      isFrameset = text && html::IsFramesetText(*text);
    }
    if (different && (Frame.FrameSet || isFrameset)) {
      replaceFrameContent(Frame, Name, Destination, withDest, text, isFrameset);
    } else if (different) {
      loadIntoFrameViewer(Frame, Name, Destination, withDest, text, oldSource, AddHistory);
    } else if (Frame.Viewer) {
      TPageViewer* v = Frame.Viewer;
      const int keptPosition = v->DocPosition();
      if (Refresh) {
        v->LoadFromFile(withDest);
        v->setDocPosition(keptPosition);
      } else {
        v->ScrollToAnchor(dest);
        // A scroll within the page is recorded only when it moved the position.
        if (AddHistory && v->DocPosition() != keptPosition)
          AddFrameHistory(Frame, Name, v->DocPosition(), {}, keptPosition);
      }
      AddVisitedLink(Name + Destination);
    } else if (Frame.FrameSet) {
      std::vector<TfvFrame*> frames;
      Frame.FrameSet->collectFrames(frames);
      for (TfvFrame* f : frames)
        if (f->Viewer && f->Source.compare(f->OrigSource, Qt::CaseInsensitive) != 0)
          LoadFrameFile(*f, f->OrigSource, QString(), false, true);
    }
  } catch (...) {
    Frame.Source = oldSource;
    throw;
  }
  // Not reached when a load throws; the frame list is rebuilt after every change that completes.
  current_->RebuildFrameList();
}

// A frame whose page becomes a frameset, or whose frameset becomes a page: the old content goes, the new
// is built in its place.
void TFrameViewer::replaceFrameContent(TfvFrame& frame, const QString& name, const QString& destination,
                                       const QString& withDest, std::optional<std::string>& text, bool isFrameset) {
  // Position and form values of the old viewer are taken before it goes, so the history entry
  // being left can keep them. The frame's pointers are cleared before new content is made in their
  // place.
  TPageViewer* oldViewer = frame.Viewer;
  TSubFrameSet* oldSet = frame.FrameSet;
  const int oldPosition = oldViewer ? oldViewer->DocPosition() : 0;
  html::TSectionList::TFormValues oldForms =
      oldViewer ? oldViewer->document().SaveFormValues() : html::TSectionList::TFormValues();
  frame.Viewer = nullptr;
  frame.FrameSet = nullptr;
  if (oldSet) {
    // The old sub-frameset's names are removed so targets no longer find its frames; it is hidden,
    // not deleted, because frame history entries can hold it.
    current_->removeNames(*oldSet);
    oldSet->ReleaseFrames();
    oldSet->hide();
  }
  if (oldViewer) {
    // `deleteLater`, because this can run inside the old viewer's own click signal, through
    // `hotSpotClick`.
    current_->forgetViewer(oldViewer);
    oldViewer->deleteLater();
    oldViewer->hide();
  }
  if (!isFrameset) {
    loadFramePage(*frame.MakeViewer(), withDest, text);
    AddVisitedLink(name + destination);
    AddFrameHistory(frame, name, frame.Viewer->DocPosition(), std::move(oldForms), oldPosition);
  } else {
    frame.FrameSet = new TSubFrameSet(current_, frame.ParentSet, &frame);
    // A frameset page that was not read is built from empty text.
    buildFrameSet(*frame.FrameSet, text ? *text : std::string(), name);
    frame.FrameSet->show();
    AddVisitedLink(name);
    for (TFrameBase* child : frame.FrameSet->List) child->LoadFrames();
    // Both flags start false before `MarkFixedBorders` fills them.
    bool first = false, last = false;
    frame.FrameSet->MarkFixedBorders(first, last);
    AddFrameHistory(frame, name, 0, std::move(oldForms), oldPosition);
  }
  frame.arrange();
  frame.update();
}

// Another page in a frame's own viewer; the only frame of a set keeps the main history instead.
void TFrameViewer::loadIntoFrameViewer(TfvFrame& frame, const QString& name, const QString& destination,
                                       const QString& withDest, std::optional<std::string>& text,
                                       const QString& oldSource, bool addHistory) {
  // Position, title and forms are captured before the load replaces them. A set with two or more
  // viewers records the step in the frame's history. A single-viewer set copies the viewer's file,
  // title and bases into the set and records the step in the main history.
  TPageViewer* v = frame.MakeViewer();
  const int keptPosition = v->DocPosition();
  const QString keptTitle = v->DocumentTitle();
  html::TSectionList::TFormValues keptForms = v->document().SaveFormValues();
  if (isImageName(name)) v->LoadImageDocument(name);
  else if (isTextName(name)) v->LoadTextDocument(name + destination);
  else loadFramePage(*v, withDest, text);
  AddVisitedLink(name + destination);
  if (current_->ViewerList.size() >= 2 && addHistory)
    AddFrameHistory(frame, name, v->DocPosition(), std::move(keptForms), keptPosition);
  if (current_->ViewerList.size() == 1 && addHistory) {
    current_->CurrentFile = v->CurrentFile();
    current_->DocumentTitle = v->DocumentTitle();
    current_->Base = v->Base();
    current_->BaseTarget = v->BaseTarget();
    AddHistoryEntry(THistoryKind::InOnlyFrame, nullptr, oldSource, keptTitle, keptPosition);
  }
}

// The entry being left gets the old position. Its form values are replaced only when the new page
// has another name, so a scroll within a page keeps the forms saved earlier. The new entry goes to
// index 0 with the next sequence number, which Back and Forward compare.
void TFrameViewer::AddFrameHistory(TfvFrame& Frame, const QString& NewName, int NewPosition,
                                   html::TSectionList::TFormValues Forms, int OldPosition) {
  if (!Frame.LocalHistory.isEmpty() && Frame.LocalIndex < Frame.LocalHistory.size()) {
    TFrameHistoryEntry& entry = Frame.LocalHistory[Frame.LocalIndex];
    entry.Position = OldPosition;
    if (entry.Name != NewName) entry.FormValues = std::move(Forms);
  }
  current_->DropForwardEntries();
  Frame.LocalIndex = 0;
  Frame.LocalHistory.prepend({NewName, Frame.FrameSet, NewPosition, nextSequence(), {}});
  current_->RebuildFrameList();
  emit OnHistoryChange(this);
}

// Ignored while busy; the busy span lets the owner see the new index once it ends.
void TFrameViewer::SetFrameHistoryIndex(TfvFrame& Frame, int Index) {
  if (busy()) return;
  setOwnBusy(true);
  moveInFrame(Frame, Index);
  setOwnBusy(false);
}

void TFrameViewer::moveInFrame(TfvFrame& frame, int index) {
  // Refuses the index already shown and any index out of range.
  if (index == frame.LocalIndex || index < 0 || index >= frame.LocalHistory.size()) return;
  const TFocusHandOver focus(*this);
  frame.RefreshTimer.stop();
  // A viewer's position and forms are saved into the entry left. A sub-frameset is detached and
  // hidden instead, since its history entry keeps it.
  if (frame.Viewer) {
    frame.LocalHistory[frame.LocalIndex].Position = frame.Viewer->DocPosition();
    frame.LocalHistory[frame.LocalIndex].FormValues = frame.Viewer->document().SaveFormValues();
  } else if (frame.FrameSet) {
    frame.FrameSet->ReleaseFrames();
    current_->removeNames(*frame.FrameSet);
    frame.FrameSet->hide();
    frame.FrameSet = nullptr;
  }
  // A copy, so the loads below cannot invalidate it by changing `LocalHistory`.
  const TFrameHistoryEntry entry = frame.LocalHistory[index];
  // An entry with a frameset gets that set back, with its frames restored and its names registered
  // again, and any viewer goes. Otherwise a viewer is made, the page is loaded only when its name
  // differs from the frame's source, and the saved forms are restored and then cleared from the
  // entry.
  if (entry.FrameSet) {
    frame.FrameSet = entry.FrameSet;
    frame.FrameSet->show();
    frame.FrameSet->RestoreFrames(-1);
    current_->addNames(*frame.FrameSet);
    if (frame.Viewer) {
      current_->forgetViewer(frame.Viewer);
      frame.Viewer->deleteLater();
      frame.Viewer->hide();
      frame.Viewer = nullptr;
    }
    frame.arrange();
  } else {
    frame.MakeViewer();
    if (entry.Name.compare(frame.Source, Qt::CaseInsensitive) != 0) {
      LoadFrameFile(frame, entry.Name, QString(), false, false);
      frame.Viewer->document().RestoreFormValues(entry.FormValues);
      frame.LocalHistory[index].FormValues.clear();
    }
    frame.Viewer->setDocPosition(entry.Position);
  }
  frame.Source = entry.Name;
  frame.LocalIndex = index;
  current_->RebuildFrameList();
  emit OnHistoryChange(this);
  MarkVisitedLinks();
}

// --- Visited links ---

bool TFrameViewer::linkMatches(TPageViewer& viewer, const QString& linkUrl, const QString& entry) const {
  if (linkUrl.isEmpty()) return false;
  return fromUtf8(viewer.resolveLink(utf8(linkUrl)).full()).compare(entry, Qt::CaseInsensitive) == 0;
}

// Kept most recent first. Example: [b,a] plus a gives [a,b]; a repeat of the newest link returns
// early; the list is trimmed to the limit.
void TFrameViewer::AddVisitedLink(const QString& Link) {
  if (visitedMaxCount_ <= 0) return;
  if (!visitedLinks_.isEmpty() && visitedLinks_.front() == Link) return;
  visitedLinks_.removeAll(Link);
  visitedLinks_.prepend(Link);
  while (visitedLinks_.size() > visitedMaxCount_) visitedLinks_.removeLast();
}

// Marks only: no link is ever unmarked here. Each link is tested against each entry, so the cost
// grows with links times entries.
void TFrameViewer::MarkVisitedLinks() {
  if (visitedMaxCount_ <= 0) return;
  for (TPageViewer* v : current_->ViewerList) {
    for (html::TFontObj* run : v->document().LinkList) {
      if (!run->UrlTarget) continue;
      const QString url = fromUtf8(run->UrlTarget->Url);
      for (const QString& entry : visitedLinks_)
        if (linkMatches(*v, url, entry)) {
          run->Visited = true;
          break;
        }
    }
    v->paintPanel()->update();
  }
}

// --- Settings ---

void TFrameViewer::setHistoryMaxCount(int count) {
  // A negative count is ignored; any change of limit clears the main, frame and viewer histories.
  if (count < 0 || count == historyMaxCount_) return;
  ClearHistory();
  historyMaxCount_ = count;
  for (TPageViewer* v : current_->ViewerList) {
    v->ClearHistory();
    v->setHistoryMaxCount(count);
  }
}

void TFrameViewer::setVisitedMaxCount(int count) {
  // A negative count counts as 0; a limit of 0 also clears the marks already shown.
  visitedMaxCount_ = std::max(0, count);
  while (visitedLinks_.size() > visitedMaxCount_) visitedLinks_.removeLast();
  if (visitedMaxCount_ == 0) {
    for (TPageViewer* v : current_->ViewerList) {
      for (html::TFontObj* run : v->document().LinkList) run->Visited = false;
      v->paintPanel()->update();
    }
  }
}

// Options take effect only for viewers set up afterwards.
void TFrameViewer::setfvOptions(unsigned options) { options_ = options; }

void TFrameViewer::setDefBackground(const QColor& color) {
  defBackground_ = color;
  for (TPageViewer* v : current_->ViewerList) v->setDefBackground(color);
}

void TFrameViewer::setDefFontName(const QString& name) {
  defFontName_ = name;
  for (TPageViewer* v : current_->ViewerList) v->setDefFontName(name);
}

void TFrameViewer::setDefPreFontName(const QString& name) {
  defPreFontName_ = name;
  for (TPageViewer* v : current_->ViewerList) v->setDefPreFontName(name);
}

// Each viewer's whole document is selected for a moment to reuse `selectedText`, and the old
// selection is then put back; the texts are joined with newlines.
QString TFrameViewer::visibleText() const {
  QStringList parts;
  for (TPageViewer* v : current_->ViewerList) {
    html::TSectionList& doc = v->document();
    const int start = doc.Interaction->SelStart, end = doc.Interaction->SelEnd;
    doc.Interaction->SelStart = 0;
    doc.Interaction->SelEnd = doc.documentLength();
    parts.push_back(v->selectedText());
    doc.Interaction->SelStart = start;
    doc.Interaction->SelEnd = end;
  }
  return parts.join("\n");
}

}  // namespace lumora::viewer
