// Layout of pages that declare a current standard (or are XHTML), where blocks behave as browsers lay them
// out; the same markup without the declaration keeps the program's own look. Fixed metrics: 16-pixel lines
// of 8-pixel characters, the body 10 pixels in from the left.

#include <gtest/gtest.h>

#include <map>

#include <functional>
#include <set>

#include "html/html_layout_support.h"
#include "html/model/html_document.h"
#include "html/parse/html_codepage.h"
#include "html/support/recording_canvas.h"

namespace lumora::html {
namespace {

using testing::TLaidOut;

const std::string kToday = "<!DOCTYPE html>";

int height(const TBlock& b) { return b.BorderBox.Bottom - b.BorderBox.Top; }

std::vector<std::string> lineTexts(const TLaidOut& laid) {
  std::vector<std::string> texts;
  for (const testing::TLine& line : laid.lines()) texts.push_back(line.Text);
  return texts;
}

TEST(HtmlLayoutStandards, AnEmptyItemHasNoLineUnlessItsMarkerShows) {
  struct Case {
    const char* label;
    std::string body;
    const char* tag;     // the empty item's
    size_t index;        // among the blocks of that tag
    int todayHeight;     // with the declaration
    int gapToday;        // from the bottom of line "a" to the top of line "b"
    int oldHeight = 16;  // without it
  };
  const Case cases[] = {
      {"an empty DD", "<dl><dt>a</dt><dd></dd><dd>b</dd></dl>", "dd", 0, 0, 0},
      {"a DD of blanks and empty elements", "<dl><dt>a</dt><dd> <span></span> <b> </b></dd><dd>b</dd></dl>", "dd", 0, 0,
       0},
      {"an empty DT", "<dl><dd>a</dd><dt></dt><dd>b</dd></dl>", "dt", 0, 0, 0},
      {"an LI without a marker", "<ul style=\"list-style:none\"><li>a<li> <span></span> <li>b</ul>", "li", 1, 0, 0},
      {"an LI shown as a block has none", "<ul><li>a<li style=\"display:block\"><li>b</ul>", "li", 1, 0, 0},
      {"an LI whose marker shows keeps the marker's line", "<ul><li>a<li> <span></span> <li>b</ul>", "li", 1, 16, 16},
      {"so does a numbered one", "<ol><li>a<li><li>b</ol>", "li", 1, 16, 16},
      {"an empty DD's margins still apply", "<dl><dt>a</dt><dd style=\"margin:10px 0 6px\"></dd><dd>b</dd></dl>", "dd",
       0, 0, 10},
      {"a margin passes through a run of empty blocks to join the next one's",
       "<p>a</p><div></div><dl><dd></dd></dl><p>b</p>", "dd", 0, 0, 16},
  };
  for (const Case& c : cases) {
    const TLaidOut today(kToday + c.body, 400);
    const TLaidOut old(c.body, 400);
    try {
      EXPECT_EQ(height(today.block(c.tag, c.index)), c.todayHeight) << c.label;
      EXPECT_EQ(today.line("b").Y - (today.line("a").Y + 16), c.gapToday) << c.label;
      // Without the declaration every empty item keeps its line.
      EXPECT_EQ(height(old.block(c.tag, c.index)), c.oldHeight) << c.label << " (no declaration)";
    } catch (const std::exception& e) {
      ADD_FAILURE() << c.label << ": " << e.what();
    }
  }
  // The marker of the empty item is drawn on the line it keeps, one line below the first item's.
  const TLaidOut marked(kToday + "<ul><li>a<li><li>b</ul>", 400);
  const auto* item = static_cast<const TBlockLI*>(marked.blocks("li")[1]);
  EXPECT_EQ(item->Marker, TBlockLI::TMarker::Disc);
  EXPECT_EQ(item->FirstLineHt - marked.line("a").Baseline, 16);
}

TEST(HtmlLayoutStandards, APreInAnItemKeepsItsIndent) {
  // The DD's indent is 40 pixels (the program's own is 35, and there the PRE ends the item).
  struct Case {
    const char* label;
    std::string body;
    const char* line;
    int today, old;
  };
  const std::string dd = "<dl><dt>t</dt><dd>before<pre>in pre</pre>after<p>para</p></dd><dd>next</dd></dl>";
  const Case cases[] = {
      {"the text before the PRE", dd, "before", 10 + 40, 10 + 35},
      {"the PRE's own lines", dd, "in pre", 10 + 40, 10},
      {"the text after it in the same DD", dd, "after", 10 + 40, 10},
      {"a paragraph after it", dd, "para", 10 + 40, 10},
      {"the next DD", dd, "next", 10 + 40, 10 + 35},
      {"a PRE after a paragraph in a DD", "<dl><dd><p>a</p><pre>pre</pre>b</dd></dl>", "b", 10 + 40, 10},
      {"text after a rule in a DD", "<dl><dd>a<hr>b</dd></dl>", "b", 10 + 40, 10},
  };
  for (const Case& c : cases) {
    try {
      EXPECT_EQ(TLaidOut(kToday + c.body, 400).line(c.line).X, c.today) << c.label;
      EXPECT_EQ(TLaidOut(c.body, 400).line(c.line).X, c.old) << c.label << " (no declaration)";
    } catch (const std::exception& e) {
      ADD_FAILURE() << c.label << ": " << e.what();
    }
  }
  // The PRE is a block of the DD, as wide as the DD's content.
  const TLaidOut laid(kToday + dd, 400);
  const TBlock& pre = laid.block("pre");
  EXPECT_EQ(pre.OwnerCell, laid.block("dd").MyCell.get());
  EXPECT_EQ(pre.BorderBox.Right - pre.BorderBox.Left, 380 - 40);
}

TEST(HtmlLayoutStandards, ABrokenPictureShowsItsAltTextAsText) {
  const std::map<std::string, TImageAnswer> pictures = {{"/PUB/OK.PNG", testing::solidPicture(20, 10)}};
  struct Case {
    const char* label;
    std::string body;
    std::vector<std::string> lines;  // the lines' texts, top to bottom
    int pictures;                    // objects left in the lines
  };
  const Case cases[] = {
      {"the text in the line, in the surrounding font",
       "<p>a <img src=gone.png alt=\"Logo  text\"> b</p>",
       {"a Logo text b"},
       0},
      {"a size given makes no box", "<p>a <img src=gone.png alt=Logo width=100 height=50> b</p>", {"a Logo b"}, 0},
      {"nor does a size of the style", "<p>a <img src=gone.png alt=Logo style=\"width:100px\"> b</p>", {"a Logo b"}, 0},
      {"it wraps as text does",
       "<div style=\"width:96px\">a <img src=gone.png alt=\"one two three\"> b</div>",
       {"a one two", "three b"},
       0},
      {"inside a PRE too", "<pre>a <img src=gone.png alt=Logo> b</pre>", {"a Logo b"}, 0},
      {"a picture that loads stays a picture", "<p>a <img src=ok.png alt=Logo> b</p>", {"a  b"}, 1},
      {"without ALT the placeholder stays", "<p>a <img src=gone.png> b</p>", {"a  b"}, 1},
      {"a floating one keeps its box", "<p>a <img src=gone.png alt=Logo align=left> b</p>", {"a b"}, 1},
  };
  for (const Case& c : cases) {
    const TLaidOut laid(kToday + c.body, 400, pictures);
    EXPECT_EQ(lineTexts(laid), c.lines) << c.label;
    EXPECT_EQ(laid.images().size(), static_cast<size_t>(c.pictures)) << c.label;
  }
  // Exact places: the text runs on from "a " at 8 pixels a character, one 16-pixel line high.
  TLaidOut sized(kToday + "<p>a <img src=gone.png alt=Logo width=100 height=50> b</p>", 400);
  EXPECT_EQ(sized.line("a Logo b").X, 10);
  EXPECT_EQ(sized.line("a Logo b").W, 8 * 8);
  EXPECT_EQ(sized.line("a Logo b").H, 16);
  // Drawn as one text run in the paragraph's font and colour, with no picture or frame of a placeholder.
  testing::TRecordingCanvas canvas(sized.host.Metrics);
  sized.doc->Paint(canvas, sized.host.Metrics, {0, 0, 400, 100}, 0, 0);
  std::vector<std::string> drawn;
  for (const std::string& call : canvas.Lines)
    if (!call.starts_with("fillRect")) drawn.push_back(call);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_TRUE(drawn[0].starts_with("drawText 10,")) << drawn[0];
  EXPECT_NE(drawn[0].find("/16 #000000 \"a Logo b"), std::string::npos) << drawn[0];
  // An empty ALT takes nothing, whatever size is given.
  const TLaidOut empty(kToday + "<p>a <img src=gone.png alt=\"\" width=100 height=50> b</p>", 400);
  ASSERT_EQ(empty.images().size(), 1u);
  EXPECT_EQ(empty.images()[0]->ImageWidth, 0);
  EXPECT_EQ(empty.images()[0]->ImageHeight, 0);
  EXPECT_EQ(empty.line("a  b").H, 16);
  // Without the declaration the placeholder keeps its box: the size given, or the ALT text in small print.
  const TLaidOut old("<p>a <img src=gone.png alt=Logo width=100 height=50> b</p>", 400);
  ASSERT_EQ(old.images().size(), 1u);
  EXPECT_EQ(old.images()[0]->ImageWidth, 100);
  EXPECT_EQ(old.images()[0]->ImageHeight, 50);
}

TEST(HtmlLayoutStandards, APictureThatFailsLaterShowsItsAltTextAtTheNextLayout) {
  testing::TFixedHost host;
  host.Images.Deferred = {"/PUB/LATE.PNG"};
  TSectionList doc(&host.Host);
  doc.DocumentPath = "/pub/page.htm";
  doc.SetDefaults();
  int arrivals = 0;
  doc.Events.OnImagesArrived = [&] { ++arrivals; };
  ParseHtmlText(kToday + "<p>a <img src=late.png alt=Late> b <img src=late.png alt=Again></p>", doc);
  int scrollWidth = 0;
  doc.LayOut(host.Metrics, 600, 400, scrollWidth);
  const auto& section =
      dynamic_cast<const TSection&>(*doc.BodyBlock->MyCell->Items.at(0)->asBlock()->MyCell->Items.at(0));
  ASSERT_EQ(section.Images.size(), 2u);  // waiting: placeholders
  doc.imageArrived(doc.ExpandName("late.png"), TImageAnswer{});
  EXPECT_EQ(arrivals, 1);  // the viewer lays the page out again
  doc.LayOut(host.Metrics, 600, 400, scrollWidth);
  EXPECT_TRUE(section.Images.empty());
  ASSERT_EQ(section.Lines.size(), 1u);
  EXPECT_EQ(section.Buff, u"a Late b Again ");
  EXPECT_EQ(section.piecesWidth(0, static_cast<int>(section.Buff.size()) - 1), 14 * 8);
  // Each character of the text points at the picture's tag in the source; those after it moved on.
  EXPECT_EQ(section.sourcePosOf(2), section.sourcePosOf(5));
  EXPECT_EQ(section.sourcePosOf(7) - section.sourcePosOf(6), 1);
}

TEST(HtmlLayoutStandards, ASummaryShowsItsDisclosureTriangle) {
  struct Case {
    const char* label;
    std::string page;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"closed: the summary alone, after a right-pointing triangle",
       "<details><summary>More</summary><p>inside</p></details>",
       {"\u25B8 More"}},
      {"open: a down-pointing one, and the content",
       "<details open><summary>More</summary><p>inside</p></details>",
       {"\u25BE More", "inside"}},
      {"a summary shown as a list item has the triangle, not a bullet",
       "<details><summary style=\"display:list-item\">More</summary></details>",
       {"\u25B8 More"}},
      {"none for a summary shown as a block",
       "<details><summary style=\"display:block\">More</summary></details>",
       {"More"}},
      {"nor without a list style", "<details><summary style=\"list-style:none\">More</summary></details>", {"More"}},
      {"nor for a second summary",
       "<details open><summary>A</summary><summary>B</summary></details>",
       {"\u25BE A", "B"}},
  };
  for (const Case& c : cases) {
    const TLaidOut laid(kToday + c.page, 400);
    EXPECT_EQ(lineTexts(laid), c.lines) << c.label;
    for (const TBlock* summary : laid.blocks("summary")) {
      EXPECT_EQ(dynamic_cast<const TBlockLI*>(summary), nullptr) << c.label;
    }
  }
  // The triangle is a character of the summary's font: the text follows it and a space.
  const TLaidOut closed(kToday + "<details><summary>More</summary></details>", 400);
  EXPECT_EQ(closed.line("\u25B8 More").W, 6 * 8);
  // The program's own pages show a DETAILS as a division, its content and all, with no triangle.
  EXPECT_EQ(lineTexts(TLaidOut("<details><summary>More</summary><p>inside</p></details>", 400)),
            (std::vector<std::string>{"More", "inside"}));
}

TEST(HtmlLayoutStandards, TheReaderOpensAndClosesADetails) {
  const std::string page = kToday +
                           "<p>above</p><details><summary>First</summary><p>one</p></details>"
                           "<details open><summary>Second</summary><p>two</p></details><p>below</p>";
  testing::TFixedHost host;
  const auto build = [&](const std::set<int>& toggled) {
    auto doc = std::make_unique<TSectionList>(&host.Host);
    doc->SetDefaults();
    doc->ToggledDetails = toggled;
    ParseHtmlText(page, *doc);
    int scrollWidth = 0;
    doc->LayOut(host.Metrics, 600, 400, scrollWidth);
    return doc;
  };
  const auto doc = build({});
  ASSERT_EQ(doc->Disclosures.size(), 2u);
  const TSectionList::TDisclosure first = doc->Disclosures[0], second = doc->Disclosures[1];
  EXPECT_FALSE(first.Open);
  EXPECT_TRUE(second.Open);
  // Each is known by where its DETAILS starts in the page.
  EXPECT_EQ(first.DetailsPos, static_cast<int>(page.find("<details>")));
  EXPECT_EQ(second.DetailsPos, static_cast<int>(page.find("<details open>")));
  // A point in a summary's box, anywhere along its width, finds its disclosure; one beside it none.
  const TRect box = first.Summary->BorderBox;
  EXPECT_EQ(box.Top, 16 + 16 + 16);  // below "above" and its margin
  ASSERT_NE(doc->disclosureAt(box.Right - 2, box.Top + 1), nullptr);
  EXPECT_EQ(doc->disclosureAt(box.Right - 2, box.Top + 1)->DetailsPos, first.DetailsPos);
  EXPECT_EQ(doc->disclosureAt(box.Left + 1, box.Top - 1), nullptr);
  EXPECT_EQ(doc->disclosureAt(box.Left + 1, second.Summary->BorderBox.Top + 1)->DetailsPos, second.DetailsPos);
  // Read again with both flipped: the first shows its content, the second only its summary.
  const auto flipped = build({first.DetailsPos, second.DetailsPos});
  ASSERT_EQ(flipped->Disclosures.size(), 2u);
  EXPECT_TRUE(flipped->Disclosures[0].Open);
  EXPECT_FALSE(flipped->Disclosures[1].Open);
  const auto paragraphs = [](const TSectionList& d) {
    std::vector<std::string> out;
    std::function<void(const TCellBasic&)> walk = [&](const TCellBasic& cell) {
      for (const auto& item : cell.Items) {
        if (const auto* s = dynamic_cast<const TSection*>(item.get())) out.push_back(wideToUtf8(s->Buff));
        if (const TBlock* b = item->asBlock()) walk(*b->MyCell);
      }
    };
    walk(d);
    return out;
  };
  EXPECT_EQ(paragraphs(*doc),
            (std::vector<std::string>{"above ", "\u25B8 First ", "\u25BE Second ", "two ", "below "}));
  EXPECT_EQ(paragraphs(*flipped),
            (std::vector<std::string>{"above ", "\u25BE First ", "one ", "\u25B8 Second ", "below "}));
  // The summary above keeps its place.
  EXPECT_EQ(flipped->Disclosures[0].Summary->BorderBox.Top, box.Top);
}

// Advances of 6.4 pixels, the pen rounded to whole pixels as a host with fractional fonts gives them.
class TFractionalMetrics : public FixedMetricsPlatform {
 public:
  int textAdvances(TFontHandle, std::u16string_view text, int* advances) override {
    int exact = 0, total = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      exact += 64;
      const int pen = (exact + 5) / 10;
      if (advances) advances[i] = pen - total;
      total = pen;
    }
    return total;
  }
};

TEST(HtmlLayoutStandards, TextAfterARunInTheSameFontStandsWhereOneRunWouldPutIt) {
  // A run of another colour or a ::before in the font of its element ends where the same text in one run
  // would, to the pixel: the text after it does not move.
  const auto widths = [](const std::string& html) {
    TFractionalMetrics metrics;
    testing::TFixedImages images;
    images.Images["/PUB/X.PNG"] = testing::solidPicture(10, 10);
    testing::TFixedResources resources;
    THtmlHost host{&metrics, &images, &resources, &metrics, kDefaultPixelsPerInch};
    TSectionList doc(&host);
    doc.DocumentPath = "/pub/page.htm";
    doc.SetDefaults();
    ParseHtmlText(kToday + html, doc);
    int scrollWidth = 0;
    doc.LayOut(metrics, 600, 400, scrollWidth);
    std::vector<int> out;
    std::function<void(const TCellBasic&)> walk = [&](const TCellBasic& cell) {
      for (const auto& item : cell.Items) {
        if (const auto* b = dynamic_cast<const TBlock*>(item.get()); b && b->MyCell) walk(*b->MyCell);
        const auto* s = dynamic_cast<const TSection*>(item.get());
        if (!s || !out.empty() || s->Buff.size() < 8) continue;
        for (int k = 0; k <= 8; ++k) out.push_back(s->piecesWidth(0, k));
      }
    };
    walk(doc);
    return out;
  };
  const std::vector<int> one = widths("<p>abcdefgh");
  ASSERT_EQ(one.size(), 9u);
  EXPECT_EQ(widths("<p>a<span style=\"color:red\">bc</span>defgh"), one);
  EXPECT_EQ(widths("<style>p::before { content: \"abc\" }</style><p>defgh"), one);
  EXPECT_EQ(widths("<p><b style=\"font-weight:normal\">abcd</b><i style=\"font-style:normal\">efgh</i>"), one);
  // Text after a picture starts from the whole pixel the picture ends at, as a line's text does.
  const std::vector<int> pictured = widths("<p>abc<img src=x.png>defgh");
  ASSERT_EQ(pictured.size(), 9u);
  EXPECT_EQ(pictured[4] - pictured[3], 10);
  EXPECT_EQ((std::vector<int>{pictured[5] - pictured[4], pictured[6] - pictured[4], pictured[7] - pictured[4]}),
            (std::vector<int>{one[1], one[2], one[3]}));
}

TEST(HtmlLayoutStandards, GeneratedContentShownAsABlockStandsOnALineOfItsOwn) {
  struct Place {
    std::string text;
    int dx, dy;  // from the first line's left and top
  };
  struct Case {
    const char* label;
    std::string page;
    std::vector<Place> lines;
  };
  const std::string both = "<style>div::before { content: \"a\"; display: block } div::after { content: \"c\"; ";
  const Case cases[] = {
      {"in the line", "<style>div::before { content: \"a\" }</style><div>b</div>", {{"ab", 0, 0}}},
      {"::before and ::after as blocks",
       both + "display: block }</style><div>b</div>",
       {{"a", 0, 0}, {"b", 0, 16}, {"c", 0, 32}}},
      {"display: inherit from a DIV",
       both + "display: inherit }</style><div>b</div>",
       {{"a", 0, 0}, {"b", 0, 16}, {"c", 0, 32}}},
      {"an element without text", both + "display: block }</style><div></div>", {{"a", 0, 0}, {"c", 0, 16}}},
      {"its own margins",
       "<style>div::before { content: \"a\"; display: block; margin: 8px 20px }</style><div>b</div>",
       {{"a", 0, 0}, {"b", -20, 24}}},
      {"a line end kept by white-space: pre",
       "<style>div::before { content: \"a\\A b\"; white-space: pre }</style><div>c</div>",
       {{"a", 0, 0}, {"bc", 0, 16}}},
      {"white-space: nowrap of its own",
       "<style>div { width: 24px } div::before { content: \"a b c \"; white-space: nowrap }</style><div>d e</div>",
       {{"a b c d", 0, 0}, {"e", 0, 16}}},
      {"a line end collapsed otherwise",
       "<style>div::before { content: \"a\\A b\" }</style><div>c</div>",
       {{"a bc", 0, 0}}},
  };
  for (const Case& c : cases) {
    const TLaidOut laid(kToday + c.page, 400);
    const std::vector<testing::TLine> lines = laid.lines();
    EXPECT_EQ(lines.size(), c.lines.size()) << c.label;
    for (size_t i = 0; i < std::min(lines.size(), c.lines.size()); ++i) {
      EXPECT_EQ(lines[i].Text, c.lines[i].text) << c.label;
      EXPECT_EQ(lines[i].X - lines[0].X, c.lines[i].dx) << c.label << " " << c.lines[i].text;
      EXPECT_EQ(lines[i].Y - lines[0].Y, c.lines[i].dy) << c.label << " " << c.lines[i].text;
    }
  }
  // An empty ::after shown as a block or a table that clears the floats before it: the element then reaches
  // below its float, as the "clearfix" of many style sheets asks.
  for (const char* display : {"block", "table"}) {
    const TLaidOut cleared(kToday + "<style>.cf::after { content: \"\"; display: " + display +
                               "; clear: both } .f { float: left; width: 50px; height: 50px }</style>"
                               "<div class=cf><div class=f></div></div>",
                           400);
    EXPECT_EQ(height(cleared.block("div", 0)), 50) << display;
  }
  // display: list-item: an item with its marker.
  const TLaidOut item(
      kToday + "<style>div::before { content: \"a\"; display: list-item; margin-left: 1em }</style><div>b</div>", 400);
  const auto* li = dynamic_cast<const TBlockLI*>(&item.block("before"));
  ASSERT_NE(li, nullptr);
  EXPECT_EQ(li->Marker, TBlockLI::TMarker::Disc);
  EXPECT_EQ(lineTexts(item), (std::vector<std::string>{"a", "b"}));
}

// CSS's vertical-align: bottom puts a picture's bottom on the line's bottom (below the baseline by the
// text's descent); HTML's ALIGN=bottom, and every picture on other pages, stands on the baseline.
TEST(HtmlLayoutStandards, APictureAtTheBottomOfItsLine) {
  const std::map<std::string, TImageAnswer> pictures{{"/PUB/X.PNG", testing::solidPicture(10, 30)}};
  const auto placed = [&](const std::string& html) {
    testing::TLaidOut page(html, 400, pictures);
    const auto images = page.images();
    const auto lines = page.lines();
    if (images.empty() || lines.empty()) return std::pair{-1, -1};
    return std::pair{images[0]->DrawY + images[0]->ImageHeight, lines[0].Y + lines[0].H};
  };
  const auto [bottom, lineBottom] = placed(kToday + "<p>text <img src=x.png style=\"vertical-align: bottom\"> text");
  EXPECT_EQ(bottom, lineBottom);
  const auto [onBaseline, below] = placed(kToday + "<p>text <img src=x.png align=bottom> text");
  EXPECT_EQ(below - onBaseline, 4);  // the default font's descent
  const auto [old, oldBelow] = placed("<p>text <img src=x.png style=\"vertical-align: bottom\"> text");
  EXPECT_EQ(oldBelow - old, 4);
}

// A host that knows each font's x-height: three eighths of its height.
class TXHeightMetrics : public FixedMetricsPlatform {
 public:
  const TRealizedFont& fontMetrics(TFontHandle font) const override {
    TRealizedFont m = FixedMetricsPlatform::fontMetrics(font);
    m.XHeight = m.CellHeight * 3 / 8;
    return known_[font] = m;
  }

 private:
  mutable std::map<TFontHandle, TRealizedFont> known_;
};

TEST(HtmlLayoutStandards, ExIsTheFontsXHeight) {
  // The default font is 16 pixels high: an x-height of 6 on pages of today, half an em (8) on the others.
  const auto height = [](const std::string& html) {
    TXHeightMetrics metrics;
    testing::TFixedImages images;
    testing::TFixedResources resources;
    THtmlHost host{&metrics, &images, &resources, &metrics, kDefaultPixelsPerInch};
    TSectionList doc(&host);
    doc.DocumentPath = "/pub/page.htm";
    doc.SetDefaults();
    ParseHtmlText(html + "<div style=\"height: 2ex; width: 1ex\"></div>", doc);
    int scrollWidth = 0;
    doc.LayOut(metrics, 600, 400, scrollWidth);
    for (const auto& item : doc.BodyBlock->MyCell->Items)
      if (const auto* b = dynamic_cast<const TBlock*>(item.get()))
        return std::pair{b->BorderBox.Bottom - b->BorderBox.Top, b->BorderBox.Right - b->BorderBox.Left};
    return std::pair{-1, -1};
  };
  EXPECT_EQ(height(kToday), std::pair(12, 6));
  EXPECT_EQ(height(""), std::pair(16, 8));
}

}  // namespace
}  // namespace lumora::html
