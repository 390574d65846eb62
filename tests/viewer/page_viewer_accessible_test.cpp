// The page viewer through Qt's accessibility interfaces on the offscreen platform: the tree a screen reader
// walks (roles, names, descriptions, text, tables, the form controls' widgets in document order), the caret
// and the selection both ways, a link reached by Tab and pressed, and a new page replacing the tree. The
// events a bridge receives are read on the real bus (tests/app/accessibility_test.sh).

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <string>
#include <vector>

#include "support/qt_app.h"
#include "viewer/form_controls.h"
#include "viewer/page_viewer.h"

namespace lumora::viewer {
namespace {

const char* kPage =
    "<html><head><title>Guide</title></head><body>"
    "<h1>Start here</h1>"
    "<p>First <a href=\"next.htm\">next page</a> text.</p>"
    "<h2>Sizes</h2>"
    "<table border=1><tr><th>Name<th>Size<tr><td>alpha<td>beta</table>"
    "<ul><li>one<li>two</ul>"
    "<p><img src=\"missing.gif\" alt=\"A lighthouse\" width=20 height=20></p>"
    "<form><input type=text name=who> <input type=submit value=Send></form>"
    "<p>Last words.</p>"
    "</body></html>";

// Every node under Iface, depth first: "role name [description] {text}" with two spaces a level.
void walk(QAccessibleInterface* iface, int depth, std::vector<std::string>& out) {
  std::string line(static_cast<size_t>(depth) * 2, ' ');
  line += std::to_string(iface->role()) + " " + iface->text(QAccessible::Name).toStdString();
  const QString description = iface->text(QAccessible::Description);
  if (!description.isEmpty()) line += " [" + description.toStdString() + "]";
  if (QAccessibleTextInterface* text = iface->textInterface(); text && depth > 0)
    line += " {" + text->text(0, text->characterCount()).trimmed().toStdString() + "}";
  out.push_back(line);
  for (int i = 0; i < iface->childCount(); ++i) {
    QAccessibleInterface* child = iface->child(i);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(iface->indexOfChild(child), i);
    // A form control's widget has the page's drawing area for its parent, within the viewer.
    if (child->object() == nullptr) EXPECT_EQ(child->parent(), iface) << line;
    else
      EXPECT_EQ(child->parent()->parent(), QAccessible::queryAccessibleInterface(child->object()->parent()->parent()));
    walk(child, depth + 1, out);
  }
}

std::string role(QAccessible::Role r) { return std::to_string(r); }

class PageViewerAccessibleTest : public ::testing::Test, lumora::testing::QtApplicationFirst {
 protected:
  void SetUp() override {
    viewer.resize(500, 400);
    viewer.show();
    viewer.LoadFromString(kPage, "/pub/guide.htm");
    QApplication::processEvents();
  }
  QAccessibleInterface* root() { return QAccessible::queryAccessibleInterface(&viewer); }
  TPageViewer viewer;
};

TEST_F(PageViewerAccessibleTest, TheTreeReadsThePageInOrder) {
  QAccessibleInterface* document = root();
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->role(), QAccessible::Document);
  EXPECT_EQ(document->text(QAccessible::Name), "Guide");
  std::vector<std::string> lines;
  walk(document, 0, lines);
  QWidget* edit = nullptr;
  QWidget* send = nullptr;
  for (QObject* child : viewer.paintPanel()->children()) {
    if (auto* e = qobject_cast<QLineEdit*>(child)) edit = e;
    if (auto* b = qobject_cast<QPushButton*>(child)) send = b;
  }
  ASSERT_NE(edit, nullptr);
  ASSERT_NE(send, nullptr);
  const std::string editRole = role(QAccessible::queryAccessibleInterface(edit)->role());
  const std::vector<std::string> expected{
      role(QAccessible::Document) + " Guide",
      "  " + role(QAccessible::Heading) + " Start here [level 1] {Start here}",
      "  " + role(QAccessible::Paragraph) + "  {First next page text.}",
      "    " + role(QAccessible::Link) + " next page [next.htm] {next page}",
      "  " + role(QAccessible::Heading) + " Sizes [level 2] {Sizes}",
      "  " + role(QAccessible::Table) + " ",
      "    " + role(QAccessible::Row) + " ",
      "      " + role(QAccessible::ColumnHeader) + "  {Name}",
      "      " + role(QAccessible::ColumnHeader) + "  {Size}",
      "    " + role(QAccessible::Row) + " ",
      "      " + role(QAccessible::Cell) + "  {alpha}",
      "      " + role(QAccessible::Cell) + "  {beta}",
      "  " + role(QAccessible::List) + " ",
      "    " + role(QAccessible::ListItem) + "  {one}",
      "    " + role(QAccessible::ListItem) + "  {two}",
      "  " + role(QAccessible::Paragraph) + "  {\xEF\xBF\xBC}",
      "    " + role(QAccessible::Graphic) + " A lighthouse",
      "  " + role(QAccessible::Paragraph) + "  {\xEF\xBF\xBC \xEF\xBF\xBC}",
      "    " + editRole + " who {}",
      "    " + role(QAccessible::Button) + " Send",
      "  " + role(QAccessible::Paragraph) + "  {Last words.}",
  };
  EXPECT_EQ(lines, expected);

  // The controls are their own widgets, reached in document order.
  QAccessibleInterface* form = document->child(6);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->child(0)->object(), edit);
  EXPECT_EQ(form->child(1)->object(), send);

  // Tables by row and column; a cell knows its place and its header.
  QAccessibleTableInterface* table = document->child(3)->tableInterface();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->rowCount(), 2);
  EXPECT_EQ(table->columnCount(), 2);
  QAccessibleInterface* beta = table->cellAt(1, 1);
  ASSERT_NE(beta, nullptr);
  EXPECT_EQ(beta->textInterface()->text(0, 4), "beta");
  EXPECT_EQ(beta->tableCellInterface()->rowIndex(), 1);
  EXPECT_EQ(beta->tableCellInterface()->columnIndex(), 1);
  ASSERT_EQ(beta->tableCellInterface()->columnHeaderCells().size(), 1);
  EXPECT_EQ(beta->tableCellInterface()->columnHeaderCells()[0]->textInterface()->text(0, 4), "Size");

  // Where a node is on the screen, and what is at a point: the link's rectangle leads back to the link.
  QAccessibleInterface* paragraph = document->child(1);
  QAccessibleInterface* link = paragraph->child(0);
  const QRect box = link->rect();
  EXPECT_GT(box.width(), 0);
  EXPECT_TRUE(viewer.paintPanel()->rect().contains(viewer.paintPanel()->mapFromGlobal(box.center())));
  EXPECT_EQ(paragraph->childAt(box.center().x(), box.center().y()), link);
  EXPECT_EQ(document->childAt(box.center().x(), box.center().y()), paragraph);

  // Zoomed, the page is drawn larger: so are the rectangles, and a point still finds what is drawn there.
  viewer.setZoom(2);
  QAccessibleInterface* zoomedParagraph = document->child(1);
  QAccessibleInterface* zoomedLink = zoomedParagraph->child(0);
  const QRect zoomed = zoomedLink->rect();
  EXPECT_NEAR(zoomed.width(), 2 * box.width(), 2);
  EXPECT_NEAR(zoomed.height(), 2 * box.height(), 2);
  EXPECT_EQ(zoomedParagraph->childAt(zoomed.center().x(), zoomed.center().y()), zoomedLink);
}

TEST_F(PageViewerAccessibleTest, CaretAndSelectionAreTheViewers) {
  QAccessibleTextInterface* text = root()->textInterface();
  ASSERT_NE(text, nullptr);
  const QString all = text->text(0, text->characterCount());
  const int first = static_cast<int>(all.indexOf("First"));
  ASSERT_GE(first, 0);
  // Selecting through the interface selects in the viewer (what a copy takes).
  text->setSelection(0, first, first + 5);
  EXPECT_EQ(viewer.selectedText(), "First");
  EXPECT_EQ(text->cursorPosition(), first + 5);
  // The paragraph sees the same selection in its own offsets.
  QAccessibleTextInterface* paragraph = root()->child(1)->textInterface();
  int from = -1, to = -1;
  ASSERT_EQ(paragraph->selectionCount(), 1);
  paragraph->selection(0, &from, &to);
  EXPECT_EQ(std::make_pair(from, to), std::make_pair(0, 5));
  // A selection the reader makes is the interface's.
  viewer.selectAll();
  text->selection(0, &from, &to);
  EXPECT_EQ(std::make_pair(from, to), std::make_pair(0, text->characterCount()));
  // Placing the caret empties the selection; the heading, before it, has no caret.
  text->setCursorPosition(first + 2);
  EXPECT_EQ(text->selectionCount(), 0);
  EXPECT_EQ(paragraph->cursorPosition(), 2);
  EXPECT_EQ(root()->child(0)->textInterface()->cursorPosition(), -1);
  // The character under a character's rectangle is that character.
  const QRect box = text->characterRect(first + 1);
  EXPECT_EQ(text->offsetAtPoint(box.center()), first + 1);
}

TEST_F(PageViewerAccessibleTest, TabFocusesTheLinksNodeAndANewPageGetsANewTree) {
  viewer.setFocus();
  QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
  QApplication::sendEvent(&viewer, &tab);
  QAccessibleInterface* link = root()->child(1)->child(0);
  EXPECT_TRUE(link->state().focused);
  EXPECT_FALSE(root()->state().focused);

  // The link's action follows it.
  QString followed;
  QObject::connect(&viewer, &TPageViewer::OnHotSpotClick, [&followed](QObject*, const QString& src, bool* handled) {
    followed = src;
    *handled = true;
  });
  link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  QApplication::processEvents();
  EXPECT_EQ(followed, "next.htm");

  // The find bar, while it is open, follows the page's parts.
  const int parts = root()->childCount();
  viewer.showFindBar();
  ASSERT_EQ(root()->childCount(), parts + 1);
  EXPECT_EQ(root()->child(parts)->object()->objectName(), "FindBar");
  EXPECT_EQ(root()->indexOfChild(root()->child(parts)), parts);
  viewer.hideFindBar();
  EXPECT_EQ(root()->childCount(), parts);

  // A new page: the tree is the new page's, and so is a node asked for by its place.
  viewer.LoadFromString("<title>Other</title><h3>Elsewhere</h3>", "/pub/other.htm");
  EXPECT_EQ(root()->text(QAccessible::Name), "Other");
  ASSERT_EQ(root()->childCount(), 1);
  EXPECT_EQ(root()->child(0)->text(QAccessible::Name), "Elsewhere");
  EXPECT_EQ(root()->child(0)->text(QAccessible::Description), "level 3");
}

}  // namespace
}  // namespace lumora::viewer
