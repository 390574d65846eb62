// What a reader meets when the program starts: what the command line opens, whether the publisher's splash
// shows, the window's place kept between runs, the caption of a page without a title, and what a publication
// that cannot be opened says.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScreen>

#include <filesystem>
#include <string>
#include <vector>

#include "app/launch_plan.h"
#include "app/main_window.h"
#include "app/splash_window.h"
#include "app/startup.h"
#include "settings/ui/settings_dialog.h"
#include "skin/ui/controls.h"
#include "skin/ui/message_box.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "publication/zip_fixture.h"

namespace lumora::app {
namespace {

using testing::readFile;
using testing::TempDir;
using testing::writeFile;
using Kind = TLaunchPlan::TKind;

TEST(LaunchPlan, APathMayStandBeforeOrAfterNoSplash) {
  const struct {
    std::vector<std::string> arguments;
    bool beside;
    Kind kind;
    std::string path;
  } cases[] = {
      {{}, true, Kind::Beside, ""},
      {{}, false, Kind::LastOrOwn, ""},
      {{"/NoSplash"}, true, Kind::Beside, ""},
      {{"/NoSplash"}, false, Kind::LastOrOwn, ""},
      {{"book.zip"}, true, Kind::Open, "book.zip"},
      {{"/NoSplash", "book.zip"}, true, Kind::Open, "book.zip"},
      {{"/NoSplash", "book.zip"}, false, Kind::Open, "book.zip"},
      {{"book.zip", "/NoSplash"}, false, Kind::Open, "book.zip"},
      {{"/NoSplash", "/edit"}, true, Kind::Beside, ""},
      {{"/NoSplash", ""}, false, Kind::LastOrOwn, ""},
      // The other switches take what follows as their own: it is never opened.
      {{"/Compress", "folder", "out.zip"}, true, Kind::Beside, ""},
      {{"/edit", "book.zip"}, true, Kind::Beside, ""},
      {{"/nosplash", "book.zip"}, true, Kind::Open, "/nosplash"},
  };
  for (const auto& c : cases) {
    const TLaunchPlan plan = planLaunch(c.arguments, c.beside);
    std::string line;
    for (const std::string& a : c.arguments) line += "[" + a + "] ";
    EXPECT_EQ(plan.kind, c.kind) << line;
    EXPECT_EQ(plan.path, c.path) << line;
  }
}

TEST(WindowPlace, AKeptPlaceOpensWhollyOnAScreenThereIs) {
  const QList<QRect> twoScreens = {QRect(0, 0, 1920, 1050), QRect(1920, 0, 1280, 1024)};
  const struct {
    QRect saved;
    QList<QRect> areas;
    QRect placed;
  } cases[] = {
      {QRect(100, 80, 800, 600), twoScreens, QRect(100, 80, 800, 600)},
      {QRect(2000, 100, 800, 600), twoScreens, QRect(2000, 100, 800, 600)},
      // Mostly on the second screen: moved wholly onto it.
      {QRect(1800, 500, 800, 600), twoScreens, QRect(1920, 424, 800, 600)},
      // Its screen is gone: onto the primary one, no larger than it.
      {QRect(2000, 100, 800, 600), {QRect(0, 0, 1920, 1050)}, QRect(1120, 100, 800, 600)},
      {QRect(-3000, -900, 2500, 1400), {QRect(0, 0, 1920, 1050)}, QRect(0, 0, 1920, 1050)},
      // A screen left of the primary one, with a panel along its top.
      {QRect(-1500, 0, 700, 500), {QRect(0, 0, 1920, 1080), QRect(-1600, 30, 1600, 870)}, QRect(-1500, 30, 700, 500)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(placeOnScreens(c.saved, c.areas), c.placed)
        << c.saved.x() << "," << c.saved.y() << " " << c.saved.width() << "x" << c.saved.height();
  }
}

class StartUpTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::ensureQApplication(); }
  void SetUp() override {
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    skin::setMessageAnswerer([this](const skin::MessageRequest& request) {
      messages.push_back(request.text.toStdString());
      return true;
    });
    std::filesystem::create_directories(dir / "bin");
    page(dir / "book" / "index.htm", "Cover");
  }
  void TearDown() override { skin::setMessageAnswerer(nullptr); }

  // The program as installed (nothing of a publication beside it), or copied into a publication folder.
  ProgramWindows startInstalled(const QStringList& arguments = {}) {
    return createProgramWindows(QString::fromStdString((dir / "bin" / "lumora").string()), arguments);
  }
  ProgramWindows startInFolder(const QStringList& arguments) {
    return createProgramWindows(QString::fromStdString((dir / "book" / "lumora").string()), arguments);
  }
  QString path(const std::string& name) const { return QString::fromStdString((dir / name).string()); }
  static void page(const std::filesystem::path& file, const std::string& title) {
    writeFile(file, "<HTML><HEAD><TITLE>" + title + "</TITLE></HEAD><BODY><P>Text</P></BODY></HTML>");
  }
  static std::string caption(const ProgramWindows& w) { return w.Form1->windowTitle().toStdString(); }
  static std::string shown(const ProgramWindows& w) { return w.Form1->FrameViewer1->CurrentFile().toStdString(); }
  std::string readerSettings() const { return readFile(dir / "config" / "lumora" / "lumora.ini"); }

  TempDir dir;
  std::vector<std::string> messages;
};

// The six-second splash is the publisher's, shown where the reader sits in the publication folder that ships
// it. Neither a publication opened by path nor the installed reader shows it (none of these switch it off),
// and a path that cannot be opened is said once, with no splash in the start that follows.
TEST_F(StartUpTest, OnlyThePublicationFoldersOwnStartShowsTheSplash) {
  page(dir / "other" / "index.htm", "Other");
  const struct {
    const char* name;
    bool inFolder;
    QStringList arguments;
    std::string shows;  // the page shown
    size_t messages;
  } cases[] = {
      {"installed, a path", false, {path("other")}, "other/index.htm", 0},
      {"installed, nothing named", false, {}, "other/index.htm", 0},
      {"installed, /NoSplash before the path", false, {"/NoSplash", path("book")}, "book/index.htm", 0},
      {"installed, /NoSplash after the path", false, {path("other"), "/NoSplash"}, "other/index.htm", 0},
      {"installed, a missing path", false, {path("missing")}, "other/index.htm", 1},
      {"in the folder, a path", true, {path("other")}, "other/index.htm", 0},
      {"in the folder, /NoSplash before the path", true, {"/NoSplash", path("other")}, "other/index.htm", 0},
      {"in the folder, a missing path", true, {path("missing")}, "book/index.htm", 1},
  };
  for (const auto& c : cases) {
    messages.clear();
    ProgramWindows w = c.inFolder ? startInFolder(c.arguments) : startInstalled(c.arguments);
    EXPECT_FALSE(w.frmAbout->wasShown()) << c.name;
    EXPECT_EQ(shown(w), (dir / c.shows).string()) << c.name;
    ASSERT_EQ(messages.size(), c.messages) << c.name;
    if (c.messages == 1) {
      EXPECT_NE(messages[0].find((dir / "missing").string()), std::string::npos) << messages[0];
    }
    w.Form1->close();
  }
  EXPECT_EQ(readerSettings().find("NoSplash"), std::string::npos) << "nothing switched the splash off";
}

// The splash's gauge fills with black on the splash's own grey: no strip of another colour under its
// picture, before or while it fills.
TEST_F(StartUpTest, TheSplashGaugeLeavesNoStripUnderThePicture) {
  TfrmAbout splash(nullptr, true);
  ASSERT_FALSE(splash.wasShown());
  splash.sGauge1->setVisible(true);
  const QColor grey(209, 209, 209);
  for (const int progress : {0, 40}) {
    splash.sGauge1->setValue(progress);
    const QImage picture = splash.grab().toImage();
    const QRect gauge = splash.sGauge1->geometry();
    int foreign = 0;
    // Left of the bar's end is the bar; right of it, past the text in its middle, the groove.
    for (int y = gauge.top(); y <= gauge.bottom(); ++y) {
      for (int x = gauge.left() + gauge.width() * 3 / 4; x <= gauge.right(); ++x) {
        if (picture.pixelColor(x, y) != grey) ++foreign;
      }
    }
    EXPECT_EQ(foreign, 0) << "at " << progress << "%";
    EXPECT_EQ(picture.pixelColor(gauge.left() + 2, gauge.center().y()), progress > 0 ? QColor(Qt::black) : grey)
        << "at " << progress << "%";
  }
}

TEST_F(StartUpTest, AWindowOpenedByPathKeepsItsPlaceOnAScreenThereIs) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  const QRect chosen(area.left() + 40, area.top() + 30, area.width() / 2, area.height() / 2);
  {
    ProgramWindows w = startInstalled({path("book")});
    w.Form1->show();
    w.Form1->setGeometry(chosen);
    w.Form1->close();
  }
  {
    ProgramWindows w = startInstalled();
    EXPECT_EQ(w.Form1->geometry(), chosen) << "restored before it is shown";
    w.Form1->show();
    EXPECT_EQ(w.Form1->geometry(), chosen);
    // Maximized, it keeps where it goes back to.
    w.Form1->showMaximized();
    w.Form1->close();
  }
  EXPECT_NE(readerSettings().find("Maximized=1"), std::string::npos) << readerSettings();
  {
    ProgramWindows w = startInstalled();
    w.Form1->show();
    EXPECT_TRUE(w.Form1->isMaximized());
    w.Form1->showNormal();
    EXPECT_EQ(w.Form1->geometry(), chosen);
    w.Form1->close();
  }
  // Kept on a screen that is no longer there, larger than the one there is: on this one, within it.
  std::string settings = readerSettings();
  const size_t window = settings.find("[Window]");
  ASSERT_NE(window, std::string::npos);
  writeFile(dir / "config" / "lumora" / "lumora.ini",
            settings.substr(0, window) + "[Window]\nLeft=5000\nTop=-4000\nWidth=9000\nHeight=300\nMaximized=0\n");
  {
    ProgramWindows w = startInstalled();
    w.Form1->show();
    EXPECT_TRUE(area.contains(w.Form1->frameGeometry())) << w.Form1->x() << "," << w.Form1->y();
    EXPECT_EQ(w.Form1->height(), 300);
    EXPECT_FALSE(w.Form1->isMaximized());
    w.Form1->close();
  }
}

// The publication folder's reader opens as it always did and writes no window place into its settings file.
TEST_F(StartUpTest, ThePublicationFolderKeepsItsSettingsFileAndWindowAsTheyWere) {
  writeFile(dir / "config" / "lumora" / "lumora.ini",
            "[Window]\nLeft=10\nTop=10\nWidth=500\nHeight=300\nMaximized=1\n");
  {
    ProgramWindows w = startInFolder({"/NoSplash"});
    EXPECT_EQ(w.Form1->size(), QSize(778, 573));
    EXPECT_FALSE(w.Form1->windowState() & Qt::WindowMaximized);
    w.Form1->close();
  }
  EXPECT_EQ(readFile(dir / "book" / "lumora.ini").find("Window"), std::string::npos);
}

// A page without a title of its own, opened by path, is named by its file rather than by nothing.
TEST_F(StartUpTest, APageWithoutATitleIsNamedByItsFile) {
  QImage picture(20, 20, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  std::filesystem::create_directories(dir / "_images");
  ASSERT_TRUE(picture.save(path("_images/pic.png")));
  writeFile(dir / "notes" / "todo.txt", "Buy bread");
  writeFile(dir / "notes" / "bare.htm", "<P>No title here</P>");
  const struct {
    std::string opened;
    std::string caption;
  } cases[] = {
      {"_images/pic.png", "_images :: pic.png"},
      {"notes/todo.txt", "notes :: todo.txt"},
      {"notes/bare.htm", "notes :: bare.htm"},
      {"book/index.htm", "book :: Cover"},
  };
  for (const auto& c : cases) {
    ProgramWindows w = startInstalled({path(c.opened)});
    EXPECT_EQ(caption(w), c.caption);
    w.Form1->close();
  }
  EXPECT_TRUE(messages.empty());
}

// A damaged ZIP says once, in a reader's words, what is wrong with it: its directory when it is opened, the
// start page's data when that cannot be unpacked.
TEST_F(StartUpTest, ADamagedZipSaysWhatIsWrongOnce) {
  const std::string start = "<HTML><HEAD><TITLE>Zipped</TITLE></HEAD><BODY>" + std::string(100, 'z') + "</BODY></HTML>";
  const std::string whole = testing::makeZip({{"index.htm", start}, {"two.htm", "two"}});
  writeFile(dir / "cut.zip", whole.substr(0, whole.size() - 30));
  std::string wrong = whole;
  wrong[wrong.find("zzzz")] = 'y';
  writeFile(dir / "wrong.zip", wrong);
  const struct {
    const char* name;
    std::string message;
  } cases[] = {
      {"cut.zip", "Cannot open the publication " + (dir / "cut.zip").string() +
                      ". The archive is damaged: the file is cut short before the list of its files."},
      {"wrong.zip", "Cannot show " + (dir / "wrong.zip").string() +
                        "/index.htm. The archive is damaged: this file's data does not match its check sum."},
  };
  for (const auto& c : cases) {
    messages.clear();
    ProgramWindows w = startInstalled({path(c.name)});
    EXPECT_FALSE(w.frmAbout->wasShown());
    ASSERT_EQ(messages.size(), 1u) << c.name;
    EXPECT_EQ(messages[0], c.message);
    w.Form1->close();
  }
}

}  // namespace
}  // namespace lumora::app
