#pragma once
// The main window TForm1: toolbar, page view, audio bar, status gauge, menus and tray icon. Its creation
// reads its part of the settings file and loads the start page; its close writes the settings back.

#include <QList>
#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

#include "settings/ui/config_host.h"
#include "settings/ui/settings_dialog.h"
#include "viewer/frame_viewer.h"
#include "viewer/zoom_control.h"

class QAction;
class QLabel;
class QDragEnterEvent;
class QDropEvent;
class QMenu;
class QSystemTrayIcon;
class QTimer;
class QToolBar;
class QSlider;
class QVBoxLayout;

namespace lumora::audio {
class AudioBar;
}
namespace lumora::skin {
class TsGauge;
class TsHintManager;
class TsSkinManager;
class TsStatusBar;
class TsToolBar;
class TToolButton;
}  // namespace lumora::skin
namespace lumora::i18n {
class TLanguageController;
}
namespace lumora::publication {
class TPublication;
}

namespace lumora::app {

class THelpDispatcher;
class TOwnPages;
class TSearchPanel;
class TTopicsPanel;

class TForm1 : public QWidget, public settings::TConfigHost {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ windowTitle WRITE setWindowTitle)
 public:
  // `executable` is the program's path as started; the settings file and the publication are beside it.
  explicit TForm1(const QString& executable, QWidget* parent = nullptr);
  ~TForm1() override;

  // The windows created after this one. The settings dialog holds most live settings the close writes.
  void setConfigWindow(settings::TfrmConfig* config);
  void setArchiverWindow(QWidget* archiver) { archiver_ = archiver; }

  static constexpr int kTrayLeftButtonUp = 514, kTrayLeftDoubleClick = 515, kTrayRightButtonUp = 517;

  QString settingsFile() const { return settingsFile_; }
  // Whether the program started as the reader of the publication folder it sits in: that publication shown,
  // nothing named on the command line. Only such a start shows the publisher's splash.
  bool startedAsPublicationFolder() const { return startedAsPublicationFolder_; }
  // Whether the desktop has a tray to hide into (the platform's answer unless a test says otherwise).
  void setTrayAvailability(std::function<bool()> available) { trayAvailable_ = std::move(available); }
  QSystemTrayIcon* trayIcon() const { return tray_; }
  QString helpFile() const { return helpFile_; }

  // TConfigHost
  void setMainCaption(const QString& caption) override;
  void setToolbarCaptionsShown(bool shown) override;
  bool toolbarCaptionsShown() const override;
  void setAudioBarShown(bool shown) override;
  bool audioBarShown() const override;
  void setVolumePosition(int position) override;
  int volumePosition() const override;
  void setSettingsButtonEnabled(bool enabled) override;
  skin::TsSkinManager* skinManager() override { return sSkinManager1; }
  QSize paintFrameSize() const override;
  void ShowHelpTopic(const QString& file, const QString& topic) override;
  QString publisherSettingsFile() const override;
  void setReadingTheme(const QString& name, bool dimPictures) override;
  void setReaderFont(const QString& family, int points) override;

  // Opens a folder, a page, a ZIP or a CHM file in this window, where the reader was in it when it was
  // open before (a page named by path opens at that page). A failure is shown and what was open stays.
  bool openPublication(const QString& path, bool reportFailure = true);
  // The publication opened by path, File > Open, Recent or a drop; nothing for the one beside the program.
  const publication::TPublication* openedPublication() const { return publication_.get(); }
  // The Open dialog (a folder or a file).
  void OpenItemClick();
  // The page, or the focused frame: the print dialog (Ctrl+P), its preview, and Save as PDF
  // (main_window_print.cpp).
  void PrintItemClick();
  void PreviewItemClick();
  void PdfItemClick();

  // Components (named as language files and tests address them).
  skin::TsToolBar* sToolBar1;
  skin::TToolButton* ToolButton1;
  skin::TToolButton* ToolButton2;
  skin::TToolButton* ToolButton3;
  skin::TToolButton* ToolButton4;
  skin::TToolButton* ToolButton7;
  skin::TToolButton* ToolButton9;
  skin::TToolButton* ToolButton8;
  QWidget* PaintFrame;
  viewer::TFrameViewer* FrameViewer1;
  QToolBar* sToolBar2;
  audio::AudioBar* AudioBar1;  // the audio bar's components and handlers
  QSlider* sTrackBar2;
  skin::TsStatusBar* sStatusBar1;
  skin::TsGauge* sGauge1;
  QMenu* PopupMenu1;
  QAction* N1;
  QAction* ZIP1;
  QAction* N2;
  QMenu* N3;
  QAction* OpenItem;
  QMenu* RecentMenu;
  QAction* ContentsItem;  // the side panel of a compiled help file's contents and index (F9)
  TTopicsPanel* TopicsPanel;
  QAction* SearchItem;     // the whole-publication search panel (Ctrl+Shift+F)
  QAction* ZoomInItem;     // Ctrl+plus (and Ctrl+=)
  QAction* ZoomOutItem;    // Ctrl+minus
  QAction* ZoomResetItem;  // Ctrl+0
  QLabel* ZoomLabel;       // the zoom in the status bar while it is not 100 %
  QLabel* ChapterLabel;    // a book's "Chapter N of M" in the status bar while a chapter of it is shown
  QAction* ThemeItem;      // "Reading theme", the submenu of the four themes below
  QAction* ThemeOriginalItem;
  QAction* ThemeSepiaItem;
  QAction* ThemeNightItem;
  QAction* ThemeContrastItem;
  // The zoom items' keys and Ctrl+wheel over the pages (the help window has the same).
  viewer::TZoomControl* Zoom;
  TSearchPanel* SearchPanel;
  QAction* PrintItem;  // Ctrl+P
  QAction* PreviewItem;
  QAction* PdfItem;
  QMenu* PopupMenu2;
  QAction* RestoreItem;
  QAction* HideItem;
  QAction* N4;
  QAction* Closew;
  THelpDispatcher* HelpDispatcher1;
  skin::TsSkinManager* sSkinManager1;
  i18n::TLanguageController* LangManagerz;
  QObject* sSkinProvider1;
  skin::TsHintManager* sHintManager1;
  QTimer* TimerRender;
  QTimer* Timer1;

 public slots:
  void ToolButton1Click();
  void ToolButton2Click();
  void ToolButton3Click();
  void ToolButton4Click();
  void ToolButton7Click();
  void ToolButton8Click();
  void ToolButton9Click();
  void N1Click();
  void ZIP1Click();
  void HideItemClick();
  void RestoreItemClick();
  void ClosewClick();
  // The tray icon's mouse messages: a button released over it opens the tray menu at the cursor, a
  // double click restores the window; anything else does nothing.
  void TrayMessage(int MouseMessage);
  // What the desktop reports of the tray icon (QSystemTrayIcon::ActivationReason).
  void trayActivated(int reason);
  void FrameViewer1Progress(QObject* sender, lumora::viewer::TProgressStage stage, int percentDone);
  void FrameViewer1Processing(QObject* sender, bool processingOn);
  void FrameViewer1ParseEnd(QObject* sender);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // F1 in any of the program's windows opens the help (see helpForWindow).
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildWindow();
  // The parts of the window, top to bottom, then its menus, its non-visual components and their handlers.
  void buildToolBar(QVBoxLayout* layout);
  void buildPageArea(QVBoxLayout* layout);
  void buildStatusBar(QVBoxLayout* layout);
  void buildMenus();
  void buildComponents();
  void connectControls();
  // The page viewer's and the frame viewer's keys (find, history, reload) for the whole window.
  void addWindowShortcuts();
  // The page the window's keys act on: the focused frame's, else the first.
  viewer::TPageViewer* pageForKeys() const;
  void FormCreate();
  void FormClose();
  void FormDestroy();
  // The help for a window: the topic its "HelpTopic" property names, else what the toolbar's Help shows.
  void helpForWindow(const QWidget* window);
  // "Back", "Next" and "Refresh" as the history and the page shown allow.
  void updateHistoryButtons();
  // BaseCaption + " :: " + the page's title.
  void showPageCaption();
  // A book's next or previous chapter in its reading order (Ctrl+Page Down, Ctrl+Page Up), and the chapter
  // shown in the status bar.
  void goToChapter(bool next);
  void showChapter();
  // The publication (or the welcome page) shown at start when none sits beside the program.
  void startWithoutPublicationBeside(const std::string& argument);
  // The reader's settings file, made current (the publication's own answers what it does not hold).
  void useReaderSettings();
  void showWelcomePage();
  // The window's size, place and maximized state in the reader's settings: restored at start (on a screen
  // there is now), kept at close. The publication folder's own settings file never holds them.
  void restoreWindowPlace();
  void keepWindowPlace();
  // The demo publication installed with the program, or empty.
  QString installedDemo() const;
  // Remembers the publication shown, its page and the position on it, in the Recent list.
  void rememberPlace(bool reportFailure = true);
  // The page zoom in percent for every frame, shown in the status bar while it is not 100.
  void setZoomPercent(int percent);
  void fillRecentMenu();
  void ownLinkClick(QObject* sender, const QString& target, const QString& url, bool* handled);
  // Shows or hides the search panel; shown, it searches the publication on show.
  void showSearchPanel(bool shown);
  // A search result's page, its hits marked and the first one selected (the last one going backwards).
  void showSearchResult(const QString& page, bool fromEnd);
  // F3 and Shift+F3: the next hit of a search on the page, then of the next result; else the find bar's.
  void findAgain(bool backward);

  QString executable_;
  QString settingsFile_;
  QString helpFile_;
  int ShowCaptionsFlag_ = 0;
  bool ChildrenReshown_ = false;
  QElapsedTimer restoredByClick_;  // since a click on the tray icon brought the window back
  QSystemTrayIcon* tray_ = nullptr;
  std::function<bool()> trayAvailable_;
  // The program's other windows that were open when the main window hid into the tray.
  QList<QPointer<QWidget>> hiddenWithMain_;
  QPointer<settings::TfrmConfig> frmConfig_;
  QPointer<QWidget> archiver_;
  // Set once the settings are the reader's own (a publication opened by path, or none beside the program).
  bool readerSettings_ = false;
  bool startedAsPublicationFolder_ = false;
  std::shared_ptr<publication::TPublication> publication_;
  QString openedPath_;  // what publication_ was opened from
  std::unique_ptr<TOwnPages> ownPages_;
  std::unique_ptr<settings::ClosingValues> valuesAtStart_;
  int zoomPercent_ = 100;
};

}  // namespace lumora::app
