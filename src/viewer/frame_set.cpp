/*
 * Turns a viewed document into a tree of panels: a top frameset, nested framesets and frames, each
 * frame holding a page viewer or a further frameset. TFrameSet::LoadFromFile reads the document. A
 * frameset text goes through buildFrameSet, whose builder turns the parser's calls into AddFrame,
 * addSubFrameSet and FinishFrameSet on the set being filled. Then each child's LoadFrames loads
 * its page or recurses, MarkFixedBorders locks edges and RebuildFrameList gathers the frames.
 * Sizes flow from parseDimensions through computeSizes into Sizes, and ArrangeFrames places the
 * children and records the Edges that border drags move. The master set holds state every frame
 * updates: FrameNames, ViewerList, FrameList, FocusedViewer and NestingDepth.
 */
#include "viewer/frame_set.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cctype>
#include <cmath>

#include "html/model/html_frameset.h"
#include "html/parse/html_meta_refresh.h"
#include "url/link_resolver.h"
#include "url/url_utils.h"
#include "viewer/viewer_names.h"
#include "viewer/frame_viewer.h"

namespace lumora::viewer {

namespace {

// The frameset reader's calls, into a tree of panels.
class TBuilder : public html::IFrameSetBuilder {
 public:
  // current_ starts at the top set; addSubFrameSet descends into the new child and FinishFrameSet
  // climbs back through ParentSet, so the parser's nesting becomes the tree's nesting.
  explicit TBuilder(TSubFrameSet& Top) : top_(&Top), current_(&Top) {}
  void SetDimensions(const html::TAttributeList& Attributes) override { current_->SetDimensions(Attributes); }
  void addSubFrameSet() override { current_ = current_->addSubFrameSet(); }
  void AddFrame(const html::TAttributeList& Attributes, const std::string& DocumentName) override {
    current_->AddFrame(Attributes, fromUtf8(DocumentName));
  }
  void FinishFrameSet() override {
    current_->FinishFrameSet();
    // Climbing stops at top_: a frameset built inside a frame has the frame's own parent set as
    // ParentSet, so one more step would leave the tree being built.
    if (current_ != top_) current_ = current_->ParentSet;
  }
  void meta(const std::string& httpEq, const std::string& name, const std::string& content) override {
    (void)name;
    const std::optional<html::TMetaRefresh> refresh = html::parseMetaRefresh(httpEq, content);
    if (!refresh) return;
    // The refresh goes to the top set whatever the nesting level of the META; a delay of 0 seconds
    // still waits 1. An empty target is left for buildFrameSet, which makes it the document
    // itself.
    top_->RefreshSeconds = std::max(1, refresh->Seconds);
    if (!refresh->Target.empty()) top_->RefreshName = fromUtf8(refresh->Target);
  }

 private:
  TSubFrameSet* top_;
  TSubFrameSet* current_;
};

}  // namespace

// Reads at most kMaxDimensions comma-separated entries, skipping any stray characters. For example
// "100,2*,25%" gives [100, -2, -125], "" gives [-1] and "1," gives [1, -1], since a trailing comma
// opens one more empty entry.
std::vector<int> parseDimensions(const std::string& value) {
  std::vector<int> out;
  size_t i = 0;
  const size_t n = value.size();
  while (out.size() < static_cast<size_t>(kMaxDimensions)) {
    while (i < n && !std::isdigit(static_cast<unsigned char>(value[i])) && value[i] != '*' && value[i] != ',') ++i;
    // An entry with no digits before its comma or the end, including a bare "*", is a weight of 1.
    if (i >= n || value[i] == '*' || value[i] == ',') {
      out.push_back(-1);
      if (i < n && value[i] == '*') ++i;
    } else {
      long long v = 0;
      int digits = 0;
      while (i < n && std::isdigit(static_cast<unsigned char>(value[i]))) {
        // Capping at 1e9 on each step keeps v from overflowing; digits after the twentieth are
        // consumed but not added.
        if (digits < 20) v = std::min<long long>(v * 10 + (value[i] - '0'), 1000000000LL);
        ++digits;
        ++i;
      }
      // Zero counts as 1, so "0" is one pixel and "0*" a weight of 1.
      const long long count = std::max<long long>(1, v);
      while (i < n && value[i] != '%' && value[i] != '*' && value[i] != ',') ++i;
      // Weights cap at 99. Percentages are stored as -(100 + p) with p at most 900, so "25%"
      // becomes -125.
      if (i < n && value[i] == '*') out.push_back(-static_cast<int>(std::min<long long>(99, count)));
      else if (i < n && value[i] == '%') out.push_back(-static_cast<int>(std::min<long long>(1000, count + 100)));
      else out.push_back(static_cast<int>(std::min<long long>(count, 5000)));
    }
    while (i < n && value[i] != ',') ++i;
    // The text after the suffix up to the next comma is ignored. The end of the string ends the
    // list.
    if (i >= n) break;
    ++i;  // the comma
  }
  return out;
}

// Sums the pixel entries in P, the weights in R and the percentages in Q. D is the room left after
// the pixels. Percentages share up to Q% of the extent, and the weights split what remains. For
// example, [100, -2, -125] over 600 gives D 500, S min(150, 500) = 150 and unit (500 - 150) / 2 =
// 175, so the sizes are [100, 350, 150].
std::vector<int> computeSizes(const std::vector<int>& dimensions, int extent) {
  long long P = 0, Q = 0, R = 0;
  for (int d : dimensions) {
    if (d >= 0) P += d;
    else if (d > -100) R += -d;
    else Q += -d - 100;
  }
  const long long E = std::max(0, extent), D = E - P;
  std::vector<int> sizes;
  sizes.reserve(dimensions.size());
  if (D > 0) {
    // S is held to D, so percentages above 100 or too little room cannot take more than is left.
    // With no weights (R 0), the rest stays unassigned and ArrangeFrames stretches the sizes to
    // the extent anyway.
    const long long S = Q > 0 ? std::min(E * Q / 100, D) : 0;
    const long long unit = R > 0 ? (D - S) / R : 0;
    for (int d : dimensions) {
      if (d >= 0) sizes.push_back(d);
      else if (d > -100) sizes.push_back(static_cast<int>(-d * unit));
      else sizes.push_back(static_cast<int>((-d - 100) * S / Q));
    }
  } else {
    // With no room left, only the pixel entries get space, scaled down to fit: [300, 300, -1] over
    // 400 gives [200, 200, 0]. With no pixel entries every size is 0.
    for (int d : dimensions) sizes.push_back(d >= 0 && P > 0 ? static_cast<int>(d * E / P) : 0);
  }
  return sizes;
}

// --- TFrameBase ---

TFrameBase::TFrameBase(TFrameSet* Master, TSubFrameSet* Parent, QWidget* WidgetParent)
    : QWidget(WidgetParent), MasterSet(Master), ParentSet(Parent) {}

// A set without a master or a frame viewer sees zoom 1. This includes TFrameSet before its
// constructor sets MasterSet.
double TFrameBase::zoom() const { return MasterSet && MasterSet->FrameViewer ? MasterSet->FrameViewer->zoom() : 1; }

// --- TfvFrame ---

TfvFrame::TfvFrame(TFrameSet* Master, TSubFrameSet* Parent) : TFrameBase(Master, Parent, Parent) {
  setMouseTracking(true);
  RefreshTimer.setSingleShot(true);
  // A released frame sits in the history, so its timer does nothing. With other than one viewer,
  // the refresh loads into this frame alone. With one viewer, this frame is the whole page:
  // another file is loaded as a new document, and the same file (compared without case) reloads
  // the current one.
  connect(&RefreshTimer, &QTimer::timeout, this, [this] {
    if (Released) return;
    TFrameViewer* fv = MasterSet->FrameViewer;
    if (MasterSet->ViewerList.size() != 1) {
      fv->LoadFrameFile(*this, RefreshName, QString(), true, true);
    } else if (RefreshName.compare(MasterSet->CurrentFile, Qt::CaseInsensitive) != 0) {
      fv->LoadDocument(RefreshName);
    } else {
      fv->ReloadCurrent();
    }
  });
}

// Removes every name that points at this frame, its viewer and its FrameList entry, so the master
// keeps no pointer to it. The frameset it shows is skipped in the history loop because it is a
// child widget of this frame and goes with it.
TfvFrame::~TfvFrame() {
  if (MasterSet) {
    for (auto it = MasterSet->FrameNames.begin(); it != MasterSet->FrameNames.end();) {
      if (it->second == this) it = MasterSet->FrameNames.erase(it);
      else ++it;
    }
    if (Viewer) MasterSet->forgetViewer(Viewer);
    std::erase(MasterSet->FrameList, this);
  }
  // Nested framesets kept only by the local history go with the frame.
  for (const TFrameHistoryEntry& e : LocalHistory)
    if (e.FrameSet && e.FrameSet != FrameSet) delete e.FrameSet;
}

// At most 2 pixels, and only when the parent set has a border. It is zoomed only inside a frameset
// document: BorderSize 5 at zoom 1.5 gives lround(2 × 1.5) = 3, while around an ordinary page it
// stays 2.
int TfvFrame::bevel() const {
  const int b = ParentSet && ParentSet->BorderSize > 0 ? std::min(ParentSet->BorderSize, 2) : 0;
  const bool framesetDocument = ParentSet != MasterSet || (MasterSet && MasterSet->FramesetDocument);
  return framesetDocument ? static_cast<int>(std::lround(b * zoom())) : b;
}

void TfvFrame::arrange() {
  // A frame showing a nested frameset has no bevel. The set fills the frame and is laid out again
  // for the new size.
  const int b = FrameSet ? 0 : bevel();
  const QRect inner = rect().adjusted(b, b, -b, -b);
  if (Viewer) Viewer->setGeometry(inner);
  if (FrameSet) {
    FrameSet->setGeometry(rect());
    FrameSet->ArrangeFrames();
  }
}

void TfvFrame::resizeEvent(QResizeEvent*) { arrange(); }

void TfvFrame::paintEvent(QPaintEvent*) {
  const int b = FrameSet ? 0 : bevel();
  if (b <= 0) return;
  // A lowered bevel: shadow on the top and left, light on the bottom and right; its outer half (one line of
  // two) in the outer colours.
  QPainter p(this);
  const QPalette& pal = palette();
  const QRect r = rect();
  for (int i = 0; i < b; ++i) {
    const bool outer = i < (b + 1) / 2;
    p.setPen(pal.color(outer ? QPalette::Mid : QPalette::Dark));
    p.drawLine(r.left() + i, r.top() + i, r.right() - i, r.top() + i);
    p.drawLine(r.left() + i, r.top() + i, r.left() + i, r.bottom() - i);
    p.setPen(pal.color(outer ? QPalette::Light : QPalette::Midlight));
    p.drawLine(r.left() + i, r.bottom() - i, r.right() - i, r.bottom() - i);
    p.drawLine(r.right() - i, r.top() + i, r.right() - i, r.bottom() - i);
  }
}

void TfvFrame::mouseMoveEvent(QMouseEvent* event) {
  // Moves are passed to the parent set in its coordinates, so a border can be found while the
  // pointer is over a frame. A NoResize frame passes no moves, but it does pass presses and
  // releases.
  if (ParentSet && !NoResize) ParentSet->dragMove(mapTo(ParentSet, event->position().toPoint()));
}
void TfvFrame::mousePressEvent(QMouseEvent* event) {
  if (ParentSet && event->button() == Qt::LeftButton)
    ParentSet->dragPress(mapTo(ParentSet, event->position().toPoint()));
}
void TfvFrame::mouseReleaseEvent(QMouseEvent* event) {
  if (ParentSet && event->button() == Qt::LeftButton)
    ParentSet->dragRelease(mapTo(ParentSet, event->position().toPoint()));
}

// Safe to call repeatedly; it makes the viewer once. The viewer joins ViewerList, which the
// refresh timer counts and forgetViewer trims. arrange then fits it inside the bevel.
TPageViewer* TfvFrame::MakeViewer() {
  if (Viewer) return Viewer;
  Viewer = new TPageViewer(this);
  MasterSet->ViewerList.push_back(Viewer);
  MasterSet->FrameViewer->setUpViewer(*Viewer, *this);
  Viewer->show();
  arrange();
  return Viewer;
}

// Drops any nested frameset so that the viewer is what shows, then loads a short HTML page that
// names the file with its characters escaped.
void TfvFrame::showLoadError(const QString& name) {
  if (FrameSet) {
    delete FrameSet;
    FrameSet = nullptr;
  }
  MakeViewer();
  Viewer->LoadFromString("<p><img src=\"qw%&.bmp\" alt=\"Error\"> Can't load " + utf8(name.toHtmlEscaped()), Source);
}

// The history restarts with one entry for what the frame now shows. It takes the frame viewer's
// next sequence number, so entries from different frames can be ordered.
void TfvFrame::InitFrameHistory(const QString& Name, int Position) {
  LocalHistory.clear();
  LocalHistory.push_back({Name, FrameSet, Position, MasterSet->FrameViewer->nextSequence(), {}});
  LocalIndex = 0;
  emit MasterSet->FrameViewer->OnHistoryChange(MasterSet->FrameViewer);
}

void TfvFrame::LoadFrames() {
  // NestingDepth on the master is raised around the load, so a frameset found in a frame loads its
  // own frames one level deeper. At kMaxFrameNesting, frames stay empty, and an empty Source (such
  // as a self-referencing SRC) loads nothing.
  if (Source.isEmpty() || MasterSet->NestingDepth >= kMaxFrameNesting) return;
  TFrameViewer* fv = MasterSet->FrameViewer;
  const QString name = Source;
  ++MasterSet->NestingDepth;
  // A failed read throws EfvLoadError; any std::exception from loading shows the error page
  // instead. The depth is lowered after the catch, so it comes back down either way.
  try {
    std::optional<std::string> text;
    const bool image = isImageName(name), plain = isTextName(name);
    if (!image && !plain) {
      text = readPageFile(name);
      if (!text) throw EfvLoadError("Can't load " + utf8(name));
    }
    if (text && html::IsFramesetText(*text)) {
      // The nested set's widget parent is this frame, but its ParentSet is this frame's own parent
      // set.
      FrameSet = new TSubFrameSet(MasterSet, ParentSet, this);
      buildFrameSet(*FrameSet, *text, name);
      FrameSet->show();
      InitFrameHistory(Source, 0);
      for (TFrameBase* child : FrameSet->List) child->LoadFrames();
      bool first = false, last = false;
      FrameSet->MarkFixedBorders(first, last);
      // The refresh timer starts only when the frame viewer's options include fvMetaRefresh.
      if (FrameSet->RefreshSeconds > 0 && (fv->fvOptions() & fvMetaRefresh))
        FrameSet->RefreshTimer.start(FrameSet->RefreshSeconds * 1000);
      arrange();
    } else {
      MakeViewer();
      Viewer->setOwnerBase(MasterSet->Base);
      if (image) Viewer->LoadImageDocument(name);
      else if (plain) Viewer->LoadTextDocument(name);
      else Viewer->LoadFromFile(name + (Destination.isEmpty() ? QString() : "#" + Destination), std::move(*text));
      InitFrameHistory(Source, Viewer->DocPosition());
    }
  } catch (const std::exception&) {
    showLoadError(name);
  }
  --MasterSet->NestingDepth;
}

// The position and form values are saved before the viewer is cleared, for RestoreFrames. Released
// makes the refresh lambdas do nothing meanwhile.
void TfvFrame::ReleaseFrames() {
  RefreshTimer.stop();
  if (FrameSet) FrameSet->ReleaseFrames();
  if (Viewer) {
    SavedPosition = Viewer->DocPosition();
    SavedFormValues = Viewer->document().SaveFormValues();
    Viewer->Clear();
    if (MasterSet->FocusedViewer == Viewer) MasterSet->FocusedViewer = nullptr;
  }
  Released = true;
}

void TfvFrame::RestoreFrames(int Position) {
  if (!Source.isEmpty()) {
    if (FrameSet) {
      // -1 makes each nested frame return to its own SavedPosition.
      FrameSet->RestoreFrames(-1);
      bool first = false, last = false;
      FrameSet->MarkFixedBorders(first, last);
    } else if (Viewer) {
      Viewer->setOwnerBase(MasterSet->Base);
      try {
        if (isImageName(Source)) Viewer->LoadImageDocument(Source);
        else if (isTextName(Source)) Viewer->LoadTextDocument(Source);
        else Viewer->LoadFromFile(Source);
        Viewer->document().RestoreFormValues(SavedFormValues);
        SavedFormValues.clear();
        // A Position of 0 or more from the caller wins over the saved one. Saved form values are
        // used once and dropped.
        Viewer->setDocPosition(Position >= 0 ? Position : SavedPosition);
      } catch (const std::exception&) {
        showLoadError(Source);
      }
    }
  }
  Released = false;
}

// --- TSubFrameSet ---

TSubFrameSet::TSubFrameSet(TFrameSet* Master, TSubFrameSet* Parent, QWidget* WidgetParent)
    : TFrameBase(Master, Parent, WidgetParent) {
  // A nested set starts with the master's BorderSize. TFrameSet passes no master and sets its own
  // values afterwards.
  if (Master) BorderSize = Master->BorderSize;
  RefreshTimer.setSingleShot(true);
  // A set shown in a frame loads its target into that frame, split at "#". The master reloads the
  // document only while it is still the frame viewer's current frameset. Any other set does
  // nothing.
  connect(&RefreshTimer, &QTimer::timeout, this, [this] {
    if (Released || !MasterSet) return;
    TFrameViewer* fv = MasterSet->FrameViewer;
    if (auto* frame = qobject_cast<TfvFrame*>(parentWidget()); frame && this != MasterSet) {
      const url::NameAndDestination parts = url::SplitAtHash(utf8(RefreshName));
      fv->LoadFrameFile(*frame, fromUtf8(parts.Name), fromUtf8(parts.Destination), true, true);
    } else if (this == MasterSet && fv->currentFrameSet() == MasterSet) {
      fv->LoadDocument(RefreshName);
    }
  });
}

TSubFrameSet::~TSubFrameSet() { ClearFrames(); }

void TSubFrameSet::SetDimensions(const html::TAttributeList& Attributes) {
  // ROWS is read first; COLS replaces it only if ROWS gave at most one entry. The list text is
  // held in the attribute's Name.
  if (const html::TAttribute* rows = Attributes.find(html::RowsSy)) {
    Rows = true;
    Dimensions = parseDimensions(rows->Name);
  }
  if (const html::TAttribute* cols = Attributes.find(html::ColsSy); cols && Dimensions.size() <= 1) {
    Rows = false;
    Dimensions = parseDimensions(cols->Name);
  }
  if (this == MasterSet && !(MasterSet->FrameViewer->fvOptions() & fvNoBorder)) {
    const html::TAttribute* border = Attributes.find(html::BorderSy);
    if (!border) border = Attributes.find(html::FrameBorderSy);
    if (border) {
      // Borders are read only on the master, unless fvNoBorder is set. BevelWidth is 2 -
      // BorderSize, never negative: border 0 gives a bevel of 2, 1 gives 1, and 2 or more gives 0.
      BorderSize = std::clamp(border->Value, 0, 20);
      BevelWidth = std::max(2 - BorderSize, 0);
    } else {
      BorderSize = 2;
    }
  }
}

// SRC is resolved against the master's Base and the document's name, and its anchor becomes
// Destination. SCROLLING "no" in any case sets NoScroll, and the margins are clamped to 0..1000.
TfvFrame* TSubFrameSet::AddFrame(const html::TAttributeList& Attributes, const QString& DocumentName) {
  auto* frame = new TfvFrame(MasterSet, this);
  if (const html::TAttribute* name = Attributes.find(html::NameSy)) frame->Name = fromUtf8(name->Name);
  if (const html::TAttribute* src = Attributes.find(html::SrcSy)) {
    const url::ResolvedLink link =
        url::resolveLink(url::trimName(src->Name), {utf8(MasterSet->Base), utf8(DocumentName), {}, {}});
    frame->Destination = fromUtf8(link.anchor());
    // A frame without a name stays empty rather than showing its own frameset again.
    frame->Source = frame->OrigSource = link.sameDocument ? QString() : fromUtf8(link.path + link.query);
  }
  frame->NoResize = Attributes.find(html::NoResizeSy) != nullptr;
  if (const html::TAttribute* s = Attributes.find(html::ScrollingSy))
    frame->NoScroll = fromUtf8(s->Name).trimmed().compare("NO", Qt::CaseInsensitive) == 0;
  if (const html::TAttribute* m = Attributes.find(html::MarginWidthSy))
    frame->MarginWidth = std::clamp(m->Value, 0, 1000);
  if (const html::TAttribute* m = Attributes.find(html::MarginHeightSy))
    frame->MarginHeight = std::clamp(m->Value, 0, 1000);
  // Names are stored upper-cased. emplace leaves an existing key alone, so the first frame of a
  // name keeps it.
  if (!frame->Name.isEmpty()) MasterSet->FrameNames.emplace(frame->Name.toUpper(), frame);
  List.push_back(frame);
  frame->show();
  return frame;
}

TSubFrameSet* TSubFrameSet::addSubFrameSet() {
  auto* set = new TSubFrameSet(MasterSet, this, this);
  List.push_back(set);
  set->show();
  return set;
}

// Extra children get weight -1, and extra dimensions get unnamed empty frames, so List and
// Dimensions always end with equal sizes. For example, COLS "1*,1*,1*" with one FRAME adds two
// empty frames.
void TSubFrameSet::FinishFrameSet() {
  while (List.size() > Dimensions.size()) Dimensions.push_back(-1);
  while (List.size() < Dimensions.size()) {
    auto* frame = new TfvFrame(MasterSet, this);
    List.push_back(frame);
    frame->show();
  }
  ComputeSizes();
}

void TSubFrameSet::ClearFrames() {
  RefreshTimer.stop();
  // List is moved out and cleared before the children are deleted, so their destructors, which
  // prune the master's lists, never meet a List that still holds them.
  const std::vector<TFrameBase*> children = std::move(List);
  List.clear();
  for (TFrameBase* child : children) delete child;
  Dimensions.clear();
  FixedEdges.clear();
  Sizes.clear();
  Edges.clear();
  Rows = false;
  Base.clear();
  BaseTarget.clear();
}

// Only the master is inset by its bevel. The extent is divided by zoom so that Sizes are page
// pixels: 1200 pixels at zoom 2 are sized as 600.
void TSubFrameSet::ComputeSizes() {
  const int b = this == MasterSet ? BevelWidth : 0;
  const QRect r = rect().adjusted(b, b, -b, -b);
  // Sized in the page's pixels; ArrangeFrames spreads the sizes over the extent on the screen.
  Sizes = computeSizes(Dimensions, static_cast<int>(std::lround((Rows ? r.height() : r.width()) / zoom())));
  Total = 0;
  for (int s : Sizes) Total += s;
  ArrangeFrames();
}

void TSubFrameSet::ArrangeFrames() {
  const int b = this == MasterSet ? BevelWidth : 0;
  const QRect r = rect().adjusted(b, b, -b, -b);
  const int extent = Rows ? r.height() : r.width();
  Edges.assign(List.size() + 1, 0);
  long long offset = 0;
  for (size_t i = 0; i < List.size(); ++i) {
    // Each child gets Sizes[i] × extent / Total, so zoom and any pixels left unassigned are spread
    // in proportion. Sizes [100, 350, 150] over 1200 give 200, 700 and 300, and Edges [0, 200,
    // 900, 1200]. A Total of 0 gives every child zero size.
    const long long size = Total > 0 && i < Sizes.size() ? static_cast<long long>(Sizes[i]) * extent / Total : 0;
    const QRect place = Rows ? QRect(r.left(), r.top() + static_cast<int>(offset), r.width(), static_cast<int>(size))
                             : QRect(r.left() + static_cast<int>(offset), r.top(), static_cast<int>(size), r.height());
    List[i]->setGeometry(place);
    offset += size;
    Edges[i + 1] = static_cast<int>(offset);
  }
}

void TSubFrameSet::resizeEvent(QResizeEvent*) { ComputeSizes(); }

// Every frame is arranged and repainted even if its size did not change, because its bevel depends
// on zoom. Nested sets follow, whether they sit in frames or directly in sets.
void TSubFrameSet::followZoom() {
  ComputeSizes();
  for (TFrameBase* child : List) {
    if (auto* frame = dynamic_cast<TfvFrame*>(child)) {
      frame->arrange();  // a frame that keeps its size has a new bevel all the same
      frame->update();
      if (frame->FrameSet) frame->FrameSet->followZoom();
    } else if (auto* set = dynamic_cast<TSubFrameSet*>(child)) {
      set->followZoom();
    }
  }
}

void TSubFrameSet::paintEvent(QPaintEvent*) {
  // Only the master draws, and only with a bevel: one dark outline around the whole set.
  if (this != MasterSet || BevelWidth <= 0) return;
  QPainter p(this);
  p.setPen(palette().color(QPalette::Dark));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// Edge i starts child i and edge i + 1 ends it. A NoResize frame fixes both of its edges, and a
// nested set passes up whether its own outer edges are fixed. For three frames with a NoResize
// middle, FixedEdges is [F, T, T, F].
void TSubFrameSet::MarkFixedBorders(bool& FirstFixed, bool& LastFixed) {
  FixedEdges.assign(List.size() + 1, false);
  for (size_t i = 0; i < List.size(); ++i) {
    bool first = false, last = false;
    if (auto* frame = dynamic_cast<TfvFrame*>(List[i])) {
      if (frame->FrameSet) frame->FrameSet->MarkFixedBorders(first, last);
      else first = last = frame->NoResize;
    } else if (auto* set = dynamic_cast<TSubFrameSet*>(List[i])) {
      set->MarkFixedBorders(first, last);
    }
    if (first) FixedEdges[i] = true;
    if (last) FixedEdges[i + 1] = true;
  }
  FirstFixed = !FixedEdges.empty() && FixedEdges.front();
  LastFixed = !FixedEdges.empty() && FixedEdges.back();
}

void TSubFrameSet::LoadFrames() {
  for (TFrameBase* child : List) child->LoadFrames();
}

void TSubFrameSet::RestoreFrames(int Position) {
  for (TFrameBase* child : List) child->RestoreFrames(Position);
  Released = false;
}

void TSubFrameSet::ReleaseFrames() {
  RefreshTimer.stop();
  for (TFrameBase* child : List) child->ReleaseFrames();
  Released = true;
}

void TSubFrameSet::collectFrames(std::vector<TfvFrame*>& frames) const {
  for (TFrameBase* child : List) {
    if (auto* frame = dynamic_cast<TfvFrame*>(child)) {
      frames.push_back(frame);
      if (frame->FrameSet) frame->FrameSet->collectFrames(frames);
    } else if (auto* set = dynamic_cast<TSubFrameSet*>(child)) {
      set->collectFrames(frames);
    }
  }
}

int TSubFrameSet::nearestEdge(int coordinate) const {
  int best = -1, distance = 0;
  for (size_t i = 1; i + 1 < Edges.size(); ++i) {
    const int d = std::abs(coordinate - Edges[i]);
    // Only inner edges are candidates. On a tie the lower edge is kept unless the pointer is at or
    // past the later one, which happens only when two edges coincide; then the later index wins.
    if (best < 0 || d < distance || (d == distance && coordinate >= Edges[i])) {
      best = static_cast<int>(i);
      distance = d;
    }
  }
  // The reach is lround(4 × zoom) pixels, for example 6 at zoom 1.5. Farther away gives -1.
  return best < 0 || distance > std::lround(4 * zoom()) ? -1 : best;
}

bool TSubFrameSet::dragMove(const QPoint& point) {
  const int c = Rows ? point.y() : point.x();
  // While dragging, only Edges moves. The edge stays one pixel inside its neighbours, and std::max
  // keeps the clamp valid when they are too close. Sizes change on release.
  if (dragEdge_ > 0) {
    const int low = Edges[static_cast<size_t>(dragEdge_ - 1)] + 1, high = Edges[static_cast<size_t>(dragEdge_ + 1)] - 1;
    Edges[static_cast<size_t>(dragEdge_)] = std::clamp(c, low, std::max(low, high));
    return true;
  }
  const int edge = nearestEdge(c);
  const bool movable =
      edge > 0 && (static_cast<size_t>(edge) >= FixedEdges.size() || !FixedEdges[static_cast<size_t>(edge)]);
  // The children get the same cursor because the pointer is usually over one of them.
  setCursor(movable ? (Rows ? Qt::SplitVCursor : Qt::SplitHCursor) : Qt::ArrowCursor);
  for (TFrameBase* child : List) child->setCursor(cursor());
  return movable;
}

bool TSubFrameSet::dragPress(const QPoint& point) {
  const int c = Rows ? point.y() : point.x();
  // A drag starts only on a movable inner edge. An edge beyond FixedEdges, before any marking,
  // counts as movable.
  const int edge = nearestEdge(c);
  if (edge <= 0 || (static_cast<size_t>(edge) < FixedEdges.size() && FixedEdges[static_cast<size_t>(edge)]))
    return false;
  dragEdge_ = edge;
  return true;
}

bool TSubFrameSet::dragRelease(const QPoint& point) {
  if (dragEdge_ <= 0) return false;
  dragMove(point);
  const int last = Edges.back();
  // Edge gaps are turned back into page-pixel Sizes with Total unchanged: Total 600 and Edges [0,
  // 300, 900, 1200] give Sizes [150, 300, 150].
  if (last > 0) {
    for (size_t i = 0; i < Sizes.size() && i + 1 < Edges.size(); ++i)
      Sizes[i] = static_cast<int>(static_cast<long long>(Edges[i + 1] - Edges[i]) * Total / last);
  }
  dragEdge_ = -1;
  ArrangeFrames();
  update();
  return true;
}

// --- TFrameSet ---

TFrameSet::TFrameSet(TFrameViewer* Viewer, QWidget* WidgetParent)
    : TSubFrameSet(nullptr, nullptr, WidgetParent), FrameViewer(Viewer) {
  // The base class got no master, because this object was not yet built, so MasterSet is set here.
  MasterSet = this;
  const bool noBorder = Viewer->fvOptions() & fvNoBorder;
  BevelWidth = noBorder ? 0 : 2;
  BorderSize = noBorder ? 0 : 2;
}

void TFrameSet::LoadFromFile(const QString& Name, const QString& Destination) {
  // ClearFrames deletes the children first, and their destructors prune the lists that are then
  // emptied.
  ClearFrames();
  FrameNames.clear();
  ViewerList.clear();
  FrameList.clear();
  FocusedViewer = nullptr;
  NestingDepth = 0;
  FramesetDocument = false;
  CurrentFile = FrameViewer->ExpandName(Name);
  DocumentTitle.clear();
  std::optional<std::string> text;
  if (!isImageName(CurrentFile) && !isTextName(CurrentFile)) text = readPageFile(CurrentFile);
  if (text && html::IsFramesetText(*text)) {
    FramesetDocument = true;
    const html::TFrameSetDocument doc = buildFrameSet(*this, *text, CurrentFile);
    DocumentTitle = QString::fromStdU16String(doc.Title);
    for (TFrameBase* child : List) child->LoadFrames();
    bool first = false, last = false;
    MarkFixedBorders(first, last);
    RebuildFrameList();
    if (RefreshSeconds > 0 && (FrameViewer->fvOptions() & fvMetaRefresh)) RefreshTimer.start(RefreshSeconds * 1000);
    return;
  }
  // A page that is not a frameset becomes one frame. FinishFrameSet gives it the single weight -1,
  // since ClearFrames emptied Dimensions.
  auto* frame = new TfvFrame(this, this);
  frame->Source = frame->OrigSource = CurrentFile;
  frame->Destination = Destination.startsWith('#') ? Destination.mid(1) : Destination;
  List.push_back(frame);
  frame->show();
  // This runs before the throw below, so even a failed load leaves one frame in place.
  FinishFrameSet();
  // A single page that cannot be read is the caller's error, not an error page.
  if (!text && !isImageName(CurrentFile) && !isTextName(CurrentFile))
    throw EfvLoadError("Can't locate file: " + utf8(Name));
  frame->MakeViewer();
  TPageViewer* v = frame->Viewer;
  if (isImageName(CurrentFile)) v->LoadImageDocument(CurrentFile);
  else if (isTextName(CurrentFile)) v->LoadTextDocument(CurrentFile);
  else
    v->LoadFromFile(CurrentFile + (frame->Destination.isEmpty() ? QString() : "#" + frame->Destination),
                    std::move(*text));
  frame->InitFrameHistory(CurrentFile, v->DocPosition());
  DocumentTitle = v->DocumentTitle();
  BaseTarget = v->BaseTarget();
  RebuildFrameList();
}

void TFrameSet::RebuildFrameList() {
  FrameList.clear();
  collectFrames(FrameList);
}

// Removes every name entry that points at a frame below set, whatever the name.
void TFrameSet::removeNames(const TSubFrameSet& set) {
  std::vector<TfvFrame*> frames;
  set.collectFrames(frames);
  for (auto it = FrameNames.begin(); it != FrameNames.end();) {
    if (std::find(frames.begin(), frames.end(), it->second) != frames.end()) it = FrameNames.erase(it);
    else ++it;
  }
}

// Existing names keep their frames, because emplace does not overwrite.
void TFrameSet::addNames(const TSubFrameSet& set) {
  std::vector<TfvFrame*> frames;
  set.collectFrames(frames);
  for (TfvFrame* f : frames)
    if (!f->Name.isEmpty()) FrameNames.emplace(f->Name.toUpper(), f);
}

void TFrameSet::forgetViewer(TPageViewer* viewer) {
  std::erase(ViewerList, viewer);
  if (FocusedViewer == viewer) FocusedViewer = nullptr;
}

void TFrameSet::DropForwardEntries() {
  RebuildFrameList();
  for (TfvFrame* f : FrameList) {
    // Entries before LocalIndex are ahead of the current one. Their nested framesets are deleted,
    // except the one the frame shows.
    if (f->LocalIndex <= 0) continue;
    for (int i = 0; i < f->LocalIndex; ++i) {
      TSubFrameSet* set = f->LocalHistory[i].FrameSet;
      if (set && set != f->FrameSet) delete set;
    }
    // For example, with LocalIndex 2, entries 0 and 1 go and the old entry 2 becomes entry 0.
    f->LocalHistory.erase(f->LocalHistory.begin(), f->LocalHistory.begin() + f->LocalIndex);
    f->LocalIndex = 0;
  }
}

html::TFrameSetDocument buildFrameSet(TSubFrameSet& set, const std::string& text, const QString& fileName) {
  TBuilder builder(set);
  html::TFrameSetDocument doc = html::ParseFramesetText(builder, text, utf8(fileName));
  set.Base = fromUtf8(doc.Base);
  set.BaseTarget = fromUtf8(doc.BaseTarget);
  // If the parser left the set without children, FinishFrameSet still runs, so empty frames fill
  // its Dimensions.
  if (set.List.empty()) set.FinishFrameSet();
  // The refresh target of a frameset, as a file; without one it reloads itself.
  if (set.RefreshSeconds > 0) {
    // With no target, the refresh reloads the file itself.
    const std::string target = utf8(set.RefreshName.isEmpty() ? fileName : set.RefreshName);
    const url::ResolvedLink link = url::resolveLink(target, {{}, utf8(fileName), {}, {}});
    set.RefreshName = fromUtf8(link.full());
    // A target that does not exist turns the refresh off, so no timer is ever started.
    if (!link.exists) set.RefreshSeconds = 0;
  }
  return doc;
}

}  // namespace lumora::viewer
