// The document builder: markup in, document model out (looked at through the dump and the model).
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "html/model/html_blocks.h"
#include "html/model/html_forms.h"
#include "html/model/html_section.h"
#include "html/model/html_table.h"
#include "html/html_layout_support.h"
#include "html_builder_support.h"

namespace lumora::html {
namespace {

using testing::build;
using testing::count;
using testing::dumpLines;
using testing::linesStarting;
using testing::sectionTexts;
using Texts = std::vector<std::string>;

// Malformed markup: implied ends, stray and misordered end tags.
TEST(HtmlBuilder, TextOfMalformedMarkup) {
  // Each case pairs markup with the section texts that sectionTexts reads from the dump; the label
  // is printed when a case fails.
  struct Case {
    const char* label;
    std::string html;
    Texts texts;
  };
  // Escapes stay as the dump writes them, because sectionTexts keeps the backslash and the
  // character after it. So "\\_" is the no-break space (from &nbsp; or an empty LI), "\\n" is the
  // section a lone BR leaves, and "\\o" is an object's place. Every expected text ends in the
  // space the builder closes each section with.
  const Case cases[] = {
      {"P inside P ends the first", "<p>one<p>two", {"one ", "two "}},
      {"stray end tags are ignored; a list end tag ends the paragraph", "<p>a</b>b</i>c</ul></td>d", {"abc ", "d "}},
      {"text after a table in a paragraph starts a new section", "<p>a<table><tr><td>b</table>c", {"a ", "b ", "c "}},
      {"text between TR and TD goes before the table", "<table><tr>x<td>y</table>", {"x ", "y "}},
      {"spaces collapse, leading spaces go", "<p>   a  &nbsp; b   ", {"a \\_ b "}},
      {"BR ends the section; a lone BR keeps its line", "a<br>b<br><br>c", {"a ", "b ", "\\n", "c "}},
      {"spaces around a BR go", "a <br> b", {"a ", "b "}},
      {"TITLE stops at a tag", "<title>x<b>y</b></title>z", {"yz "}},
      {"SCRIPT without a handler is skipped", "<script>if (a<b) x();</script>after", {"after "}},
      {"a control character ends PRE",
       "<pre>ab\x01"
       "cd</pre>",
       {"ab ", "?cd "}},
      {"PRE keeps spaces, one section per line, tab reads as a space", "<pre>\na  b\n\tc\n</pre>", {"a  b ", " c "}},
      {"PRE WRAP flows like text", "<pre wrap>a  b\nc</pre>", {"a b c "}},
      {"white-space pre on a DIV keeps spaces; each line end ends a section as BR does",
       "<div style=\"white-space:pre\">  a  b\n\n\tc  </div>",
       {"  a  b ", "\\n", " c  "}},
      {"a line end right after a DIV start tag is a line", "<div style=\"white-space:pre\">\nx</div>", {"\\n", "x "}},
      {"pre-wrap keeps spaces in a paragraph", "<p style=\"white-space:pre-wrap\"> a  b </p>", {" a  b "}},
      {"pre-line keeps line ends only", "<p style=\"white-space:pre-line\"> a  b \n c </p>", {"a b ", "c "}},
      {"nowrap collapses like normal", "<p style=\"white-space:nowrap\"> a  b\nc</p>", {"a b c "}},
      {"an unknown value leaves the inherited one",
       "<div style=\"white-space:pre\"><p style=\"white-space:x\">a  b</div>",
       {"a  b "}},
      {"a PRE set to pre-wrap reads its markup as flow text",
       "<pre style=\"white-space:pre-wrap\">\na <i>b</i>\nc</pre>",
       {"a b ", "c "}},
      {"an empty LI gets a no-break space", "<ul><li><li>b</ul>", {"\\_ ", "b "}},
      {"an LI with only an image needs no filler", "<ul><li><img src=a.gif></ul>", {"\\o "}},
      {"unclosed comment keeps what came before it", "<p>kept</p><p>more<!-- never closed", {"kept ", "more "}},
  };
  // Each case gets a fresh document with empty events and no host. With no script handler, SCRIPT
  // content is dropped rather than reported.
  for (const Case& c : cases) {
    const auto doc = build(c.html);
    EXPECT_EQ(sectionTexts(*doc), c.texts) << c.label;
  }
}

// The title comes back with its entity decoded, as a UTF-16 string. BASE's href and target are
// stored as written.
TEST(HtmlBuilder, TitleAndHead) {
  const auto doc = build(
      "<html><head><title>A &amp; B</title><base href=\"http://host/dir/\" target=main></head>"
      "<body><a href=\"p.htm\" target=t>L</a><a href=q.htm>M</a>");
  EXPECT_EQ(doc->Title, u"A & B");
  EXPECT_EQ(doc->BaseUrl, "http://host/dir/");
  EXPECT_EQ(doc->BaseTarget, "main");
  EXPECT_EQ(doc->ExpandName("p.htm"), "http://host/dir/p.htm");
  // Three runs are expected: L, M, and the closing space after the second anchor.
  const auto runs = linesStarting(*doc, "run ");
  ASSERT_EQ(runs.size(), 3u);
  // A run keeps its link as written, not expanded against the base. Only an anchor's own TARGET
  // reaches its run; BASE TARGET does not, as runs[1] shows.
  EXPECT_NE(runs[0].find("link=\"p.htm\" target=\"t\""), std::string::npos) << runs[0];
  EXPECT_NE(runs[1].find("link=\"q.htm\""), std::string::npos) << runs[1];
  EXPECT_EQ(runs[1].find("target="), std::string::npos) << runs[1];
  EXPECT_EQ(runs[2].find("link="), std::string::npos) << runs[2];  // the closing space is not part of a link
  // LinkList gets one entry per anchor. The two different URLs get different target IDs.
  EXPECT_EQ(doc->LinkList.size(), 2u);
  EXPECT_NE(doc->LinkList[0]->UrlTarget->ID, doc->LinkList[1]->UrlTarget->ID);
  // By the time building ends, the first target's last field has been set away from -1.
  EXPECT_NE(doc->LinkList[0]->UrlTarget->last, -1);
}

TEST(HtmlBuilder, FontRunsFollowTheStack) {
  // B, I, /B, /I: the italic entry is re-inherited without bold.
  const auto doc = build("<p>a<b>b<i>c</b>d</i>e");
  // A new run starts at each change of font, so the five stack changes give five runs.
  const auto runs = linesStarting(*doc, "run ");
  ASSERT_EQ(runs.size(), 5u);
  // Each run line gives the index, face, size in points, any styles, and the colour.
  const char* expected[] = {"run 0 \"Times New Roman\" 12pt #000000", "run 1 \"Times New Roman\" 12pt bold #000000",
                            "run 2 \"Times New Roman\" 12pt bold italic #000000",
                            "run 3 \"Times New Roman\" 12pt italic #000000", "run 4 \"Times New Roman\" 12pt #000000"};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(runs[i], expected[i]);

  // An unclosed B keeps the next paragraphs bold, until a table row ends.
  const auto open = build("<p><b>one<p>two<table><tr><td>cell</table><p>three");
  // Run numbering restarts in each section. Filtering on "run 0" therefore yields one line per
  // section: one, two, the cell, and three.
  const auto openRuns = linesStarting(*open, "run 0");
  ASSERT_EQ(openRuns.size(), 4u);
  EXPECT_NE(openRuns[1].find("bold"), std::string::npos);
  EXPECT_NE(openRuns[2].find("bold"), std::string::npos);  // the cell inherits from the table
  EXPECT_NE(openRuns[3].find("bold"), std::string::npos);
}

// The colour is the hex value the dump prints for the paragraph's only run.
TEST(HtmlBuilder, FontAttributesAgainstStyleRules) {
  struct Case {
    const char* label;
    std::string html;
    const char* colour;
  };
  // The order is inline style, then a rule aimed at FONT itself, then the attribute. A rule on the
  // enclosing P only reaches FONT by inheritance, so the attribute still wins there.
  const Case cases[] = {
      {"attribute alone", "<p><font color=red>a</font>", "#ff0000"},
      {"a rule for FONT wins", "<style>font { color: green }</style><p><font color=red>a</font>", "#008000"},
      {"a rule for the enclosing P does not", "<style>p { color: green }</style><p><font color=red>a</font>",
       "#ff0000"},
      {"inline style wins over the attribute", "<p><font color=red style=\"color: blue\">a</font>", "#0000ff"},
  };
  for (const Case& c : cases) {
    const auto doc = build(c.html);
    const auto runs = linesStarting(*doc, "run 0");
    ASSERT_EQ(runs.size(), 1u) << c.label;
    EXPECT_NE(runs[0].find(c.colour), std::string::npos) << c.label << ": " << runs[0];
  }
  // BASEFONT sets the base size that relative FONT sizes count from. Only the first name in FACE
  // is kept. The second FONT has no face, so it falls back to the default.
  const auto sized = build("<basefont size=5><p><font size=+1 face=\"Arial, Helvetica\">a</font><font size=-9>b");
  const auto runs = linesStarting(*sized, "run ");
  // The two FONTs differ in face and size, so a and b each get a run.
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0], "run 0 \"Arial\" 24pt #000000");           // 5 + 1 = size 6
  EXPECT_EQ(runs[1], "run 1 \"Times New Roman\" 8pt #000000");  // clamped to size 1
}

TEST(HtmlBuilder, AlignmentInlineStyleOverSheetOverAttribute) {
  struct Case {
    std::string html;
    const char* justify;
  };
  // ALIGN=middle reads as center. A sheet rule beats the attribute, and inline style beats both. A
  // DIV's ALIGN reaches the P inside it, and CENTER inside H2 centres the heading's one section.
  const Case cases[] = {
      {"<p align=center>x", "center"},
      {"<p align=middle>x", "center"},
      {"<style>p { text-align: right }</style><p align=center>x", "right"},
      {"<style>p { text-align: right }</style><p align=center style=\"text-align: justify\">x", "justify"},
      {"<div align=right><p>x</div>", "right"},
      {"<center>x</center>", "center"},
      {"<h2><center>x</h2>", "center"},
  };
  for (const Case& c : cases) {
    const auto doc = build(c.html);
    const auto sections = linesStarting(*doc, "TSection");
    // Each case yields exactly one section, so its justify field is the one to check.
    ASSERT_EQ(sections.size(), 1u) << c.html;
    EXPECT_NE(sections[0].find(std::string("justify=") + c.justify), std::string::npos)
        << c.html << ": " << sections[0];
  }
}

TEST(HtmlBuilder, Lists) {
  const auto doc = build(
      "<ol start=5 type=I><li>a<li value=10>b<li>c</ol>"
      "<ul><li>d<ul><li>e<ul><li>f</ul></ul></ul>"
      "<ul plain><li>g</ul><ul type=none><li>h</ul>"
      "<dl><dt>t<dd>u</dl><li>v<ol type=a><li>w</ol>");
  // Each item line is cut at " list=". This drops the tag and the margin fields, which the second
  // half of the test checks separately.
  std::vector<std::string> items;
  for (const std::string& l : linesStarting(*doc, "TBlockLI")) items.push_back(l.substr(l.find(" list=")));
  const std::vector<std::string> expected = {
      " list=ordered item=\"li\" number=5 type=\"I\" level=1 marker=upper-roman text=\"V.\"",
      " list=ordered item=\"li\" number=10 type=\"I\" level=1 marker=upper-roman text=\"X.\"",
      " list=ordered item=\"li\" number=11 type=\"I\" level=1 marker=upper-roman text=\"XI.\"",
      " list=unordered item=\"li\" number=1 type=\"1\" level=1 marker=disc text=\"\"",
      " list=unordered item=\"li\" number=1 type=\"1\" level=2 marker=circle text=\"\"",
      " list=unordered item=\"li\" number=1 type=\"1\" level=3 marker=square text=\"\"",
      " list=unordered item=\"li\" number=1 type=\"1\" level=1 marker=none text=\"\"",
      " list=unordered item=\"li\" number=1 type=\"1\" level=1 marker=none text=\"\"",
      " list=definition item=\"dt\" number=1 type=\"1\" level=0 marker=none text=\"\"",
      " list=definition item=\"dd\" number=2 type=\"1\" level=0 marker=none text=\"\"",
      " list=none item=\"li\" number=1 type=\"1\" level=0 marker=disc text=\"\"",
      " list=ordered item=\"li\" number=1 type=\"a\" level=1 marker=lower-alpha text=\"a.\"",
  };
  EXPECT_EQ(items, expected);
  // An LI outside any list gets a 16-pixel left margin.
  const auto loose = linesStarting(*doc, "TBlockLI");
  // Twelve items in document order. Index 10 is the stray LI "v", which stands outside any list.
  ASSERT_EQ(loose.size(), 12u);
  EXPECT_NE(loose[10].find(",16 padding="), std::string::npos) << loose[10];
  // The first item inside an OL shows "-" in the same margin field, so its indent is left to the
  // list.
  EXPECT_NE(loose[0].find(",- padding="), std::string::npos) << loose[0];

  // An empty UL makes an empty block and no items.
  const auto empty = build("<ul></ul>x");
  // The dump writes block tags with a trailing dot.
  EXPECT_EQ(count(*empty, "TBlock tag=\"ul.\""), 1u);
  EXPECT_EQ(count(*empty, "TBlockLI"), 0u);

  // The paragraph margin of a list's last item moves to the list.
  const auto moved = build("<ul><li><p>a</p></ul>");
  const auto ul = linesStarting(*moved, "TBlock tag=\"ul.\"");
  const auto li = linesStarting(*moved, "TBlockLI");
  const auto p = linesStarting(*moved, "TBlock tag=\"p.\"");
  // This requires three lines in total before each list's first line is read.
  ASSERT_EQ(ul.size() + li.size() + p.size(), 3u);
  // Only the UL carries the 14p value in that margin position; the LI and the P both show 0 there.
  EXPECT_NE(ul[0].find(",14p,- padding"), std::string::npos) << ul[0];
  EXPECT_NE(li[0].find(",0,- padding"), std::string::npos) << li[0];
  EXPECT_NE(p[0].find(",0,- padding"), std::string::npos) << p[0];
}

TEST(HtmlBuilder, FormInsideListItemEndsAtNextItem) {
  // The FORM opens inside the first item and is never closed.
  const auto doc = build("<ul><li><form><input name=a><li>b</ul>");
  // The raw dump is read here because dumpLines strips the indentation, and the indentation is
  // what shows nesting depth.
  std::istringstream dump(dumpDocument(*doc));
  std::vector<size_t> itemIndents;
  for (std::string line; std::getline(dump, line);) {
    const size_t indent = line.find_first_not_of(' ');
    if (line.compare(indent, 8, "TBlockLI") == 0) itemIndents.push_back(indent);
  }
  ASSERT_EQ(itemIndents.size(), 2u);
  EXPECT_EQ(itemIndents[0], itemIndents[1]);  // the second item is not inside the form
}

// DocBook wraps an item's nested list in a DIV: the nested list's end tag ends that list only, and the outer
// list goes on at its own indentation.
TEST(HtmlBuilder, ListNestedInADivisionEndsOnlyItself) {
  struct Case {
    std::string wrapper;
    int innerX;
  };
  // FORM is tried along with the two divisions because its end tag is written inside the item as
  // well.
  for (const auto& [wrapper, innerX] : {Case{"div", 80}, Case{"center", 165}, Case{"form", 80}}) {
    const testing::TLaidOut page(
        "<ol><li>first<" + wrapper + "><ol><li>inner</ol></" + wrapper + "><li>next</ol><p>after", 300);
    std::vector<std::string> markers;
    // The inner list restarts its count at 1, and the outer list continues with 2 after it.
    for (const TBlock* item : page.blocks("li")) markers.push_back(static_cast<const TBlockLI*>(item)->markerText());
    EXPECT_EQ(markers, (Texts{"1.", "1.", "2."})) << wrapper;
    // Body margin 10, each list indents 35; CENTER centres the inner item's line.
    EXPECT_EQ(page.line("first").X, 45) << wrapper;
    EXPECT_EQ(page.line("inner").X, innerX) << wrapper;
    EXPECT_EQ(page.line("next").X, 45) << wrapper;
    // Once the outer list ends, the paragraph is back at the body margin of 10.
    EXPECT_EQ(page.line("after").X, 10) << wrapper;
  }
}

TEST(HtmlBuilder, MarkerTexts) {
  struct Case {
    char type;
    int number;
    const char* text;
  };
  // These cases expect 26 and 40 to give the last letter (z and Z), and both 20 and 21 to give XX.
  const Case cases[] = {{'1', 7, "7."},  {'a', 25, "y."},  {'a', 26, "z."}, {'A', 40, "Z."},
                        {'i', 4, "iv."}, {'I', 20, "XX."}, {'I', 21, "XX."}};
  for (const Case& c : cases) {
    // The item is built directly, without parsing. SetDefaults is needed so the "default" style
    // exists; the next line dereferences the lookup without checking it.
    TSectionList doc;
    doc.SetDefaults();
    TProperties props(*doc.Styles.find("default"));
    // Only the number and the type character vary. The list kind, tag, and level stay the same
    // across cases.
    TBlockLI item(&doc, props, nullptr, TListKind::Ordered, "li", 1, c.number, false, c.type);
    EXPECT_EQ(item.markerText(), c.text) << c.type << c.number;
  }
}

TEST(HtmlBuilder, BodyAttributes) {
  const auto doc = build(
      "<body text=red bgcolor=#102030 link=lime vlink=navy marginwidth=300 topmargin=7>"
      "<a href=x>l</a>t");
  // The stored colour has its bytes reversed from the markup, so #102030 becomes 0x302010. It is
  // then ORed with kPaletteRelative.
  EXPECT_EQ(doc->Background, 0x302010 | kPaletteRelative);
  const auto body = linesStarting(*doc, "TBodyBlock");
  ASSERT_EQ(body.size(), 1u);
  EXPECT_NE(body[0].find("tag=\"body.\""), std::string::npos);
  // The expected line has MARGINWIDTH=300 recorded as 200 on the left and right, and TOPMARGIN=7
  // on the top and bottom.
  EXPECT_NE(body[0].find("margin=7,200,7,200"), std::string::npos) << body[0];
  const auto runs = linesStarting(*doc, "run ");
  ASSERT_EQ(runs.size(), 2u);
  // LINK's lime is given to the anchor's run. TEXT's red is given to the plain run after it.
  EXPECT_NE(runs[0].find("#00ff00 link="), std::string::npos) << runs[0];
  EXPECT_NE(runs[1].find("#ff0000"), std::string::npos) << runs[1];
  // VLINK is stored in the "::visited" style. The mask drops the flag bits: navy, #000080, reads
  // 0x800000 in the reversed order.
  EXPECT_EQ(doc->Styles.find("::visited")->colorValue() & 0xFFFFFF, 0x800000);  // navy

  // A BODY after visible content, and a second BODY, are ignored.
  for (const std::string html : {"<p>x</p><body bgcolor=red>", "<body bgcolor=blue><body bgcolor=red>x"}) {
    const auto late = build(html);
    EXPECT_NE(late->Background & 0xFFFFFF, 0x0000FF) << html;
  }
}

TEST(HtmlBuilder, MetaLinkAndSound) {
  std::vector<std::string> metas, links, sounds;
  THtmlDocumentEvents cb;
  // Each handler joins its arguments with "|", so an empty argument shows up as "||".
  cb.OnMeta = [&](const std::string& h, const std::string& n, const std::string& c) {
    metas.push_back(h + "|" + n + "|" + c);
  };
  cb.OnLink = [&](const std::string& r, const std::string& v, const std::string& h) {
    links.push_back(r + "|" + v + "|" + h);
  };
  cb.OnSoundRequest = [&](const std::string& s, int loop, bool t) {
    sounds.push_back(s + "|" + std::to_string(loop) + (t ? "|t" : "|f"));
  };
  // The BGSOUND without SRC makes no sound request.
  const auto doc = build(
      "<meta http-equiv=refresh content=\"5; url=next.htm\"><meta name=author content=Ann>"
      "<link rel=next rev=prev href=n.htm><bgsound src=a.mp3><bgsound src=b.mp3 loop=-1><bgsound>",
      cb);
  // HTTP-EQUIV fills the first field and NAME the second, and CONTENT is passed through whole.
  EXPECT_EQ(metas, (std::vector<std::string>{"refresh||5; url=next.htm", "|author|Ann"}));
  EXPECT_EQ(links, (std::vector<std::string>{"next|prev|n.htm"}));
  // Without LOOP the count is 1; -1 is passed as given. The flag is false for both.
  EXPECT_EQ(sounds, (std::vector<std::string>{"a.mp3|1|f", "b.mp3|-1|f"}));

  // The content type decides how the following text is read.
  const auto legacy = build(
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">"
      "<p title=\"\xCF\">\xCF\xF0\xE8");
  // The paragraph's bytes come out as UTF-8 in the section, decoded with the charset the META
  // named.
  EXPECT_EQ(sectionTexts(*legacy), (Texts{"\xD0\x9F\xD1\x80\xD0\xB8 "}));
}

TEST(HtmlBuilder, IncludesRunInTheBuildingPassOnly) {
  int calls = 0;
  THtmlDocumentEvents cb;
  // The command word and its space-separated parameters arrive apart. Whatever the handler writes
  // into text is parsed in place of the comment.
  cb.OnInclude = [&](const std::string& command, const std::vector<std::string>& params, std::string& text) {
    ++calls;
    if (command == "insert" && params == std::vector<std::string>{"what=greeting"}) text = "<b>hello</b> ";
  };
  // The inserted markup is parsed, not copied, so its B tags leave no trace in the text.
  const auto doc = build("<p>say <!--#insert what=greeting-->world", cb);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(sectionTexts(*doc), (Texts{"say hello world "}));
}

TEST(HtmlBuilder, Maps) {
  const auto doc = build(
      "<map name=\"nav\"><area shape=rect coords=\"0,0,10,10\" href=a.htm>"
      "<area shape=circle coords=\"5,5,5\" href=b.htm></map>"
      "<map name=lost><area coords=\"0,0,1,1\" href=c.htm><b><i><u><area coords=\"0,0,1,1\"></map>"
      "<img src=p.gif usemap=\"#nav\" alt=Picture width=50%>");
  // The map name is upper-cased. Only the map named nav is listed: the map named lost, whose areas
  // are split by inline tags, does not appear.
  EXPECT_EQ(linesStarting(*doc, "map "), (std::vector<std::string>{"map \"NAV\" areas=2"}));
  // TARGET and TITLE are dumped empty when the AREA does not give them.
  EXPECT_EQ(linesStarting(*doc, "area "),
            (std::vector<std::string>{"area shape=rect href=\"a.htm\" target=\"\" title=\"\"",
                                      "area shape=circle href=\"b.htm\" target=\"\" title=\"\""}));
  const auto images = linesStarting(*doc, "image ");
  ASSERT_EQ(images.size(), 1u);
  // USEMAP loses its "#" and is upper-cased to match the map name. The width keeps its percent
  // sign, and "-" stands for the height that was not given.
  EXPECT_EQ(images[0], "image 0 src=\"p.gif\" alt=\"Picture\" align=4 float=none width=50% height=- map=\"NAV\"");
}

TEST(HtmlBuilder, Tables) {
  const auto doc = build(
      "<table border=2 cellpadding=3 cellspacing=60 width=80%>"
      "<tr bgcolor=yellow height=20><td colspan=2 nowrap>a<td valign=top width=40>b"
      "<tr valign=bottom><th>c<td align=right>d</table>");
  const auto lines = testing::dumpLines(*doc);
  // From the markup: CELLSPACING=60 is recorded as 40. NOWRAP marks its cell's section
  // nobreak-text. TH is centred and bold. VALIGN=top gives 1, the second row's bottom gives 4, and
  // a first-row cell with none gives 2.
  const std::vector<std::string> expected = {
      "ThtmlTable border=2 cellpadding=3 cellspacing=40 colspecs=0",
      "row type=body bgcolor=#ffff00 height=20",
      "cell td colspan=2 rowspan=1 valign=2 align=\"left\"",
      "TSection text=\"a \" justify=left clear=none nobreak-text",
      "run 0 \"Times New Roman\" 12pt #000000",
      "cell td colspan=1 rowspan=1 valign=1 width=40 align=\"left\"",
      "TSection text=\"b \" justify=left clear=none",
      "run 0 \"Times New Roman\" 12pt #000000",
      "row type=body",
      "cell th colspan=1 rowspan=1 valign=4 align=\"center\"",
      "TSection text=\"c \" justify=center clear=none",
      "run 0 \"Times New Roman\" 12pt bold #000000",
      "cell td colspan=1 rowspan=1 valign=4 align=\"right\"",
      "TSection text=\"d \" justify=right clear=none",
      "run 0 \"Times New Roman\" 12pt #000000",
  };
  // The comparison starts at the table's line. std::min stops the slice at the dump's end, so a
  // short dump fails the check instead of reading past it.
  const auto at =
      std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("ThtmlTable", 0) == 0; });
  ASSERT_NE(at, lines.end());
  EXPECT_EQ(std::vector<std::string>(at, std::min(lines.end(), at + static_cast<long>(expected.size()))), expected);
  const auto block = linesStarting(*doc, "TTableBlock");
  ASSERT_EQ(block.size(), 1u);
  // The block carries BORDER on all four sides, and the table's WIDTH.
  EXPECT_NE(block[0].find("border=2,2,2,2"), std::string::npos) << block[0];
  EXPECT_NE(block[0].find("width=80%"), std::string::npos) << block[0];
}

TEST(HtmlBuilder, TableStructure) {
  struct Case {
    const char* label;
    std::string html;
    std::vector<std::string> rows;  // the "row" and "cell" lines' first words, in order
  };
  // A TFOOT written before TBODY still comes out after the body rows, and an empty table gives no
  // rows at all.
  const Case cases[] = {
      {"TD without TR starts a row", "<table><td>a<td>b</table>", {"row type=body", "cell", "cell"}},
      {"foot rows come last",
       "<table><tfoot><tr><td>f</tfoot><tbody><tr><td>b</table>",
       {"row type=body", "cell", "row type=foot", "cell"}},
      {"head rows",
       "<table><thead><tr><th>h<tbody><tr><td>b</table>",
       {"row type=head", "cell", "row type=body", "cell"}},
      {"empty table", "<table></table>", {}},
  };
  for (const Case& c : cases) {
    const auto doc = build(c.html);
    std::vector<std::string> rows;
    for (const std::string& l : testing::dumpLines(*doc)) {
      // Searching from index 4 skips the space after "row", so the cut falls after the type word.
      // A row line with nothing more is kept whole.
      if (l.rfind("row", 0) == 0) rows.push_back(l.substr(0, l.find(' ', 4)));
      if (l.rfind("cell", 0) == 0) rows.push_back("cell");
    }
    EXPECT_EQ(rows, c.rows) << c.label;
  }
}

// Each cell starts from its row's properties: nothing of the cell before it (TH centring and bold, ALIGN, a
// class's colour or style) carries over, whether that cell's end tag was written or implied.
TEST(HtmlBuilder, CellsStartFromTheirRow) {
  struct Case {
    const char* label;
    std::string html;
    Texts cells;  // per cell: its alignment and the font of its first run
  };
  const Case cases[] = {
      {"TD after a closed TH",
       "<table><tr><th>a</th><td>b</td></table>",
       {"center \"Times New Roman\" 12pt bold #000000", "left \"Times New Roman\" 12pt #000000"}},
      {"TD after an open TH",
       "<table><tr><th>a<td>b</table>",
       {"center \"Times New Roman\" 12pt bold #000000", "left \"Times New Roman\" 12pt #000000"}},
      {"TH after a TD with ALIGN",
       "<table><tr><td align=right>a</td><td>b</td><th>c</th></table>",
       {"right \"Times New Roman\" 12pt #000000", "left \"Times New Roman\" 12pt #000000",
        "center \"Times New Roman\" 12pt bold #000000"}},
      {"classes of one cell stay there",
       "<style>.memItemLeft { color: red } .paramname { font-style: italic }</style>"
       "<table><tr><td class=\"memItemLeft\" align=\"right\">a</td><td class=\"memItemRight\">b</td>"
       "<td class=paramname>c</td><td>d</td></table>",
       {"right \"Times New Roman\" 12pt #ff0000", "left \"Times New Roman\" 12pt #000000",
        "left \"Times New Roman\" 12pt italic #000000", "left \"Times New Roman\" 12pt #000000"}},
      {"an unclosed B inside a closed cell",
       "<table><tr><td><b>a</td><td>b</table>",
       {"left \"Times New Roman\" 12pt bold #000000", "left \"Times New Roman\" 12pt #000000"}},
      {"the row's ALIGN reaches every cell",
       "<table><tr align=right><td align=left>a</td><td>b</td></table>",
       {"left \"Times New Roman\" 12pt #000000", "right \"Times New Roman\" 12pt #000000"}},
  };
  for (const Case& c : cases) {
    const auto doc = build(c.html);
    Texts cells;
    for (const std::string& l : testing::dumpLines(*doc)) {
      if (l.rfind("cell ", 0) == 0) {
        // The +7 skips past align=" to the start of the value.
        const size_t at = l.find("align=\"") + 7;
        cells.push_back(l.substr(at, l.find('"', at) - at));
      } else if (l.rfind("run 0 ", 0) == 0 && !cells.empty() && cells.back().find(' ') == std::string::npos) {
        // substr(5) starts at the space after "run 0", which gives the space between the alignment
        // and the face in the expected strings.
        cells.back() += l.substr(5);
      }
    }
    EXPECT_EQ(cells, c.cells) << c.label;
  }
}

TEST(HtmlBuilder, CaptionsAndColumns) {
  const auto top = build("<table><caption>C</caption><tr><td>x</table>");
  const auto lines = testing::dumpLines(*top);
  const auto container = std::find_if(lines.begin(), lines.end(),
                                      [](const std::string& l) { return l.rfind("TTableAndCaptionBlock", 0) == 0; });
  ASSERT_NE(container, lines.end());
  // This makes sure container[1] exists before it is read.
  ASSERT_LT(container + 1, lines.end());
  // By default the caption comes first inside the container block.
  EXPECT_EQ(container[1].rfind("TBlock tag=\"caption.\"", 0), 0u) << container[1];

  const auto bottom = build("<table><caption align=bottom>C</caption><tr><td>x</table>");
  const auto blines = testing::dumpLines(*bottom);
  const auto b = std::find_if(blines.begin(), blines.end(),
                              [](const std::string& l) { return l.rfind("TTableAndCaptionBlock", 0) == 0; });
  ASSERT_NE(b, blines.end());
  // With ALIGN=bottom, the table comes first and the caption after it.
  EXPECT_EQ(b[1].rfind("TTableBlock", 0), 0u) << b[1];

  // COLGROUP gives right alignment and bottom valign to every column. The second COL changes the
  // third column to centre.
  const auto cols = build(
      "<table><colgroup align=right valign=bottom><col span=2><col align=center width=30>"
      "<tr><td rowspan=2>a<td>b<td>c<tr><td>d<td>e</table>");
  const auto cells = linesStarting(*cols, "cell ");
  ASSERT_EQ(cells.size(), 5u);
  // Cell a spans two rows, and c sits in the third column, which is centred.
  EXPECT_EQ(cells[0], "cell td colspan=1 rowspan=2 valign=4 align=\"right\"");
  EXPECT_EQ(cells[2], "cell td colspan=1 rowspan=1 valign=4 align=\"center\"");
  // The second row starts in column 1, under the row span.
  EXPECT_EQ(cells[3], "cell td colspan=1 rowspan=1 valign=4 align=\"right\"");
  EXPECT_EQ(cells[4], "cell td colspan=1 rowspan=1 valign=4 align=\"center\"");
  // SPAN=2 plus the one other COL gives three column specs, next to the default border 0,
  // cellpadding 1 and cellspacing 2.
  EXPECT_EQ(count(*cols, "ThtmlTable border=0 cellpadding=1 cellspacing=2 colspecs=3"), 1u);
}

TEST(HtmlBuilder, Forms) {
  const auto doc = build(
      "<form method=post action=/go target=t enctype=text/plain>"
      "<input name=q value=v size=20><input type=PASSWORD name=p><input type=date name=d>"
      "<input type=checkbox name=agree><input type=checkbox name=c2 checked value=yes>"
      "<input type=radio name=r checked value=1><input type=radio name=R checked value=2>"
      "<select name=s><option value=1>One<option selected> Two </select>"
      "<select name=m multiple size=3><option>a<option selected>b<option selected>c</select>"
      "<textarea name=t rows=3 wrap=HARD>hi\nthere</textarea>"
      "<input type=file name=f value=x><input type=submit name=go value=Find><input type=reset>"
      "<input type=hidden name=h value=1><input type=image name=map src=m.gif>"
      "<input name=off disabled=No><input name=on disabled><input name=ro readonly>"
      "</form><form method=delete></form><input name=loose>");
  // Traced from the markup: PASSWORD is lower-cased. A checkbox without VALUE gets "on". Radios r
  // and R differ only in case, and only the later one stays checked and takes the tab stop. Option
  // labels are trimmed and stand in for a missing VALUE, with "*" marking selected ones. TEXTAREA
  // line ends become CR LF. The file field adds a Browse button. DISABLED=No does not disable. The
  // loose INPUT gets a form of its own with method "Get".
  const std::vector<std::string> expected = {
      "form 0 method=\"post\" action=\"/go\" target=\"t\" enctype=\"text/plain\"",
      "TEditFormControlObj name=\"q\" value=\"v\" type=\"\" size=20 text=\"v\"",
      "TEditFormControlObj name=\"p\" value=\"\" type=\"password\" size=15 text=\"\" password",
      "TEditFormControlObj name=\"d\" value=\"\" type=\"date\" size=15 text=\"\"",
      "TCheckBoxFormControlObj name=\"agree\" value=\"on\"",
      "TCheckBoxFormControlObj name=\"c2\" value=\"yes\" checked",
      "TRadioButtonFormControlObj name=\"r\" value=\"1\"",
      "TRadioButtonFormControlObj name=\"R\" value=\"2\" checked tabstop",
      "TComboFormControlObj name=\"s\" value=\"\" size=-1 options=\"One\"=\"1\",\"Two\"=\"Two\"*",
      "TListBoxFormControlObj name=\"m\" value=\"\" size=3 multiple options=\"a\"=\"a\",\"b\"=\"b\"*,\"c\"=\"c\"*",
      "TTextAreaFormControlObj name=\"t\" value=\"\" rows=3 cols=30 wrap=hard text=\"hi\\x0D\\x0Athere\"",
      "TEditFormControlObj name=\"f\" value=\"\" type=\"file\" size=15 text=\"\"",
      "TButtonFormControlObj name=\"\" value=\"\" kind=browse caption=\"Browse...\"",
      "TButtonFormControlObj name=\"go\" value=\"Find\" kind=submit caption=\"Find\"",
      "TButtonFormControlObj name=\"\" value=\"\" kind=reset caption=\"Reset\"",
      "THiddenFormControlObj name=\"h\" value=\"1\"",
      "TImageFormControlObj name=\"map\" value=\"\"",
      "TEditFormControlObj name=\"off\" value=\"\" type=\"\" size=15 text=\"\"",
      "TEditFormControlObj name=\"on\" value=\"\" type=\"\" size=15 text=\"\" disabled",
      "TEditFormControlObj name=\"ro\" value=\"\" type=\"\" size=15 text=\"\" readonly",
      "form 1 method=\"dele\" action=\"\" target=\"\" enctype=\"\"",
      "form 2 method=\"Get\" action=\"\" target=\"\" enctype=\"\"",
      "TEditFormControlObj name=\"loose\" value=\"\" type=\"\" size=15 text=\"\"",
  };
  const auto lines = testing::dumpLines(*doc);
  // The dump lists forms after the content, so the comparison runs from the first form line to the
  // end.
  const auto at = std::find(lines.begin(), lines.end(), expected[0]);
  ASSERT_NE(at, lines.end());
  std::vector<std::string> forms(at, lines.end());
  // The dump's name lines are removed, so only form and control lines remain.
  forms.erase(std::remove_if(forms.begin(), forms.end(), [](const std::string& l) { return l.rfind("name ", 0) == 0; }),
              forms.end());
  EXPECT_EQ(forms, expected);

  // Hidden fields take no place in the text; the image button is an image; the file field is two controls.
  const auto controls = linesStarting(*doc, "control ");
  // Twenty objects in the forms listing, less the hidden field and the image button, leave 18
  // control lines.
  EXPECT_EQ(controls.size(), 18u);
  EXPECT_EQ(count(*doc, "image "), 1u);
  // Option labels are one line with single spaces inside text whose white-space keeps them.
  const auto kept = build("<div style=\"white-space: pre\"><select name=s><option>a  b\nc</select></div>");
  // The option's double space and line end each come out as a single space, even inside a pre DIV.
  EXPECT_EQ(
      linesStarting(*kept, "TComboFormControlObj"),
      (std::vector<std::string>{"TComboFormControlObj name=\"s\" value=\"\" size=-1 options=\"a b c\"=\"a b c\"*"}));
}

TEST(HtmlBuilder, LineBreaksRulesAndBreakMarks) {
  // A BR's CLEAR belongs to the section that follows it. CLEAR=all is recorded as both.
  const auto cleared = build("a<br clear=left>b<br clear=all>c");
  const auto sections = linesStarting(*cleared, "TSection");
  ASSERT_EQ(sections.size(), 3u);
  EXPECT_NE(sections[1].find("clear=left"), std::string::npos);
  EXPECT_NE(sections[2].find("clear=both"), std::string::npos);

  const auto rule =
      build("<hr size=5 width=50% align=right noshade color=red><hr style=\"text-align: left\" width=30>");
  // Without SIZE or COLOR a rule takes size 2 and no colour. text-align in its style sets the
  // alignment.
  EXPECT_EQ(linesStarting(*rule, "THorzLine"),
            (std::vector<std::string>{"THorzLine size=5 align=right width=50% color=#ff0000 noshade",
                                      "THorzLine size=2 align=left width=30 color=none"}));
  // Each HR gets a block of its own.
  EXPECT_EQ(count(*rule, "THRBlock"), 2u);

  const auto nobr = build("<p>a <nobr>b c</nobr> d<wbr>e");
  // This descends from the body block to its first item, the P block, and then to that block's
  // first item, the section.
  const auto* section = dynamic_cast<const TSection*>(
      static_cast<const TBlock*>(nobr->BodyBlock->MyCell->Items[0].get())->MyCell->Items[0].get());
  ASSERT_NE(section, nullptr);
  EXPECT_EQ(section->Buff, u"a b c de ");
  // The three n marks fall on "b c" inside NOBR, and the a mark is set beside where WBR stood
  // between d and e.
  EXPECT_EQ(section->Brk, "yynnnyayyy");

  const auto page = build("a<page>b");
  EXPECT_EQ(count(*page, "TPage"), 1u);
}

TEST(HtmlBuilder, NamesAndIds) {
  const auto doc = build(
      "<p id=First>x<a name=\"#top\">t</a><div id=first>y</div><img id=pic src=a.gif>"
      "<span id=inline>z</span>");
  // Names are lower-cased, and the "#" of "#top" is dropped. The ids First and first leave a
  // single entry. The list comes out sorted.
  EXPECT_EQ(linesStarting(*doc, "name "),
            (std::vector<std::string>{"name \"first\" -> TBlock", "name \"inline\" -> TChPosObj",
                                      "name \"pic\" -> TImageObj", "name \"top\" -> TChPosObj"}));
  // Looking up the name upper-cased still finds it.
  EXPECT_NE(doc->IDNameList.find("TOP"), nullptr);
}

TEST(HtmlBuilder, LinkCountDecidesKeyboardFocus) {
  for (const int links : {400, 401}) {
    std::string html;
    for (int i = 0; i < links; ++i) html += "<a href=x" + std::to_string(i) + ">l</a> ";
    const auto doc = build(html);
    // 400 links is still within the limit; 401 is past it.
    EXPECT_EQ(doc->TooManyLinks, links > 400) << links;
    EXPECT_EQ(doc->LinkList.size(), static_cast<size_t>(links));  // built completely either way
  }
}

TEST(HtmlBuilder, TabIndexOrdersControlsAndLinks) {
  const auto doc = build(
      "<a href=a.htm tabindex=3>three</a> <form><input name=one tabindex=1></form>"
      "<a href=b.htm>none</a> <a href=c.htm tabindex=2>two</a>");
  std::vector<std::string> order;
  // TabOrderList is walked in key order. Each stop holds either a link run or a control.
  for (const auto& [key, stop] : doc->TabOrderList) {
    if (stop.LinkRun) order.push_back(stop.LinkRun->UrlTarget->Url);
    if (stop.Control) order.push_back("control");
  }
  // Positive TABINDEX values order the stops: the control at 1, c.htm at 2, a.htm at 3. The link
  // without a TABINDEX takes no stop here.
  EXPECT_EQ(order, (std::vector<std::string>{"control", "c.htm", "a.htm"}));

  // A link with nothing in it leaves no stop behind (its run is dropped with its section).
  EXPECT_TRUE(build("<p><a href=x tabindex=1></a><p>next")->TabOrderList.empty());

  // With more than 400 links, links take no keyboard focus.
  std::string many = "<a href=first.htm tabindex=1>x</a>";
  // These 400 links plus the first make 401, so even the link with TABINDEX=1 gets no stop.
  for (int i = 0; i < 400; ++i) many += "<a href=x>l</a>";
  EXPECT_TRUE(build(many)->TabOrderList.empty());
}

TEST(HtmlBuilder, ScriptsAndObjects) {
  // The document is built by hand so the handlers are in place before parsing starts.
  auto doc = std::make_unique<TSectionList>();
  doc->SetDefaults();
  std::vector<std::string> scripts;
  // The script arrives with its NAME and LANGUAGE. Its text runs up to an end tag matched
  // regardless of case and trailing space, and its line end is turned into CR LF.
  doc->Events.OnScript = [&](const std::string& name, const std::string& language, const std::string& text) {
    scripts.push_back(name + "|" + language + "|" + text);
  };
  std::vector<std::vector<std::string>> params;
  doc->Events.OnObjectTag = [&](TPanelObj& panel, bool& want, const std::vector<std::string>& p,
                                const std::vector<std::string>&) {
    params.push_back(p);
    // Only the object named keep is wanted. Each object's PARAMs arrive as name=value strings, and
    // the second object has none.
    want = panel.Name == "keep";
  };
  ParseHtmlText(
      "<script language=js name=s>a<b\nc</SCRIPT >x<object name=keep><param name=a value=1>"
      "<param name=b value=2>fallback</object>y<object name=drop>shown</object>",
      *doc);
  EXPECT_EQ(scripts, (std::vector<std::string>{"s|js|a<b\r\nc"}));
  EXPECT_EQ(params, (std::vector<std::vector<std::string>>{{"a=1", "b=2"}, {}}));
  // The wanted object leaves an object mark in place of its fallback text. The unwanted one leaves
  // its content as text.
  EXPECT_EQ(sectionTexts(*doc), (Texts{"x\\oyshown "}));
  // Only the wanted object is kept as a panel.
  EXPECT_EQ(doc->PanelList.size(), 1u);
}

TEST(HtmlBuilder, Reuse) {
  TSectionList doc;
  doc.SetDefaults();
  ParseHtmlText("<form><input name=a></form><a href=x>l</a><map name=m></map>", doc);
  EXPECT_EQ(doc.htmlFormList.size(), 1u);
  // Clear empties the form, link and map lists. SetDefaults must be called again before the next
  // parse.
  doc.Clear();
  doc.SetDefaults();
  ParseHtmlText("<p>again", doc);
  EXPECT_TRUE(doc.htmlFormList.empty());
  EXPECT_TRUE(doc.LinkList.empty());
  EXPECT_TRUE(doc.MapList.empty());
  EXPECT_EQ(sectionTexts(doc), (Texts{"again "}));
}

TEST(HtmlBuilder, PlainText) {
  TSectionList doc;
  doc.SetDefaults();
  ParsePlainText("a <b>  c\n<!-- d -->\n", doc);
  // Tags and comments stay as text, and spaces within a line are kept. Each line of input becomes
  // one section.
  EXPECT_EQ(sectionTexts(doc), (Texts{"a <b>  c ", "<!-- d --> "}));
  // documentText gives back the input exactly, including its final line end.
  EXPECT_EQ(documentText(doc), "a <b>  c\n<!-- d -->\n");
}

// HTML5's sectioning elements are divisions under their own names: their text stands apart and their rules
// apply (not a DIV's). Tags nobody knows still only part words.
TEST(HtmlBuilder, SectioningElementsAreDivisionsOfTheirOwnName) {
  const auto doc = build(
      "<style>nav { color: red } div { color: blue }</style>"
      "<header>Title</header><nav>links</nav><section><p>para</section><footer>foot</footer>a<foo>b</foo>c");
  // The unknown FOO leaves a, b and c as one word, while each sectioning element stands as a line
  // of its own.
  EXPECT_EQ(documentText(*doc), "Title\nlinks\npara\nfoot\nabc\n");
  EXPECT_EQ(count(*doc, "TBlock tag=\"nav."), 1u);
  EXPECT_EQ(count(*doc, "TBlock tag=\"section."), 1u);
  const std::vector<std::string> lines = dumpLines(*doc);
  const auto nav = std::find_if(lines.begin(), lines.end(),
                                [](const std::string& l) { return l.starts_with("TSection text=\"links"); });
  ASSERT_NE(nav, lines.end());
  // The run line after the nav section shows the nav rule's red, not the div rule's blue.
  EXPECT_NE(std::next(nav)->find("#ff0000"), std::string::npos) << *std::next(nav);
}

// A control's height in percent is of a box whose height is not known yet: it takes none (it was taken of 100
// pixels, which made a search bar's button 100 pixels high).
TEST(HtmlBuilder, AControlTakesNoHeightInPercent) {
  const auto doc =
      build("<form><input type=submit style=\"height:100%\"><input type=submit style=\"height:30px\"></form>");
  // at(0) throws if no form was built, rather than reading past the list.
  const auto& controls = doc->htmlFormList.at(0)->ControlList;
  ASSERT_EQ(controls.size(), 2u);
  // The percent height is left at 0, while a pixel height is kept as its number.
  EXPECT_EQ(controls[0]->StyleHeight, 0);
  EXPECT_EQ(controls[1]->StyleHeight, 30);
}

// The text as a reader reads it takes in the content of inline blocks, after the line they stand in, also
// when the line holds nothing else (a row of navigation boxes).
TEST(HtmlBuilder, DocumentTextHoldsInlineBlocks) {
  // The inline blocks' contents come after all the ordinary lines, in the order the blocks appear,
  // so "boxed" follows "end".
  const auto doc = build(
      "<p>before <span style=\"display:inline-block\">in box</span> after"
      "<ul><li style=\"display:inline-block\">Home<li style=\"display:inline-block\">Index</ul>"
      "<p><span style=\"display:inline-block\"><b>boxed</b></span>end");
  // An object taken out of a line leaves the spaces that were around it.
  EXPECT_EQ(documentText(*doc), "before  after\nin box\nHome\nIndex\nend\nboxed\n");
}

}  // namespace
}  // namespace lumora::html
