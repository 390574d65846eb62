// The accessible outline of pages laid out with the fixed metrics (16-pixel lines of 8-pixel characters; the
// body's margins are 10 pixels left and right and 5 above): what a screen reader is told, in reading order.

#include "html/hit/html_outline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "html/html_layout_support.h"
#include "html/model/html_forms.h"

namespace lumora::html {
namespace {

// Short role words for the describe lines. "?" is returned for any value outside the listed roles.
const char* roleName(TOutlineRole role) {
  switch (role) {
    case TOutlineRole::Document: return "document";
    case TOutlineRole::Paragraph: return "paragraph";
    case TOutlineRole::Heading: return "heading";
    case TOutlineRole::List: return "list";
    case TOutlineRole::ListItem: return "item";
    case TOutlineRole::Table: return "table";
    case TOutlineRole::Row: return "row";
    case TOutlineRole::Cell: return "cell";
    case TOutlineRole::Caption: return "caption";
    case TOutlineRole::Link: return "link";
    case TOutlineRole::Image: return "image";
    case TOutlineRole::FormControl: return "control";
  }
  return "?";
}

// One line per node, indented by depth: role, level where it has one, name, and the node's text.
void describe(const TOutline& outline, const TOutlineNode& node, int depth, std::vector<std::string>& out) {
  // Two spaces per depth level, so the root line has no indent.
  std::string line(static_cast<size_t>(depth) * 2, ' ');
  line += roleName(node.Role);
  if (node.Level > 0) line += " " + std::to_string(node.Level);
  // Cells show their zero-based row and column.
  if (node.Role == TOutlineRole::Cell) line += " " + std::to_string(node.Row) + "," + std::to_string(node.Column);
  if (!node.Name.empty()) line += " \"" + wideToUtf8(node.Name) + "\"";
  // Documents, images and controls carry no bracketed text. Every other node shows the outline
  // text from Start to End, with newlines shown as '|' and U+FFFC, the object replacement
  // character that stands for an image or control, shown as '*'.
  if (node.Role != TOutlineRole::Document && node.Role != TOutlineRole::Image &&
      node.Role != TOutlineRole::FormControl) {
    std::u16string text = outline.text(node.Start, node.End);
    for (char16_t& c : text)
      if (c == u'\n') c = u'|';
      else if (c == 0xFFFC) c = u'*';
    line += " [" + wideToUtf8(text) + "]";
  }
  out.push_back(line);
  // Children are described depth-first and in stored order, so the lines follow reading order.
  for (const TOutlineNode& child : node.Children) describe(outline, child, depth + 1, out);
}

std::vector<std::string> describe(const TOutline& outline) {
  std::vector<std::string> out;
  describe(outline, outline.root(), 0, out);
  return out;
}

// Preorder search in which seen counts matches across the whole walk through the reference. The
// post-increment compares before counting, so index 0 is the first match in reading order.
const TOutlineNode* findNode(const TOutlineNode& node, TOutlineRole role, int index, int& seen) {
  if (node.Role == role && seen++ == index) return &node;
  for (const TOutlineNode& child : node.Children)
    if (const TOutlineNode* found = findNode(child, role, index, seen)) return found;
  return nullptr;
}
const TOutlineNode& nth(const TOutline& outline, TOutlineRole role, int index = 0) {
  int seen = 0;
  const TOutlineNode* found = findNode(outline.root(), role, index, seen);
  // A missing node throws runtime_error, which gtest reports as a failure of the running test.
  if (!found) throw std::runtime_error(std::string("no ") + roleName(role) + " " + std::to_string(index));
  return *found;
}

TEST(HtmlOutline, ReadingOrderWithRolesLevelsAndNames) {
  // Expected below: the title names the document, and a loose run of text in a DIV becomes a
  // paragraph. The caption is a sibling placed before the table and also gives the table its name.
  // Nested lists raise the level. The hidden input adds no control and no '*'. The linked image is
  // named by its alt text, as is its link.
  testing::TLaidOut page(
      "<title>Guide</title><h1>Start here</h1>"
      "<p>First <a href=\"next.htm\" target=\"main\">next page</a> text.</p>"
      "<div>Loose text<h3>Deeper</h3></div>"
      "<ul><li>one<li>two <img src=\"pic.gif\" alt=\"A picture\"><ol><li>inner</ol></ul>"
      "<table><caption>Sizes</caption><tr><th>Name<th>Size<tr><td>alpha<td>beta</table>"
      "<form><input type=text name=who title=\"Your name\"> <input type=submit value=\"Send\"> "
      "<input type=checkbox name=agree> <input type=hidden name=secret value=1></form>"
      "<p><a href=\"home.htm\"><img src=\"home.gif\" alt=\"Home\"></a></p>",
      400);
  // The outline is read from the laid-out document, so node boxes are in layout pixels.
  const TOutline outline(*page.doc);
  EXPECT_EQ(describe(outline), (std::vector<std::string>{
                                   "document \"Guide\"",
                                   "  heading 1 \"Start here\" [Start here|]",
                                   "  paragraph [First next page text.|]",
                                   "    link \"next page\" [next page]",
                                   "  paragraph [Loose text|]",
                                   "  heading 3 \"Deeper\" [Deeper|]",
                                   "  list 1 [one|two *|inner|]",
                                   "    item 1 [one|]",
                                   "    item 1 [two *|inner|]",
                                   "      image \"A picture\"",
                                   "      list 2 [inner|]",
                                   "        item 2 [inner|]",
                                   "  caption [Sizes|]",
                                   "  table \"Sizes\" [Name|Size|alpha|beta|]",
                                   "    row [Name|Size|]",
                                   "      cell 0,0 [Name|]",
                                   "      cell 0,1 [Size|]",
                                   "    row [alpha|beta|]",
                                   "      cell 1,0 [alpha|]",
                                   "      cell 1,1 [beta|]",
                                   "  paragraph [* * *|]",
                                   "    control \"Your name\"",
                                   "    control \"Send\"",
                                   "    control \"agree\"",
                                   "  paragraph [*|]",
                                   "    link \"Home\" [*]",
                                   "      image \"Home\"",
                               }));
  // The whole text is the positions' text, one character each.
  EXPECT_EQ(static_cast<int>(outline.text(0, outline.length()).size()), page.doc->documentLength());
}

TEST(HtmlOutline, LinksTablesAndControlsCarryWhatAReaderNeeds) {
  testing::TLaidOut page(
      "<p>ab <a href=\"page2.htm#top\" target=\"right\">cd</a> ef</p>"
      "<table border=1><tr><td rowspan=2>tall<td>b<tr><th>c</table>"
      "<p><input type=password name=pw> <select name=s><option>x</select> <textarea name=t></textarea> "
      "<input type=radio name=r> <input type=button value=Go></p>",
      400);
  const TOutline outline(*page.doc);

  // The link keeps its raw href and target, and findLink maps the document's link object back to
  // the node.
  const TOutlineNode& link = nth(outline, TOutlineRole::Link);
  EXPECT_EQ(link.Url, "page2.htm#top");
  EXPECT_EQ(link.Target, "right");
  EXPECT_EQ(link.Name, u"cd");
  ASSERT_NE(link.Link, nullptr);
  EXPECT_EQ(outline.findLink(link.Link), &link);
  // "ab " before it: three characters of 8 pixels from the left margin, on the first line.
  const testing::TLine line = page.line("ab cd ef");
  EXPECT_EQ(link.Box, (TRect{line.X + 24, line.Y, line.X + 40, line.Y + line.H}));
  // The innermost node at a position of the link's text is the link; past the text, the document.
  EXPECT_EQ(&outline.nodeAt(link.Start + 1), &link);
  // nodeAt returns the root for any position past the end of the text.
  EXPECT_EQ(&outline.nodeAt(outline.length() + 5), &outline.root());

  const TOutlineNode& table = nth(outline, TOutlineRole::Table);
  // The rowspan cell counts towards both rows.
  EXPECT_EQ(table.RowCount, 2);
  EXPECT_EQ(table.ColumnCount, 2);
  // Cells are numbered in reading order: "tall" is 0, "b" is 1 and the header "c" is 2.
  const TOutlineNode& tall = nth(outline, TOutlineRole::Cell, 0);
  EXPECT_EQ(tall.RowSpan, 2);
  const TOutlineNode& header = nth(outline, TOutlineRole::Cell, 2);
  EXPECT_EQ(outline.text(header.Start, header.End), u"c\n");
  EXPECT_EQ(header.Row, 1);
  EXPECT_EQ(header.Column, 1);  // the first column is taken by the spanning cell
  EXPECT_TRUE(header.Header);
  EXPECT_FALSE(tall.Header);
  // Cells of one row share a top, cells of one column a left edge; the tall one reaches the second row.
  const TOutlineNode& b = nth(outline, TOutlineRole::Cell, 1);
  EXPECT_EQ(b.Box.Top, tall.Box.Top);
  EXPECT_EQ(header.Box.Left, b.Box.Left);
  // b starts at or right of tall's right edge and ends at or above the header's top, so the boxes
  // do not overlap.
  EXPECT_GE(b.Box.Left, tall.Box.Right);
  EXPECT_LE(b.Box.Bottom, header.Box.Top);
  // The spanning cell's bottom edge lines up with that of the second row's cell.
  EXPECT_EQ(tall.Box.Bottom, header.Box.Bottom);

  // Controls are listed in reading order. Each control's box starts at the control's own XValue.
  const std::vector<TOutlineControl> kinds{TOutlineControl::Password, TOutlineControl::ComboBox,
                                           TOutlineControl::TextArea, TOutlineControl::RadioButton,
                                           TOutlineControl::Button};
  for (size_t i = 0; i < kinds.size(); ++i) {
    const TOutlineNode& control = nth(outline, TOutlineRole::FormControl, static_cast<int>(i));
    EXPECT_EQ(control.ControlKind, kinds[i]) << i;
    ASSERT_NE(control.Control, nullptr);
    EXPECT_EQ(control.Box.Left, control.Control->XValue) << i;
  }
  // A button is named by its value attribute.
  EXPECT_EQ(nth(outline, TOutlineRole::FormControl, 4).Name, u"Go");
}

TEST(HtmlOutline, HiddenBlocksAreLeftOut) {
  // A display:none block and everything inside it leave no node and no text in the outline.
  testing::TLaidOut page("<p>shown</p><div style=\"display:none\"><h2>gone</h2></div><p>after</p>", 400);
  const TOutline outline(*page.doc);
  EXPECT_EQ(describe(outline), (std::vector<std::string>{"document", "  paragraph [shown|]", "  paragraph [after|]"}));
}

}  // namespace
}  // namespace lumora::html
