// The page viewer on the offscreen platform: loading pages, anchors, positions that survive a re-layout,
// scroll bars, links followed by a click, the selection, history and visited links.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QScreen>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWheelEvent>
#include <chrono>
#include <filesystem>
#include <thread>
#include <fstream>
#include <vector>
#include <string>

#include "html/model/html_blocks.h"
#include "html/model/html_section.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "image/gif_image.h"
#include "viewer/page_viewer.h"

namespace lumora::viewer {
namespace {

using lumora::testing::TempDir;

// Builds one mouse event at the widget-local point p, with its global position mapped through the
// widget, and delivers it synchronously with sendEvent, so the viewer has handled it before this
// returns. `button` is the button whose state changes and `held` is the set of buttons down after
// the event.
void mouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held) {
  QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), button, held, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}
void press(QWidget* w, QPoint p) { mouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton); }
// A move with the left button held and no button changing, which the viewer treats as extending a
// selection or dragging a thumb; hover differs only in holding nothing.
void drag(QWidget* w, QPoint p) { mouse(w, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
void release(QWidget* w, QPoint p) { mouse(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton); }
void hover(QWidget* w, QPoint p) { mouse(w, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }
// Press and release at the same point with no move in between, so the viewer sees a click and not
// a drag.
void click(QWidget* w, QPoint p) {
  press(w, p);
  release(w, p);
  QApplication::processEvents();  // a link is followed once the click has been handled
}
// Follows Qt's order for a double click: press, release, then a double-click event in place of the
// second press, then a release.
void doubleClick(QWidget* w, QPoint p) {
  click(w, p);
  mouse(w, QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
  release(w, p);
}
// Sends only the KeyPress, with no matching release; the tests read the scroll position or focus
// right after, so the press alone has to do the work.
void key(QWidget* w, int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent e(QEvent::KeyPress, k, modifiers);
  QApplication::sendEvent(w, &e);
}

// Base classes are constructed before members, so whatever QtApplicationFirst sets up is in place
// before dir and viewer are built. Members are destroyed in reverse order, so viewer goes before
// the temporary directory that holds its files.
class PageViewerTest : public ::testing::Test, lumora::testing::QtApplicationFirst {
 protected:
  // A fixed 400 x 300 size keeps the pixel points used by the tests on the same text and bars.
  // Showing the viewer lets layout and painting run.
  void SetUp() override {
    viewer.resize(400, 300);
    viewer.setHistoryMaxCount(10);
    viewer.show();
  }
  // The ofstream is a temporary, so it is flushed and closed at the end of its statement and the
  // file is complete before the path is returned. A name may hold a subdirectory only if that
  // directory already exists.
  std::string write(const std::string& name, const std::string& text) {
    const auto path = dir / name;
    std::ofstream(path) << text;
    return path.string();
  }
  // Eighty paragraphs reach well below a 300-pixel view. The anchor goes in just before paragraph
  // 60, so reaching it needs a scroll. The name is used exactly as given, which lets a test write
  // it in another letter case than the one it asks for.
  static std::string longPage(const std::string& anchorName) {
    std::string html = "<html><head><title>Long</title></head><body>";
    for (int i = 0; i < 80; ++i) {
      if (i == 60) html += "<a name=\"" + anchorName + "\"></a>";
      html += "<p>Paragraph " + std::to_string(i) + " with a few words in it.</p>";
    }
    return html + "<p><a href=\"other.htm\">other</a></p></body></html>";
  }

  TempDir dir;
  TPageViewer viewer;
};

// The anchor is written "Sec" and asked for as "#sec", so the lookup must ignore letter case.
TEST_F(PageViewerTest, LoadsAPageAndScrollsToAnAnchorByItsUpperCasedName) {
  const std::string page = write("page.htm", longPage("Sec"));
  viewer.LoadFromFile(QString::fromStdString(page + "#sec"));
  EXPECT_EQ(viewer.DocumentTitle(), "Long");
  EXPECT_EQ(viewer.CurrentFile().toStdString(), page);
  EXPECT_TRUE(viewer.verticalBar()->isVisible());
  // The anchor sits at paragraph 60, far below the first screen, so the view must have moved down.
  const int atAnchor = viewer.scrollPosition();
  EXPECT_GT(atAnchor, 0);
  // A missing anchor in the same file keeps the position; a new file starts at the top.
  viewer.LoadFromFile(QString::fromStdString(page + "#nothere"));
  EXPECT_EQ(viewer.scrollPosition(), atAnchor);
  const std::string other = write("other.htm", "<p>short</p>");
  viewer.LoadFromFile(QString::fromStdString(other + "#nothere"));
  EXPECT_EQ(viewer.scrollPosition(), 0);
  EXPECT_FALSE(viewer.verticalBar()->isVisible());
}

// A failed load throws EPageLoadError, keeps the page already shown as the current file, and
// leaves the viewer not processing.
TEST_F(PageViewerTest, AMissingFileIsAnErrorAndLeavesThePage) {
  const std::string page = write("page.htm", "<p>kept</p>");
  viewer.LoadFromFile(QString::fromStdString(page));
  EXPECT_THROW(viewer.LoadFromFile(QString::fromStdString((dir / "gone.htm").string())), EPageLoadError);
  EXPECT_EQ(viewer.CurrentFile().toStdString(), page);
  EXPECT_FALSE(viewer.Processing());
  // The fragment is stripped before the file is looked for: the message names the path without
  // "#x".
  try {
    viewer.LoadFromFile(QString::fromStdString((dir / "gone.htm").string() + "#x"));
  } catch (const EPageLoadError& e) {
    EXPECT_EQ(std::string(e.what()), "Can't locate file: " + (dir / "gone.htm").string());
  }
}

TEST_F(PageViewerTest, DocPositionSurvivesALayoutAtAnotherWidth) {
  const std::string page = write("page.htm", longPage("sec"));
  viewer.LoadFromFile(QString::fromStdString(page + "#sec"));
  const int position = viewer.DocPosition();
  // The upper 16 bits hold the item, so any item after the first gives a nonzero value.
  EXPECT_NE(position >> 16, 0);  // an item index, not a plain offset
  const int before = viewer.scrollPosition();
  viewer.resize(200, 300);  // narrower: lines wrap, the anchor moves down
  // The same packed position is set again after the re-layout. Narrower lines wrap into more rows
  // above the anchor, so the scroll offset that shows it must grow while DocPosition stays the
  // same.
  viewer.setDocPosition(position);
  EXPECT_GT(viewer.scrollPosition(), before);
  EXPECT_EQ(viewer.DocPosition(), position);
}

// A page opened before the viewer is on the screen (a path given at start-up) is read again at the viewer's
// size once shown, when its style asks for the screen's width.
TEST(PageViewerStartUp, APageLoadedBeforeTheViewerIsShownTakesTheScreensWidth) {
  // A plain TEST has no fixture, so the application object and temporary directory are made here,
  // before the viewer.
  lumora::testing::QtApplicationFirst app;
  TempDir dir;
  const auto path = dir / "wide.htm";
  // The style depends on the viewport width. Paragraphs are red below 500 pixels and lime from 500
  // pixels up, and the em's margin is a tenth of the width.
  std::ofstream(path) << "<!DOCTYPE html><style>p { color: red } @media (min-width: 500px) { p { color: lime } }"
                         " em { margin-left: 10vw }</style><p>wide <em>x</em></p>";
  TPageViewer viewer;
  viewer.resize(90, 20);  // what a viewer not yet laid out in its window has
  viewer.LoadFromFile(QString::fromStdString(path.string()));
  // Walks the body's cell to the first block, then to the first section inside it, and returns
  // that section's first font colour with only its low 24 bits kept. If nothing is found it
  // returns 0x123456, a value neither expectation accepts.
  const auto firstColour = [&] {
    for (const auto& item : viewer.document().BodyBlock->MyCell->Items)
      if (const auto* block = dynamic_cast<const html::TBlock*>(item.get()))
        for (const auto& inner : block->MyCell->Items)
          if (const auto* section = dynamic_cast<const html::TSection*>(inner.get()))
            return section->Fonts.front()->TheFont.Color & 0xFFFFFF;
    return html::TColor(0x123456);
  };
  EXPECT_EQ(firstColour(), 0x0000FFu);  // red, stored blue first: read for 90 pixels
  // At 800 pixels the min-width 500px rule applies, so once shown the page must have been read
  // again at this width.
  viewer.resize(800, 600);
  viewer.show();
  QApplication::processEvents();
  EXPECT_EQ(firstColour(), 0x00FF00u);
  // Once shown, a resize lays the page out again without reading it again.
  const std::string title = viewer.DocumentTitle().toStdString();
  // At 300 pixels, reading the page again would turn it red. Lime and an unchanged title show that
  // the style read at 800 pixels was kept.
  viewer.resize(300, 600);
  QApplication::processEvents();
  EXPECT_EQ(firstColour(), 0x00FF00u);
  EXPECT_EQ(viewer.DocumentTitle().toStdString(), title);
}

TEST_F(PageViewerTest, AClickOnALinkFollowsItAndRecordsHistoryAndVisitedLinks) {
  write("other.htm", "<html><head><title>Other</title></head><body><p>there</p></body></html>");
  const std::string page = write("page.htm", "<p><a href=\"other.htm\">go there</a> and more</p>");
  viewer.LoadFromFile(QString::fromStdString(page));
  QString covered;
  // The lambda keeps `covered` by reference. Hovering reports the link's href as written, not the
  // resolved path.
  QObject::connect(&viewer, &TPageViewer::OnHotSpotCovered, [&](QObject*, const QString& src) { covered = src; });
  // The link's first characters sit at the body's margins (10, 5) on a line of about 18 pixels.
  hover(viewer.paintPanel(), QPoint(20, 12));
  EXPECT_EQ(covered, "other.htm");
  click(viewer.paintPanel(), QPoint(20, 12));
  EXPECT_EQ(viewer.DocumentTitle(), "Other");
  // History is newest first: the followed page is at index 0 and the page it came from is at index
  // 1.
  ASSERT_EQ(viewer.History().size(), 2);
  EXPECT_EQ(viewer.History()[1].toStdString(), page);
  EXPECT_EQ(viewer.HistoryIndex(), 0);
  ASSERT_FALSE(viewer.VisitedLinks().isEmpty());
  // Visited links store the resolved full path, not the relative href.
  EXPECT_EQ(viewer.VisitedLinks().front().toStdString(), (dir / "other.htm").string());
  // Back: the first page, its link now marked visited.
  viewer.setHistoryIndex(1);
  EXPECT_EQ(viewer.CurrentFile().toStdString(), page);
  ASSERT_FALSE(viewer.document().LinkList.empty());
  EXPECT_TRUE(viewer.document().LinkList.front()->Visited);
  // Links to files that are not pages do nothing.
  const std::string notes = write("notes.htm", "<p><a href=\"setup.exe\">setup</a></p>");
  viewer.LoadFromFile(QString::fromStdString(notes));
  // The same point is on the "setup" link here; the click must leave the notes page current.
  click(viewer.paintPanel(), QPoint(20, 12));
  EXPECT_EQ(viewer.CurrentFile().toStdString(), notes);
}

TEST_F(PageViewerTest, DraggingSelectsTextAndDoubleClickSelectsAWord) {
  const std::string page = write("page.htm", "<p>alpha beta gamma</p><p>second paragraph</p>");
  viewer.LoadFromFile(QString::fromStdString(page));
  // (11, 12) is just inside the first character of the first line. Dragging to (70, 45) reaches
  // into the second paragraph, and the copied text joins the two paragraphs with CR LF.
  press(viewer.paintPanel(), QPoint(11, 12));
  drag(viewer.paintPanel(), QPoint(70, 45));
  release(viewer.paintPanel(), QPoint(70, 45));
  EXPECT_TRUE(viewer.selectedText().startsWith("alpha beta gamma\r\nsecond")) << viewer.selectedText().toStdString();
  // x = 60 falls inside "beta", so a double click selects exactly that word.
  doubleClick(viewer.paintPanel(), QPoint(60, 12));
  EXPECT_EQ(viewer.selectedText(), "beta");
}

TEST_F(PageViewerTest, KeysAndWheelScroll) {
  const std::string page = write("page.htm", longPage("sec"));
  viewer.LoadFromFile(QString::fromStdString(page));
  // One Down key moves one line step of 16 pixels. End, Home and Page Down move to the bar's
  // maximum, to 0 and by one pageStep.
  key(&viewer, Qt::Key_Down);
  EXPECT_EQ(viewer.scrollPosition(), 16);
  key(&viewer, Qt::Key_End);
  EXPECT_EQ(viewer.scrollPosition(), viewer.verticalBar()->maximum());
  key(&viewer, Qt::Key_Home);
  EXPECT_EQ(viewer.scrollPosition(), 0);
  key(&viewer, Qt::Key_PageDown);
  EXPECT_EQ(viewer.scrollPosition(), viewer.verticalBar()->pageStep());
}

TEST_F(PageViewerTest, TheWheelAndTheBarOfABoxThatScrolls) {
  // With margin 0, the pre is at the page's top-left. Two hundred x's overflow its 200-pixel
  // width, and overflow:auto gives it a horizontal bar. The 60 paragraphs after it make the page
  // itself scroll.
  std::string page = "<!DOCTYPE html><style>body{margin:0} pre{margin:0;overflow:auto;width:200px}</style><pre>" +
                     std::string(200, 'x') + "</pre>";
  for (int i = 0; i < 60; ++i) page += "<p>Paragraph " + std::to_string(i) + "</p>";
  viewer.LoadFromFile(QString::fromStdString(write("page.htm", page)));
  html::TBlock* pre = nullptr;
  // Keeps the last block with a scroll box in PositionList; the pre is the only one here.
  for (html::TSectionBase* item : viewer.document().PositionList)
    if (html::TBlock* b = item->asBlock(); b && b->extras().Scroll) pre = b;
  ASSERT_NE(pre, nullptr);
  html::TScrollBox* box = pre->extras().Scroll.get();
  ASSERT_TRUE(box->BarX);
  const auto wheel = [&](QPoint at, Qt::KeyboardModifiers modifiers) {
    // An angle delta of -120 is one wheel notch. The pixel delta is empty, and the event goes to
    // the viewer, which has to find the box under the point itself.
    QWheelEvent e(QPointF(at), viewer.mapToGlobal(QPointF(at)), QPoint(), QPoint(0, -120), Qt::NoButton, modifiers,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(&viewer, &e);
  };
  // Shift and the wheel over the box scroll it sideways; the page stays.
  wheel(QPoint(50, 5), Qt::ShiftModifier);
  EXPECT_GT(box->OffsetX, 0);
  EXPECT_EQ(viewer.scrollPosition(), 0);
  // A press on the bar's track past the thumb pages on; the thumb dragged back to the start scrolls back.
  const int paged = box->OffsetX;
  // The horizontal bar lies just below the box's visible height, so half the bar size below ViewH
  // is the bar's middle line. x = 195 is near the right end of the 200-pixel box, past a thumb
  // moved by only one notch.
  const int barY = box->ViewH + html::kScrollBarSize / 2;
  press(viewer.paintPanel(), QPoint(195, barY));
  release(viewer.paintPanel(), QPoint(195, barY));
  EXPECT_GT(box->OffsetX, paged);
  EXPECT_TRUE(viewer.selectedText().isEmpty()) << "a press on the bar selects nothing";
  const html::TRect thumb = html::scrollThumbOf(*pre, false);
  // Grabbing the thumb at its horizontal middle on the bar's line starts a thumb drag, not a track
  // press.
  const QPoint grab((thumb.Left + thumb.Right) / 2, barY);
  press(viewer.paintPanel(), grab);
  // Dragging 300 pixels left goes past the start, so the offset is clamped to 0.
  drag(viewer.paintPanel(), grab - QPoint(300, 0));
  release(viewer.paintPanel(), grab - QPoint(300, 0));
  EXPECT_EQ(box->OffsetX, 0);
  // The plain wheel beside the box scrolls the page.
  wheel(QPoint(300, 100), Qt::NoModifier);
  EXPECT_GT(viewer.scrollPosition(), 0);
}

TEST_F(PageViewerTest, AJumpToATargetInABoxThatHidesItsOverflowScrollsTheBox) {
  // A 32-pixel pre that hides its overflow and holds six lines, the target on the last one, with
  // forty paragraphs above so the page must scroll too.
  std::string page = "<!DOCTYPE html><style>body{margin:0} pre{margin:0;overflow:hidden;height:32px}</style>";
  for (int i = 0; i < 40; ++i) page += "<p>Paragraph " + std::to_string(i) + "</p>";
  page += "<pre>a\nb\nc\nd\ne\n<a id=\"deep\">deep</a></pre>";
  for (int i = 0; i < 40; ++i) page += "<p>More " + std::to_string(i) + "</p>";
  viewer.LoadFromFile(QString::fromStdString(write("page.htm", page)));
  html::TBlock* pre = nullptr;
  for (html::TSectionBase* item : viewer.document().PositionList)
    if (html::TBlock* b = item->asBlock(); b && b->extras().Scroll) pre = b;
  ASSERT_NE(pre, nullptr);
  ASSERT_TRUE(viewer.ScrollToAnchor("#deep"));
  const html::TScrollBox& box = *pre->extras().Scroll;
  // The target is on the box's last line, so scrolling the box to show it goes all the way to
  // maxY.
  EXPECT_EQ(box.OffsetY, box.maxY()) << "its last line in view";
  EXPECT_GT(box.OffsetY, 0);
  // The page is scrolled to where the target is shown, inside the box.
  EXPECT_GE(viewer.scrollPosition(), pre->BorderBox.Top - 1);
  EXPECT_LE(viewer.scrollPosition(), pre->BorderBox.Bottom);
}

TEST_F(PageViewerTest, TabMovesThroughLinksAndEnterFollowsTheFocusedOne) {
  write("a.htm", "<title>A</title><p>a</p>");
  write("b.htm", "<title>B</title><p>b</p>");
  viewer.LoadFromFile(QString::fromStdString(
      write("page.htm", "<p>see <a href=\"a.htm\">first</a> and <a href=\"b.htm\">second</a></p>")));
  viewer.setFocus();
  // Returns "(none)" when no link has focus, so a failed expectation prints something readable
  // instead of reading through a null pointer.
  const auto focused = [&] { return viewer.focusedLink() ? viewer.focusedLink()->Url : std::string("(none)"); };
  key(&viewer, Qt::Key_Tab);
  EXPECT_EQ(focused(), "a.htm");
  key(&viewer, Qt::Key_Tab);
  EXPECT_EQ(focused(), "b.htm");
  key(&viewer, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(focused(), "a.htm");
  // Return follows the focused link the same way a click does, and processEvents lets that load
  // finish.
  key(&viewer, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(viewer.DocumentTitle(), "A");
}

TEST_F(PageViewerTest, AClickOrEnterOnASummaryOpensAndClosesItsDetails) {
  // Thirty paragraphs before and after the DETAILS give room to scroll it to the middle of the
  // view.
  std::string page = "<!DOCTYPE html><p><a href=\"a.htm\">link</a></p>";
  for (int i = 0; i < 30; ++i) page += "<p>Paragraph " + std::to_string(i) + "</p>";
  page += "<details><summary>More</summary><p>hidden words</p></details>";
  for (int i = 30; i < 60; ++i) page += "<p>Paragraph " + std::to_string(i) + "</p>";
  const std::string file = write("page.htm", page);
  viewer.LoadFromFile(QString::fromStdString(file));
  // Checks that there is exactly one disclosure. On an empty list it returns a default TDisclosure
  // so that front() is never called.
  const auto disclosure = [&] {
    EXPECT_EQ(viewer.document().Disclosures.size(), 1u);
    return viewer.document().Disclosures.empty() ? html::TSectionList::TDisclosure{}
                                                 : viewer.document().Disclosures.front();
  };
  // Selecting all and reading the text tells whether the closed content is part of what is shown.
  const auto shows = [&](const QString& words) {
    viewer.selectAll();
    return viewer.selectedText().contains(words);
  };
  // The page is ASCII, so the byte offset of "<details>" is its character offset in the source,
  // and the disclosure is expected to carry that same offset.
  const int detailsPos = static_cast<int>(page.find("<details>"));
  ASSERT_FALSE(disclosure().Open);
  EXPECT_FALSE(shows("hidden words"));
  // The summary in the middle of the view: a click on it, right of its text, opens the DETAILS.
  const int summaryTop = disclosure().Summary->BorderBox.Top;
  // Scrolling to 100 pixels above the summary's top puts the summary at y = 100 in the view, so y
  // = 105 lies on its line. x = 300 is right of the word "More".
  viewer.ScrollTo(summaryTop - 100);
  const int scrolled = viewer.scrollPosition();
  ASSERT_GT(scrolled, 0);
  click(viewer.paintPanel(), QPoint(300, 105));
  EXPECT_TRUE(disclosure().Open);
  EXPECT_EQ(disclosure().DetailsPos, detailsPos);
  EXPECT_TRUE(shows("hidden words"));
  // What is above stays where it was on the screen.
  EXPECT_EQ(viewer.scrollPosition(), scrolled);
  EXPECT_EQ(disclosure().Summary->BorderBox.Top, summaryTop);
  click(viewer.paintPanel(), QPoint(300, 105));
  EXPECT_FALSE(disclosure().Open);
  EXPECT_FALSE(shows("hidden words"));
  // The keyboard: Tab goes from the link to the summary, Enter opens it and the focus stays on it.
  viewer.setFocus();
  key(&viewer, Qt::Key_Tab);
  ASSERT_NE(viewer.focusedLink(), nullptr);
  key(&viewer, Qt::Key_Tab);
  EXPECT_EQ(viewer.focusedLink(), nullptr);
  // Focus can rest on a summary instead of a link; focusedSummary then returns that DETAILS'
  // source offset, and -1 when no summary has focus.
  EXPECT_EQ(viewer.focusedSummary(), detailsPos);
  key(&viewer, Qt::Key_Return);
  EXPECT_TRUE(disclosure().Open);
  EXPECT_EQ(viewer.focusedSummary(), detailsPos);
  key(&viewer, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_NE(viewer.focusedLink(), nullptr);
  EXPECT_EQ(viewer.focusedSummary(), -1);
  // The page loaded again starts as it is written.
  viewer.LoadFromFile(QString::fromStdString(file));
  EXPECT_FALSE(disclosure().Open);
}

TEST_F(PageViewerTest, FindSelectsMatchesForwardAndBackAndCopyTakesTheSelection) {
  viewer.LoadFromFile(QString::fromStdString(write("page.htm", "<p>One two one</p>")));
  viewer.showFindBar();
  viewer.findChild<QLineEdit*>("FindText")->setText("one");
  // The argument false searches forward and true searches back. SelStart is a character offset, so
  // in "One two one" the matches are at 0 and 8.
  ASSERT_TRUE(viewer.findNext(false));
  EXPECT_EQ(viewer.document().Interaction->SelStart, 0);  // without "match case" the capital matches too
  ASSERT_TRUE(viewer.findNext(false));
  EXPECT_EQ(viewer.document().Interaction->SelStart, 8);
  // A forward search from the last match fails instead of wrapping to the top.
  EXPECT_FALSE(viewer.findNext(false));
  ASSERT_TRUE(viewer.findNext(true));
  EXPECT_EQ(viewer.document().Interaction->SelStart, 0);
  viewer.setFocus();
  // Ctrl+C copies the selection as written, with its capital, even though the search ignored case.
  key(&viewer, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "One");
}

TEST_F(PageViewerTest, MarkedWordsStartWordsAndTheMarksAreVisitedInOrder) {
  viewer.LoadFromFile(
      QString::fromStdString(write("page.htm", "<p>Install reinstall installing</p><p>C++ and install</p>")));
  using Marks = std::vector<std::pair<int, int>>;
  // "reinstall" holds the word but does not start with it; "installing" does.
  EXPECT_EQ(viewer.markWords({u"install", u"c++"}), 4);
  // Pairs are start and end-exclusive offsets. "Install" is 0-7 and "installing" starts at 18. The
  // paragraph break counts as one character, so "C++" is 29-32 and the last "install" is 37-44.
  // Matching ignores case.
  EXPECT_EQ(viewer.document().Interaction->Marks, (Marks{{0, 7}, {18, 25}, {29, 32}, {37, 44}}));
  ASSERT_TRUE(viewer.nextMark(false));
  EXPECT_EQ(viewer.document().Interaction->SelStart, 0);
  ASSERT_TRUE(viewer.nextMark(false));
  EXPECT_EQ(viewer.document().Interaction->SelStart, 18);
  // Moving back from the second mark reaches the first. Moving back again from the first finds
  // nothing and does not wrap.
  ASSERT_TRUE(viewer.nextMark(true));
  EXPECT_EQ(viewer.document().Interaction->SelStart, 0);
  EXPECT_FALSE(viewer.nextMark(true)) << "nothing before the first";
  // A new page forgets the marks.
  viewer.LoadFromFile(QString::fromStdString(write("other.htm", "<p>install</p>")));
  // A new page has no marks, and an empty word list marks nothing.
  EXPECT_EQ(viewer.markCount(), 0);
  EXPECT_EQ(viewer.markWords({}), 0);
}

TEST_F(PageViewerTest, AShortScrollShowsWhatAFullPaintShows) {
  viewer.LoadFromFile(QString::fromStdString(write("page.htm", longPage("sec"))));
  // Lets show and first paint events settle before the first grab.
  for (int i = 0; i < 10; ++i) QApplication::processEvents();
  const auto onScreen = [&] {
    QApplication::processEvents();
    return QGuiApplication::primaryScreen()->grabWindow(viewer.winId()).toImage().convertToFormat(QImage::Format_RGB32);
  };
  onScreen();
  // The steps +16, +16, -16 and +48 end at 64. Each one may shift pixels already on screen instead
  // of painting them again, and the resulting image must match a full repaint pixel for pixel.
  for (int step : {16, 16, -16, 48}) viewer.ScrollTo(viewer.scrollPosition() + step);  // shifted pixels
  const QImage shifted = onScreen();
  viewer.paintPanel()->update();  // everything painted again
  const QImage full = onScreen();
  ASSERT_FALSE(full.isNull());
  EXPECT_EQ(viewer.scrollPosition(), 64);
  EXPECT_TRUE(shifted == full);
}

TEST_F(PageViewerTest, MetaRefreshDelaysAndTargets) {
  struct Case {
    std::string content;
    int delay;
    QString url;
  };
  // Each case gives the content attribute, then the delay and URL expected from OnMetaRefresh. A
  // zero delay is reported as 1. Quotes, spaces and a lower-case "url" key are accepted. A content
  // that is not a number, or is negative, raises no signal, so delay stays at its starting -1.
  for (const Case& c : std::vector<Case>{{"0", 1, ""},
                                         {"5;URL=next.htm", 5, "next.htm"},
                                         {"0; URL='Other.html'", 1, "Other.html"},
                                         {" 2 ; url = next.htm ", 2, "next.htm"},
                                         {"x", -1, ""},
                                         {"-2", -1, ""}}) {
    int delay = -1;
    QString url;
    // The connection is made per case and removed before its locals go out of scope, so a later
    // load cannot write into the variables of an ended iteration.
    const auto connection =
        QObject::connect(&viewer, &TPageViewer::OnMetaRefresh, [&](QObject*, int d, const QString& u) {
          delay = d;
          url = u;
        });
    viewer.LoadFromFile(
        QString::fromStdString(write("r.htm", "<meta http-equiv=\"Refresh\" content=\"" + c.content + "\"><p>r</p>")));
    QObject::disconnect(connection);
    EXPECT_EQ(delay, c.delay) << c.content;
    EXPECT_EQ(url, c.url) << c.content;
  }
}

TEST_F(PageViewerTest, LegacyLinksWithBackslashesAndAnyLetterCase) {
  std::filesystem::create_directories(dir / "Chapters");
  write("Chapters/Two.htm", "<title>Two</title><p>two</p>");
  // The href uses a backslash and other letter cases than the files on disk. It still has to
  // resolve to Chapters/Two.htm, and CurrentFile reports the path as spelled on disk.
  viewer.LoadFromFile(QString::fromStdString(write("page.htm", "<p><a href=\"chapters\\TWO.HTM\">two</a></p>")));
  click(viewer.paintPanel(), QPoint(16, 12));
  EXPECT_EQ(viewer.DocumentTitle(), "Two");
  EXPECT_EQ(viewer.CurrentFile().toStdString(), (dir / "Chapters/Two.htm").string());
}

TEST_F(PageViewerTest, AWindows1251PageWithoutACharsetReadsInTheDefaultCodePage) {
  // With no charset given, the viewer's default code page decides how these single-byte characters
  // are read; the expected QString is built from UTF-8.
  viewer.LoadFromFile(QString::fromStdString(write("old.htm", "<p>\xcf\xf0\xe8\xe2\xe5\xf2</p>")));
  viewer.selectAll();
  EXPECT_EQ(viewer.selectedText(), QString::fromUtf8("\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82"));  // "Привет"
}

// Two 1 x 1 frames of 10 ms each, looping: black, then white.
std::string twoFrameGif() {
  const unsigned char bytes[] = {
      'G', 'I', 'F',  '8',  '9', 'a', 1,   0,   1,   0,   0x80, 0, 0, 0, 0,    0,    255,  255,  255,  0x21, 0xFF, 11,
      'N', 'E', 'T',  'S',  'C', 'A', 'P', 'E', '2', '.', '0',  3, 1, 0, 0,    0,    0x21, 0xF9, 4,    0,    1,    0,
      0,   0,   0x2C, 0,    0,   0,   0,   1,   0,   1,   0,    0, 2, 2, 0x44, 0x01, 0,    0x21, 0xF9, 4,    0,    1,
      0,   0,   0,    0x2C, 0,   0,   0,   0,   1,   0,   1,    0, 0, 2, 2,    0x4C, 0x01, 0,    0x3B};
  // The explicit length keeps the zero bytes inside the table, which would end a C string early.
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

TEST_F(PageViewerTest, AnimatedPicturesPlayWhileTheirPageIsShown) {
  write("anim.gif", twoFrameGif());
  viewer.LoadFromFile(QString::fromStdString(write("page.htm", "<p><img src=\"anim.gif\" width=20 height=20></p>")));
  ASSERT_EQ(viewer.document().AnimatedImages.size(), 1u);
  const std::shared_ptr<image::TGIFImage> gif = viewer.document().AnimatedImages.front();
  ASSERT_TRUE(gif->Animated);
  bool moved = false;
  // Polls up to 50 times, handling events for 10 ms and sleeping 5 ms each time, until the picture
  // leaves frame 1, which is where it starts.
  for (int i = 0; i < 50 && !moved; ++i) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    moved = gif->CurrentFrame != 1;
  }
  EXPECT_TRUE(moved);
  // A new page without animations empties the list, so the earlier GIF stops being driven.
  viewer.LoadFromFile(QString::fromStdString(write("still.htm", "<p>still</p>")));
  EXPECT_TRUE(viewer.document().AnimatedImages.empty());

  // ACTIVE: it plays only while the mouse is over it, and shows its first frame again when the mouse leaves.
  viewer.LoadFromFile(
      QString::fromStdString(write("hover.htm", "<p><img src=\"anim.gif\" active width=40 height=40></p>")));
  // An ACTIVE picture does not join the animated list on load; it waits for the mouse.
  EXPECT_TRUE(viewer.document().AnimatedImages.empty());
  viewer.paintPanel()->grab();  // an image is found under the mouse where it was last painted
  const auto moveTo = [&](QPointF at) {
    QMouseEvent e(QEvent::MouseMove, at, viewer.paintPanel()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(viewer.paintPanel(), &e);
  };
  // (25, 25) lies inside the 40 x 40 picture. Moving there starts it, and moving to (300, 300),
  // off the picture, removes it from the list, sets frame 1 again and stops it.
  moveTo({25, 25});
  ASSERT_EQ(viewer.document().AnimatedImages.size(), 1u);
  const std::shared_ptr<image::TGIFImage> hovered = viewer.document().AnimatedImages.front();
  moved = false;
  for (int i = 0; i < 50 && !moved; ++i) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    moved = hovered->CurrentFrame != 1;
  }
  EXPECT_TRUE(moved);
  moveTo({300, 300});
  EXPECT_TRUE(viewer.document().AnimatedImages.empty());
  EXPECT_EQ(hovered->CurrentFrame, 1);
  EXPECT_FALSE(hovered->Animate());
}

TEST_F(PageViewerTest, TextAndPictureDocuments) {
  const std::string text = write("notes.txt", "line one\nline <two>\n");
  // A text file is shown as plain text: "<two>" stays in the text instead of being read as a tag.
  // Loading it adds one history entry.
  viewer.LoadTextDocument(QString::fromStdString(text));
  EXPECT_EQ(viewer.FileType(), ftText);
  viewer.selectAll();
  EXPECT_TRUE(viewer.selectedText().contains("line <two>"));
  EXPECT_EQ(viewer.History().size(), 1);
}

// The rectangle each colour of Colors covers in Image (empty when absent).
std::vector<QRect> boxesOf(const QImage& image, const std::vector<QRgb>& colors) {
  // Each QRect starts empty, and |= grows it to the bounding box of every pixel whose low 24 bits
  // match, ignoring alpha. A colour that never appears keeps an empty rectangle. The cost is width
  // times height times the number of colours.
  std::vector<QRect> boxes(colors.size());
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      for (size_t i = 0; i < colors.size(); ++i)
        if ((image.pixel(x, y) & 0xFFFFFF) == (colors[i] & 0xFFFFFF)) boxes[i] |= QRect(x, y, 1, 1);
  return boxes;
}

// What a zoom scales: a block's CSS pixels, a float, a table with pixel WIDTH, CELLPADDING and BORDER, a
// picture's own size and a form control, laid out again at the viewer's width divided by the zoom.
TEST_F(PageViewerTest, ZoomDrawsEveryBoxLargerByTheZoomAndMovesTheControls) {
  QImage picture(10, 6, QImage::Format_RGB32);
  picture.fill(QColor(0, 0, 255));
  ASSERT_TRUE(picture.save(QString::fromStdString((dir / "blue.png").string())));
  const std::string page =
      write("boxes.htm",
            "<body style='margin: 4px'><div style='float: right; width: 30px; height: 12px; background: #00ff00'></div>"
            "<div style='width: 50px; height: 10px; margin-left: 7px; border: 3px solid #ff0000'></div>"
            "<table border=2 cellpadding=3 cellspacing=2><tr><td width=40 height=9 bgcolor=#ffff00></td></tr></table>"
            "<a href=x.htm><img src=blue.png hspace=5 border=0></a><br><input type=text size=4 value=x></body>");
  // In order: the green float, the red-bordered block, the yellow table cell and the blue picture;
  // index 3 is used later to find the picture.
  const std::vector<QRgb> colors = {qRgb(0, 255, 0), qRgb(255, 0, 0), qRgb(255, 255, 0), qRgb(0, 0, 255)};
  // With no border and no bars, the painted panel is exactly the viewer's width.
  viewer.setBorderStyle(htNone);
  viewer.setScrollBars(ssNone);  // the page is as wide as the viewer, divided by the zoom
  const auto shown = [&](int width, double zoom) {
    // Width 200 times the zoom divided by the zoom always gives a layout 200 CSS pixels wide, so
    // every box should land at exactly zoom times its place at zoom 1.
    viewer.resize(width, static_cast<int>(200 * zoom));
    // The zoom is set before the page is loaded, so the load lays out at the zoomed width.
    viewer.setZoom(zoom);
    viewer.LoadFromFile(QString::fromStdString(page));
    QApplication::processEvents();
    return viewer.paintPanel()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  };
  const std::vector<QRect> atOne = boxesOf(shown(200, 1), colors);
  // The only form control is the text input; the first visible QLineEdit under the panel is taken
  // as that control.
  const auto edit = [&]() -> const QWidget* {
    for (const QLineEdit* e : viewer.paintPanel()->findChildren<QLineEdit*>())
      if (e->isVisible()) return e;
    return nullptr;
  };
  const QWidget* control = edit();
  ASSERT_NE(control, nullptr);
  const QRect controlAtOne = control->geometry();
  const int fontAtOne = QFontInfo(control->font()).pixelSize();
  for (const double zoom : {2.0, 3.0}) {
    const std::vector<QRect> zoomed = boxesOf(shown(static_cast<int>(200 * zoom), zoom), colors);
    for (size_t i = 0; i < colors.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << "colour " << i << " at " << zoom);
      ASSERT_FALSE(atOne[i].isEmpty());
      // Exact equality: for example, a left edge at 4 at zoom 1 must be at 8 at zoom 2 and at 12
      // at zoom 3.
      EXPECT_EQ(zoomed[i].left(), atOne[i].left() * zoom);
      EXPECT_EQ(zoomed[i].top(), atOne[i].top() * zoom);
      EXPECT_EQ(zoomed[i].width(), atOne[i].width() * zoom);
      EXPECT_EQ(zoomed[i].height(), atOne[i].height() * zoom);
    }
    control = edit();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->geometry(), QRect(controlAtOne.topLeft() * zoom, controlAtOne.size() * zoom));
    // Font pixel sizes are rounded, so up to one pixel per unit of zoom is allowed.
    EXPECT_NEAR(QFontInfo(control->font()).pixelSize(), fontAtOne * zoom, zoom);
  }
  // The mouse finds what is drawn under it: the picture is a link.
  const QRect blue = boxesOf(shown(600, 3), colors)[3];
  hover(viewer.paintPanel(), blue.center());
  EXPECT_TRUE(viewer.URL().endsWith("x.htm"));
  // Six screen pixels left of the picture fall in its hspace of 5 CSS pixels (15 at zoom 3), which
  // is not part of the link.
  hover(viewer.paintPanel(), blue.topLeft() - QPoint(6, 0));
  EXPECT_TRUE(viewer.URL().isEmpty());
}

TEST_F(PageViewerTest, TheDocumentPositionSurvivesZoomingInAndBack) {
  viewer.LoadFromFile(QString::fromStdString(write("page.htm", longPage("sec")) + "#sec"));
  const int position = viewer.DocPosition();
  ASSERT_NE(position >> 16, 0);
  viewer.setZoom(2.5);
  EXPECT_EQ(viewer.DocPosition(), position);
  // The 300-pixel panel shows 300 / 2.5 = 120 page pixels at this zoom, so a page step must be
  // below that.
  EXPECT_LT(viewer.verticalBar()->pageStep(), 300 / 2.5);  // a page down moves by what the panel shows
  viewer.setZoom(1);
  EXPECT_EQ(viewer.DocPosition(), position);
}

// Scrolling at a zoom: a move that is a whole number of screen pixels shifts them, one that is not paints
// everything again; either way the panel shows what a full paint shows.
TEST_F(PageViewerTest, AShortScrollAtAZoomShowsWhatAFullPaintShows) {
  viewer.LoadFromFile(QString::fromStdString(write("page.htm", longPage("sec"))));
  // At 1.5, a 16-pixel step is 24 screen pixels, a whole number, so pixels can shift. A 3-pixel
  // step is 4.5, and at 1.1 a 16-pixel step is 17.6, so those moves paint everything again.
  for (const double zoom : {1.5, 1.1}) {
    SCOPED_TRACE(zoom);
    viewer.setZoom(zoom);
    // Each zoom starts from the top, so the same steps run from the same place.
    viewer.ScrollTo(0);
    const auto onScreen = [&] {
      QApplication::processEvents();
      return QGuiApplication::primaryScreen()
          ->grabWindow(viewer.winId())
          .toImage()
          .convertToFormat(QImage::Format_RGB32);
    };
    onScreen();
    for (int step : {16, 16, -16, 48, 3}) viewer.ScrollTo(viewer.scrollPosition() + step);
    const QImage shifted = onScreen();
    viewer.paintPanel()->update();
    const QImage full = onScreen();
    ASSERT_FALSE(full.isNull());
    EXPECT_TRUE(shifted == full);
  }
}

}  // namespace
}  // namespace lumora::viewer
