// The element tree: HTML's end-tag rules (implied ends, reopened formatting elements, tables and what is
// misplaced in them, head and body), as a table of pages and the trees they make.
#include "html/dom/xml_well_formed.h"
#include "html/parse/html_tree_builder.h"

#include <gtest/gtest.h>

#include <string>

namespace lumora::html {
namespace {

std::string bodyOf(const std::string& html) {
  const TElementTree tree = buildElementTree(html);
  const TNodeId body = tree.childNamed(tree.root(), "body");
  return body == kNoNode ? "(no body) " + tree.outline() : tree.outline(body);
}

TEST(HtmlTreeBuilder, EndTagRulesAsBrowsersApplyThem) {
  struct Case {
    const char* html;
    const char* body;
  } cases[] = {
      // An inline element open at a paragraph's end ends with it.
      {"<p><span style=\"color:red\">x</p><p>y", "body(p(span(\"x\")) p(\"y\"))"},
      {"<div><span>a</div>b", "body(div(span(\"a\")) \"b\")"},
      // Formatting elements are reopened in the blocks that follow, and cut where they cross a block.
      {"<b>1<p>2</b>3</p>", "body(b(\"1\") p(b(\"2\") \"3\"))"},
      {"<b><i>x</b>y</i>", "body(b(i(\"x\")) i(\"y\"))"},
      {"<p><b>bold<p>still", "body(p(b(\"bold\")) p(b(\"still\")))"},
      {"<a href=1>a<a href=2>b", "body(a(\"a\") a(\"b\"))"},
      // Items, terms and paragraphs end where the next starts.
      {"<ul><li>a<li>b</ul>", "body(ul(li(\"a\") li(\"b\")))"},
      {"<ul><li>a<ul><li>b</ul><li>c</ul>", "body(ul(li(\"a\" ul(li(\"b\"))) li(\"c\")))"},
      {"<dl><dt>t<dd>d<dt>u</dl>", "body(dl(dt(\"t\") dd(\"d\") dt(\"u\")))"},
      {"<p>a<div>b</div>", "body(p(\"a\") div(\"b\"))"},
      {"<p>a<ul><li>b</ul>", "body(p(\"a\") ul(li(\"b\")))"},
      {"<h1>a<h2>b", "body(h1(\"a\") h2(\"b\"))"},
      {"<h1>a</h2>b", "body(h1(\"a\") \"b\")"},
      {"</p>", "body(p)"},
      {"<select><option>a<option>b</select>", "body(select(option(\"a\") option(\"b\")))"},
      // Tables: the row group and row they imply, cells ending cells, content misplaced before the table.
      {"<table><tr><td>a<td>b</table>", "body(table(tbody(tr(td(\"a\") td(\"b\")))))"},
      {"<table><td>a</table>", "body(table(tbody(tr(td(\"a\")))))"},
      {"<table>x<tr><td>a</table>", "body(\"x\" table(tbody(tr(td(\"a\")))))"},
      {"<table><tr><td>a<tr><td>b</table>", "body(table(tbody(tr(td(\"a\")) tr(td(\"b\")))))"},
      {"<table><caption>c<tr><td>a</table>", "body(table(caption(\"c\") tbody(tr(td(\"a\")))))"},
      {"<table><tr><td><b>x</td><td>y</table>", "body(table(tbody(tr(td(b(\"x\")) td(\"y\")))))"},
      {"<table><tr><td><table><tr><td>in</table>out</table>",
       "body(table(tbody(tr(td(table(tbody(tr(td(\"in\")))) \"out\")))))"},
      // An XML declaration or other processing instruction is no element and does not start the body.
      {"<?xml version=\"1.0\"?><html><head><title>t</title></head><body class=b>x", "body(\"x\")"},
      // Raw text, a PRE's first line end, elements of HTML5 and of no standard.
      {"<pre>\nline</pre>", "body(pre(\"line\"))"},
      {"<p>a<script>if (a < b) x = \"</p>\";</SCRIPT >b", "body(p(\"a\" script(\"if (a < b) x = \"</p>\";\") \"b\"))"},
      {"<nav><a href=x>l</a></nav><custom-el>c</custom-el>", "body(nav(a(\"l\")) custom-el(\"c\"))"},
      {"a<br>b</br>c", "body(\"a\" br \"b\" br \"c\")"},
      {"<img src=x><hr><input>", "body(img hr input)"},
  };
  for (const Case& c : cases) EXPECT_EQ(bodyOf(c.html), c.body) << c.html;
}

TEST(HtmlTreeBuilder, XhtmlEndsAnElementAtItsSlash) {
  struct Case {
    const char* html;
    const char* xml;    // the body read as XHTML
    const char* html5;  // the body read as HTML
  } cases[] = {
      {"<div/><p>a</p>", "body(div p(\"a\"))", "body(div(p(\"a\")))"},
      {"<b/>x<p>y", "body(b \"x\" p(\"y\"))", "body(b(\"x\" p(\"y\")))"},
      {"<body><script/><p>a</p>", "body(script p(\"a\"))", "body(script(\"<p>a</p>\"))"},
      {"<br/>x", "body(br \"x\")", "body(br \"x\")"},
  };
  for (const Case& c : cases) {
    TTreeOptions xml;
    xml.Xml = true;
    const TElementTree x = buildElementTree(c.html, xml);
    EXPECT_EQ(x.outline(x.childNamed(x.root(), "body")), c.xml) << c.html;
    EXPECT_EQ(bodyOf(c.html), c.html5) << c.html;
  }
}

TEST(HtmlTreeBuilder, HeadAndBodyAreFoundWhereverThePageStartsThem) {
  struct Case {
    const char* html;
    const char* tree;
  } cases[] = {
      {"<title>T &amp; U</title><style>p{}</style>hello",
       "html(head(title(\"T & U\") style(\"p{}\")) body(\"hello\"))"},
      {"<!DOCTYPE html><html><head><meta charset=utf-8></head><body><p>x</p></body></html>",
       "html(head(meta) body(p(\"x\")))"},
      {"text before<body class=late>after", "html(head body(\"text beforeafter\"))"},
      {"<frameset><frame src=a></frameset>", "html(head frameset(frame))"},
      {"", "html(head body)"},
  };
  for (const Case& c : cases) {
    const TElementTree tree = buildElementTree(c.html);
    EXPECT_EQ(tree.outline(), c.tree) << c.html;
  }
  // A later BODY tag gives the body the attributes it lacks, and keeps those it has.
  const TElementTree tree = buildElementTree("<body id=first>x<body id=second class=late>");
  const TNode& body = tree[tree.childNamed(tree.root(), "body")];
  ASSERT_NE(body.Attributes.find(IdSy), nullptr);
  EXPECT_EQ(body.Attributes.find(IdSy)->Name, "first");
  ASSERT_NE(body.Attributes.find(ClassSy), nullptr);
  EXPECT_EQ(body.Attributes.find(ClassSy)->Name, "late");
}

TEST(HtmlTreeBuilder, DeepNestingIsBounded) {
  std::string html;
  for (int i = 0; i < 5000; ++i) html += "<div>";
  html += "deep";
  const TElementTree tree = buildElementTree(html);
  size_t deepest = 0;
  for (TNodeId id = 0; id < tree.size(); ++id) {
    size_t depth = 0;
    for (TNodeId up = id; up != kNoNode; up = tree[up].Parent) ++depth;
    deepest = std::max(deepest, depth);
  }
  EXPECT_LE(deepest, kMaxTreeDepth + 1);
  EXPECT_NE(tree.outline().find("\"deep\""), std::string::npos);
}

// Which pages that call themselves XHTML are well-formed enough to be read as XML.
TEST(XmlWellFormed, OneRootClosedTagsQuotedAttributesAndReferences) {
  struct Case {
    const char* text;
    bool wellFormed;
  };
  const Case cases[] = {
      {"<?xml version=\"1.0\"?>\n<!DOCTYPE html [<!ENTITY x \"y\">]>\n<html><body><p a='1' b=\"2\">x &amp; &#233; "
       "&#x41; &nbsp;<br/><![CDATA[ < & ]]><!-- < --></p></body></html>\n",
       true},
      {"\xEF\xBB\xBF<html/>", true},
      {"<html><body><p>open</body></html>", false},
      {"<html><P>x</p></html>", false},  // letter case counts
      {"<html><p a=1>x</p></html>", false},
      {"<html><p a='1' a='2'>x</p></html>", false},
      {"<html><p a='1'b='2'>x</p></html>", false},
      {"<html>a < b</html>", false},
      {"<html>a & b</html>", false},
      {"<html>&#;</html>", false},
      {"<html></html><html></html>", false},
      {"text<html></html>", false},
      {"<html><!-- never ends", false},
      {"<![CDATA[x]]><html/>", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isWellFormedXml(c.text), c.wellFormed) << c.text;
}

}  // namespace
}  // namespace lumora::html
