/*
 * Builds the help window, the page viewer it uses for the topics of one compiled help file, and a
 * wrapper that lets the window serve as the router's HTML help viewer. THelpPageViewer reads every
 * topic, picture and style sheet from below the publication's source path through readInside, and
 * its Images and Resources hosts call back into it. THelpWindow opens a publication and hands it
 * to the viewer, the topics panel and, while the Search tab shows, the search panel. It keeps a
 * list of shown topics with an index into it for Back and Forward. THelpWindowViewer splits the
 * router's "file::topic" text and maps each HH_ command onto openFile, the tabs, showTopic or a
 * tooltip.
 */
#include "app/help_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>

#include <vector>

#include "app/icons.h"
#include "app/search_panel.h"
#include "core/file_read.h"
#include "core/paths.h"
#include "help/chm_file.h"
#include "publication/publication.h"
#include "help/chm_system.h"
#include "help/help_names.h"
#include "help/help_sitemap.h"
#include "html/html_host.h"
#include "image/image_loader.h"
#include "skin/ui/message_box.h"
#include "url/link_resolver.h"
#include "url/url_utils.h"
#include "viewer/viewer_names.h"
#include "viewer/zoom_control.h"

namespace lumora::app {

using viewer::fromUtf8;
using viewer::utf8;

// --- Topics from inside the help file ---

class THelpPageViewer::Images : public html::IImageHost {
 public:
  // Holds only a reference; the owning viewer owns this host through images_, so the host never
  // outlives it.
  explicit Images(const THelpPageViewer& owner) : owner_(owner) {}
  // When the object is not inside the help file, the answer goes back with no image and with the
  // transparency that was asked for.
  html::TImageAnswer requestImage(const std::string& source, int transparency) override {
    html::TImageAnswer answer;
    answer.Transparency = transparency;
    // "a.png?v=2" is the picture a.png.
    if (const auto bytes = owner_.readInside(url::splitLink(source).name)) {
      answer.Image = image::ReadImageStream(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(),
                                            answer.Transparency, answer.Mask);
    }
    return answer;
  }
  // Nothing is kept by this host between requests, so there is nothing to release.
  void releaseImage(const std::string&) override {}

 private:
  const THelpPageViewer& owner_;
};

class THelpPageViewer::Resources : public html::IResourceReader {
 public:
  explicit Resources(const THelpPageViewer& owner) : owner_(owner) {}
  // Style sheets and other resources come from inside the help file just as pictures do; the error
  // text names the url as written, query included, although the read used the name without it.
  std::optional<std::string> readResource(const std::string& url, html::TResourceKind, std::string& error) override {
    std::optional<std::string> bytes = owner_.readInside(url::splitLink(url).name);
    if (!bytes) error = "Can't locate file: " + url;
    return bytes;
  }

 private:
  const THelpPageViewer& owner_;
};

THelpPageViewer::THelpPageViewer(QWidget* parent)
    : viewer::TPageViewer(parent),
      images_(std::make_unique<Images>(*this)),
      resources_(std::make_unique<Resources>(*this)) {
  setObjectName("TopicViewer");
  // The hosts exist before this call because the member initializers ran first, so the base viewer
  // never gets a dangling pointer.
  setResourceHosts(images_.get(), resources_.get());
}

THelpPageViewer::~THelpPageViewer() {
  // The document lets its pictures go through the hosts while it is destroyed.
  Clear();
  // Detached after Clear, so no request can reach hosts that are about to be destroyed with this
  // object.
  setResourceHosts(nullptr, nullptr);
}

// Only names rooted at '/' are read, and a '#part' is cut off; the name is appended to the source
// path, so '/img/a.png' with source '/tmp/x' reads '/tmp/x/img/a.png', up to kMaxChmObjectBytes.
std::optional<std::string> THelpPageViewer::readInside(std::string_view name) const {
  if (file_ == nullptr || name.empty() || name.front() != '/') return std::nullopt;
  return core::readRegularFile(file_->source() + std::string(url::SplitAtHash(name).Name), help::kMaxChmObjectBytes);
}

// The page and the base viewer's history are cleared first, so no topic of the old file stays
// shown or reachable.
void THelpPageViewer::setHelpFile(std::shared_ptr<publication::TPublication> file) {
  Clear();
  ClearHistory();
  file_ = std::move(file);
}

// resolveTopicName gives a name inside the file, relative to the current topic, or empty for a
// link that leaves the file; empty keeps the link as written and marks it external. sameDocument
// holds for a link with no name part, such as '#part'.
url::ResolvedLink THelpPageViewer::resolveLink(std::string_view link) const {
  const std::string inside = help::resolveTopicName(link, utf8(CurrentFile()));
  url::LinkParts parts = url::splitLink(inside.empty() ? link : inside);
  url::ResolvedLink r;
  r.sameDocument = url::splitLink(link).name.empty();
  r.external = inside.empty();
  r.exists = !r.external && file_ != nullptr && !parts.name.empty() && parts.name.front() == '/' &&
             core::findCaseInsensitive(file_->source() + parts.name).regularFile;
  r.path = std::move(parts.name);
  r.query = std::move(parts.query);
  r.fragment = std::move(parts.fragment);
  return r;
}

// Only topics inside the file load; an external link or a missing object throws with the written
// name minus its '#part'. Pictures are wrapped in an IMG page with double quotes turned into
// single ones, so the name cannot close the SRC attribute.
void THelpPageViewer::LoadFile(const QString& FileName, viewer::THtmlFileType FileType) {
  const std::string written = utf8(FileName);
  const url::ResolvedLink link = resolveLink(written);
  const QString inside = fromUtf8(link.path + link.query);
  const std::optional<std::string> bytes = !link.external ? readInside(link.path) : std::nullopt;
  if (!bytes) throw viewer::EPageLoadError("Can't locate file: " + url::SplitAtHash(written).Name);
  const QString reference = fromUtf8(link.full());
  if (FileType == viewer::ftImage || viewer::isImageName(inside)) {
    QString quoted = inside;
    quoted.replace('"', '\'');
    LoadFromString("<IMG SRC=\"" + utf8(quoted) + "\">", reference);
  } else {
    LoadFromString(*bytes, reference);
  }
}

// --- The window ---

THelpWindow::THelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("HelpWindow");
  setWindowTitle("Help");
  setWindowIcon(applicationIcon());
  resize(820, 560);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  auto* buttons = new QHBoxLayout;
  BackButton = new QToolButton(this);
  BackButton->setObjectName("BackButton");
  BackButton->setText("Back");
  BackButton->setIcon(toolbarIcon(Back));
  BackButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  ForwardButton = new QToolButton(this);
  ForwardButton->setObjectName("ForwardButton");
  ForwardButton->setText("Forward");
  ForwardButton->setIcon(toolbarIcon(Next));
  ForwardButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  buttons->addWidget(BackButton);
  buttons->addWidget(ForwardButton);
  buttons->addStretch(1);
  ZoomLabel = new QLabel(this);
  ZoomLabel->setObjectName("ZoomLabel");
  ZoomLabel->setVisible(false);
  buttons->addWidget(ZoomLabel);
  layout->addLayout(buttons);

  auto* splitter = new QSplitter(Qt::Horizontal, this);
  Topics = new TTopicsPanel(splitter);
  Tabs = Topics->Tabs;
  ContentsTree = Topics->ContentsTree;
  IndexFilter = Topics->IndexFilter;
  IndexList = Topics->IndexList;
  TopicViewer = new THelpPageViewer(splitter);
  TopicViewer->setDefBackground(Qt::white);
  TopicViewer->setDefFontName("Times New Roman");
  TopicViewer->setDefPreFontName("Courier New");
  splitter->addWidget(Topics);
  splitter->addWidget(TopicViewer);
  // Only the topic viewer grows with the window; the panel keeps its width.
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({230, 590});
  layout->addWidget(splitter, 1);

  Zoom = new viewer::TZoomControl(this);
  Zoom->followWheel(*TopicViewer);
  // The zoom arrives as a percent and the viewer takes a factor, so 150 becomes 1.5.
  connect(Zoom, &viewer::TZoomControl::OnZoomChange, this, [this](int percent) {
    TopicViewer->setZoom(percent / 100.0);
    ZoomLabel->setText(QString::number(percent) + "%");
    ZoomLabel->setVisible(percent != viewer::kZoomDefault);
  });

  connect(BackButton, &QToolButton::clicked, this, &THelpWindow::goBack);
  connect(ForwardButton, &QToolButton::clicked, this, &THelpWindow::goForward);
  connect(Topics, &TTopicsPanel::topicChosen, this, [this](const QString& topic) { showTopic(topic); });
  // The help file searched as a whole, as the main window searches a publication.
  Search = new TSearchPanel;
  Search->setObjectName("HelpSearch");
  Tabs->addTab(Search, "Search");
  // The search panel gets the publication only when its tab is shown; openFile updates it only
  // while it is already showing.
  connect(Tabs, &QTabWidget::currentChanged, this, [this](int index) {
    if (Tabs->widget(index) != Search) return;
    Search->setPublication(file_);
    Search->focusQuery();
  });
  connect(Search, &TSearchPanel::resultChosen, this, [this](const QString& page) {
    // Results name pages by their path below the help file; topics are names inside it.
    if (file_ == nullptr || !page.startsWith(fromUtf8(file_->source()))) return;
    if (!showTopic(page.mid(static_cast<int>(fromUtf8(file_->source()).size())))) return;
    // The searched words are marked, and the view moves to a mark only when the topic loaded and
    // at least one word was found.
    if (TopicViewer->markWords(Search->markWords()) > 0) TopicViewer->nextMark(false);
  });
  // Links between topics go through the window, so they join its history; a link that leads out of the
  // help file is not followed (no other program is started).
  connect(TopicViewer, &viewer::TPageViewer::OnHotSpotClick, this, [this](QObject*, const QString& url, bool* handled) {
    const url::ResolvedLink link = TopicViewer->resolveLink(utf8(url));
    // A link within the page is left to the viewer; every other click is handled here, and an
    // external one is simply dropped.
    if (link.sameDocument) return;
    *handled = true;
    if (!link.external) showTopic(fromUtf8(link.full()));
  });
  updateButtons();
}

THelpWindow::~THelpWindow() = default;

bool THelpWindow::openFile(const QString& File) {
  // The URL form becomes a local path before the comparison, so the same file written two ways is
  // opened only once.
  const QString path = fromUtf8(url::localFileName(url::UrlToDosPath(utf8(File))).string());
  if (file_ != nullptr && path == fileName_) return true;
  std::shared_ptr<publication::TPublication> file;
  try {
    file = publication::TPublication::openHelpFile(utf8(path));
  } catch (const publication::EPublicationError& e) {
    // The error box has the window as parent only while it is visible; nothing has changed yet
    // when false is returned.
    skin::showErrorMessage(isVisible() ? this : nullptr, QString::fromStdString(e.what()));
    return false;
  }
  file_ = std::move(file);
  fileName_ = path;
  if (Tabs->currentWidget() == Search) Search->setPublication(file_);
  TopicViewer->setHelpFile(file_);
  history_.clear();
  // -1 means no topic shown yet; currentTopic then returns empty and both buttons are disabled.
  index_ = -1;
  setWindowTitle(file_->title().empty() ? QStringLiteral("Help") : fromUtf8(file_->title()));
  fillLists();
  updateButtons();
  return true;
}

// Needs file_ set; openFile calls this only after assigning it.
void THelpWindow::fillLists() { Topics->fill(file_->contentsText(), file_->indexText(), file_->lcid()); }

QString THelpWindow::currentTopic() const { return index_ >= 0 ? history_[index_] : QString(); }

bool THelpWindow::loadTopic(const QString& topic) {
  // The contents tree's selection follows only a topic that was actually shown.
  const bool loaded = skin::runGuarded([&] { TopicViewer->LoadFromFile(topic); });
  if (loaded) Topics->selectTopic(topic);
  return loaded;
}

bool THelpWindow::showTopic(const QString& Topic) {
  if (file_ == nullptr) return false;
  // The default topic as a name inside the file ("/topic.htm").
  const std::string start = file_->startPage();
  // The start page is a full path below the source; its remainder is the default topic, e.g.
  // source '/tmp/x' and start '/tmp/x/index.htm' give '/index.htm'. A start page no longer than
  // the source gives none, and showTopic fails.
  const std::string defaultTopic = start.size() > file_->source().size() ? start.substr(file_->source().size()) : "";
  QString topic = Topic.isEmpty() || Topic == "/" ? fromUtf8(defaultTopic)
                                                  : fromUtf8(help::resolveTopicName(utf8(Topic), utf8(currentTopic())));
  if (topic.isEmpty() || !loadTopic(topic)) return false;
  // Showing the current topic again adds no history entry.
  if (index_ >= 0 && history_[index_] == topic) return true;
  while (history_.size() > index_ + 1) history_.removeLast();
  history_ << topic;
  index_ = static_cast<int>(history_.size()) - 1;
  updateButtons();
  return true;
}

void THelpWindow::goBack() {
  if (!canGoBack()) return;
  // The index moves only when the older topic loads, so a failed load leaves the position
  // unchanged.
  if (loadTopic(history_[index_ - 1])) --index_;
  updateButtons();
}

void THelpWindow::goForward() {
  if (!canGoForward()) return;
  if (loadTopic(history_[index_ + 1])) ++index_;
  updateButtons();
}

void THelpWindow::updateButtons() {
  BackButton->setEnabled(canGoBack());
  ForwardButton->setEnabled(canGoForward());
}

void THelpWindow::showContentsTab() { Topics->showContentsTab(); }

void THelpWindow::showIndexTab(const QString& keyword) { Topics->showIndexTab(keyword); }

// The list name is resolved without a current topic, read from the file, converted to UTF-8 with
// the file's locale id and parsed into id-to-text pairs; any failed step gives an empty string.
QString THelpWindow::popupText(const QString& name, const QString& idName) const {
  if (file_ == nullptr) return {};
  const std::optional<std::string> bytes = TopicViewer->readInside(help::resolveTopicName(utf8(name), ""));
  if (!bytes) return {};
  const auto texts = help::parsePopupTexts(help::helpTextToUtf8(*bytes, file_->lcid()));
  const auto found = texts.find(utf8(idName));
  return found == texts.end() ? QString() : fromUtf8(found->second);
}

// --- The window as the router's viewer ---

namespace {

// Owns its single help window, which lives exactly as long as the viewer the router holds.
class THelpWindowViewer : public IHtmlHelp {
 public:
  bool HtmlHelp(QWidget*, const QString& File, int Command, quintptr Data) override {
    // Without '::' the whole text is the file and the topic is empty; 'a.chm::/b.htm' gives
    // 'a.chm' and '/b.htm'.
    const qsizetype inside = File.indexOf("::");
    const QString file = inside < 0 ? File : File.left(inside);
    const QString topic = inside < 0 ? QString() : File.mid(inside + 2);
    switch (Command) {
      case HH_DISPLAY_TOPIC:
        if (!window_.openFile(file)) return false;
        present();
        window_.showContentsTab();
        return window_.showTopic(topic);
      case HH_DISPLAY_TOC:
      case HH_DISPLAY_INDEX: {
        if (!window_.openFile(file)) return false;
        present();
        if (Command == HH_DISPLAY_TOC) {
          window_.showContentsTab();
        } else {
          // Nonzero Data is the address of a zero-terminated keyword in the local 8-bit encoding.
          window_.showIndexTab(Data != 0 ? QString::fromLocal8Bit(reinterpret_cast<const char*>(Data)) : QString());
        }
        // The first topic is shown only when nothing has been shown yet, so switching tabs keeps
        // the current page.
        return window_.currentTopic().isEmpty() ? window_.showTopic(QString()) : true;
      }
      case HH_DISPLAY_TEXT_POPUP: {
        const auto* record = reinterpret_cast<const THHPopup*>(Data);
        if (record == nullptr) return false;
        QString text = record->pszText != nullptr ? QString::fromLocal8Bit(record->pszText) : QString();
        // Text in the record wins; otherwise the popup list named by the topic part is searched
        // for idString in decimal, e.g. 42 looks up '42'.
        if (text.isEmpty() && !file.isEmpty() && window_.openFile(file))
          text = window_.popupText(topic, QString::number(record->idString));
        if (text.isEmpty()) return false;
        QToolTip::showText(record->pt, text);
        return true;
      }
      // Closing only hides the window, so its file and history remain for the next request.
      case HH_CLOSE_ALL: window_.hide(); return true;
      default:
        // Context numbers need the file's context map, which this viewer does not read.
        return false;
    }
  }

 private:
  void present() {
    // Help asked for from a modal dialog must not be blocked by it: the window belongs to the dialog then.
    QWidget* modal = QApplication::activeModalWidget();
    // winId creates the native windows, so windowHandle is not null when the transient parent is
    // set below.
    window_.winId();
    if (modal != nullptr && modal != &window_) modal->winId();
    // Without a modal widget the parent is cleared, so an earlier dialog does not stay the
    // window's owner.
    window_.windowHandle()->setTransientParent(modal != nullptr && modal != &window_ ? modal->windowHandle() : nullptr);
    window_.show();
    window_.raise();
    window_.activateWindow();
  }
  THelpWindow window_;
};

}  // namespace

std::unique_ptr<IHtmlHelp> makeHelpWindowViewer() { return std::make_unique<THelpWindowViewer>(); }

}  // namespace lumora::app
