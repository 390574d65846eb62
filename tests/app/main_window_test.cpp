/*
 * Drives the reader end to end through createProgramWindows, with a temporary folder standing for
 * the program's folder, and checks the settings file it reads and writes, the main window's
 * buttons, caption and keyboard focus, the settings dialog, the tray, the splash, skins, hints and
 * publications opened by path. A test writes pages and a lumora.ini with writeFile, starts the
 * windows, acts on widgets directly or with synthetic events, and often closes Form1 and then
 * reads the settings file back. Messages the program would show in a box go to the fixture's
 * answerer instead, so tests can assert their exact text and count without blocking.
 * XDG_CONFIG_HOME is pointed into the temporary folder, so the reader's own settings start empty
 * in each test. OpenedPublicationTest adds an installed layout: the program in an empty bin folder
 * and a two-page book beside it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QDropEvent>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolBar>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "app/main_window.h"
#include "app/splash_window.h"
#include "app/startup.h"
#include "archive/ui/archiver_window.h"
#include "audio/ui/audio_bar.h"
#include "core/codepage.h"
#include "core/program_values.h"
#include "i18n/language_manager.h"
#include "settings/ui/settings_dialog.h"
#include "skin/ui/controls.h"
#include "skin/ui/hint_window.h"
#include "skin/ui/message_box.h"
#include "skin/ui/skin_manager.h"
#include "support/modal_probe.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"

namespace lumora::app {
namespace {

using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// Base fixture: a temporary folder per test, the captured message texts, and the answer those
// messages get.
class MainWindowTest : public ::testing::Test {
 protected:
  // The QApplication has to exist before any widget is made, so it is ensured once for the whole
  // suite.
  static void SetUpTestSuite() { testing::ensureQApplication(); }
  // Runs before each test's body, so every start made there sees this answerer and this config
  // folder.
  void SetUp() override {
    // The reader's own settings of every test start empty, in its folder.
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    // Every message box becomes a recorded string, and its result is confirmAnswer, so a test
    // decides whether confirmations succeed.
    skin::setMessageAnswerer([this](const skin::MessageRequest& request) {
      messages.push_back(request.text.toStdString());
      return confirmAnswer;
    });
  }
  void TearDown() override { skin::setMessageAnswerer(nullptr); }

  // The program path is dir/lumora, which makes dir the program's folder: lumora.ini and index.htm
  // are looked up there, as the tests below show. The default /NoSplash keeps the splash window
  // out of tests that are not about it.
  ProgramWindows start(const QStringList& arguments = {"/NoSplash"}) {
    return createProgramWindows(QString::fromStdString((dir / "lumora").string()), arguments);
  }
  // The TITLE written here becomes the part after " :: " in the main window's caption, e.g.
  // "Безимянный :: Demo".
  static void page(const std::filesystem::path& file, const std::string& title, const std::string& body = "") {
    writeFile(file, "<HTML><HEAD><TITLE>" + title + "</TITLE></HEAD><BODY>" + body + "</BODY></HTML>");
  }
  static std::string caption(const ProgramWindows& w) { return w.Form1->windowTitle().toStdString(); }

  TempDir dir;
  std::vector<std::string> messages;
  // Stays true unless a test changes it; it is read when each message is answered.
  bool confirmAnswer = true;
};

// A start with no lumora.ini writes all fifteen keys; the second run reads the file the first one
// wrote and must write the same bytes back, so reading and writing round-trip.
TEST_F(MainWindowTest, FirstRunWritesAllFifteenKeysAsShownAndTheSecondStartLooksTheSame) {
  page(dir / "index.htm", "Demo");
  // Expected layout when no file existed: sections Form, Player, Execute, Safety in this order, LF
  // line endings, defaults such as Volume=100 and LoopMusic=1.
  const std::string written =
      "[Form]\nCaption=Безимянный\nShowCaptions=0\nMode=0\nSkined=0\nSkinFile=\nNoSplash=0\n"
      "LangID=0\n[Player]\nActive=0\nVolume=100\n[Execute]\nDevice=1\nPlayBackground=0\nBGPlay=\n"
      "LoopMusic=1\nReadID3v=0\n[Safety]\nBlockConfig=0\n";
  // Run 0 creates the file; run 1 rereads it. Both must show the same caption and write the same
  // text.
  for (int run = 0; run < 2; ++run) {
    {
      ProgramWindows w = start();
      EXPECT_EQ(caption(w), "Безимянный :: Demo") << run;
      // The start page is the absolute path of index.htm in the program folder.
      EXPECT_EQ(core::programValues().StartPage, (dir / "index.htm").string());
      // Captions hidden in the main window (integer default 0), and the dialog's box agrees.
      EXPECT_FALSE(w.Form1->sToolBar1->showCaptions()) << run;
      EXPECT_FALSE(w.frmConfig->sCheckBox3->isChecked()) << run;
      EXPECT_EQ(w.frmConfig->sEdit1->text().toStdString(), "Безимянный") << run;
      w.Form1->close();
    }
    EXPECT_TRUE(messages.empty());
    // Read after the inner scope has ended, so the windows are gone and everything they write on
    // closing is already on disk.
    EXPECT_EQ(readFile(dir / "lumora.ini"), written) << run;
  }
}

// Mode=1 in the file puts the run in CD mode, where nothing is written: the comment line, the CRLF
// endings and the spaced lower-case key must all survive. The caption "Read only" shows that the
// key was matched despite its case and the spaces around "=".
TEST_F(MainWindowTest, CdModeAtStartLeavesTheFileByteForByte) {
  page(dir / "index.htm", "Demo");
  const std::string original = "; keep me\r\n[Form]\r\nMode=1\r\ncaption = Read only\r\n";
  writeFile(dir / "lumora.ini", original);
  {
    ProgramWindows w = start();
    EXPECT_EQ(caption(w), "Read only :: Demo");
    EXPECT_TRUE(core::programValues().CdModeActive);
    // Switching CD mode off during the run changes nothing on disk.
    w.frmConfig->sCheckBox1->setChecked(false);
    w.Form1->close();
  }
  EXPECT_EQ(readFile(dir / "lumora.ini"), original);
}

// The opposite direction: a start not in CD mode saves the box that was ticked during the run, so
// the next start is in CD mode.
TEST_F(MainWindowTest, CdModeSwitchedOnDuringARunIsWrittenForTheNextStart) {
  page(dir / "index.htm", "Demo");
  {
    ProgramWindows w = start();
    w.frmConfig->sCheckBox1->setChecked(true);
    w.Form1->close();
  }
  EXPECT_NE(readFile(dir / "lumora.ini").find("Mode=1\n"), std::string::npos);
}

// With a regular file as the config folder, creating dir/blocker/lumora fails whatever the user's
// rights are. Starting from bin with a book folder argument sends the settings to the reader's
// config folder and not to the program's folder.
TEST_F(MainWindowTest, AnUnwritableSettingsFileIsReportedAndNotDamaged) {
  // The reader's settings folder is a file, so nothing can be written there, not even by root.
  writeFile(dir / "blocker", "");
  ::setenv("XDG_CONFIG_HOME", (dir / "blocker").c_str(), 1);
  page(dir / "book" / "index.htm", "Book");
  {
    ProgramWindows w = createProgramWindows(QString::fromStdString((dir / "bin" / "lumora").string()),
                                            {QString::fromStdString((dir / "book").string())});
    // The failure has to wait until closing; starting up must not report it.
    EXPECT_TRUE(messages.empty()) << "opening says nothing of the settings";
    w.Form1->close();
  }
  ASSERT_EQ(messages.size(), 1u);
  // Exactly one message, naming the path the program meant to write.
  EXPECT_EQ(messages[0], "Unable to write to " + (dir / "blocker" / "lumora" / "lumora.ini").string());

  // Root ignores permission bits, so the read-only folder half can only be tested as an ordinary
  // user.
  if (::geteuid() != 0) {
    // A real read-only folder: the old file survives whole and no temporary file is left.
    messages.clear();
    page(dir / "ro" / "index.htm", "Demo");
    writeFile(dir / "ro" / "lumora.ini", "[Form]\nCaption=Kept\n");
    // Read and execute only: the old file stays readable, but no new file can be created next to
    // it.
    std::filesystem::permissions(dir / "ro", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    {
      ProgramWindows w = createProgramWindows(QString::fromStdString((dir / "ro" / "lumora").string()), {"/NoSplash"});
      w.Form1->close();
    }
    // The rights are restored before any ASSERT, because a failing ASSERT returns from the test
    // and would leave the folder locked.
    std::filesystem::permissions(dir / "ro", std::filesystem::perms::owner_all);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Unable to write to " + (dir / "ro" / "lumora.ini").string());
    EXPECT_EQ(readFile(dir / "ro" / "lumora.ini"), "[Form]\nCaption=Kept\n");
  }
}

// Page=start.htm names a page that does not exist. It is resolved against the program folder,
// reported once, and the steps after the load are skipped.
TEST_F(MainWindowTest, MissingStartPageStopsCreationAfterTheErrorWithNothingToGoBackTo) {
  writeFile(dir / "lumora.ini", "[Form]\nShowCaptions=1\n[Execute]\nPage=start.htm\n");
  ProgramWindows w = start();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Can't locate file: " + (dir / "start.htm").string());
  // Steps after the load did not run: the toolbar keeps its definition state.
  EXPECT_TRUE(w.Form1->sToolBar1->showCaptions());
  // The caption has no " :: title" part because no page was loaded.
  EXPECT_EQ(caption(w), "Безимянный");
  // Nothing is shown and there is no history: "Back", "Next" and "Refresh" are off, not enabled and idle.
  EXPECT_FALSE(w.Form1->ToolButton2->isEnabled());
  EXPECT_FALSE(w.Form1->ToolButton3->isEnabled());
  EXPECT_FALSE(w.Form1->ToolButton4->isEnabled());
  // "Main page" stays enabled so that the user can try the load again.
  EXPECT_TRUE(w.Form1->ToolButton1->isEnabled());
  // Once the page exists, "Main page" shows it and the buttons follow the history again.
  page(dir / "start.htm", "Found", "<A HREF=\"two.htm\">two</A>");
  page(dir / "two.htm", "Two");
  w.Form1->ToolButton1->click();
  EXPECT_FALSE(w.Form1->ToolButton2->isEnabled());
  EXPECT_TRUE(w.Form1->ToolButton4->isEnabled());
  // A second page adds a history entry, which is what enables Back.
  w.Form1->FrameViewer1->LoadFromFile(QString::fromStdString((dir / "two.htm").string()));
  EXPECT_TRUE(w.Form1->ToolButton2->isEnabled());
  // No further message: the earlier failure is not repeated.
  EXPECT_EQ(messages.size(), 1u);
}

// Back, Next and Refresh follow the viewer's progress events; the caption follows each loaded
// page's title.
TEST_F(MainWindowTest, BackNextAndRefreshFollowTheProcessingEvents) {
  page(dir / "index.htm", "Start", "<A HREF=\"two.htm\">two</A>");
  page(dir / "two.htm", "Second");
  page(dir / "untitled.htm", "");
  writeFile(dir / "lumora.ini", "[Form]\nCaption=Book\n");
  ProgramWindows w = start();
  TForm1& f = *w.Form1;
  // A snapshot of the three buttons' enabled states.
  struct State {
    bool back, next, refresh;
  };
  const auto state = [&] {
    return State{f.ToolButton2->isEnabled(), f.ToolButton3->isEnabled(), f.ToolButton4->isEnabled()};
  };

  EXPECT_FALSE(state().back);
  EXPECT_FALSE(state().next);
  EXPECT_TRUE(state().refresh);

  // While a page loads the three buttons are disabled, and "Main page" does nothing.
  std::vector<State> duringLoad;
  // At psStarting the handler records the buttons mid-load and clicks Main page. History ends at 2
  // (index, two), which shows the click during the load was ignored.
  const auto connection = QObject::connect(f.FrameViewer1, &viewer::TFrameViewer::OnProgress, &f,
                                           [&](QObject*, viewer::TProgressStage stage, int) {
                                             if (stage != viewer::psStarting) return;
                                             duringLoad.push_back(state());
                                             f.ToolButton1->click();
                                           });
  f.FrameViewer1->LoadFromFile(QString::fromStdString((dir / "two.htm").string()));
  // Disconnected, so later loads in this test are not intercepted.
  QObject::disconnect(connection);
  ASSERT_EQ(duringLoad.size(), 1u);
  // All three have to be disabled during the load.
  EXPECT_FALSE(duringLoad[0].back || duringLoad[0].next || duringLoad[0].refresh);
  EXPECT_EQ(f.FrameViewer1->History().size(), 2);
  EXPECT_TRUE(state().back);
  EXPECT_FALSE(state().next);
  EXPECT_EQ(caption(w), "Book :: Second");

  // Back returns to Start: Back turns off (first entry) and Next turns on.
  f.ToolButton2->click();
  EXPECT_FALSE(state().back);
  EXPECT_TRUE(state().next);
  EXPECT_EQ(caption(w), "Book :: Start");

  f.ToolButton3->click();
  EXPECT_TRUE(state().back);
  EXPECT_FALSE(state().next);
  EXPECT_EQ(caption(w), "Book :: Second");

  // A page without a title.
  f.FrameViewer1->LoadFromFile(QString::fromStdString((dir / "untitled.htm").string()));
  EXPECT_EQ(caption(w), "Book :: ");
  EXPECT_FALSE(f.sGauge1->isVisible());
}

// With the audio bar shown its buttons are the window's first to take the focus, and a load that replaces
// the page viewer drops it: the window's keys reach the page all the same, from the start and after every
// load, and the first Tab goes to the page's first link.
TEST_F(MainWindowTest, KeysReachThePageFromTheStartAndAfterEveryLoad) {
  // Two links on the start page and one on the second page, so Tab followed by Return always
  // follows a known first link.
  page(dir / "index.htm", "Start", "<P><A HREF=\"two.htm\">two</A> <A HREF=\"index.htm\">again</A></P>");
  page(dir / "two.htm", "Second", "<P><A HREF=\"index.htm\">start</A></P>");
  // Player Active=1 shows the audio bar, whose buttons would otherwise take the focus first.
  writeFile(dir / "lumora.ini", "[Player]\nActive=1\n");
  ProgramWindows w = start();
  TForm1& f = *w.Form1;
  f.show();
  // Key clicks go to the window handle, so the window must be active before any key is sent.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  // Sent to the window handle, so shortcuts resolve from whichever widget has the focus.
  // processEvents lets the queued work of a load finish before the next check.
  const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(f.windowHandle(), key, modifiers);
    QApplication::processEvents();
  };
  const auto title = [&] { return f.FrameViewer1->DocumentTitle().toStdString(); };
  // The find bar is found by its line edit named FindText inside the viewer that has the focus.
  const auto findBarShown = [&] {
    const auto* text = f.FrameViewer1->FocusedViewer()->findChild<QLineEdit*>("FindText");
    return text != nullptr && text->isVisible();
  };
  const auto pageHasFocus = [&] { return QApplication::focusWidget() == f.FrameViewer1->FocusedViewer(); };
  // Ctrl+F must open the find bar and Escape must close it; both keys have to reach the page.
  const auto find = [&] {
    press(Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(findBarShown()) << "on " << title();
    press(Qt::Key_Escape);
    EXPECT_FALSE(findBarShown()) << "on " << title();
  };
  // Tab moves to the page's first link and Return follows it. The title of the loaded page shows
  // which page opened.
  const auto followTheFirstLink = [&](const std::string& next) {
    press(Qt::Key_Tab);
    press(Qt::Key_Return);
    EXPECT_EQ(title(), next);
  };
  // At the start.
  EXPECT_TRUE(pageHasFocus());
  find();
  followTheFirstLink("Second");
  // After a link was followed.
  EXPECT_TRUE(pageHasFocus());
  followTheFirstLink("Start");
  // After the history brought a kept page back.
  press(Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(title(), "Second");
  EXPECT_TRUE(pageHasFocus());
  find();
  followTheFirstLink("Start");

  // Where the focus is on the audio bar it stays there, and the window's keys still work.
  f.AudioBar1->ToolButton11->setFocus();
  press(Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(title(), "Second");
  EXPECT_EQ(QApplication::focusWidget(), f.AudioBar1->ToolButton11);
  press(Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(findBarShown());
}

// Refresh repaints the page held in memory. After the file changes on disk, the visible text is
// still the original.
TEST_F(MainWindowTest, RefreshRepaintsWithoutReadingThePageAgain) {
  page(dir / "index.htm", "Demo", "<P>first text</P>");
  ProgramWindows w = start();
  writeFile(dir / "index.htm", "<HTML><BODY><P>changed on disk</P></BODY></HTML>");
  w.Form1->ToolButton4->click();
  EXPECT_EQ(w.Form1->FrameViewer1->visibleText().toStdString(), "first text");
}

// Every key is set away from its default, so each expectation below holds only if its key was
// read. "0x1" must be taken as the number 1, since captions show.
TEST_F(MainWindowTest, SettingsReadAtStartReachTheWindows) {
  page(dir / "index.htm", "Demo");
  writeFile(dir / "lumora.ini",
            "[Form]\nShowCaptions=0x1\n[Player]\nActive=1\nVolume=40\n[Safety]\nBlockConfig=1\n"
            "[Execute]\nReadID3v=1\nLoopMusic=0\nPlayBackground=1\nBGPlay=music/theme.wav\n");
  ProgramWindows w = start();
  EXPECT_TRUE(w.Form1->sToolBar1->showCaptions());
  EXPECT_TRUE(w.frmConfig->sCheckBox3->isChecked());
  EXPECT_FALSE(w.Form1->sToolBar2->isHidden());
  EXPECT_TRUE(w.Form1->N1->isChecked());
  EXPECT_EQ(w.Form1->sTrackBar2->value(), 40);
  EXPECT_FALSE(w.Form1->ToolButton7->isEnabled());
  EXPECT_EQ(w.frmConfig->sRadioGroup1->ItemIndex(), 1);
  EXPECT_FALSE(w.frmConfig->sCheckBox7->isChecked());
  EXPECT_FALSE(core::programValues().LoopEnabled);
  EXPECT_FALSE(w.frmConfig->sGroupBox1->isHidden());
  EXPECT_EQ(w.frmConfig->sFilenameEdit1->text().toStdString(), "music/theme.wav");
}

// LoopMusic is written from the dialog's box, not from LoopEnabled, which Stop clears for the rest
// of the run. Both box states are checked.
TEST_F(MainWindowTest, LoopPlaybackIsWrittenFromItsBoxAfterStop) {
  page(dir / "index.htm", "Demo");
  for (bool checked : {true, false}) {
    SCOPED_TRACE(checked ? "box checked" : "box cleared");
    // Removed each round, so every start begins with the default LoopMusic=1 and the box ticked.
    std::filesystem::remove(dir / "lumora.ini");
    {
      ProgramWindows w = start();
      // A single click clears the box that the default ticked.
      if (!checked) w.frmConfig->sCheckBox7->click();
      ASSERT_EQ(w.frmConfig->sCheckBox7->isChecked(), checked);
      w.Form1->AudioBar1->ToolButton13->click();
      EXPECT_FALSE(core::programValues().LoopEnabled);  // nothing loops for the rest of this run
      w.Form1->close();
    }
    EXPECT_NE(readFile(dir / "lumora.ini").find(checked ? "LoopMusic=1\n" : "LoopMusic=0\n"), std::string::npos);
  }
}

// A value that is not a number hides the captions (0), and the dialog's box shows the same.
TEST_F(MainWindowTest, NonNumericShowCaptionsHidesThemAndTheDialogAgrees) {
  page(dir / "index.htm", "Demo");
  writeFile(dir / "lumora.ini", "[Form]\nShowCaptions=yes\n");
  ProgramWindows w = start();
  EXPECT_FALSE(w.Form1->sToolBar1->showCaptions());
  EXPECT_FALSE(w.frmConfig->sCheckBox3->isChecked());
}

// The dialog's buttons are sButton1 Apply, sButton2 Cancel and sButton3 Help. Even Cancel applies
// the caption, the toolbar captions and the skin.
TEST_F(MainWindowTest, ClosingTheSettingsDialogAppliesCaptionToolbarAndSkinEvenOnCancel) {
  page(dir / "index.htm", "Demo", "<A HREF=\"two.htm\">two</A>");
  page(dir / "two.htm", "Second");
  // A skin is a folder under Skins holding an Options.dat; choosing "Blue" in the box selects it.
  writeFile(dir / "Skins/Blue/Options.dat", "[FORM]\nColor=#2040A0\n");
  ProgramWindows w = start();
  settings::TfrmConfig& d = *w.frmConfig;
  d.show();
  d.sEdit1->setText("My book");
  d.sCheckBox3->setChecked(true);
  d.sCheckBox4->setChecked(true);
  d.sComboBox1->setEditText("Blue");
  d.sButton2->click();
  EXPECT_EQ(caption(w), "My book :: Demo");
  EXPECT_TRUE(w.Form1->sToolBar1->showCaptions());
  EXPECT_TRUE(w.Form1->sSkinManager1->Active());
  EXPECT_EQ(w.Form1->sSkinManager1->SkinName().toStdString(), "Blue");
  ASSERT_NE(w.Form1->sSkinManager1->currentSkin(), nullptr);
  EXPECT_EQ(w.Form1->sSkinManager1->currentSkin()->Data.Name, "Blue");
  // Every page loaded afterwards is captioned with the caption the dialog set, until the program ends.
  w.Form1->FrameViewer1->LoadFromFile(QString::fromStdString((dir / "two.htm").string()));
  EXPECT_EQ(caption(w), "My book :: Second");
  w.Form1->ToolButton2->click();
  EXPECT_EQ(caption(w), "My book :: Demo");
  d.show();
  d.sEdit1->setText("Atlas");
  // Apply sets "Atlas"; Main page reloads the start page under it. The value written on close is
  // the last one applied.
  d.sButton1->click();
  w.Form1->ToolButton1->click();
  EXPECT_EQ(caption(w), "Atlas :: Demo");
  w.Form1->close();
  EXPECT_NE(readFile(dir / "lumora.ini").find("Caption=Atlas\n"), std::string::npos);
}

// LangID=1 selects the second entry of the language list, which here is de.lng. The translation
// gives Form1 a caption, but the caption stored in the file has to win.
TEST_F(MainWindowTest, AStoredLanguageLeavesThePublicationsCaptionAlone) {
  page(dir / "index.htm", "Demo");
  // The language translates the definitions' captions of both windows (entry 1 of Form1, entry 13 of the
  // dialog's caption box).
  writeFile(dir / "Lang" / "de.lng", "LANGID=1031\n[Form1]\n1=Lumora Betrachter\n[frmConfig]\n13=Lumora Version 2.0\n");
  writeFile(dir / "lumora.ini", "[Form]\nCaption=My Test Book\nLangID=1\n");
  {
    ProgramWindows w = start();
    ASSERT_EQ(i18n::LangManager().currentLanguageId(), 1031);
    EXPECT_EQ(caption(w), "My Test Book :: Demo");
    EXPECT_EQ(w.frmConfig->sEdit1->text().toStdString(), "My Test Book");
    w.frmConfig->show();
    w.frmConfig->sButton2->click();
    EXPECT_EQ(caption(w), "My Test Book :: Demo");
    // Switching the language while the program runs keeps it too.
    w.frmConfig->cbLanguageChange(0);
    EXPECT_EQ(caption(w), "My Test Book :: Demo");
    EXPECT_EQ(w.frmConfig->sEdit1->text().toStdString(), "My Test Book");
    w.frmConfig->cbLanguageChange(1);
    w.Form1->close();
  }
  // The caption is written back unchanged.
  EXPECT_NE(readFile(dir / "lumora.ini").find("Caption=My Test Book\n"), std::string::npos);
  EXPECT_TRUE(messages.empty());
}

// Code pages 1200 and 1201 are UTF-16 little- and big-endian. The file is read through its byte
// order mark and rewritten in the same encoding with CRLF kept. Missing keys are added after
// Caption, the unknown [Custom] section keeps its place, and new sections follow it.
TEST_F(MainWindowTest, AUnicodeSettingsFileIsReadAndWrittenBackInItsOwnEncoding) {
  page(dir / "index.htm", "Demo");
  const std::string before = "[Form]\r\nCaption=Моя книга\r\n[Custom]\r\nKeep=1\r\n";
  const std::string after =
      "[Form]\r\nCaption=Моя книга\r\nShowCaptions=0\r\nMode=0\r\nSkined=0\r\nSkinFile=\r\nNoSplash=0\r\n"
      "LangID=0\r\n[Custom]\r\nKeep=1\r\n[Player]\r\nActive=0\r\nVolume=100\r\n[Execute]\r\nDevice=1\r\n"
      "PlayBackground=0\r\nBGPlay=\r\nLoopMusic=1\r\nReadID3v=0\r\n[Safety]\r\nBlockConfig=0\r\n";
  for (const int codePage : {1200, 1201}) {
    // Byte order mark followed by the converted text; value() expects the conversion to succeed.
    const auto inUnicode = [&](const std::string& text) {
      return core::byteOrderMarkBytes(codePage) + core::fromUtf8(text, codePage).value();
    };
    writeFile(dir / "lumora.ini", inUnicode(before));
    {
      ProgramWindows w = start();
      EXPECT_EQ(caption(w), "Моя книга :: Demo") << codePage;
      w.Form1->close();
    }
    EXPECT_EQ(readFile(dir / "lumora.ini"), inUnicode(after)) << codePage;
  }
  EXPECT_TRUE(messages.empty());
}

// lumora.ini and one .lng file are FIFOs. Each is reported as not a regular file and skipped, so
// the start goes on with defaults and the other language.
TEST_F(MainWindowTest, SettingsAndLanguageNamesThatAreNoRegularFilesAreReportedAndLeftAlone) {
  page(dir / "index.htm", "Demo");
  ASSERT_EQ(::mkfifo((dir / "lumora.ini").c_str(), 0600), 0);
  writeFile(dir / "Lang" / "ru.lng", "LANGID=1049\n");
  ASSERT_EQ(::mkfifo((dir / "Lang" / "fifo.lng").c_str(), 0600), 0);
  {
    ProgramWindows w = start();
    EXPECT_EQ(caption(w), "Безимянный :: Demo");
    // The FIFO language file is left out of the list, which keeps two entries.
    EXPECT_EQ(w.frmConfig->cbLanguage->count(), 2);
    w.Form1->close();
  }
  const std::string ini = (dir / "lumora.ini").string();
  // The exact messages in order: the failed read at start, the translations, then the failed write
  // on close.
  EXPECT_EQ(messages, (std::vector<std::string>{"Unable to read " + ini + ": not a regular file",
                                                "Loading translations failed.\r\n" +
                                                    (dir / "Lang" / "fifo.lng").string() + ": not a regular file",
                                                "Unable to write to " + ini}));
  // The FIFO was never replaced by a regular file.
  EXPECT_TRUE(std::filesystem::is_fifo(dir / "lumora.ini"));
}

TEST_F(MainWindowTest, WindowsOpenInsideTheScreen) {
  page(dir / "index.htm", "Demo");
  ProgramWindows w = start();
  // The definitions put the main window at (375, 135) in 778 x 573 pixels: on this screen (or with a scale
  // factor on a larger one) that reaches past its edge.
  QWidget* windows[] = {w.Form1.get(), w.frmConfig.get(), w.Form2.get()};
  // Each window is shown, must lie wholly inside its screen's available area, and is hidden again.
  for (QWidget* window : windows) {
    window->show();
    const QRect area = window->screen()->availableGeometry();
    EXPECT_TRUE(area.contains(window->frameGeometry())) << window->objectName().toStdString();
    window->hide();
  }
}

// The German captions are longer than the English ones, so the buttons must widen and shift
// instead of overlapping.
TEST_F(MainWindowTest, TranslatedButtonsAreAsWideAsTheirCaptions) {
  page(dir / "index.htm", "Demo");
  writeFile(dir / "Lang" / "de.lng",
            "LANGID=1031\n[Form1]\n10=Startseite\n12=Zurück\n14=Weiter\n16=Aktualisieren\n19=Einstellungen\n"
            "21=Hilfe\n26=Mehr\n[frmConfig]\n3=Übernehmen\n5=Abbrechen\n44=Hilfe\n");
  writeFile(dir / "lumora.ini", "[Form]\nShowCaptions=1\nLangID=1\n");
  ProgramWindows w = start();
  TForm1& f = *w.Form1;
  ASSERT_EQ(f.ToolButton4->Caption().toStdString(), "Aktualisieren");
  // Left to right, none cut and none over the next one or over the spectrum box.
  const QWidget* row[] = {f.ToolButton1, f.ToolButton2, f.ToolButton3, f.ToolButton4,
                          f.ToolButton7, f.ToolButton9, f.ToolButton8, f.PaintFrame};
  // Each tool button is at least as wide as its size hint, and each widget starts at or past the
  // previous one's right edge; PaintFrame comes last.
  for (size_t i = 0; i < std::size(row); ++i) {
    const std::string name = row[i]->objectName().toStdString();
    if (auto* button = qobject_cast<const QToolButton*>(row[i])) {
      EXPECT_GE(button->width(), button->sizeHint().width()) << name;
    }
    if (i > 0) {
      EXPECT_GE(row[i]->x(), row[i - 1]->x() + row[i - 1]->width()) << name;
    }
  }

  settings::TfrmConfig& d = *w.frmConfig;
  // Dialog buttons in Help, Apply, Cancel order must be at least 75 pixels or their size hint
  // wide, lie inside the dialog and have gaps between them.
  const auto checkDialogButtons = [&](const std::string& language) {
    const QPushButton* buttons[] = {d.sButton3, d.sButton1, d.sButton2};
    for (size_t i = 0; i < std::size(buttons); ++i) {
      const std::string name = language + " " + buttons[i]->objectName().toStdString();
      EXPECT_GE(buttons[i]->width(), std::max(75, buttons[i]->sizeHint().width())) << name;
      EXPECT_TRUE(d.rect().contains(buttons[i]->geometry())) << name;
      if (i > 0) {
        EXPECT_GT(buttons[i]->x(), buttons[i - 1]->x() + buttons[i - 1]->width()) << name;
      }
    }
    // Apply and Cancel keep the dialog's right margin.
    EXPECT_EQ(d.sButton2->x() + d.sButton2->width(), 368) << language;
  };
  ASSERT_EQ(d.sButton1->text().toStdString(), "Übernehmen");
  checkDialogButtons("German");
  d.cbLanguageChange(0);
  ASSERT_EQ(d.sButton1->text().toStdString(), "Apply");
  checkDialogButtons("English");
}

// Each file dialog must open in the publication folder, or in the folder of the current value when
// there is one.
TEST_F(MainWindowTest, FileDialogsOpenInThePublicationOrAtTheCurrentValue) {
  page(dir / "index.htm", "Demo");
  writeFile(dir / "music" / "theme.wav", "RIFF");
  ProgramWindows w = start();
  const QString publication = QString::fromStdString(dir.path().string());
  struct Case {
    const char* name;
    std::function<void()> open;
    QString folder;
  };
  settings::TfrmConfig& d = *w.frmConfig;
  const Case cases[] = {
      {"Play", [&] { w.Form1->AudioBar1->ToolButton11Click(); }, publication},
      {"background music",
       [&] {
         // A Windows-style value in a different letter case ("Music\\Theme.WAV") must still lead
         // to the real folder "music".
         d.sFilenameEdit1->setText("Music\\Theme.WAV");
         d.sFilenameEdit1->findChild<QToolButton*>()->click();
       },
       publication + "/music"},
      {"background music, nothing chosen yet",
       [&] {
         d.sFilenameEdit1->setText("");
         d.sFilenameEdit1->findChild<QToolButton*>()->click();
       },
       publication},
      {"archive to extract", [&] { w.Form2->sSpeedButton1Click(); }, publication},
      {"folder to extract to", [&] { w.Form2->sSpeedButton2Click(); }, publication},
      {"folder to compress", [&] { w.Form2->sSpeedButton3Click(); }, publication},
  };
  // shown is reset for each case; if no file dialog opens it stays empty and the comparison fails.
  for (const Case& c : cases) {
    QString shown;
    // The next modal dialog is answered by this callback, which records the folder a file dialog
    // shows.
    testing::answerNextModalDialog([&](QDialog& dialog) {
      if (auto* files = qobject_cast<QFileDialog*>(&dialog)) shown = files->directory().absolutePath();
    });
    c.open();
    EXPECT_EQ(shown.toStdString(), QDir(c.folder).absolutePath().toStdString()) << c.name;
  }
}

// Calls `onShown` (from the event loop) when a splash window is shown.
class SplashWatcher : public QObject {
 public:
  // Filters events for the whole application, so a Show of a splash window is seen wherever it
  // happens.
  explicit SplashWatcher(std::function<void(TfrmAbout*)> onShown) : onShown_(std::move(onShown)) {
    qApp->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      if (auto* splash = qobject_cast<TfrmAbout*>(watched)) {
        // Deferred by a zero timer so the callback runs from the event loop after the show
        // completes; the splash as context drops the call if the splash is destroyed first.
        QTimer::singleShot(0, splash, [this, splash] { onShown_(splash); });
      }
    }
    // Returns false so that each event still reaches its target.
    return false;
  }

 private:
  std::function<void(TfrmAbout*)> onShown_;
};

// Hide and Restore enable each other in turn. Close from the tray menu, with the window hidden,
// still saves the settings.
TEST_F(MainWindowTest, TrayMenuHidesRestoresAndClosesWithTheSettingsSaved) {
  page(dir / "index.htm", "Demo");
  {
    ProgramWindows w = start();
    TForm1& f = *w.Form1;
    f.show();
    EXPECT_TRUE(f.HideItem->isEnabled());
    EXPECT_FALSE(f.RestoreItem->isEnabled());
    f.HideItem->trigger();
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(f.HideItem->isEnabled());
    EXPECT_TRUE(f.RestoreItem->isEnabled());
    f.RestoreItem->trigger();
    EXPECT_TRUE(f.isVisible());
    // The audio bar was hidden before and stays hidden after the restore.
    EXPECT_TRUE(f.sToolBar2->isHidden());
    EXPECT_TRUE(f.HideItem->isEnabled());
    EXPECT_FALSE(f.RestoreItem->isEnabled());
    f.HideItem->trigger();
    f.Closew->trigger();
  }
  EXPECT_NE(testing::readFile(dir / "lumora.ini").find("BlockConfig=0"), std::string::npos);
}

TEST_F(MainWindowTest, TrayIconClicksAndMinimizingWithAndWithoutATray) {
  page(dir / "index.htm", "Demo");
  ProgramWindows w = start();
  TForm1& f = *w.Form1;
  f.show();
  ASSERT_NE(f.trayIcon(), nullptr);
  EXPECT_EQ(f.trayIcon()->toolTip(), "Lumora Viewer");
  EXPECT_EQ(f.trayIcon()->contextMenu(), f.PopupMenu2);
  // A click (left or right button released) opens the tray menu; other mouse messages do nothing.
  for (const int message : {TForm1::kTrayLeftButtonUp, TForm1::kTrayRightButtonUp, 513, 516}) {
    f.TrayMessage(message);
    EXPECT_EQ(f.PopupMenu2->isVisible(), message == 514 || message == 517) << message;
    f.PopupMenu2->hide();
  }
  emit f.trayIcon()->activated(QSystemTrayIcon::Trigger);
  EXPECT_TRUE(f.PopupMenu2->isVisible());
  f.PopupMenu2->hide();
  // A double click restores, and in the shown state changes nothing.
  emit f.trayIcon()->activated(QSystemTrayIcon::DoubleClick);
  EXPECT_TRUE(f.isVisible());
  EXPECT_TRUE(f.HideItem->isEnabled());
  // Hidden in the tray, a click on the icon brings the window back, as often as the user likes; the
  // rest of a double click opens no menu over it.
  for (int round = 0; round < 3; ++round) {
    f.HideItem->trigger();
    ASSERT_FALSE(f.isVisible());
    emit f.trayIcon()->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(f.isVisible()) << round;
    emit f.trayIcon()->activated(QSystemTrayIcon::Trigger);
    emit f.trayIcon()->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_FALSE(f.PopupMenu2->isVisible()) << round;
    EXPECT_TRUE(f.HideItem->isEnabled());
  }

  // With a tray, minimizing hides the window and the archiver window that was open; they come back together.
  f.setTrayAvailability([] { return true; });
  f.ZIP1->trigger();
  QWidget* archiver = w.Form2.get();
  ASSERT_TRUE(archiver->isVisible());
  f.setWindowState(Qt::WindowMinimized);
  QApplication::processEvents();
  EXPECT_FALSE(f.isVisible());
  EXPECT_FALSE(archiver->isVisible());
  EXPECT_TRUE(f.RestoreItem->isEnabled());
  emit f.trayIcon()->activated(QSystemTrayIcon::DoubleClick);
  EXPECT_TRUE(f.isVisible());
  EXPECT_FALSE(f.isMinimized());
  EXPECT_TRUE(archiver->isVisible());
  EXPECT_FALSE(f.RestoreItem->isEnabled());
  archiver->hide();

  // Without one the window stays minimized where the task bar can bring it back.
  f.setTrayAvailability([] { return false; });
  f.setWindowState(Qt::WindowMinimized);
  QApplication::processEvents();
  EXPECT_TRUE(f.isVisible());
  EXPECT_TRUE(f.isMinimized());
  EXPECT_TRUE(f.HideItem->isEnabled());
  f.close();
}

TEST_F(MainWindowTest, CompressSwitchRunsOnlyWhenWrittenExactlyAsTheFirstArgument) {
  page(dir / "index.htm", "Demo");
  // CD mode keeps this file as it is, so the splash stays off for every start.
  writeFile(dir / "lumora.ini", "[Form]\nNoSplash=1\nMode=1\n");
  writeFile(dir / "book" / "page.htm", "<P>text</P>");
  const QString folder = QString::fromStdString((dir / "book").string());
  const QString archive = QString::fromStdString((dir / "book.zip").string());
  {
    // The switch matches only when written exactly, as the first argument; the folder is
    // compressed into the archive and the result is reported once.
    ProgramWindows w = start({"/Compress", folder, archive});
    EXPECT_EQ(messages, std::vector<std::string>{"Compression complited"});
    EXPECT_TRUE(std::filesystem::exists(dir / "book.zip"));
  }
  std::filesystem::remove(dir / "book.zip");
  messages.clear();
  {
    // Not a switch in another letter case: a path to open, which does not exist.
    ProgramWindows w = start({"/compress", folder, archive});
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("/compress"), std::string::npos) << messages[0];
    messages.clear();
    EXPECT_FALSE(std::filesystem::exists(dir / "book.zip"));
  }
  {
    // Without an archive name the compression fails in the standard error box; the program goes on.
    ProgramWindows w = start({"/Compress", folder});
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("Native error: 00010"), std::string::npos) << messages[0];
    EXPECT_TRUE(w.Form1->N3->actions().isEmpty());
  }
}

TEST_F(MainWindowTest, SplashShowsForItsTimeUnlessSwitchedOff) {
  page(dir / "index.htm", "Demo");
  struct Case {
    QStringList arguments;
    std::string ini;
    bool shown;
  };
  // Case-sensitive /nosplash is a path and, like a start by path, shows no splash. /Compress
  // without its operands and /edit are ordinary starts with the splash.
  const Case cases[] = {
      {{"/NoSplash"}, "", false},
      {{}, "[Form]\nNoSplash=1\n", false},
      // Not the switch but a path to open; one that cannot be opened is said, and the start that follows
      // is no publication folder's own start, so it shows no splash either.
      {{"/nosplash"}, "", false},
      {{"/Compress"}, "", true},
      {{"/edit"}, "", true},
  };
  for (const Case& c : cases) {
    writeFile(dir / "lumora.ini", c.ini);
    // Starts true and is only read when a splash was shown, after the watcher has set it from the
    // visible top-level windows.
    bool mainWindowVisibleDuringSplash = true;
    int gaugeAfterTicks = -1;
    // When the splash appears, look at the windows, let its gauge tick and end it.
    SplashWatcher watcher([&](TfrmAbout* splash) {
      mainWindowVisibleDuringSplash = false;
      for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == "Form1" && top->isVisible()) mainWindowVisibleDuringSplash = true;
      }
      // 105 ticks are more than needed, so the gauge must stop at 100 instead of running past it;
      // Timer1Timer then ends the splash.
      for (int i = 0; i < 105; ++i) splash->Timer2Timer();
      gaugeAfterTicks = splash->sGauge1->value();
      splash->Timer1Timer();
    });
    ProgramWindows w = start(c.arguments);
    EXPECT_EQ(w.frmAbout->wasShown(), c.shown) << c.arguments.join(' ').toStdString();
    if (c.shown) {
      // The main window must stay hidden during the splash and be shown once it ends.
      EXPECT_FALSE(mainWindowVisibleDuringSplash);
      EXPECT_EQ(gaugeAfterTicks, 100);
      EXPECT_TRUE(w.Form1->isVisible());
      EXPECT_FALSE(w.frmAbout->isVisible());
    }
  }
}

// The toolbar's empty right end, where only its own background shows.
QColor toolbarBackground(ProgramWindows& w, int y) {
  // Samples four pixels in from the right end at row y, where no button covers the toolbar.
  skin::TsToolBar* bar = w.Form1->sToolBar1;
  return bar->grab().toImage().pixelColor(bar->width() - 4, y);
}

TEST_F(MainWindowTest, SkinsDrawTheToolbarAndSwitchingRestylesEveryOpenWindow) {
  page(dir / "index.htm", "Demo");
  // Red has a solid toolbar (GradientColor=none) and a form colour. Green has a gradient and no
  // form colour, so switching must also drop Red's form colour from the open dialog.
  writeFile(dir / "Skins/Red/Options.dat", "[TOOLBAR]\nColor=#C01010\nGradientColor=none\n[FORM]\nColor=#301010\n");
  writeFile(dir / "Skins/Green/Options.dat", "[TOOLBAR]\nColor=#10A020\nGradientColor=#106020\n");
  writeFile(dir / "lumora.ini", "[Form]\nSkined=1\nSkinFile=Red\n");
  ProgramWindows w = start();
  w.Form1->show();
  w.frmConfig->show();
  skin::TsSkinManager& skins = *w.Form1->sSkinManager1;
  ASSERT_EQ(skins.SkinName(), "Red");
  EXPECT_EQ(toolbarBackground(w, 10), QColor(0xC0, 0x10, 0x10));
  EXPECT_EQ(w.frmConfig->palette().color(QPalette::Window), QColor(0x30, 0x10, 0x10));
  // A gradient runs from Color at the top to GradientColor at the bottom.
  skins.setSkinName("Green");
  // Rows 1 and 46 sit near the gradient's two ends; a tolerance of 6 allows for the interpolation.
  const QColor top = toolbarBackground(w, 1), bottom = toolbarBackground(w, 46);
  EXPECT_NEAR(top.green(), 0xA0, 6);
  EXPECT_NEAR(bottom.green(), 0x60, 6);
  EXPECT_GT(top.green(), bottom.green());
  EXPECT_EQ(top.red(), 0x10);
  EXPECT_NE(w.frmConfig->palette().color(QPalette::Window), QColor(0x30, 0x10, 0x10));
  // Without a skin the platform look comes back, with the windows' own colours.
  skins.setActive(false);
  EXPECT_EQ(toolbarBackground(w, 10), QColor(217, 232, 237));
  EXPECT_EQ(w.frmConfig->palette().color(QPalette::Window), QColor(217, 232, 237));
  w.frmConfig->hide();
  w.Form1->close();
}

TEST_F(MainWindowTest, EveryListOfTheSettingsDialogOpensWithTheMouseUnderASkin) {
  page(dir / "index.htm", "Demo");
  // The demo's own skins, so the real skin files are drawn.
  std::filesystem::copy(LUMORA_DEMO_DIR "/Skins", dir / "Skins", std::filesystem::copy_options::recursive);
  writeFile(dir / "lumora.ini", "[Form]\nSkined=1\nSkinFile=Aurora\n");
  ProgramWindows w = start();
  w.Form1->show();
  settings::TfrmConfig& d = *w.frmConfig;
  d.show();
  d.activateWindow();
  QApplication::processEvents();
  // A press on the arrow, as the mouse does it, with the focus in the list's own box first: opening the
  // popup takes the focus from the skin list's edit box, which reports its text as chosen again.
  const auto pressArrow = [](QComboBox* list) {
    // The press lands 6 pixels from the right edge at half the height, where the arrow is.
    const QPoint arrow(list->width() - 6, list->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, arrow, list->mapToGlobal(arrow), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(list, &press);
  };
  // Each list is on its own page of sPageControl1, which is made current first so that the list
  // can be pressed.
  for (QComboBox* list : {d.cbLanguage, d.sComboBox1, d.sComboBox2}) {
    d.sPageControl1->setCurrentWidget(list->parentWidget());
    list->setFocus();
    // Focus goes to the editable list's edit box first, so opening the popup takes the focus from
    // it, as a real mouse press does.
    if (list->lineEdit() != nullptr) list->lineEdit()->setFocus();
    pressArrow(list);
    QApplication::processEvents();
    EXPECT_TRUE(list->view()->isVisible()) << list->objectName().toStdString();
    list->hidePopup();
  }
  // Opening and closing the skin list must not change the applied skin.
  EXPECT_EQ(w.Form1->sSkinManager1->SkinName(), "Aurora");
  // A skin picked from the open list is applied.
  pressArrow(d.sComboBox1);
  const int midnight = d.sComboBox1->findText("Midnight");
  ASSERT_GT(midnight, 0);
  d.sComboBox1->view()->setCurrentIndex(d.sComboBox1->model()->index(midnight, 0));
  // activated is emitted as a pick in the popup would emit it; the skin chosen must then be
  // applied.
  emit d.sComboBox1->activated(midnight);
  d.sComboBox1->hidePopup();
  QApplication::processEvents();
  EXPECT_EQ(d.sComboBox1->currentText(), "Midnight");
  EXPECT_EQ(w.Form1->sSkinManager1->SkinName(), "Midnight");
  d.hide();
  w.Form1->close();
}

TEST_F(MainWindowTest, EveryHintIsABalloonTheTrackHintsToo) {
  page(dir / "index.htm", "Demo");
  ProgramWindows w = start();
  w.Form1->show();
  w.Form1->setAudioBarShown(true);
  skin::TsHintManager& hints = *w.Form1->sHintManager1;
  // A ToolTip help event at the widget's centre, as resting the mouse there produces.
  const auto rest = [](QWidget* widget) {
    const QPoint global = widget->mapToGlobal(widget->rect().center());
    QHelpEvent event(QEvent::ToolTip, widget->rect().center(), global);
    QApplication::sendEvent(widget, &event);
  };
  // Joins the shown hint's text runs with "|", so both the text and the way it is split into runs
  // are checked.
  const auto shownText = [&] {
    std::string text;
    if (hints.shownHint() == nullptr) return text;
    for (const skin::HintRun& run : hints.shownHint()->textLayout().Runs) text += run.Text + "|";
    return text;
  };
  rest(w.Form1->ToolButton1);
  EXPECT_EQ(shownText(), "Navigate to the main page|");
  rest(w.Form1->AudioBar1->ToolButton11);
  EXPECT_EQ(shownText(), "Play|Open the file and start to play it.|");
  ASSERT_NE(hints.shownHint(), nullptr);
  EXPECT_TRUE(hints.shownHint()->textLayout().Runs[0].Font.Bold);
  // The track hint: a bold heading, the tag's text as text (markup in a title is not obeyed), the link plain.
  w.Form1->AudioBar1->sLabelFX1->setHint(
      "<b>About file:</b><br><br>Title: &lt;i&gt;Moon&lt;/i&gt;<br>Link: <a href=x.mp3>x.mp3</a>");
  w.Form1->AudioBar1->sLabelFX1->show();
  rest(w.Form1->AudioBar1->sLabelFX1);
  // Runs: 0 is the bold heading, 1 is the title text (not italic), 2 is "Link: " and 3 is the link
  // text (not bold).
  EXPECT_EQ(shownText(), "About file:|Title: <i>Moon</i>|Link: |x.mp3|");
  const auto& runs = hints.shownHint()->textLayout().Runs;
  EXPECT_TRUE(runs[0].Font.Bold);
  EXPECT_FALSE(runs[1].Font.Italic);
  EXPECT_FALSE(runs[3].Font.Bold);
  w.Form1->close();
}

// --- Publications opened by path ---

class OpenedPublicationTest : public MainWindowTest {
 protected:
  // The program as installed: nothing of a publication beside it.
  ProgramWindows startInstalled(const QStringList& arguments = {}) {
    // bin holds only the program, so nothing of a publication lies beside it, and by default there
    // are no arguments.
    return createProgramWindows(QString::fromStdString((dir / "bin" / "lumora").string()), arguments);
  }
  static std::string shown(const ProgramWindows& w) { return w.Form1->FrameViewer1->CurrentFile().toStdString(); }
  // Sorted relative paths of everything under folder, compared before and after a run to prove
  // nothing was written.
  static std::vector<std::string> filesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
      names.push_back(entry.path().lexically_relative(folder).string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The book has index.html and no index.htm. second.htm has 300 paragraphs, so it is long enough
  // to scroll 2000 pixels down.
  void SetUp() override {
    MainWindowTest::SetUp();
    std::filesystem::create_directories(dir / "bin");
    // A choice of the reader's own already in their settings file (a start by path shows no splash anyway).
    writeFile(dir / "config" / "lumora" / "lumora.ini", "[Form]\nNoSplash=1\n");
    std::string paragraphs;
    for (int i = 0; i < 300; ++i) paragraphs += "<P>Paragraph " + std::to_string(i) + "</P>";
    page(dir / "book" / "index.html", "Cover", "<A HREF=\"second.htm\">on</A>");
    page(dir / "book" / "second.htm", "Second", paragraphs);
  }
};

TEST_F(OpenedPublicationTest, AFolderOpensAtItsStartPageAndWritesNothingBesideTheProgramOrIntoIt) {
  const std::vector<std::string> before = filesIn(dir / "book");
  {
    ProgramWindows w = startInstalled({QString::fromStdString((dir / "book").string())});
    EXPECT_TRUE(messages.empty());
    // index.html serves as the start page when there is no index.htm.
    EXPECT_EQ(shown(w), (dir / "book" / "index.html").string()) << "index.html serves without an index.htm";
    EXPECT_EQ(caption(w), "book :: Cover") << "the folder's name, not the built-in caption";
    w.Form1->close();
  }
  // Nothing new in the book or beside the program; the reader's own settings file still exists.
  EXPECT_EQ(filesIn(dir / "book"), before);
  EXPECT_TRUE(filesIn(dir / "bin").empty());
  EXPECT_TRUE(std::filesystem::exists(dir / "config" / "lumora" / "lumora.ini"));
}

TEST_F(OpenedPublicationTest, APublicationReopensWhereTheReaderLeftItAndAPageGivenByPathWins) {
  int position = 0;
  {
    ProgramWindows w = startInstalled({QString::fromStdString((dir / "book").string())});
    // The same window size on both starts, so the saved position maps back to the same place.
    w.Form1->resize(600, 400);
    w.Form1->FrameViewer1->LoadFromFile(QString::fromStdString((dir / "book" / "second.htm").string()));
    viewer::TPageViewer* viewer = w.Form1->FrameViewer1->currentFrameSet()->ViewerList.front();
    // The stored position must be above zero, otherwise the restore would not be proven.
    viewer->ScrollTo(2000);
    position = viewer->DocPosition();
    ASSERT_GT(position, 0);
    w.Form1->close();
  }
  {
    // Without an argument the installed program reopens the last publication, at its page and place.
    ProgramWindows w = startInstalled();
    w.Form1->resize(600, 400);
    EXPECT_EQ(shown(w), (dir / "book" / "second.htm").string());
    EXPECT_EQ(w.Form1->FrameViewer1->currentFrameSet()->ViewerList.front()->DocPosition(), position);
    EXPECT_EQ(w.Form1->RecentMenu->actions().size(), 1);
    w.Form1->close();
  }
  {
    // A page named by path wins over the remembered page.
    ProgramWindows w = startInstalled({QString::fromStdString((dir / "book" / "index.html").string())});
    EXPECT_EQ(shown(w), (dir / "book" / "index.html").string());
    w.Form1->close();
  }
  EXPECT_TRUE(messages.empty());
}

// With no publication, the built-in welcome page shows without an error, and Recent is disabled
// while it is empty.
TEST_F(OpenedPublicationTest, WithNothingToOpenTheWelcomePageShowsAndNeverAMissingFile) {
  ProgramWindows w = startInstalled();
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(caption(w), "Lumora Viewer :: Welcome");
  EXPECT_NE(w.Form1->FrameViewer1->visibleText().indexOf("Open a publication"), -1);
  EXPECT_FALSE(w.Form1->RecentMenu->isEnabled());
  // The welcome page lists what was opened since.
  ASSERT_TRUE(w.Form1->openPublication(QString::fromStdString((dir / "book").string())));
  w.Form1->ToolButton1->click();
  EXPECT_EQ(shown(w), (dir / "book" / "index.html").string()) << "Main page is the publication's start page";
  w.Form1->close();
}

TEST_F(OpenedPublicationTest, WhatCannotBeOpenedIsSaidAndTheProgramStartsAsWithoutIt) {
  writeFile(dir / "notes.pdf", "%PDF-1.4");
  ::mkfifo((dir / "pipe").c_str(), 0600);
  page(dir / "bin" / "index.htm", "Beside");
  // Mode=1 keeps this file unchanged, so each of the three starts finds the same settings.
  writeFile(dir / "bin" / "lumora.ini", "[Form]\nNoSplash=1\nMode=1\n");
  // A missing path, a file that is not a page and a FIFO each give one message naming the path.
  // The start then falls back to the publication beside the program.
  for (const char* name : {"missing", "notes.pdf", "pipe"}) {
    messages.clear();
    ProgramWindows w = startInstalled({QString::fromStdString((dir / name).string())});
    ASSERT_EQ(messages.size(), 1u) << name;
    EXPECT_NE(messages[0].find((dir / name).string()), std::string::npos) << messages[0];
    EXPECT_EQ(shown(w), (dir / "bin" / "index.htm").string()) << "the publication beside the program shows";
    w.Form1->close();
  }
}

// With no start page, the folder's pages, including those in subfolders, are listed by their
// titles.
TEST_F(OpenedPublicationTest, AFolderWithoutAStartPageListsItsPagesByTitle) {
  page(dir / "loose" / "b.htm", "Bravo");
  page(dir / "loose" / "sub" / "a.html", "Alpha");
  ProgramWindows w = startInstalled({QString::fromStdString((dir / "loose").string())});
  EXPECT_TRUE(messages.empty());
  const QString text = w.Form1->FrameViewer1->visibleText();
  EXPECT_NE(text.indexOf("Bravo"), -1) << text.toStdString();
  EXPECT_NE(text.indexOf("Alpha"), -1) << text.toStdString();
  w.Form1->close();
}

TEST_F(OpenedPublicationTest, TheOpenDialogTakesAFolderAndADroppedFileOpensToo) {
  ProgramWindows w = startInstalled();
  // The dialog's Open with a folder selected opens that folder (a double click would enter it instead).
  QTimer answer;
  answer.setInterval(10);
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    answer.stop();
    dialog->selectFile(QString::fromStdString((dir / "book").string()));
    static_cast<QDialog*>(dialog)->accept();
  });
  answer.start();
  w.Form1->OpenItem->trigger();
  EXPECT_EQ(shown(w), (dir / "book" / "index.html").string());

  page(dir / "dropped" / "only.htm", "Dropped");
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(QString::fromStdString((dir / "dropped" / "only.htm").string()))});
  // As the desktop delivers it: the drag enters, is accepted, and is dropped.
  QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w.Form1.get(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w.Form1.get(), &drop);
  // Gives the deferred open time to run after the drop.
  QTest::qWait(50);
  EXPECT_EQ(shown(w), (dir / "dropped" / "only.htm").string());
  // The book and the dropped page make two entries in Recent.
  EXPECT_EQ(w.Form1->RecentMenu->actions().size(), 2) << "both are in the Recent list";
  EXPECT_TRUE(messages.empty());
  w.Form1->close();
}

}  // namespace
}  // namespace lumora::app
