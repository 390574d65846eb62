// The text ::before and ::after add to pages of today: strings, attr(), counters and quotes, in the order
// the page is read; the program's own pages (no current document type) get none.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "html/style/css_generated_content.h"
#include "html_builder_support.h"

namespace lumora::html {
namespace {

using testing::build;
using testing::sectionTexts;
using Texts = std::vector<std::string>;

TEST(GeneratedContent, TextOfBeforeAndAfterInPagesOfToday) {
  struct Case {
    const char* html;
    Texts texts;
  };
  const Case cases[] = {
      {"<style>body { counter-reset: s } h2 { counter-increment: s } h2::before { content: counter(s) \". \" }"
       "</style><h2>A</h2><h2>B</h2>",
       {"1. A ", "2. B "}},
      {"<style>ol { counter-reset: i; list-style: none } li { counter-increment: i }"
       "li::before { content: counters(i, \".\") \" \" }</style>"
       "<ol><li>a<ol><li>b</li><li>c</li></ol></li><li>d</li></ol>",
       {"1 a ", "1.1 b ", "1.2 c ", "2 d "}},
      {"<style>h3 { counter-increment: n 5 } h3::after { content: \" \" counter(n, upper-roman) }</style>"
       "<h3>x</h3><h3>y</h3>",
       {"x V ", "y X "}},
      {"<style>a::after { content: \" [\" attr(href) \"]\" }</style><p><a href=\"x.html\">go</a>", {"go [x.html] "}},
      {"<style>q::before { content: open-quote } q::after { content: close-quote }</style>"
       "<p><q>a <q>b</q></q>",
       {"\xE2\x80\x9C"
        "a \xE2\x80\x98"
        "b\xE2\x80\x99\xE2\x80\x9D "}},
      {"<style>q { quotes: \"<<\" \">>\" } q::before { content: open-quote } q::after { content: close-quote }"
       "</style><p><q>a</q>",
       {"<<a>> "}},
      {"<style>.i::before { content: \"\\2192 \" }</style><p><span class=i></span>x", {"\xE2\x86\x92x "}},
      {"<style>p::before { content: \"A;b}\\41 \" } p::after { content: none } p.n::before { display: none }"
       "</style><p>x<p class=n>y",
       {"A;b}Ax ", "y "}},
      {"<style>p::before { content: \"Tip: \" } p::first-letter { color: red }</style><p>x", {"Tip: x "}},
      {"<style>p::before { content: \"a\"; content: counter(c, \".\") }</style><p>x", {"ax "}},
      // Before a block inside the element, its ::before stands on a line of its own, as its ::after after one.
      {"<style>div::before { content: \"B\" } div::after { content: \"A\" }</style><div><p>x</p><ul><li>y</ul></div>",
       {"B ", "x ", "y ", "A "}},
      // var() is worked out against the element, and keeps the case it was written in.
      {"<style>:root { --x: \"Va\" } p::before { content: var(--x) }</style><p>x", {"Vax "}},
      // A SPAN's pseudo-element does not take its element's counter-increment too.
      {"<style>div { counter-reset: c } span { counter-increment: c } span::before { content: counter(c) }"
       "</style><div><span></span> <span>x</span></div>",
       {"1 2x "}},
  };
  for (const Case& c : cases) {
    const auto doc = build(std::string("<!DOCTYPE html><meta charset=utf-8>") + c.html);
    EXPECT_EQ(sectionTexts(*doc), c.texts) << c.html;
  }
  // A picture of url() is an image in the text; one that is not there shows nothing.
  const auto pictured = build("<!DOCTYPE html><style>p::before { content: \"a\" url(pic.png) \"x \" }</style><p>y");
  EXPECT_EQ(sectionTexts(*pictured), Texts{"a\\ox y "});
  const std::vector<std::string> lines = testing::dumpLines(*pictured);
  EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                         [](const std::string& l) { return l.starts_with("image 1 src=\"pic.png\""); }),
            lines.end());
  // inherit takes the element's value.
  const auto inherited =
      build("<!DOCTYPE html><style>p { color: #ff0000 } p::after { content: \"I\"; color: inherit }</style><p>x");
  for (const std::string& l : testing::dumpLines(*inherited))
    if (l.starts_with("run ")) {
      EXPECT_NE(l.find("#ff0000"), std::string::npos) << l;
    }
  // The program's own pages keep their text as it was.
  const auto old = build("<style>p::before { content: \"no \" }</style><p>x");
  EXPECT_EQ(sectionTexts(*old), Texts{"x "});
}

TEST(GeneratedContent, CounterStylesAndBadValues) {
  struct Case {
    long long value;
    const char* style;
    const char* text;
  };
  const Case cases[] = {{4, "decimal", "4"},
                        {1994, "upper-roman", "MCMXCIV"},
                        {9, "lower-roman", "ix"},
                        {28, "lower-alpha", "ab"},
                        {26, "upper-latin", "Z"},
                        {7, "decimal-leading-zero", "07"},
                        {2, "lower-greek", "\xCE\xB2"},
                        {3, "none", ""},
                        {-2, "lower-roman", "-2"},
                        {5, "unknown-style", "5"},
                        {25, "lower-greek", "\xCE\xB1\xCE\xB1"},
                        {1, "square", "\xE2\x97\xBE"},
                        {9999, "armenian", "\xD5\x94\xD5\x8B\xD5\x82\xD4\xB9"},
                        {10000, "armenian", "10000"},
                        {8, "georgian", "\xE1\x83\xB1"},
                        {19999, "georgian", "\xE1\x83\xB5\xE1\x83\xB0\xE1\x83\xA8\xE1\x83\x9F\xE1\x83\x97"},
                        {0, "georgian", "0"}};
  for (const Case& c : cases) EXPECT_EQ(counterText(c.value, c.style), c.text) << c.value << " " << c.style;

  TCounters counters;
  int depth = 0;
  TGeneratedContext context{nullptr, &counters, {}, &depth};
  for (const char* bad : {"url(x.png)", "\"open", "counter(", "attr(x", "normal", "none", "42", "counters(a)"})
    EXPECT_FALSE(generatedText(bad, context).has_value()) << bad;
  // Values CSS does not read drop their declaration, so an earlier one stays.
  for (const char* good : {"normal", "none", "\"a\" attr(title) counter(c) counter(c, lower-roman)",
                           "counters(c, \".\") counters(c, \".\", upper-alpha)", "url(x.png) \"a\"", "url(\"x).png\")",
                           "open-quote no-close-quote"})
    EXPECT_TRUE(isContentValue(good)) << good;
  for (const char* bad :
       {"", "counter(c, \".\")", "counter(c, decimal, \".\")", "counter(c, decimal, decimal)", "counters(c)",
        "counters(c, decimal)", "attr()", "\"a\" none", "normal \"a\"", "42", "counter(1)", "image(x.png)", "\"open"})
    EXPECT_FALSE(isContentValue(bad)) << bad;
  // url() pictures stand where they come in the text.
  const auto value = contentValue("\"a\" url(x.png) \"b\" url( 'y z.png' )", context);
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(value->Text, "ab");
  ASSERT_EQ(value->Images.size(), 2u);
  EXPECT_EQ(value->Images[0].At, 1u);
  EXPECT_EQ(value->Images[0].Url, "x.png");
  EXPECT_EQ(value->Images[1].At, 2u);
  EXPECT_EQ(value->Images[1].Url, "y z.png");
  // A counter list with a name CSS does not read is dropped whole.
  const auto none = [](uint64_t) { return true; };
  counters.reset("a 5 -b 7", 0, none);
  counters.reset("a 1 - 2", 0, none);
  counters.reset("a 1 2c", 0, none);
  counters.increment("a b 3 1x", none);
  counters.increment("--c 2", none);
  EXPECT_EQ(counters.value("a"), 5);
  EXPECT_EQ(counters.value("-b"), 7);
  EXPECT_EQ(counters.value("b"), 0);
  EXPECT_EQ(counters.value("--c"), 2);
  EXPECT_EQ(generatedText("close-quote \"x\"", context), "x");  // no open quote: the close draws nothing
  EXPECT_EQ(depth, 0);
  // A long value stops at the limit instead of growing with every repeat.
  std::string many;
  for (int i = 0; i < 5000; ++i) many += "\"abcdefgh\" ";
  EXPECT_LT(generatedText(many, context)->size(), 8192u);
}

}  // namespace
}  // namespace lumora::html
