// Hit testing, selection and search over pages laid out with the fixed metrics: the default font is 16
// pixels high with every character 8 pixels wide; the body's margins are 10 pixels left and right and 5
// above, so the first line of a page starts at (10, 5).

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "html/model/html_forms.h"
#include "html/html_layout_support.h"
#include "html/model/html_table.h"

namespace lumora::html {
namespace {

// A laid-out page with the queries the viewer makes of it.
class THitPage : public testing::TLaidOut {
 public:
  using TLaidOut::TLaidOut;

  // Every section, in document order.
  std::vector<TSection*> sections() const {
    // Walks the tree depth-first from the document's top cell, so the sections inside a block or a
    // table cell are listed right after the item that holds them.
    std::vector<TSection*> out;
    collect(*doc, out);
    return out;
  }
  // The section that holds Text, and the document position of Text's first character (the first match).
  TSection& sectionWith(std::u16string_view Text) const {
    // Stops at the first section in that order whose buffer holds Text anywhere, so tests pick
    // words that occur once or want the first occurrence.
    for (TSection* s : sections())
      if (s->Buff.find(Text) != std::u16string::npos) return *s;
    // Throwing, rather than returning a default section, makes a misspelt word fail the test at
    // once instead of yielding a position inside an unrelated section.
    throw std::runtime_error("no section with " + wideToUtf8(Text));
  }
  int pos(std::u16string_view Text) const {
    TSection& s = sectionWith(Text);
    // StartCurs is the document position of the section's first character, so adding the offset in
    // Buff gives the document position: a section starting at 12 with Text at offset 4 gives 16.
    return s.StartCurs + static_cast<int>(s.Buff.find(Text));
  }
  int sectionEnd(std::u16string_view Text) const {
    const TSection& s = sectionWith(Text);
    // One past the section's last character. Each paragraph's buffer ends in a space, so
    // sectionEnd - 1 is that space, as the copy and source tests expect.
    return s.StartCurs + s.Len;
  }

  // Holds only the fields of TLinkHit that the tests compare, so each case can be checked field by
  // field with plain values.
  struct THit {
    THitFlags Flags = 0;
    TUrlTarget Url;
    TFormControlObj* Control = nullptr;
    std::string Title;
  };
  THit link(int X, int Y) {
    // LinkAtPoint is not a pure query. The hover and image tests show that it also sets the
    // document's active link, active image and hover flags, so every call to link() changes state
    // that later checks see.
    const TLinkHit found = doc->LinkAtPoint(X, Y);
    return {found.Flags, found.Url, found.FormControl, found.Title};
  }
  // The character a click at (X, Y) puts the caret before, or -1.
  int positionAt(int X, int Y, bool* InText = nullptr, int* XR = nullptr) {
    // The out-parameters are optional. A caller that passes them learns whether the point lay over
    // a character and the x at which the caret would be drawn.
    const TPositionHit hit = doc->PositionAtPoint(X, Y);
    if (InText) *InText = hit.InText;
    if (XR) *XR = hit.X;
    return hit.Position;
  }
  std::pair<int, int> pointOf(int Position) {
    const std::optional<TPoint> at = doc->PositionToPoint(Position);
    // A position with no point, such as -1, comes back as (-1, -1) so it compares as an ordinary
    // pair.
    if (!at) return {-1, -1};
    return {at->X, at->Y};
  }
  // What a copy of [From, To) gives with a buffer of Size characters.
  std::u16string copy(int From, int To, int Size = 1000) {
    // The selection is set directly on the interaction state, without mouse handling, so any
    // From/To pair can be tried, including reversed ones and ones past the end.
    doc->Interaction->SelStart = From;
    doc->Interaction->SelEnd = To;
    // Filling the buffer with '#' makes any place the copy did not write visible to the checks.
    std::vector<char16_t> buffer(static_cast<size_t>(Size), u'#');
    // n counts the characters written including the terminating zero: copying "ne" gives n = 3 and
    // the buffer "ne\0".
    const int n = doc->CopySelectionToBuffer(buffer.data(), Size);
    // Every copy writes at least the terminating zero, and that zero sits at index n - 1.
    EXPECT_GE(n, 1);
    EXPECT_EQ(buffer[static_cast<size_t>(n - 1)], 0);
    return std::u16string(buffer.data(), static_cast<size_t>(n - 1));
  }
  void relayOut(int Width) {
    int scrollWidth = 0;
    // Lays the page out afresh at the new width. height is stored again so that checks aiming
    // below the page follow the new layout; the scroll width is not used.
    height = doc->LayOut(host.Metrics, 600, Width, scrollWidth);
  }

 private:
  // The three casts are tried one after another on each item, not as alternatives. A block with no
  // cell and a table's null cell entries are skipped.
  static void collect(const TCellBasic& Cell, std::vector<TSection*>& out) {
    for (const auto& item : Cell.Items) {
      if (auto* s = dynamic_cast<TSection*>(item.get())) out.push_back(s);
      if (const auto* b = dynamic_cast<const TBlock*>(item.get()); b && b->MyCell) collect(*b->MyCell, out);
      if (const auto* t = dynamic_cast<const ThtmlTable*>(item.get()))
        for (const auto& row : t->Rows)
          for (const auto& c : row->Cells)
            if (c && c->Cell) collect(*c->Cell, out);
    }
  }
};

// Searches depth-first through blocks but not into table cells, so a table inside another table's
// cell is never returned. Returns nullptr when no such table exists.
const ThtmlTable* firstTable(const TCellBasic& Cell) {
  for (const auto& item : Cell.Items) {
    if (const auto* t = dynamic_cast<const ThtmlTable*>(item.get())) return t;
    if (const auto* b = dynamic_cast<const TBlock*>(item.get()); b && b->MyCell)
      if (const ThtmlTable* t = firstTable(*b->MyCell)) return t;
  }
  return nullptr;
}

TEST(HtmlHit, PositionAtPointTakesTheNearerSideOfACharacter) {
  // "abc def " on one line from x = 10: 'a' covers 10..17, 'b' 18..25, ... the room ends at 290.
  THitPage page("<p>abc def", 300);
  const int a = page.pos(u"abc");
  struct Case {
    const char* label;
    int x;
    int expected;  // offset from 'a', or -1
    bool inText;
    int xr;  // where the caret goes
  };
  // Each character's left half leaves the caret before it and its right half after it. 'a' spans
  // 10..17, so x = 13 gives offset 0 with the caret at 10, and x = 15 gives offset 1 with the
  // caret at 18. Past the text, offset 8 lies after the line's final space, at 10 + 8 * 8 = 74.
  const Case cases[] = {
      {"left half of a", 13, 0, true, 10},
      {"right half of a", 15, 1, true, 18},
      {"left half of b", 19, 1, true, 18},
      {"right half of b", 23, 2, true, 26},
      {"first pixel of c", 26, 2, true, 26},
      {"right half of f", 63, 7, true, 66},
      {"right of the text, in the room", 200, 8, false, 74},
      {"left of the line", 4, 0, false, 10},
      {"beyond the room", 291, -1, false, 0},
  };
  for (const Case& c : cases) {
    // Starting inText from the opposite of the expected value, and xr from -1, proves that
    // positionAt wrote both outputs rather than leaving them unchanged.
    bool inText = !c.inText;
    int xr = -1;
    // y = 10 lies inside the first line, which runs from 5 to 20 with the 16-pixel font.
    const int p = page.positionAt(c.x, 10, &inText, &xr);
    EXPECT_EQ(p, c.expected < 0 ? -1 : a + c.expected) << c.label;
    // A miss returns -1, and its InText and XR values are not checked.
    if (c.expected < 0) continue;
    EXPECT_EQ(inText, c.inText) << c.label;
    EXPECT_EQ(xr, c.xr) << c.label;
  }
  EXPECT_EQ(page.positionAt(20, page.height + 5), -1) << "below the page";
}

TEST(HtmlHit, PointLeftOfACentredLineGivesItsFirstCharacter) {
  // "ab" centred in 280 pixels from 10: it starts at 142.
  THitPage page("<p align=center>ab", 300);
  bool inText = true;
  // A point left of the centred line still gives the line's first character, but InText is false
  // because no character lies under the point.
  EXPECT_EQ(page.positionAt(100, 10, &inText), page.pos(u"ab"));
  EXPECT_FALSE(inText);
  // 'a' spans 142..149, so x = 147 is in its right half and gives the position after it, which
  // pointOf places at 150.
  EXPECT_EQ(page.positionAt(147, 10), page.pos(u"ab") + 1);
  EXPECT_EQ(page.pointOf(page.pos(u"ab") + 1), std::make_pair(150, 5));
}

TEST(HtmlHit, PositionsAndPointsRoundTrip) {
  THitPage page("<p>abc def<p>second line", 300);
  const testing::TLine second = page.line("second line");
  for (const std::u16string_view word : {u"abc def", u"second line"}) {
    const int first = page.pos(word);
    const int y = word == u"abc def" ? 5 : second.Y;
    for (int i = 0; i < static_cast<int>(word.size()); ++i) {
      // Each character is drawn 8 pixels after the previous one, starting from the margin at 10. A
      // click one pixel inside a character's top-left corner lands in its left half, so positionAt
      // gives the same position back.
      const auto [x, top] = page.pointOf(first + i);
      EXPECT_EQ(x, 10 + 8 * i) << wideToUtf8(word) << " " << i;
      EXPECT_EQ(top, y) << wideToUtf8(word) << " " << i;
      EXPECT_EQ(page.positionAt(x + 1, top + 1), first + i) << wideToUtf8(word) << " " << i;
    }
  }
  // At and after the end: the last character (the final space), 15 pixels on.
  const int length = page.doc->documentLength();
  // documentLength is one past the last position and equals the end of the last section, with no
  // extra place after it.
  EXPECT_EQ(length, page.sectionEnd(u"second line"));
  // "second line" has 11 characters, so the final space starts at 10 + 8 * 11 = 98.
  const int lastX = 10 + 8 * 11;
  EXPECT_EQ(page.pointOf(length), std::make_pair(lastX + 15, second.Y));
  // A position past the end maps to the same point as the end itself, while -1 has no point at
  // all.
  EXPECT_EQ(page.pointOf(length + 100), std::make_pair(lastX + 15, second.Y));
  EXPECT_EQ(page.pointOf(-1), std::make_pair(-1, -1));
  // CharAtPosition gives the character and the section that holds it. At documentLength there is
  // no character.
  const auto found = page.doc->CharAtPosition(page.pos(u"line"));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->Char, u'l');
  EXPECT_EQ(found->Section, &page.sectionWith(u"second"));
  EXPECT_FALSE(page.doc->CharAtPosition(length));
}

TEST(HtmlHit, JustifiedLinesWidenTheirSpaces) {
  // Room 81: "aa bb cc " fits (64 pixels of text), so its two spaces share 17 pixels: 9 and 8.
  THitPage page("<p align=justify>aa bb cc dd ee", 101);
  // Extra is the number of pixels the justified line adds to its spaces.
  ASSERT_EQ(page.line("aa bb cc").Extra, 17);
  const int aa = page.pos(u"aa");
  struct Case {
    const char* label;
    int offset;  // from "aa"
    int x;       // where it is drawn
  };
  const Case cases[] = {
      {"before any space", 1, 18},
      {"the first space", 2, 26},
      {"after one widened space", 3, 26 + 8 + 9},
      {"after both", 6, 10 + 48 + 17},
  };
  // "aa" takes 10..25 and the first space starts at 26 with 9 extra pixels. So 'b' (offset 3) is
  // drawn at 26 + 8 + 9 = 43, and 'c' (offset 6) comes after both spaces, at 10 + 48 + 17 = 75.
  for (const Case& c : cases) {
    EXPECT_EQ(page.pointOf(aa + c.offset).first, c.x) << c.label;
    EXPECT_EQ(page.positionAt(c.x + 1, 10), aa + c.offset) << c.label;
  }
  // The first space is 17 pixels wide: its right half (from 34.5 on) puts the caret after it.
  EXPECT_EQ(page.positionAt(33, 10), aa + 2);
  EXPECT_EQ(page.positionAt(36, 10), aa + 3);
  // The last line is not stretched.
  const int dd = page.pos(u"dd");
  // "dd ee" is the last line. Offset 3 is 'e', drawn three plain characters from the margin, at 10
  // + 24.
  EXPECT_EQ(page.pointOf(dd + 3).first, 10 + 24);
}

TEST(HtmlHit, CopiedSelectionText) {
  THitPage page("<p>one two<p>three four", 300);
  const int one = page.pos(u"one"), three = page.pos(u"three");
  const int end = page.sectionEnd(u"three");
  struct Case {
    const char* label;
    int from, to;
    std::u16string text;
  };
  // Paragraphs are joined by "\r\n" and a paragraph's final space is dropped, but a selection
  // reaching past the document's end gets a closing "\r\n". A selection of only the final space,
  // an empty selection and a reversed one all copy nothing.
  const Case cases[] = {
      {"inside one paragraph", one + 1, one + 3, u"ne"},
      {"across two paragraphs", one + 4, three + 5, u"two\r\nthree"},
      {"a paragraph to its end leaves its final space out", three, end, u"three four"},
      {"the whole document", 0, page.doc->documentLength(), u"one two\r\nthree four"},
      {"past the document's end", three, end + 5, u"three four\r\n"},
      {"the final space alone", end - 1, end, u""},
      {"empty", three, three, u""},
      {"reversed", three + 3, three, u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(page.copy(c.from, c.to), c.text) << c.label;
    // For these text-only cases, SelectionLength equals the copied length exactly.
    EXPECT_EQ(page.doc->SelectionLength(), static_cast<int>(c.text.size())) << c.label;
  }
  EXPECT_EQ(page.doc->SelTextCollector, nullptr) << "the collector lives for one call";
}

TEST(HtmlHit, ImagesAndControlsAreLeftOutOfACopy) {
  THitPage page("<p>a<img src=x.gif width=10 height=10>b<input type=checkbox>c<br>d", 300);
  const TSection& s = page.sectionWith(u"a");
  // The image and the checkbox each take one place in the section's buffer, between the letters.
  // "d" lies outside this section.
  ASSERT_EQ(s.Buff, std::u16string(u"a\4b\2c "));
  const int end = page.doc->documentLength();
  // Both object places are dropped, and the break appears as the same "\r\n" that joins
  // paragraphs.
  EXPECT_EQ(page.copy(0, end), u"abc\r\nd");
  // The count is an upper bound of the copy: it leaves out the places of images and controls.
  EXPECT_EQ(page.doc->SelectionLength(), 6);
  // Starting at the image's place.
  EXPECT_EQ(page.copy(s.StartCurs + 1, s.StartCurs + 4), u"b");
}

TEST(HtmlHit, CopyIntoSmallBuffers) {
  THitPage page("<p>one two<p>three", 300);
  page.doc->Interaction->SelStart = page.pos(u"two");
  page.doc->Interaction->SelEnd = page.pos(u"three") + 2;  // "two\r\nth"
  struct Case {
    int size;
    int result;
    std::u16string text;
  };
  // Each result counts the terminating zero. A buffer of 4 takes "two" and its zero, 6 takes
  // "two\r\n" and its zero, and a large buffer takes all seven characters and returns 8. A size of
  // 0 writes nothing and returns 0; a size of 1 writes only the zero.
  const Case cases[] = {{0, 0, u""}, {1, 1, u""}, {4, 4, u"two"}, {6, 6, u"two\r\n"}, {100, 8, u"two\r\nth"}};
  for (const Case& c : cases) {
    std::vector<char16_t> buffer(static_cast<size_t>(c.size) + 1, u'#');  // one guard place after the buffer
    EXPECT_EQ(page.doc->CopySelectionToBuffer(buffer.data(), c.size), c.result) << c.size;
    // The guard place must still hold '#', so no size lets the copy write beyond the buffer it was
    // given.
    EXPECT_EQ(buffer[static_cast<size_t>(c.size)], u'#') << c.size << ": written past the buffer";
    // With size 0 the buffer holds no zero, so reading it as a string would run on into the guard
    // place.
    if (c.size == 0) continue;
    EXPECT_EQ(std::u16string(buffer.data()), c.text) << c.size;
  }
  // An empty selection still gets the terminating zero.
  page.doc->Interaction->SelEnd = page.doc->Interaction->SelStart;
  char16_t one[2] = {u'#', u'#'};
  // Even an empty selection with a one-place buffer returns 1 and writes just the zero.
  EXPECT_EQ(page.doc->CopySelectionToBuffer(one, 1), 1);
  EXPECT_EQ(one[0], 0);
}

// What lies under a point of a page, the point found from the laid-out page.
struct LinkCase {
  const char* label;
  std::string html;
  // The point is computed after layout, because image and table corners are known only then. link,
  // target and title are empty where nothing should be found.
  std::function<std::pair<int, int>(THitPage&)> point;
  std::string link, target, title;
};

std::pair<int, int> imageAt(THitPage& Page, int DX, int DY) {
  // DX and DY are measured from the first image's drawn corner. For an image in a bordered link,
  // that corner lies outside the border, as the ISMAP cases show.
  const TFloatingObj* image = Page.images().at(0);
  return {image->DrawX + DX, image->DrawY + DY};
}

std::pair<int, int> textAt(THitPage& Page, std::u16string_view Text) {
  // One pixel in from the character's top-left corner lands inside the character, in its left
  // half.
  const auto [x, y] = Page.pointOf(Page.pos(Text));
  return {x + 1, y + 1};
}

std::pair<int, int> cellAt(THitPage& Page, int DX, int DY) {
  const ThtmlTable* table = firstTable(*Page.doc);
  if (!table) throw std::runtime_error("no table");
  // DX and DY are measured from the table's laid-out left edge and content top. A DX of 1 lands in
  // the cell spacing, as a case below checks.
  return {table->TableLeft + DX, table->ContentTop + DY};
}

TEST(HtmlHit, LinkAtPoint) {
  const char* map =
      "<map name=nav><area shape=rect coords=0,0,20,10 href=a.htm title=Top>"
      "<area shape=rect coords=0,10,20,20 href=b.htm target=main></map>";
  // An ISMAP image adds "?x,y" to the link's URL, measured inside the link border. With border=0,
  // the point (5, 7) from the corner gives "?5,7"; with the default border, the same answer needs
  // one more pixel each way. A text link inside a cell with its own HREF wins over the cell.
  const LinkCase cases[] = {
      {"a text link with its target and title", "<a href=x.htm target=f title=Hint>link</a>",
       [](THitPage& p) { return textAt(p, u"link"); }, "x.htm", "f", "Hint"},
      {"plain text", "plain <a href=x.htm>link</a>", [](THitPage& p) { return textAt(p, u"plain"); }, "", "", ""},
      {"a hidden link (a heading's pilcrow) is no place to click",
       "ab<a href=x.htm title=Hint style=\"visibility: hidden\">&para;</a>cd",
       [](THitPage& p) { return textAt(p, u"\u00b6"); }, "", "", ""},
      {"right of a link's line", "<a href=x.htm>link</a>", [](THitPage&) { return std::pair(200, 10); }, "", "", ""},
      {"ISMAP without a border", "<a href=map.cgi><img src=m.gif width=40 height=30 ismap border=0></a>",
       [](THitPage& p) { return imageAt(p, 5, 7); }, "map.cgi?5,7", "", ""},
      {"ISMAP counts inside the link border", "<a href=map.cgi><img src=m.gif width=40 height=30 ismap alt=Map></a>",
       [](THitPage& p) { return imageAt(p, 1 + 5, 1 + 7); }, "map.cgi?5,7", "", "Map"},
      {"an image in a link without ISMAP", "<a href=pic.htm><img src=m.gif width=40 height=30 title=Picture></a>",
       [](THitPage& p) { return imageAt(p, 20, 20); }, "pic.htm", "", "Picture"},
      {"USEMAP: the first area", std::string(map) + "<img src=p.gif usemap=#nav width=40 height=20>",
       [](THitPage& p) { return imageAt(p, 5, 5); }, "a.htm", "", "Top"},
      {"USEMAP: the second area, with a target", std::string(map) + "<img src=p.gif usemap=#nav width=40 height=20>",
       [](THitPage& p) { return imageAt(p, 5, 15); }, "b.htm", "main", ""},
      {"USEMAP: outside every area", std::string(map) + "<img src=p.gif usemap=#nav width=40 height=20>",
       [](THitPage& p) { return imageAt(p, 30, 5); }, "", "", ""},
      {"a cell's HREF outside its text links",
       "<table><tr><td href=cell.htm target=f title=Cell>plain <a href=in.htm>link</a></td></tr></table>",
       [](THitPage& p) { return textAt(p, u"plain"); }, "cell.htm", "f", "Cell"},
      {"a text link inside such a cell wins",
       "<table><tr><td href=cell.htm target=f>plain <a href=in.htm>link</a></td></tr></table>",
       [](THitPage& p) { return textAt(p, u"link"); }, "in.htm", "", ""},
      {"the cell's box right of its text", "<table width=200><tr><td href=cell.htm title=Cell>x</td></tr></table>",
       [](THitPage& p) { return cellAt(p, 150, 5); }, "cell.htm", "", "Cell"},
      {"the cell spacing is outside the cell's box",
       "<table width=200><tr><td href=cell.htm title=Cell>x</td></tr></table>",
       [](THitPage& p) { return cellAt(p, 1, 5); }, "", "", ""},
      {"a block's title inside its border box", "<div title=Box style=\"width:100px;height:50px\">x</div>",
       [](THitPage&) { return std::pair(80, 40); }, "", "", "Box"},
      {"not outside it", "<div title=Box style=\"width:100px;height:50px\">x</div>",
       [](THitPage&) { return std::pair(150, 40); }, "", "", ""},
      {"a relatively positioned block's title where it is drawn",
       "<div title=Box style=\"position:relative;left:100px;width:50px;height:20px\">x</div>",
       [](THitPage&) { return std::pair(130, 10); }, "", "", "Box"},
      {"not where it would be unshifted",
       "<div title=Box style=\"position:relative;left:100px;width:50px;height:20px\">x</div>",
       [](THitPage&) { return std::pair(40, 10); }, "", "", ""},
      {"the body's title everywhere", "<body title=Page><p>x", [](THitPage&) { return std::pair(200, 10); }, "", "",
       "Page"},
      {"a link in an inline-block list item",
       "<ul><li style=\"display:inline-block;width:60px\"><a href=a.htm>A</a></li>"
       "<li style=\"display:inline-block;width:60px\"><a href=b.htm>B</a></li></ul>",
       [](THitPage&) { return std::pair(10 + 35 + 60 + 3, 10); }, "b.htm", "", ""},
      // Below its text, in its padding.
      {"a link shown as an inline block links all over its box",
       "<a href=btn.htm style=\"display:inline-block;padding:10px\">Go</a>",
       [](THitPage&) { return std::pair(10 + 20, 5 + 33); }, "btn.htm", "", ""},
      {"a hidden block answers nothing", "<div style=\"display:none\"><a href=no.htm>hidden</a></div>x",
       [](THitPage&) { return std::pair(12, 10); }, "", "", ""},
  };
  for (const LinkCase& c : cases) {
    // Each case builds its own 300-pixel page, so hover or active state from one case cannot reach
    // the next.
    THitPage page(c.html, 300);
    const auto [x, y] = c.point(page);
    const THitPage::THit hit = page.link(x, y);
    // The link flag must be set exactly when a URL is expected, and the title flag exactly when a
    // title is. None of these points is a form control.
    EXPECT_EQ((hit.Flags & kHitLink) != 0, !c.link.empty()) << c.label;
    EXPECT_EQ(hit.Url.Url, c.link) << c.label;
    EXPECT_EQ(hit.Url.Target, c.target) << c.label;
    EXPECT_EQ((hit.Flags & kHitTitle) != 0, !c.title.empty()) << c.label;
    EXPECT_EQ(hit.Title, c.title) << c.label;
    EXPECT_EQ(hit.Flags & kHitFormControl, 0u) << c.label;
  }
}

TEST(HtmlHit, PointQueriesTakeTheTopmostBlock) {
  // Three blocks at one place; the one that paints last is neither the first nor the last in the document.
  const auto block = [](const char* text, int z) {
    // Each block holds its text and a 30-pixel image at the page's top-left corner, so all three
    // blocks overlap. z-index 3 puts the second block on top.
    return "<div style=\"position:absolute;left:0;top:0;z-index:" + std::to_string(z) + "\">" + text +
           "<img src=" + text + ".gif width=30 height=30></div>";
  };
  THitPage page(block("first", 2) + block("top", 3) + block("third", 1), 300);
  const auto [x, y] = page.pointOf(page.pos(u"top"));
  ASSERT_EQ(page.pointOf(page.pos(u"first")), std::pair(x, y)) << "the blocks lie at one place";
  ASSERT_EQ(page.pointOf(page.pos(u"third")), std::pair(x, y)) << "the blocks lie at one place";
  // x + 9 is in the left half of the top block's second character, so the position after 't' shows
  // that the top block answered, not the first or the last.
  EXPECT_EQ(page.positionAt(x + 9, y + 20), page.pos(u"top") + 1);
  // images() lists images in document order, so index 1 is the top block's image.
  const TFloatingObj* top = page.images().at(1);
  EXPECT_EQ(page.doc->ObjectAtPoint(top->DrawX + 1, top->DrawY + 1).Object, top);
}

TEST(HtmlHit, ImagesUnderThePoint) {
  THitPage page("<a href=map.cgi><img src=m.gif width=40 height=30 ismap></a>", 300);
  const auto* image = dynamic_cast<const TImageObj*>(page.images().at(0));
  ASSERT_NE(image, nullptr);
  const TObjectHit hit = page.doc->ObjectAtPoint(image->DrawX + 3, image->DrawY + 4);
  EXPECT_EQ(hit.Object, image);
  // The returned X and Y are offsets from inside the one-pixel link border, so DrawX + 3 gives 2.
  EXPECT_EQ(std::pair(hit.X, hit.Y), std::pair(2, 3)) << "measured from inside the link border";
  EXPECT_EQ(page.doc->ObjectAtPoint(image->DrawX, image->DrawY).Object, nullptr) << "on the border";
  // A point past the image's 40 pixels and its border on the right gives no object either.
  EXPECT_EQ(page.doc->ObjectAtPoint(image->DrawX + 45, image->DrawY + 4).Object, nullptr);
  // The image under the mouse is the document's active image, hovered or pressed.
  page.link(image->DrawX + 3, image->DrawY + 4);
  EXPECT_EQ(page.doc->Interaction->ActiveImage, image);
  EXPECT_EQ(page.doc->Interaction->ActiveImageState, TSectionList::THoverState::OverUp);
  // Pressing changes the state of the same image without another hit test. ClearLinkStates then
  // drops both the image and its state.
  page.doc->SetLinkPressed(true);
  EXPECT_EQ(page.doc->Interaction->ActiveImageState, TSectionList::THoverState::OverDown);
  page.doc->ClearLinkStates();
  EXPECT_EQ(page.doc->Interaction->ActiveImage, nullptr);
  EXPECT_EQ(page.doc->Interaction->ActiveImageState, TSectionList::THoverState::Off);
}

TEST(HtmlHit, ImageButtonGivesItsControlAndTheClickPoint) {
  THitPage page("<form><input type=image src=go.gif width=20 height=20 name=go></form>", 300);
  const TFloatingObj* image = page.images().at(0);
  const THitPage::THit hit = page.link(image->DrawX + 6, image->DrawY + 9);
  // Only the form-control flag is set; no link or title flag comes with it.
  EXPECT_EQ(hit.Flags, kHitFormControl);
  auto* button = dynamic_cast<TImageFormControlObj*>(hit.Control);
  ASSERT_NE(button, nullptr);
  // The click's offset from the image's drawn corner reaches the control unchanged, in XTmp and
  // YTmp.
  EXPECT_EQ(std::pair(button->XTmp, button->YTmp), std::pair(6, 9));
}

TEST(HtmlHit, HoverCoversEveryRunOfTheLinkUnderTheMouse) {
  THitPage page("<p><a href=x.htm>one <b>two</b> three</a> after <a href=y.htm>other</a>", 400);
  // Hover flags are set on runs only while OverLinksActive is on, as the next test shows.
  page.doc->OverLinksActive = true;
  int repaints = 0;
  // Counts each time the document reports a change of link states.
  page.doc->OnLinkStatesChanged = [&] { ++repaints; };
  const TSection& s = page.sectionWith(u"one");
  std::vector<const TFontObj*> xRuns, yRuns;
  // Runs with no UrlTarget are plain text. The rest are split by URL, giving the three runs of
  // x.htm (split around the bold tag) and the one run of y.htm.
  for (const auto& run : s.Fonts) {
    if (!run->UrlTarget) continue;
    (run->UrlTarget->Url == "x.htm" ? xRuns : yRuns).push_back(run.get());
  }
  ASSERT_EQ(xRuns.size(), 3u);
  ASSERT_EQ(yRuns.size(), 1u);
  // Counts the runs of one link whose Hover flag is set.
  const auto hovered = [](const std::vector<const TFontObj*>& runs) {
    int n = 0;
    for (const TFontObj* r : runs) n += r->Hover ? 1 : 0;
    return n;
  };
  struct Step {
    const char* label;
    std::u16string_view over;  // empty: off the text, at (380, 10)
    int xHovered, yHovered;
    bool repaint;
  };
  // All runs of the hovered link light up together. Moving onto another run, even one of the same
  // link, reports one change; staying on the same run, or on plain text, reports none.
  const Step steps[] = {
      {"over the first run", u"one", 3, 0, true},
      {"still over it", u"one", 3, 0, false},
      {"over the bold run of the same link", u"two", 3, 0, true},
      {"over the last run", u"three", 3, 0, true},
      {"over plain text", u"after", 0, 0, true},
      {"still over plain text", u"after", 0, 0, false},
      {"over the other link", u"other", 0, 1, true},
      {"back to the first link", u"one", 3, 0, true},
      {"off the text", u"", 0, 0, true},
  };
  for (const Step& step : steps) {
    // (380, 10) is right of the first line's text on this 400-pixel page, so nothing lies under
    // it.
    const auto [x, y] = step.over.empty() ? std::pair(380, 10) : textAt(page, step.over);
    const int before = repaints;
    page.link(x, y);
    EXPECT_EQ(hovered(xRuns), step.xHovered) << step.label;
    EXPECT_EQ(hovered(yRuns), step.yHovered) << step.label;
    EXPECT_EQ(repaints - before, step.repaint ? 1 : 0) << step.label;
  }
  // Hovering again before clearing gives ClearLinkStates hover flags and an active link to drop.
  page.link(textAt(page, u"two").first, 10);
  page.doc->ClearLinkStates();
  EXPECT_EQ(hovered(xRuns), 0);
  EXPECT_EQ(page.doc->Interaction->ActiveLink, nullptr);
}

TEST(HtmlHit, HoverNeedsOverLinksActive) {
  THitPage page("<p><a href=x.htm>one <b>two</b></a>", 300);
  // Without OverLinksActive, the link under the mouse is still recorded as active, but no run gets
  // its Hover flag.
  page.link(textAt(page, u"two").first, 10);
  EXPECT_NE(page.doc->Interaction->ActiveLink, nullptr);
  for (const auto& run : page.sectionWith(u"one").Fonts) EXPECT_FALSE(run->Hover);
}

TEST(HtmlHit, Search) {
  THitPage page("<p>Hello world<p>hello again<table><tr><td>HELLO cell</table>", 300);
  // Each word begins a different section, and the table cell's section comes last in document
  // order.
  const int first = page.pos(u"Hello"), second = page.pos(u"hello"), third = page.pos(u"HELLO");
  const int end = page.doc->documentLength();
  struct Case {
    const char* label;
    bool forward;
    int from;
    std::u16string_view text;
    bool matchCase;
    int expected;
  };
  // In these cases, forward search gives the first match starting at or after From, so a From that
  // sits on a match finds that match. Backward search gives the last match ending at or before
  // From: "hello" at second ends at second + 5, so From = second + 5 finds it and second + 4 does
  // not. Without case, "HELLO" matches "Hello".
  const Case cases[] = {
      {"forward without case finds the first", true, 0, u"hello", false, first},
      {"forward with case skips it", true, 0, u"hello", true, second},
      {"forward without case, upper-case words", true, 0, u"HELLO", false, first},
      {"forward from inside the first match goes on to the next paragraph", true, first + 1, u"hello", false, second},
      {"forward into a table cell", true, second + 1, u"hello", false, third},
      {"forward with case into the cell", true, 0, u"HELLO", true, third},
      {"forward from the match itself", true, second, u"hello", true, second},
      {"forward: nothing after the last", true, third + 1, u"hello", false, -1},
      {"text does not match across paragraphs", true, 0, u"world hello", false, -1},
      {"backward from the end without case", false, end, u"hello", false, third},
      {"backward with case", false, end, u"Hello", true, first},
      {"backward: a match ending at From counts", false, second + 5, u"hello", true, second},
      {"backward: one ending after From does not", false, second + 4, u"hello", true, -1},
      {"backward without case from there", false, second + 4, u"hello", false, first},
      {"backward from the start", false, 0, u"hello", false, -1},
      {"empty text", true, 0, u"", false, -1},
  };
  for (const Case& c : cases) {
    const int found = c.forward ? page.doc->SearchForward(c.from, c.text, c.matchCase)
                                : page.doc->SearchBackward(c.from, c.text, c.matchCase);
    EXPECT_EQ(found, c.expected) << c.label;
  }
}

TEST(HtmlHit, SourceAndDocumentPositions) {
  // Source: "<p>" 0..2, a 3, b 4, "&amp;" 5..9, c 10, d 11; then "<p>" 12..14, x 15.
  THitPage page("<p>ab&amp;cd<p>x", 300);
  const TSection& s = page.sectionWith(u"ab&cd");
  // a is the document position of 'a'. The entity becomes the single character '&', so c and d are
  // a + 3 and a + 4.
  const int a = s.StartCurs;
  struct Case {
    const char* label;
    int source;
    bool previous;
    int expected;  // a document position, or -1
  };
  // With previous set, a source point inside markup maps to the character before it; without, to
  // the character after it. Source 7, inside "&amp;", gives a + 2 looking back and a + 3 looking
  // on. There is nothing (-1) before the first section looking back, or after everything looking
  // on.
  const Case cases[] = {
      {"a character", 4, false, a + 1},
      {"the entity's first byte", 5, true, a + 2},
      {"inside the entity, looking back: the end of the run before", 7, true, a + 2},
      {"inside the entity, looking on: the start of the run after", 7, false, a + 3},
      {"before the first section, looking on: its start", 1, false, a},
      {"before the first section, looking back: nothing", 1, true, -1},
      {"between the paragraphs, looking back: the first one's last character", 13, true, page.sectionEnd(u"ab&cd") - 1},
      {"between the paragraphs, looking on: the second one's start", 13, false, page.pos(u"x")},
      {"after everything, looking back: the last character", 1000, true, page.doc->documentLength() - 1},
      {"after everything, looking on: nothing", 1000, false, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(page.doc->SourceToDocPos(c.source, c.previous), c.expected) << c.label;
  // Every character maps to its source and back.
  const int sources[] = {3, 4, 5, 10, 11};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(page.doc->DocToSourcePos(a + i), sources[i]) << i;
    EXPECT_EQ(page.doc->SourceToDocPos(sources[i], false), a + i) << i;
    EXPECT_EQ(page.doc->SourceToDocPos(sources[i], true), a + i) << i;
  }
  EXPECT_EQ(page.doc->DocToSourcePos(page.pos(u"x")), 15);
  // documentLength and -1 have no source position.
  EXPECT_EQ(page.doc->DocToSourcePos(page.doc->documentLength()), -1);
  EXPECT_EQ(page.doc->DocToSourcePos(-1), -1);
}

TEST(HtmlHit, AnInlineIdLeadsToItsLine) {
  // "aaa bbb ccc" in 50 pixels of room: one word a line, the SPAN's word on the third.
  THitPage page("<p>aaa bbb <span id=here>ccc</span>", 70);
  const TIDObject* target = page.doc->IDNameList.find("here");
  ASSERT_NE(dynamic_cast<const TChPosObj*>(target), nullptr);
  EXPECT_EQ(target->TargetY(), page.line("ccc").Y);
  EXPECT_EQ(page.line("ccc").Y, 5 + 2 * 16);
  page.relayOut(300);
  // TargetY is asked again after the new layout, so it follows the character rather than keeping
  // the old line's Y.
  EXPECT_EQ(target->TargetY(), 5) << "after a new layout, the line it is on now";
}

TEST(HtmlHit, ACaptionShownBelowItsTableIsFoundByItsSource) {
  // The caption comes first in the source but its characters follow the table's.
  const std::string html = "<table><caption align=bottom>cap</caption><tr><td>cell</table>";
  THitPage page(html, 300);
  // The bottom caption's characters get document positions after the cell's, so source order and
  // document order differ here.
  ASSERT_GT(page.pos(u"cap"), page.pos(u"cell"));
  // The search is for "cap<" rather than "cap" so that the caption tag's name, which also starts
  // with "cap", is not matched.
  const int capSource = static_cast<int>(html.find("cap<"));
  const int cellSource = static_cast<int>(html.find("cell"));
  // The caption's second source character maps to its second document character in both
  // directions, despite the reordering.
  EXPECT_EQ(page.doc->SourceToDocPos(capSource + 1, false), page.pos(u"cap") + 1);
  EXPECT_EQ(page.doc->SourceToDocPos(capSource + 1, true), page.pos(u"cap") + 1);
  EXPECT_EQ(page.doc->SourceToDocPos(cellSource, false), page.pos(u"cell"));
  EXPECT_EQ(page.doc->DocToSourcePos(page.pos(u"cap")), capSource);
}

TEST(HtmlHit, SelectionSurvivesANewLayout) {
  THitPage page("<p>alpha beta gamma<table><tr><td>one two<td>three</table><p>omega", 400);
  // The selection runs from "beta" into "omega", crossing both table cells. Its ends are document
  // positions, which a new layout leaves unchanged.
  const int from = page.pos(u"beta"), to = page.pos(u"omega") + 2;
  // In the copy, the paragraph and each table cell end in "\r\n".
  const std::u16string expected = u"beta gamma\r\none two\r\nthree\r\nom";
  ASSERT_EQ(page.copy(from, to), expected);
  const std::pair<int, int> before = page.pointOf(page.pos(u"three"));
  // At 90 pixels the table is laid out anew, so the cell's characters move while their document
  // positions stay the same.
  page.relayOut(90);
  EXPECT_NE(page.pointOf(page.pos(u"three")), before) << "the narrower layout moved the cell";
  EXPECT_EQ(page.copy(from, to), expected);
  // to - 1 is the 'm' of "omega", the last selected character.
  const auto last = page.doc->CharAtPosition(to - 1);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->Char, u'm');
  // And the caret still finds the cell's characters where they are now drawn.
  const auto [x, y] = page.pointOf(page.pos(u"three") + 2);
  // After the new layout, pointOf gives the new drawn place, and a click one pixel inside it gives
  // the same position back.
  EXPECT_EQ(page.positionAt(x + 1, y + 1), page.pos(u"three") + 2);
}

}  // namespace
}  // namespace lumora::html
