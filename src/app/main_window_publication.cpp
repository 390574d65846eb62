// The main window's publications opened by path: the command line, File > Open, Recent and drops, the
// reader's own settings file, the place remembered in each publication, and the welcome page.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "app/main_window.h"
#include "app/own_pages.h"
#include "app/search_panel.h"
#include "app/startup.h"
#include "app/topics_panel.h"
#include "core/file_read.h"
#include "core/html_escape.h"
#include "core/program_values.h"
#include "publication/publication.h"
#include "settings/ini_text.h"
#include "settings/reader_settings.h"
#include "skin/ui/controls.h"
#include "skin/ui/message_box.h"
#include "viewer/zoom_steps.h"

namespace lumora::app {

namespace {

constexpr char kOpenLink[] = "lumora://open";
constexpr char kRecentLink[] = "lumora://recent/";
constexpr char kDemoLink[] = "lumora://demo";
// The window's place in the reader's settings: where its inside is when not maximized, in screen pixels.
constexpr char kWindowSection[] = "Window";
// Beyond any screen: a hand-edited number past it cannot overflow the window's rectangle.
constexpr int kFarthest = 1 << 20;

QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }
std::string localName(const QString& path) { return QFile::encodeName(path).toStdString(); }

std::string shownName(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const std::string name = std::filesystem::path(trimmed).filename().string();
  return name.empty() ? trimmed : name;
}

std::string welcomePage(const std::vector<settings::RecentEntry>& recent, bool demo) {
  std::string html =
      "<HTML><HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\">"
      "<TITLE>Welcome</TITLE></HEAD><BODY STYLE=\"font-family: sans-serif; margin: 24px\">"
      "<H1>Lumora Viewer</H1>"
      "<P>Open a publication: a folder of pages, a page, a ZIP file, an EPUB book or a compiled help file (CHM).</P>"
      "<P><A HREF=\"" +
      std::string(kOpenLink) + "\">Open a publication...</A> (Ctrl+O), or drop a file or folder on this window.</P>";
  if (demo)
    html +=
        "<P><A HREF=\"" + std::string(kDemoLink) + "\">The demo publication</A> shows what a publication can do.</P>";
  if (!recent.empty()) {
    html += "<H2>Recent</H2><UL>";
    for (size_t i = 0; i < recent.size(); ++i) {
      html += "<LI><A HREF=\"" + std::string(kRecentLink) + std::to_string(i) + "\">" +
              core::escapeHtml(shownName(recent[i].publication)) + "</A> &nbsp;<FONT COLOR=\"#707070\">" +
              core::escapeHtml(recent[i].publication) + "</FONT>";
    }
    html += "</UL>";
  }
  return html + "</BODY></HTML>";
}

// The reader's Recent list, wherever the window's own settings live.
std::vector<settings::RecentEntry> recentPublications() {
  const std::filesystem::path file = settings::readerSettingsFile(std::getenv);
  return file.empty() ? std::vector<settings::RecentEntry>() : settings::readRecent(settings::TIniFile(file));
}

// A file dialog whose Open takes the folder selected as well as a file (a double click still enters it).
class TOpenDialog : public QFileDialog {
 public:
  explicit TOpenDialog(QWidget* parent) : QFileDialog(parent, "Open a publication") {
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::ExistingFile);
    setNameFilters(
        {"Publications (*.htm *.html *.txt *.zip *.epub *.chm *.png *.gif *.jpg *.jpeg *.bmp *.svg)", "All files (*)"});
  }
  void accept() override {
    const QStringList chosen = selectedFiles();
    if (!chosen.isEmpty() && QFileInfo(chosen.front()).isDir()) {
      QDialog::accept();
      return;
    }
    QFileDialog::accept();
  }
};

}  // namespace

void TForm1::setConfigWindow(settings::TfrmConfig* config) {
  frmConfig_ = config;
  // What the reader left alone is not written into the reader's file at close (writeReaderValues).
  if (readerSettings_ && config != nullptr)
    valuesAtStart_ = std::make_unique<settings::ClosingValues>(config->closingValues());
}

QString TForm1::publisherSettingsFile() const {
  return publication_ != nullptr ? fromUtf8(publication_->settingsFile()) : QString();
}

void TForm1::useReaderSettings() {
  readerSettings_ = true;
  const std::filesystem::path file = settings::readerSettingsFile(std::getenv);
  settingsFile_ = fromUtf8(file.string());
  if (file.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
}

void TForm1::startWithoutPublicationBeside(const std::string& argument) {
  core::ProgramValues& program = core::programValues();
  useReaderSettings();
  program.AppFolder.clear();
  program.StartPage.clear();
  program.BaseCaption = "Lumora Viewer";
  setWindowTitle(fromUtf8(program.BaseCaption));
  const settings::TIniFile reader(settingsFile_.toStdString());
  if (const std::string problem = reader.readProblem(); !problem.empty())
    skin::showErrorMessage(this, fromUtf8(problem));
  // The argument's problem is said; without it the last publication opens again, quietly when it is gone.
  bool opened = !argument.empty() && openPublication(QString::fromStdString(argument));
  if (!opened) {
    const std::vector<settings::RecentEntry> recent = recentPublications();
    opened = !recent.empty() && openPublication(fromUtf8(recent.front().publication), false);
  }
  if (!opened) showWelcomePage();
}

void TForm1::restoreWindowPlace() {
  const settings::IniText text = settings::TIniFile(settingsFile_.toStdString()).ownText();
  const auto number = [&](const char* key) -> std::optional<int> {
    const std::optional<std::string> value = text.value(kWindowSection, key);
    return value ? settings::parseProfileInteger(*value) : std::nullopt;
  };
  const std::optional<int> left = number("Left"), top = number("Top"), width = number("Width"),
                           height = number("Height");
  if (!left || !top || !width || !height || *width <= 0 || *height <= 0) return;
  QList<QRect> areas;
  const QScreen* primary = QGuiApplication::primaryScreen();
  if (primary != nullptr) areas << primary->availableGeometry();
  for (const QScreen* screen : QGuiApplication::screens())
    if (screen != primary) areas << screen->availableGeometry();
  const QRect saved(std::clamp(*left, -kFarthest, kFarthest), std::clamp(*top, -kFarthest, kFarthest),
                    std::min(*width, kFarthest), std::min(*height, kFarthest));
  setGeometry(placeOnScreens(saved, areas));
  // Maximized on the screen its normal place is on, to which it goes back when the reader restores it.
  if (number("Maximized").value_or(0) != 0) setWindowState(windowState() | Qt::WindowMaximized);
}

void TForm1::keepWindowPlace() {
  if (settingsFile_.isEmpty()) return;
  const bool maximized = windowState() & Qt::WindowMaximized;
  const QRect place = maximized && !normalGeometry().isEmpty() ? normalGeometry() : geometry();
  settings::TIniFile ini(settingsFile_.toStdString());
  // A failed write is said by the reader's values written next.
  try {
    ini.writeStrings(kWindowSection, {{"Left", std::to_string(place.x())},
                                      {"Top", std::to_string(place.y())},
                                      {"Width", std::to_string(place.width())},
                                      {"Height", std::to_string(place.height())},
                                      {"Maximized", maximized ? "1" : "0"}});
  } catch (const settings::ESettingsWriteError&) {}
}

void TForm1::showWelcomePage() {
  if (!ownPages_) ownPages_ = std::make_unique<TOwnPages>();
  const std::string page = ownPages_->put("welcome.htm", welcomePage(recentPublications(), !installedDemo().isEmpty()));
  core::programValues().StartPage = page;
  skin::runGuarded([&] { FrameViewer1->LoadFromFile(fromUtf8(page)); });
}

bool TForm1::openPublication(const QString& path, bool reportFailure) {
  std::shared_ptr<publication::TPublication> opened;
  std::error_code ec;
  const std::string given = std::filesystem::absolute(localName(path), ec).lexically_normal().string();
  try {
    opened = publication::TPublication::open(given);
  } catch (const std::exception& e) {
    if (reportFailure) skin::showErrorMessage(this, QString::fromUtf8(e.what()));
    return false;
  }
  if (!readerSettings_) useReaderSettings();
  rememberPlace(false);
  if (!ownPages_) ownPages_ = std::make_unique<TOwnPages>();
  FrameViewer1->ClearHistory();
  // The one before stays mounted until its pages have left the viewer.
  publication_ = std::move(opened);

  core::ProgramValues& program = core::programValues();
  program.AppFolder = publication_->root();
  settings::TIniFile ini(settingsFile_.toStdString());
  ini.setFallback(publication_->settingsFile());
  // A publication without a caption of its own is known by its title (a CHM's or a book's), else by its name.
  const std::string title = publication_->title();
  program.BaseCaption = ini.readString(settings::FormCaption.section, settings::FormCaption.name,
                                       title.empty() ? shownName(publication_->source()) : title);
  setWindowTitle(fromUtf8(program.BaseCaption));
  helpFile_ = fromUtf8(program.AppFolder + "help.chm");

  // A CHM's contents and index, or a book's contents, in the side panel (F9), shown at once.
  const bool contents =
      publication_->kind() == publication::TPublicationKind::Chm ||
      (publication_->kind() == publication::TPublicationKind::Epub && !publication_->contentsText().empty());
  if (contents) {
    std::string root = publication_->root();
    if (!root.empty() && root.back() == '/') root.pop_back();
    TopicsPanel->fill(publication_->contentsText(), publication_->indexText(), publication_->lcid(), fromUtf8(root));
  } else {
    TopicsPanel->clear();
  }
  ContentsItem->setEnabled(contents);
  ContentsItem->setChecked(contents);
  if (SearchPanel->isVisible()) SearchPanel->setPublication(publication_);

  std::string start = publication_->startPage();
  if (start.empty()) start = ownPages_->put("contents.htm", publication_->listingPage());
  program.StartPage = start;
  // A page named by path opens there; otherwise the reader goes back to where it was. Either way at the zoom
  // the reader left the publication at.
  std::string page = start;
  int position = 0, zoom = viewer::kZoomDefault;
  const bool pageGiven =
      publication_->kind() == publication::TPublicationKind::Folder && !std::filesystem::is_directory(given, ec);
  for (const settings::RecentEntry& entry : recentPublications()) {
    if (entry.publication != publication_->source()) continue;
    zoom = entry.zoom;
    if (!pageGiven && !entry.page.empty() && core::isRegularFile(entry.page)) {
      page = entry.page;
      position = entry.position;
    }
    break;
  }
  // Each publication opens at the zoom the reader left it at; laid out once, at that zoom.
  setZoomPercent(zoom);
  bool shown = false;
  try {
    FrameViewer1->LoadFromFile(fromUtf8(page));
    shown = true;
  } catch (const std::exception& e) {
    // The viewer only says it cannot find the page; the publication knows why (a damaged archive, say).
    const std::string problem = publication_->pageProblem(page);
    skin::showErrorMessage(this, problem.empty() ? QString::fromUtf8(e.what()) : fromUtf8(problem));
  }
  if (shown && position != 0)
    if (viewer::TPageViewer* viewer = pageForKeys()) viewer->setDocPosition(position);
  // Listed at once, so a crash later still finds it in the Recent list; a failed write is said at close.
  rememberPlace(false);
  fillRecentMenu();
  updateHistoryButtons();
  return true;
}

void TForm1::rememberPlace(bool reportFailure) {
  if (publication_ == nullptr || settingsFile_.isEmpty()) return;
  settings::RecentEntry entry;
  entry.publication = publication_->source();
  entry.zoom = zoomPercent_;
  const std::string page = localName(FrameViewer1->CurrentFile());
  // The reader's own pages are made again each time; a frameset's frames keep no single position.
  if (page.rfind(TOwnPages::folder(), 0) != 0) {
    entry.page = page;
    if (FrameViewer1->currentFrameSet()->ViewerList.size() == 1)
      entry.position = FrameViewer1->currentFrameSet()->ViewerList.front()->DocPosition();
  }
  settings::TIniFile ini(settingsFile_.toStdString());
  if (reportFailure) {
    skin::runGuarded([&] { settings::rememberRecent(ini, entry); });
    return;
  }
  try {
    settings::rememberRecent(ini, entry);
  } catch (const settings::ESettingsWriteError&) {}
}

void TForm1::fillRecentMenu() {
  RecentMenu->clear();
  const std::vector<settings::RecentEntry> recent = recentPublications();
  for (size_t i = 0; i < recent.size(); ++i) {
    const QByteArray name = "RecentItem" + QByteArray::number(static_cast<int>(i + 1));
    auto* item = new skin::TMenuItem(fromUtf8(shownName(recent[i].publication)), name.constData(), RecentMenu);
    item->setToolTip(fromUtf8(recent[i].publication));
    const QString path = fromUtf8(recent[i].publication);
    connect(item, &QAction::triggered, this, [this, path] { openPublication(path); });
    RecentMenu->addAction(item);
  }
  RecentMenu->setEnabled(!recent.empty());
}

void TForm1::OpenItemClick() {
  TOpenDialog dialog(this);
  if (publication_ != nullptr)
    dialog.setDirectory(fromUtf8(std::filesystem::path(publication_->source()).parent_path().string()));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  openPublication(dialog.selectedFiles().front());
}

QString TForm1::installedDemo() const {
  // Installed under a prefix, the demo sits in share/lumora/demo beside bin/.
  const std::filesystem::path demo =
      std::filesystem::path(executable_.toStdString()).parent_path().parent_path() / "share" / "lumora" / "demo";
  return core::isRegularFile(demo / "index.htm") ? fromUtf8(demo.string()) : QString();
}

void TForm1::ownLinkClick(QObject*, const QString&, const QString& url, bool* handled) {
  if (url == kDemoLink) {
    *handled = true;
    const QString demo = installedDemo();
    QTimer::singleShot(0, this, [this, demo] { openPublication(demo); });
  } else if (url == kOpenLink) {
    *handled = true;
    QTimer::singleShot(0, this, &TForm1::OpenItemClick);
  } else if (url.startsWith(kRecentLink)) {
    *handled = true;
    const size_t index = url.mid(static_cast<int>(std::strlen(kRecentLink))).toUInt();
    const std::vector<settings::RecentEntry> recent = recentPublications();
    if (index < recent.size()) {
      const QString path = fromUtf8(recent[index].publication);
      QTimer::singleShot(0, this, [this, path] { openPublication(path); });
    }
  }
}

void TForm1::showSearchPanel(bool shown) {
  SearchPanel->setVisible(shown);
  // The page area narrows or widens: the window is painted anew, so nothing of the old width stays.
  update();
  if (!shown) return;
  // The publication the reader sits in is searched as the folder it is.
  if (publication_ == nullptr && !core::programValues().AppFolder.empty()) {
    try {
      publication_ = publication::TPublication::open(core::programValues().AppFolder);
    } catch (const std::exception& e) {
      skin::showErrorMessage(this, QString::fromUtf8(e.what()));
    }
  }
  SearchPanel->setPublication(publication_);
  SearchPanel->focusQuery();
}

void TForm1::showSearchResult(const QString& page, bool fromEnd) {
  if (!skin::runGuarded([&] { FrameViewer1->LoadFromFile(page); })) return;
  viewer::TPageViewer* viewer = pageForKeys();
  if (viewer == nullptr || viewer->markWords(SearchPanel->markWords()) == 0) return;
  viewer->nextMark(fromEnd);
}

void TForm1::findAgain(bool backward) {
  viewer::TPageViewer* page = pageForKeys();
  if (page == nullptr) return;
  if (page->markCount() > 0) {
    // Past a page's last hit (or before its first) the next (or previous) result opens.
    if (!page->nextMark(backward) && SearchPanel->openNeighbour(backward)) {
      if (viewer::TPageViewer* next = pageForKeys(); backward && next != nullptr) {
        next->nextMark(true);
      }
    }
    return;
  }
  page->findNext(backward);
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (!urls.isEmpty() && urls.front().isLocalFile()) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.isEmpty() || !urls.front().isLocalFile()) return;
  event->acceptProposedAction();
  const QString path = urls.front().toLocalFile();
  QTimer::singleShot(0, this, [this, path] { openPublication(path); });
}

void TForm1::goToChapter(bool next) {
  if (!publication_ || FrameViewer1->busy()) return;
  const std::string page = FrameViewer1->CurrentFile().toStdString();
  const std::string chapter = next ? publication_->nextChapter(page) : publication_->previousChapter(page);
  if (!chapter.empty()) skin::runGuarded([&] { FrameViewer1->LoadFromFile(fromUtf8(chapter)); });
}

void TForm1::showChapter() {
  const int chapter = publication_ ? publication_->chapterOf(FrameViewer1->CurrentFile().toStdString()) : -1;
  ChapterLabel->setVisible(chapter >= 0);
  if (chapter < 0) return;
  ChapterLabel->setText(QStringLiteral("Chapter %1 of %2").arg(chapter + 1).arg(publication_->spine().size()));
}

}  // namespace lumora::app
