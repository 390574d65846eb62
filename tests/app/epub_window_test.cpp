// An EPUB book opened in the main window: it shows its first chapter under the book's title, its contents
// fill the side panel and take the reader to their chapters, Ctrl+Page Down and Ctrl+Page Up go through the
// reading order with the chapter in the status bar; a protected book is refused with why.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>

#include "app/main_window.h"
#include "app/startup.h"
#include "app/topics_panel.h"
#include "publication/zip_fixture.h"
#include "skin/ui/message_box.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"

namespace lumora::app {
namespace {

using testing::TempDir;
using testing::writeFile;

// The container points at OPS/book.opf, so every other entry sits under OPS and pages are
// addressed as the book's path plus "/OPS/…".
const char kContainer[] = R"(<container><rootfiles><rootfile full-path="OPS/book.opf"/></rootfiles></container>)";
// The spine lists nav first, marked linear="no", then c1 and c2. The tests expect a reading order
// of only the two chapters ("Chapter 1 of 2") and a window that opens at one.xhtml rather than at
// the navigation page.
const char kPackage[] = R"(<package xmlns="http://www.idpf.org/2007/opf" version="3.0"><metadata
  xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>A Small Book</dc:title></metadata><manifest>
  <item id="nav" href="nav.xhtml" media-type="application/xhtml+xml" properties="nav"/>
  <item id="c1" href="one.xhtml" media-type="application/xhtml+xml"/>
  <item id="c2" href="two.xhtml" media-type="application/xhtml+xml"/></manifest>
  <spine><itemref idref="nav" linear="no"/><itemref idref="c1"/><itemref idref="c2"/></spine></package>)";
// The toc nav has two entries, Opening and Closing, which the first test expects as the contents
// tree's two top-level items in that order.
const char kNav[] = R"(<html xmlns="http://www.w3.org/1999/xhtml" xmlns:epub="http://www.idpf.org/2007/ops"><body>
  <nav epub:type="toc"><ol><li><a href="one.xhtml">Opening</a></li><li><a href="two.xhtml">Closing</a></li></ol></nav>
  </body></html>)";

// The title also begins the chapter's only paragraph; "Chapter Two" gives the text "Chapter Two
// text" that the first test searches for.
std::string chapter(const std::string& title) {
  return "<?xml version=\"1.0\"?><html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>" + title +
         "</title></head><body><p>" + title + " text</p></body></html>";
}

class EpubWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::ensureQApplication(); }
  // Pointing XDG_CONFIG_HOME at the temporary folder keeps the user's own settings out of the run,
  // and the settings file written there sets NoSplash.
  void SetUp() override {
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    writeFile(dir / "config" / "lumora" / "lumora.ini", "[Form]\nNoSplash=1\n");
    std::filesystem::create_directories(dir / "bin");
    // Every message box is answered here instead of shown: its text is recorded for the assertions
    // and the answer is true, so no test waits on a dialog.
    skin::setMessageAnswerer([this](const skin::MessageRequest& request) {
      messages.push_back(request.text.toStdString());
      return true;
    });
  }
  // Clearing the answerer after each test leaves no callback that refers to this fixture's
  // messages vector.
  void TearDown() override { skin::setMessageAnswerer(nullptr); }

  // Extra entries are appended after the standard ones; the protected-book test adds
  // META-INF/encryption.xml this way.
  std::string book(const std::string& name, std::vector<lumora::testing::TFixtureEntry> extra = {}) {
    std::vector<lumora::testing::TFixtureEntry> entries = {{"mimetype", "application/epub+zip"},
                                                           {"META-INF/container.xml", kContainer},
                                                           {"OPS/book.opf", kPackage},
                                                           {"OPS/nav.xhtml", kNav},
                                                           {"OPS/one.xhtml", chapter("Chapter One")},
                                                           {"OPS/two.xhtml", chapter("Chapter Two")}};
    entries.insert(entries.end(), extra.begin(), extra.end());
    writeFile(dir / name, lumora::testing::makeZip(entries));
    return (dir / name).string();
  }
  // The first argument is a program path under the bin folder that SetUp creates; the book is the
  // only file given.
  ProgramWindows startWith(const std::string& path) {
    return createProgramWindows(QString::fromStdString((dir / "bin" / "lumora").string()),
                                {QString::fromStdString(path)});
  }
  // For a book page the current file is the book's path followed by the entry's path inside the
  // archive.
  static std::string shown(const ProgramWindows& w) { return w.Form1->FrameViewer1->CurrentFile().toStdString(); }

  TempDir dir;
  std::vector<std::string> messages;
};

TEST_F(EpubWindowTest, ABookOpensAtItsFirstChapterWithItsContentsInTheSidePanel) {
  const std::string path = book("small.epub");
  ProgramWindows w = startWith(path);
  EXPECT_TRUE(messages.empty()) << (messages.empty() ? "" : messages.front());
  EXPECT_EQ(shown(w), path + "/OPS/one.xhtml");
  // rfind from position 0 tests only that the title starts with the book's title, whatever follows
  // it.
  EXPECT_EQ(w.Form1->windowTitle().toStdString().rfind("A Small Book", 0), 0u) << w.Form1->windowTitle().toStdString();
  EXPECT_TRUE(w.Form1->ContentsItem->isEnabled());
  EXPECT_TRUE(w.Form1->ContentsItem->isChecked());
  QTreeWidget* tree = w.Form1->TopicsPanel->ContentsTree;
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  EXPECT_EQ(tree->topLevelItem(0)->text(0).toStdString(), "Opening");
  QTreeWidgetItem* closing = tree->topLevelItem(1);
  EXPECT_EQ(closing->text(0).toStdString(), "Closing");
  // Emitting itemClicked directly stands in for a mouse click on the Closing row.
  emit tree->itemClicked(closing, 0);
  EXPECT_EQ(shown(w), path + "/OPS/two.xhtml");
  EXPECT_NE(w.Form1->FrameViewer1->visibleText().indexOf("Chapter Two text"), -1);
  w.Form1->close();
}

TEST_F(EpubWindowTest, CtrlPageDownAndUpGoThroughTheChaptersShownInTheStatusBar) {
  const std::string path = book("small.epub");
  ProgramWindows w = startWith(path);
  TForm1& f = *w.Form1;
  f.show();
  // Key presses go to the window handle, so the window must be shown and active first.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  const auto press = [&](Qt::Key key) {
    QTest::keyClick(f.windowHandle(), key, Qt::ControlModifier);
    // processEvents lets the page change and the status label update before the checks read them.
    QApplication::processEvents();
  };
  // A hidden chapter label counts as no chapter and is written "(none)".
  const auto chapter = [&] { return f.ChapterLabel->isVisible() ? f.ChapterLabel->text().toStdString() : "(none)"; };
  const std::string one = path + "/OPS/one.xhtml", two = path + "/OPS/two.xhtml";
  EXPECT_EQ(shown(w), one);
  EXPECT_EQ(chapter(), "Chapter 1 of 2");
  const struct {
    Qt::Key key;
    std::string page, chapter;
  } steps[] = {
      {Qt::Key_PageDown, two, "Chapter 2 of 2"},
      {Qt::Key_PageDown, two, "Chapter 2 of 2"},  // the last chapter stays
      {Qt::Key_PageUp, one, "Chapter 1 of 2"},
      {Qt::Key_PageUp, one, "Chapter 1 of 2"},
  };
  // The repeated rows show that Page Down stops at the last chapter and Page Up at the first.
  for (const auto& step : steps) {
    press(step.key);
    EXPECT_EQ(shown(w), step.page);
    EXPECT_EQ(chapter(), step.chapter);
  }
  // The navigation page is not in the reading order: no chapter is shown for it.
  f.FrameViewer1->LoadFromFile(QString::fromStdString(path + "/OPS/nav.xhtml"));
  QApplication::processEvents();
  EXPECT_EQ(chapter(), "(none)");
  press(Qt::Key_PageDown);
  EXPECT_EQ(shown(w), one) << "from a page outside the linear order, the next linear chapter";
  EXPECT_TRUE(messages.empty());
  f.close();
}

TEST_F(EpubWindowTest, AProtectedBookIsRefusedWithWhy) {
  const std::string path =
      book("locked.epub",
           {{"META-INF/encryption.xml",
             R"(<encryption><EncryptedData><EncryptionMethod Algorithm="http://www.w3.org/2001/04/xmlenc#aes128-cbc"/>
                       </EncryptedData></encryption>)"}});
  ProgramWindows w = startWith(path);
  // Exactly one message is expected: the refusal, with no further messages from the failed open.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("protected; it cannot be opened here"), std::string::npos) << messages[0];
  // A shown file that does not start with the book's path means no page of the book was opened.
  EXPECT_NE(shown(w).rfind(path, 0), 0u) << "nothing of the book is shown";
  w.Form1->close();
}

}  // namespace
}  // namespace lumora::app
