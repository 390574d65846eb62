// The page viewer: construction, loading a page into the document, its forms and its settings.
#include "viewer/page_viewer.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QPalette>
#include <algorithm>

#include "core/file_read.h"
#include "html/model/html_forms.h"
#include "html/parse/html_meta_refresh.h"
#include "html/parse/html_parser.h"
#include "image/gif_image.h"
#include "url/url_utils.h"
#include "viewer/form_controls.h"
#include "viewer/page_viewer_accessible.h"
#include "viewer/viewer_names.h"
#include "viewer/page_viewer_steps.h"

namespace lumora::viewer {

// Packs a colour the way the engine reads it: red in the low byte, then green, then blue, with
// alpha dropped. For example, QColor(0x12,0x34,0x56) gives 0x563412.
html::TColor toEngineColor(const QColor& color) {
  return static_cast<html::TColor>(color.red() | (color.green() << 8) | (color.blue() << 16));
}

// --- The viewer ---

TPageViewer::TPageViewer(QWidget* parent)
    : QWidget(parent),
      host_{&metrics_, &images_, &resources_, nullptr, html::kDefaultPixelsPerInch},
      document_(std::make_unique<html::TSectionList>(&host_)),
      borderPanel_(new QWidget(this)),
      panel_(new TPaintPanel(this)),
      vScroll_(new QScrollBar(Qt::Vertical, this)),
      hScroll_(new QScrollBar(Qt::Horizontal, this)) {
  setObjectName("TPageViewer");
  // The document's interaction state is the viewer's own member, so setNoSelect clearing the
  // selection there is seen by the document.
  document_->setInteraction(&interaction_);
  resize(150, 150);
  setFocusPolicy(Qt::StrongFocus);
  // The default background and font colours come from the palette's button roles until the owner
  // sets others.
  defBackground_ = palette().color(QPalette::Button);
  defFontColor_ = palette().color(QPalette::ButtonText);
  vScroll_->setSingleStep(kLineStep);
  hScroll_->setSingleStep(kHorizontalStep);
  // The scroll bars never take focus, so keys keep reaching the viewer.
  vScroll_->setFocusPolicy(Qt::NoFocus);
  hScroll_->setFocusPolicy(Qt::NoFocus);
  vScroll_->hide();
  hScroll_->hide();
  borderPanel_->lower();
  connect(vScroll_, &QScrollBar::valueChanged, this, [this](int y) { setScrollTop(y); });
  connect(hScroll_, &QScrollBar::valueChanged, this, [this](int) { panel_->update(); });
  hoverTimer_.setInterval(200);
  connect(&hoverTimer_, &QTimer::timeout, this, &TPageViewer::hoverTimerTick);
  animationTimer_.setInterval(20);
  connect(&animationTimer_, &QTimer::timeout, this, &TPageViewer::animationTick);
  panTimer_.setInterval(100);
  connect(&panTimer_, &QTimer::timeout, this, &TPageViewer::panStep);

  // Controls are placed at their page position minus this offset. The horizontal offset counts
  // only while its bar is shown, and is 0 otherwise.
  formControls_ = std::make_unique<QtFormControls>(
      panel_, [this] { return QPoint(hScroll_->isVisible() ? hScroll_->value() : 0, vScroll_->value()); },
      host_.PixelsPerInch);
  host_.Controls = formControls_.get();
  // Keys a form control does not use are passed back to the viewer's own key handling.
  formControls_->OnViewerKey = [this](QKeyEvent* event) { keyPressEvent(event); };
  // When focus moves into the form controls, any focused link is dropped and the panel repainted.
  formControls_->OnFocusChange = [this] {
    focusLink(nullptr);
    panel_->update();
  };

  connectDocumentEvents();
  // Clear puts a new viewer in the same empty state as a cleared one: default document settings,
  // hidden scroll bars, no selection.
  Clear();
  installPageViewerAccessibility();
}

TPageViewer::~TPageViewer() = default;

TPageAccessibleTree& TPageViewer::accessibleTree() {
  // The tree is built on first use. loadFile and LoadFromString call it only while accessibility
  // is active.
  if (!accessibleTree_) accessibleTree_ = std::make_unique<TPageAccessibleTree>(*this);
  return *accessibleTree_;
}

// The document tells the viewer what it meets while it is built, laid out and hovered.
void TPageViewer::connectDocumentEvents() {
  html::THtmlDocumentEvents& events = document_->Events;
  events.OnShowControl = [this](html::TFormControlObj& control) { showControl(control); };
  events.OnObjectClick = [this](html::TFormControlObj& control, const std::string& onClick) {
    emit OnObjectClick(this, &control, fromUtf8(onClick));
  };
  events.OnObjectFocus = [this](html::TFormControlObj& control, const std::string& attribute) {
    emit OnObjectFocus(this, &control, fromUtf8(attribute));
  };
  events.OnObjectBlur = [this](html::TFormControlObj& control, const std::string& attribute) {
    emit OnObjectBlur(this, &control, fromUtf8(attribute));
  };
  events.OnObjectChange = [this](html::TFormControlObj& control, const std::string& attribute) {
    emit OnObjectChange(this, &control, fromUtf8(attribute));
  };
  events.OnFileBrowse = [this](html::TFormControlObj& control, std::string& s) {
    QString text = fromUtf8(s);
    emit OnFileBrowse(this, &control, &text);
    s = utf8(text);
  };
  // Names met inside the document resolve the same way the viewer resolves links: base, then the
  // file, then the server root.
  events.OnExpandName = [this](const std::string& name) { return resolveLink(name).full(); };
  events.OnMeta = [this](const std::string& httpEq, const std::string& name, const std::string& content) {
    emit OnMeta(this, fromUtf8(httpEq), fromUtf8(name), fromUtf8(content));
    // Every meta is passed on first. Only one that parses as a refresh changes the delay and
    // target, and a later one replaces an earlier one.
    const std::optional<html::TMetaRefresh> refresh = html::parseMetaRefresh(httpEq, content);
    if (!refresh) return;
    // A page that refreshes itself at once would keep the viewer busy: a second at least.
    refreshDelay_ = std::max(1, refresh->Seconds);
    refreshUrl_ = fromUtf8(refresh->Target);
  };
  events.OnLink = [this](const std::string& rel, const std::string& rev, const std::string& href) {
    emit OnLink(this, fromUtf8(rel), fromUtf8(rev), fromUtf8(href));
  };
  events.OnSoundRequest = [this](const std::string& src, int loop, bool terminate) {
    emit OnSoundRequest(this, fromUtf8(src), loop, terminate);
  };
  events.OnBackgroundChange = [this] { panel_->update(); };
  // Pictures arriving after layout can change sizes, so the whole page is laid out again.
  events.OnImagesArrived = [this] { Relayout(); };
  document_->OnLinkStatesChanged = [this] {
    panel_->update();
    // The timer is started only when it is idle. animationTick stops it once no animated pictures
    // remain.
    if (!document_->AnimatedImages.empty() && !animationTimer_.isActive())
      animationTimer_.start();  // a picture under the mouse plays
  };
  document_->OnLayoutProgress = [this](int percent) { emit OnProgress(this, psRunning, percent); };
}

void TPageViewer::setProcessing(bool on) {
  // OnProcessing is emitted only on a change, so repeated calls raise no duplicate events.
  if (processing_ == on) return;
  processing_ = on;
  emit OnProcessing(this, on);
}

// --- Loading ---

void TPageViewer::LoadFromFile(const QString& FileName) { loadWithHistory(FileName, ftHTML, std::nullopt); }
void TPageViewer::LoadFromFile(const QString& FileName, std::string Text) {
  loadWithHistory(FileName, ftHTML, std::move(Text));
}
void TPageViewer::LoadTextDocument(const QString& FileName) { loadWithHistory(FileName, ftText, std::nullopt); }
void TPageViewer::LoadImageDocument(const QString& FileName) { loadWithHistory(FileName, ftImage, std::nullopt); }

void TPageViewer::loadWithHistory(const QString& fileName, THtmlFileType fileType, std::optional<std::string> text) {
  // Nothing happens while a load runs, or for an empty name. The old file, title, type, position
  // and form values are taken first, since the load replaces them.
  if (processing_ || fileName.isEmpty()) return;
  const QString oldFile = currentFile_, oldTitle = documentTitle_;
  const THtmlFileType oldType = fileType_;
  const int oldPosition = DocPosition();
  html::TSectionList::TFormValues forms = document_->SaveFormValues();
  if (text) loadFile(fileName, fileType, std::move(text));
  else LoadFile(fileName, fileType);
  // An entry is added only when the file or its type changed, so a jump within the same page adds
  // none. If the load throws, no entry is added.
  if (currentFile_ != oldFile || fileType_ != oldType)
    AddHistoryEntry(oldFile, oldTitle, oldType, std::move(forms), oldPosition);
}

// --- Forms ---

void TPageViewer::showControl(const html::TFormControlObj& control) {
  const int top = vScroll_->value(), height = pagePixels(panel_->height());
  // The view scrolls when the control's top is above it or within 20 pixels of its bottom, and the
  // control is then put half a view below the top. With the view at 100 and a height of 400, a
  // control at 490 scrolls the view to 290.
  if (control.TopValue < top || control.TopValue > top + height - 20) ScrollTo(control.TopValue - height / 2);
}

void TPageViewer::connectNotify(const QMetaMethod& signal) {
  QWidget::connectNotify(signal);
  // Connecting and disconnecting both decide again whether the document should build submissions
  // at all.
  if (signal == QMetaMethod::fromSignal(&TPageViewer::OnFormSubmit)) connectFormSubmit();
}

void TPageViewer::disconnectNotify(const QMetaMethod& signal) {
  QWidget::disconnectNotify(signal);
  if (signal == QMetaMethod::fromSignal(&TPageViewer::OnFormSubmit)) connectFormSubmit();
}

void TPageViewer::connectFormSubmit() {
  // With no listener left, the document's handler is cleared.
  if (!isSignalConnected(QMetaMethod::fromSignal(&TPageViewer::OnFormSubmit))) {
    document_->Events.OnFormSubmit = nullptr;
    return;
  }
  // The submission reaches the handler after the click or key that made it has been handled: the
  // handler may well load another page.
  document_->Events.OnFormSubmit = [this](const std::string& action, const std::string& target,
                                          const std::string& encType, const std::string& method,
                                          std::vector<std::string> results) {
    // The results are converted here, and the queued call carries its own copies of every string.
    QStringList lines;
    for (const std::string& line : results) lines.push_back(fromUtf8(line));
    QMetaObject::invokeMethod(
        this,
        [this, a = fromUtf8(action), t = fromUtf8(target), e = fromUtf8(encType), m = fromUtf8(method), lines] {
          emit OnFormSubmit(this, a, t, e, m, lines);
        },
        Qt::QueuedConnection);
  };
}

void TPageViewer::animationTick() {
  // With no animated picture left, the timer stops itself and LinkStatesChanged may start it
  // again.
  if (document_->AnimatedImages.empty()) {
    animationTimer_.stop();
    return;
  }
  // Each picture knows where it was last drawn on the panel.
  for (const auto& gif : document_->AnimatedImages)
    gif->AnimationTick([this](const core::TRect& r) { panel_->update(toPanel(r)); });
}

void TPageViewer::prepareLoad() {
  // The timer is stopped before the old document is cleared, so no tick reaches its pictures.
  animationTimer_.stop();
  // The cache limit is set on each load. After the old document is cleared, the cache ages its
  // entries and purges those past the limit.
  images_.Cache.SetCacheLimit(kImageCacheCount);
  clearDocument();
  images_.Cache.AgeAndPurge();
  // Style sheets that ask for the screen's width (@media (max-width: ...)) get the viewer's.
  host_.ViewportWidth = std::max(0, width() - frameThickness());
  host_.ViewportHeight = std::max(0, height() - frameThickness());
  // A page loaded before the viewer is on the screen (a path given at start-up) is read for a size the
  // viewer does not have yet: it is read again at its first size on the screen (see resizeEvent).
  parsedUnshown_ = !isVisible();
  // The option bits become link settings: links are underlined unless htNoLinkUnderline is set.
  document_->SetDefaults(utf8(defFontName_), utf8(defPreFontName_), marginWidth_, marginHeight_, html::kDefaultCharSet,
                         (options_ & htNoLinkUnderline) == 0, (options_ & htOverLinksActive) != 0,
                         toEngineColor(defBackground_), toEngineColor(defOverLinkColor_),
                         toEngineColor(defVisitedLinkColor_), toEngineColor(defHotSpotColor_),
                         toEngineColor(defFontColor_), defFontSize_);
  document_->ShowDummyCaret = (options_ & htShowDummyCaret) != 0;
  // The selection, caret and mouse-down state are reset, where -1 means none.
  selectionAnchor_ = 0;
  caret_ = -1;
  mouseDownPosition_ = -1;
}

void TPageViewer::parseDocument(THtmlFileType type, const QString& Name) {
  document_->DocumentPath = utf8(currentFile_);
  // Parsing takes progress from 0 to 75 percent, and layout continues from 75 (see finishParse).
  // For example, 300 of 1200 bytes read reports 18. A total of 0 reports nothing.
  document_->Events.OnParseProgress = [this](size_t read, size_t total) {
    if (total > 0)
      emit OnProgress(this, psRunning, static_cast<int>(75.0 * static_cast<double>(read) / static_cast<double>(total)));
  };
  // The reader's toggled details are handed over. Both loaders clear the list before a new page is
  // parsed.
  document_->ToggledDetails = toggledDetails_;
  if (type == ftHTML) {
    // Before HTML is parsed, a sound request with terminate set stops any playing sound.
    emit OnSoundRequest(this, QString(), 0, true);
    html::ParseHtmlText(documentSource_, *document_);
  } else if (type == ftText) {
    html::ParsePlainText(documentSource_, *document_);
  } else {
    // A picture as a page: one IMG whose source is the file.
    std::string name = utf8(Name);
    std::replace(name.begin(), name.end(), '"', '\'');
    html::ParseHtmlText("<IMG SRC=\"" + name + "\">", *document_);
  }
  document_->Events.OnParseProgress = nullptr;
}

void TPageViewer::LoadFile(const QString& FileName, THtmlFileType FileType) {
  loadFile(FileName, FileType, std::nullopt);
}

void TPageViewer::loadFile(const QString& fileName, THtmlFileType fileType, std::optional<std::string> given) {
  // The name may carry a #anchor. Only its file part is read, and the anchor is scrolled to after
  // layout.
  const std::string written = utf8(fileName);
  const url::ResolvedLink link = resolveLink(written);
  const QString destination = fromUtf8(link.anchor());
  // The refresh state is reset, so the previous page's refresh is not announced again for this
  // one.
  refreshDelay_ = 0;
  refreshUrl_.clear();
  std::string text;
  // Text from the caller is used as it is. For a picture only its existence is checked, since the
  // parsed IMG names the file.
  if (given) {
    text = std::move(*given);
  } else if (fileType != ftImage) {
    std::string error;
    std::optional<std::string> read = core::readRegularFile(link.path, core::kMaxPageBytes, &error);
    // A missing file throws before anything changes: the page, cursor and processing state stay as
    // they were.
    if (!read) throw EPageLoadError("Can't locate file: " + url::SplitAtHash(written).Name);
    text = std::move(*read);
  } else if (!link.exists) {
    throw EPageLoadError("Can't locate file: " + url::SplitAtHash(written).Name);
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  setProcessing(true);
  const QString oldFile = currentFile_;
  try {
    emit OnProgress(this, psStarting, 0);
    // Painting is held off while the old document is torn down and the new one built.
    setUpdatesEnabled(false);
    prepareLoad();
    currentFile_ = fromUtf8(link.path);
    fileType_ = fileType;
    documentSource_ = std::move(text);
    toggledDetails_.clear();
    emit OnParseBegin(this);
    parseDocument(fileType, currentFile_);
    finishParse();
    MarkVisitedLinks();
    // Without an anchor, or with one that is not found, a new file opens at its top-left. Loading
    // the same file again keeps its vertical position.
    if (destination.isEmpty() || !ScrollToAnchor(destination)) {
      if (currentFile_ != oldFile) {
        ScrollTo(0);
        setHorizontal(0);
      } else {
        ScrollTo(vScroll_->value());
      }
    }
  } catch (...) {
    setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
    emit OnProgress(this, psEnding, 100);
    setProcessing(false);
    throw;
  }
  setUpdatesEnabled(true);
  panel_->update();
  if (!document_->AnimatedImages.empty()) animationTimer_.start();
  QApplication::restoreOverrideCursor();
  emit OnProgress(this, psEnding, 100);
  setProcessing(false);
  if (QAccessible::isActive()) accessibleTree().pageLoaded();
  // processing_ is already false here, so a handler may load the refresh target at once without
  // being ignored.
  if (refreshDelay_ > 0) emit OnMetaRefresh(this, refreshDelay_, refreshUrl_);
}

void TPageViewer::LoadFromString(const std::string& Source, const QString& Reference) {
  if (processing_) return;
  const url::ResolvedLink link = resolveLink(utf8(Reference));
  const QString destination = fromUtf8(link.anchor());
  refreshDelay_ = 0;
  setProcessing(true);
  emit OnProgress(this, psStarting, 0);
  prepareLoad();
  const QString oldFile = currentFile_;
  // A reference to the same document leaves currentFile_ empty. Otherwise the path is kept with
  // its query.
  currentFile_ = link.sameDocument ? QString() : fromUtf8(link.path + link.query);
  fileType_ = ftHTML;
  documentSource_ = Source;
  toggledDetails_.clear();
  emit OnParseBegin(this);
  parseDocument(ftHTML, currentFile_);
  finishParse();
  MarkVisitedLinks();
  if (destination.isEmpty() || !ScrollToAnchor(destination)) {
    // Only a change of file scrolls to the top. The same name keeps the vertical position.
    if (currentFile_ != oldFile) ScrollTo(0);
  }
  panel_->update();
  emit OnProgress(this, psEnding, 100);
  setProcessing(false);
  if (QAccessible::isActive()) accessibleTree().pageLoaded();
  if (refreshDelay_ > 0) emit OnMetaRefresh(this, refreshDelay_, refreshUrl_);
}

void TPageViewer::finishParse() {
  documentTitle_ = QString::fromStdU16String(document_->Title);
  // A base given in the page wins, and otherwise the owner's base applies.
  base_ = document_->BaseUrl.empty() ? ownerBase_ : fromUtf8(document_->BaseUrl);
  baseTarget_ = fromUtf8(document_->BaseTarget);
  emit OnParseEnd(this);
  // Layout reports progress from 75 percent, after parsing's share. It is set back to 0 so that
  // later relayouts report from 0.
  document_->ProgressStart = 75;
  LayoutDocument();
  document_->ProgressStart = 0;
}

void TPageViewer::setResourceHosts(html::IImageHost* images, html::IResourceReader* resources) {
  // A null host restores the viewer's own file-based one.
  host_.Images = images != nullptr ? images : &images_;
  host_.Resources = resources != nullptr ? resources : &resources_;
}

void TPageViewer::Clear() {
  // Clear is ignored while a load runs. Otherwise it empties the page, its names, its title and
  // its source, and stops timers and sound.
  if (processing_) return;
  hoverTimer_.stop();
  animationTimer_.stop();
  clearDocument();
  document_->SetDefaults();
  base_.clear();
  ownerBase_.clear();
  baseTarget_.clear();
  documentTitle_.clear();
  documentSource_.clear();
  scrollHeight_ = maxWidth_ = 0;
  vScroll_->setRange(0, 0);
  vScroll_->hide();
  hScroll_->hide();
  selectionAnchor_ = 0;
  caret_ = -1;
  mouseDownPosition_ = -1;
  emit OnSoundRequest(this, QString(), 0, true);
  ArrangeScrollBars();
  panel_->update();
}

QString TPageViewer::ExpandName(const QString& Name) const { return fromUtf8(resolveLink(utf8(Name)).full()); }

url::ResolvedLink TPageViewer::resolveLink(std::string_view link) const {
  // A link resolves against the page's base, its file and the server root.
  return url::resolveLink(link, {utf8(base_), utf8(currentFile_), utf8(serverRoot_), {}});
}

// --- Settings ---

void TPageViewer::setDefBackground(const QColor& color) {
  // A background change is ignored during a load.
  if (processing_) return;
  defBackground_ = color;
  document_->SetBackgroundColor(toEngineColor(color));
  panel_->update();
}

void TPageViewer::setReadingTheme(const html::TReadingTheme& theme) {
  document_->Theme = theme;
  formControls_->setReadingTheme(theme);
  panel_->update();
}

void TPageViewer::setReaderFont(const QString& family, double points) {
  document_->ReaderFontName = utf8(family);
  // Nothing is laid out here, so the new font shows once the page is laid out again.
  document_->ReaderFontPoints = points;
}

void TPageViewer::setViewImages(bool view) {
  // No change, or a running load, does nothing. An empty document is not laid out.
  if (view == document_->ShowImages || processing_) return;
  document_->ShowImages = view;
  if (!document_->Items.empty()) Relayout();
}

void TPageViewer::setNoSelect(bool noSelect) {
  noSelect_ = noSelect;
  if (noSelect) {
    // Turning selection off clears any current selection at once.
    interaction_.SelStart = interaction_.SelEnd = -1;
    panel_->update();
  }
}

void TPageViewer::setScrollBars(TScrollStyle style) {
  if (style == scrollBars_) return;
  scrollBars_ = style;
  Relayout();
}

void TPageViewer::setBorderStyle(THTMLBorderStyle style) {
  borderStyle_ = style;
  ArrangeScrollBars();
}

void TPageViewer::sethtOptions(unsigned options) {
  // Only two flags reach the document at once. The link-underline setting is read at the next
  // load, in prepareLoad.
  options_ = options;
  document_->OverLinksActive = (options & htOverLinksActive) != 0;
  document_->ShowDummyCaret = (options & htShowDummyCaret) != 0;
}

void TPageViewer::setServerRoot(const QString& root) {
  serverRoot_ = root.trimmed();
  if (serverRoot_.endsWith('\\')) serverRoot_.chop(1);
}

}  // namespace lumora::viewer
