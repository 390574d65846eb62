// The lexer as the document builder sees it: symbols, token text with positions, attributes, comments,
// includes and the preparation of the input.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "html/parse/html_lexer.h"
#include "html/style/html_style_convert.h"

namespace lumora::html {
namespace {

// One token copied out of the lexer right after NextToken. The lexer reuses Sy, Token and
// Attributes for the next token, so this copy is all that keeps them. The text is converted to
// UTF-8, and positions holds one document byte offset for each character of that text.
struct Tok {
  Symb sy;
  std::string text;  // UTF-8
  std::vector<int> positions;
  int tagPos;
  int heading;
  std::vector<TAttribute> attrs;
};

// Holds the tokens read so far and, if an EParseError was thrown, its message. An empty error
// means reading reached EofSy.
struct Lexed {
  std::vector<Tok> tokens;
  std::string error;
};

// Takes a lexer from the caller so a test can check its state afterwards, such as BomSeen,
// DocCodePage or the callbacks. The call order is setDocument, then begin, then NextToken until
// EofSy.
Lexed lexWith(THtmlLexer& lexer, const std::string& document, int codePage) {
  Lexed out;
  lexer.setDocument(document, codePage);
  // begin sits inside the try as well, so an error there gives an empty token list together with
  // the message.
  try {
    lexer.begin();
    for (;;) {
      lexer.NextToken();
      // The EofSy token itself is never recorded.
      if (lexer.Sy == EofSy) break;
      Tok t{lexer.Sy, wideToUtf8(lexer.Token.S()), lexer.Token.positions(), lexer.TagPos, lexer.HeadingLevel, {}};
      for (size_t i = 0; i < lexer.Attributes.count(); ++i) t.attrs.push_back(lexer.Attributes[i]);
      out.tokens.push_back(std::move(t));
    }
  } catch (const EParseError& e) {
    // Tokens read before the throw are kept in out, which is what
    // DocumentEndingInsideACommentKeepsWhatCameBefore checks.
    out.error = e.what();
  }
  return out;
}

// Uses a fresh lexer for each call, so nothing carries over between cases. The default code page
// is 1252.
Lexed lex(const std::string& document, int codePage = 1252) {
  THtmlLexer lexer;
  return lexWith(lexer, document, codePage);
}

// All text of a document joined, one "|" between tokens.
std::string texts(const Lexed& l) {
  std::string out;
  for (const Tok& t : l.tokens) {
    // Tags are dropped from the join, but they still split the text. For example, "a<b>c" would
    // give "a|c", while a comment does not split text, so "a<!-- x -->b" gives "ab".
    if (t.sy != TextSy) continue;
    if (!out.empty()) out += '|';
    out += t.text;
  }
  return out;
}

// A numeric reference below 256 is read as a byte of a Windows code page: &#150; gives an en dash
// under 1252, 1251 and 65001 alike. 65601 is 65536 + 65, so keeping its low 16 bits leaves 65,
// which is "A". A tab reference reads as a space and other control characters read as "?".
TEST(HtmlLexer, CharacterReferencesInText) {
  struct Case {
    const char* label;
    std::string html;
    int codePage;
    std::string text;
  };
  const Case cases[] = {
      {"amp without semicolon", "a &amp b", 1252, "a & b"},
      {"named, optional semicolon", "&hellip&hellip;x", 1252, "……x"},
      {"hex and decimal", "&#x41;&#X41&#65;", 1252, "AAA"},
      {"code page byte", "&#150;", 1252, "–"},
      {"code page byte in Windows-1251", "&#150;", 1251, "–"},
      {"code page byte in a UTF-8 document", "&#150;", 65001, "–"},
      {"tab", "a&#9;b", 1252, "a b"},
      {"control", "a&#7;b", 1252, "a?b"},
      {"beyond 16 bits keeps the low bits", "&#65601;", 1252, "A"},
      {"unknown name stays with its semicolon", "&bogus; x", 1252, "&bogus; x"},
      {"failed numeric", "&#; &#x; &#xg", 1252, "&#; &#x; &#xg"},
      {"apos", "&apos;", 1252, "\u2019"},
      {"case-sensitive names", "&Alpha;&alpha;&ALPHA;", 1252, "Αα&ALPHA;"},
      {"lone ampersand", "a & b", 1252, "a & b"},
      {"name longer than eleven", "&abcdefghijklmn;", 1252, "&abcdefghijklmn;"},
      {"reference between bytes of the code page", "\xCF&nbsp;\xF0", 1251, "П\u00A0р"},
  };
  // The label is streamed so that a failing expectation names its case.
  for (const Case& c : cases) {
    EXPECT_EQ(texts(lex(c.html, c.codePage)), c.text) << c.label;
  }
}

// Each decoded reference takes the offset of its "&". Here "&amp;" covers bytes 1 to 5, so "b" is
// at 6. "&#65;" covers bytes 7 to 11. The unknown "&x;" stays literal at 12, 13 and 14.
TEST(HtmlLexer, ReferencePositionsAreThoseOfTheAmpersand) {
  const Lexed l = lex("a&amp;b&#65;&x;");
  ASSERT_EQ(l.tokens.size(), 1u);
  EXPECT_EQ(l.tokens[0].text, "a&bA&x;");
  EXPECT_EQ(l.tokens[0].positions, (std::vector<int>{0, 1, 6, 7, 12, 13, 14}));
}

// Attribute values stay as bytes of the document's code page and are not converted to UTF-8.
// "&hellip;" gives one byte under 1252 but three under 65001. Unlike in text, "&hellip" without
// its semicolon is left literal here, while "&amp" without one is still decoded. &#1055; has no
// byte in 1252, so it becomes "?".
TEST(HtmlLexer, CharacterReferencesInAttributes) {
  struct Case {
    std::string html;
    int codePage;
    std::string value;  // in the code page
  };
  const Case cases[] = {
      {"<a title=\"x&hellip\">", 1252, "x&hellip"},
      {"<a title=\"x&hellip;\">", 1252, "x\x85"},
      {"<a title=\"x&hellip;\">", 65001, "x\xE2\x80\xA6"},
      {"<a title=\"&amp&lt;\">", 1252, "&<"},
      {"<a title=\"&#150;\">", 1252, "\x96"},
      {"<a title=\"&#150;\">", 65001, "\xE2\x80\x93"},
      {"<a title=\"&#1055;\">", 1251, "\xCF"},
      {"<a title=\"&#1055;\">", 1252, "?"},
      {"<a href=a&amp;b>", 1252, "a&b"},
      {"<a href=\"&bogus;\">", 1252, "&bogus;"},
  };
  for (const Case& c : cases) {
    const Lexed l = lex(c.html, c.codePage);
    ASSERT_EQ(l.tokens.size(), 1u) << c.html;
    ASSERT_EQ(l.tokens[0].attrs.size(), 1u) << c.html;
    // Name holds the attribute's value text, and CodePage records the code page that value is in.
    EXPECT_EQ(l.tokens[0].attrs[0].Name, c.value) << c.html;
    EXPECT_EQ(l.tokens[0].attrs[0].CodePage, c.codePage) << c.html;
  }
}

// Tag names are matched without regard to case. h7 is not a heading and gives UnknownSy. "<H 2>"
// still counts as heading 2. "<br/>" and "<BR />" are BrSy, while "</br>", "<blink>" and "<p_x>"
// are unknown. The heading level is 0 for everything that is not a heading tag.
TEST(HtmlLexer, TagsHeadingsAndUnknownTags) {
  const Lexed l = lex("<H3 align=center>t</h3><h7>x</H7><H 2><br/><BR /></br><blink><p_x>");
  std::vector<std::pair<Symb, int>> got;
  for (const Tok& t : l.tokens) got.emplace_back(t.sy, t.heading);
  const std::vector<std::pair<Symb, int>> expected = {{HSy, 3},    {TextSy, 0},    {HEndSy, 3},    {UnknownSy, 0},
                                                      {TextSy, 0}, {UnknownSy, 0}, {HSy, 2},       {BrSy, 0},
                                                      {BrSy, 0},   {UnknownSy, 0}, {UnknownSy, 0}, {UnknownSy, 0}};
  EXPECT_EQ(got, expected);
  ASSERT_EQ(l.tokens[0].attrs.size(), 1u);
  EXPECT_EQ(l.tokens[0].attrs[0].Which, AlignSy);
}

// A "<" that does not start a tag begins a new text token instead of joining the one before. In
// "c<<b>", the first "<" is text and "<b>" is a tag, which gives the six tokens "a ", "< b ", "<3
// c", "<", BSy and "d".
TEST(HtmlLexer, LiteralLessThanIsText) {
  const Lexed l = lex("a < b <3 c<<b>d");
  EXPECT_EQ(texts(l), "a |< b |<3 c|<|d");
  ASSERT_EQ(l.tokens.size(), 6u);
  EXPECT_EQ(l.tokens[1].positions[0], 2);  // the "<" keeps its place
  EXPECT_EQ(l.tokens[4].sy, BSy);
}

// A comment ends at "--" followed by optional spaces and ">", or by "--!>". "<!-->" does not close
// at its first ">", and neither does "- ->". Declarations and "<% %>" blocks are skipped even when
// they contain ">". An unclosed "<%" swallows the rest of the document without raising an error.
TEST(HtmlLexer, CommentsDeclarationsAndServerBlocks) {
  struct Case {
    std::string html;
    std::string text;
  };
  const Case cases[] = {
      {"a<!-- x -->b", "ab"},
      {"a <!-- x --> b", "a b"},
      {"a<!-- x -- y -->b", "ab"},  // a lone pair of hyphens followed by text does not end it
      {"a<!-- x --  >b", "ab"},
      {"a<!-- x --!>b", "ab"},
      {"a<!---->b", "ab"},
      {"a<!-->x-->b", "ab"},
      {"a<!-- x - ->y-->b", "ab"},
      {"<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\">a", "a"},
      {"<!>a", "a"},
      {"a<% if x > 1 %>b", "ab"},
      {"a<%b", "a"},
  };
  for (const Case& c : cases) {
    const Lexed l = lex(c.html);
    EXPECT_EQ(texts(l), c.text) << c.html;
    EXPECT_EQ(l.error, "") << c.html;
  }
  // An XML processing instruction is an unrecognised tag: nothing visible.
  const Lexed pi = lex("<?xml version=\"1.0\"?>x");
  ASSERT_EQ(pi.tokens.size(), 2u);
  EXPECT_EQ(pi.tokens[0].sy, UnknownSy);
  EXPECT_EQ(pi.tokens[1].text, "x");
}

TEST(HtmlLexer, DocumentEndingInsideACommentKeepsWhatCameBefore) {
  // Each case is cut off inside a comment or declaration. The last one shows that "-- b >" does
  // not close a comment.
  for (const std::string html : {"<p>keep</p><!-- open", "<p>keep</p><!DOCTYPE", "<p>keep</p><!-- a -- b >"}) {
    const Lexed l = lex(html);
    EXPECT_EQ(l.error, "Open Comment at End of HTML File") << html;
    // The exception comes with the token after the end tag, which is still read.
    ASSERT_EQ(l.tokens.size(), 3u) << html;
    EXPECT_EQ(l.tokens[1].text, "keep");
    // The tokens must be PSy, the text "keep" and PEndSy, in that order.
    EXPECT_EQ(l.tokens[2].sy, PEndSy) << html;
  }
}

// Which is the attribute's symbol, WhichName is its name in upper case, Name is its value without
// the quotes, and Value is the number read from it. Ties round to the even integer: 12.5 gives 12,
// 13.5 gives 14 and -7.5 gives -8. A bare BORDER counts as 1, as does an unquoted non-number, but
// a quoted non-number counts as 0. Line breaks are kept as CR LF in ALT and TITLE but dropped from
// HREF.
TEST(HtmlLexer, AttributeValueForms) {
  struct Case {
    std::string html;
    Symb which;
    std::string name;
    std::string text;
    int value;
  };
  const Case cases[] = {
      {"<td width=50%>", WidthSy, "WIDTH", "50%", 50},
      {"<td width=\"50%\">", WidthSy, "WIDTH", "50%", 50},
      {"<td width=\" 50% \">", WidthSy, "WIDTH", " 50% ", 50},
      {"<td width=\"abc\">", WidthSy, "WIDTH", "abc", 0},
      {"<td width=\"5%0\">", WidthSy, "WIDTH", "5%0", 5},
      {"<td width=12.5>", WidthSy, "WIDTH", "12.5", 12},
      {"<td width=13.5>", WidthSy, "WIDTH", "13.5", 14},
      {"<td width='-7.5'>", WidthSy, "WIDTH", "-7.5", -8},
      {"<td width=+3>", WidthSy, "WIDTH", "+3", 3},
      {"<td width=\".5\">", WidthSy, "WIDTH", ".5", 0},
      // Numbers are taken within the largest length; a list's ordinals keep the whole int.
      {"<td width=99999999999>", WidthSy, "WIDTH", "99999999999", kMaxLengthPixels},
      {"<img hspace='-99999999999'>", HSpaceSy, "HSPACE", "-99999999999", -kMaxLengthPixels},
      {"<ol start=99999999999>", StartSy, "START", "99999999999", 2147483647},
      {"<li value=\"-99999999999\">", ValueSy, "VALUE", "-99999999999", -2147483647 - 1},
      {"<table border>", BorderSy, "BORDER", "", 1},
      {"<table border=abc>", BorderSy, "BORDER", "abc", 1},
      {"<table border=\"abc\">", BorderSy, "BORDER", "abc", 0},
      {"<table border=0>", BorderSy, "BORDER", "0", 0},
      {"<a href = 'x y.htm' >", HrefSy, "HREF", "x y.htm", 0},
      {"<a href=x.htm>", HrefSy, "HREF", "x.htm", 0},
      {"<a href=\"unterminated>", HrefSy, "HREF", "unterminated>", 0},
      {"<img alt=\"a\r\nb\">", AltSy, "ALT", "a\r\nb", 0},
      {"<img title=\"a\nb\">", TitleSy, "TITLE", "a\r\nb", 0},
      {"<a href=\"a\r\nb\">", HrefSy, "HREF", "ab", 0},
      {"<a href=\"<!-- x -->\">", HrefSy, "HREF", "<!-- x -->", 0},
      {"<p data-x=1>", OtherAttribute, "DATA-X", "1", 1},
      {"<meta http-equiv=refresh>", HttpEquivSy, "HTTP-EQUIV", "refresh", 0},
  };
  // Every case has one attribute on the first token. Attributes that are not numbers, such as
  // HREF, must show a Value of 0.
  for (const Case& c : cases) {
    const Lexed l = lex(c.html);
    ASSERT_FALSE(l.tokens.empty()) << c.html;
    ASSERT_EQ(l.tokens[0].attrs.size(), 1u) << c.html;
    const TAttribute& a = l.tokens[0].attrs[0];
    EXPECT_EQ(a.Which, c.which) << c.html;
    EXPECT_EQ(a.WhichName, c.name) << c.html;
    EXPECT_EQ(a.Name, c.text) << c.html;
    EXPECT_EQ(a.Value, c.value) << c.html;
  }
}

// Names may contain ":", "_", "-" and "." and may begin with "_". A name with no "=" gets an empty
// value. The "z" appended to each case shows that the tag still closes and that the text after it
// is read.
TEST(HtmlLexer, AttributeNamesAndWhereTheListEnds) {
  struct Case {
    std::string html;
    std::vector<std::string> attrs;  // name=value, as the list shows them
  };
  const Case cases[] = {
      {"<html xml:lang=\"en\" lang=\"en\">", {"XML:LANG=en", "LANG=en"}},
      {"<a xlink:href=\"x.svg\" href=y.htm>", {"XLINK:HREF=x.svg", "HREF=y.htm"}},
      {"<p a_b=1 align=left>", {"A_B=1", "ALIGN=left"}},
      {"<p data-v.2=x align=left>", {"DATA-V.2=x", "ALIGN=left"}},
      {"<p _x=1 align=left>", {"_X=1", "ALIGN=left"}},
      {"<td nowrap valign=top>", {"NOWRAP=", "VALIGN=top"}},
      // A quote where a name should start ends the list.
      {"<p \"x\" align=left>", {}},
  };
  for (const Case& c : cases) {
    const Lexed l = lex(c.html + "z");
    ASSERT_EQ(l.tokens.size(), 2u) << c.html;
    std::vector<std::string> attrs;
    for (const TAttribute& a : l.tokens[0].attrs) attrs.push_back(a.WhichName + "=" + a.Name);
    EXPECT_EQ(attrs, c.attrs) << c.html;
    EXPECT_EQ(l.tokens[1].text, "z") << c.html;
  }
  // A prefixed name such as xlink:href is not taken as HREF. Its symbol is OtherAttribute.
  const Lexed l = lex("<a xlink:href=x href=y.htm>");
  ASSERT_EQ(l.tokens.size(), 1u);
  ASSERT_EQ(l.tokens[0].attrs.size(), 2u);
  EXPECT_EQ(l.tokens[0].attrs[0].Which, OtherAttribute);
  EXPECT_EQ(l.tokens[0].attrs[1].Which, HrefSy);
}

// theID and theClass give their values in lower case. theClass splits the value on whitespace,
// sorts the words and joins them with ".", so " Zeta  alpha " gives "alpha.zeta". theTitle keeps
// the case as written. asStrings gives NAME=value in document order with each value as written.
TEST(HtmlLexer, AttributeListOperations) {
  THtmlLexer lexer;
  lexer.setDocument("<p id=Top class=\" Zeta  alpha \" title=T style=\"color:red\" Align=x><br>", 1252);
  lexer.begin();
  lexer.NextToken();
  const TAttributeList& list = lexer.Attributes;
  EXPECT_EQ(list.theID(), "top");
  EXPECT_EQ(list.theClass(), "alpha.zeta");
  EXPECT_EQ(list.theTitle(), "T");
  ASSERT_NE(list.find(AlignSy), nullptr);
  EXPECT_EQ(list.find(HrefSy), nullptr);
  EXPECT_EQ(list.asStrings(),
            (std::vector<std::string>{"ID=Top", "CLASS= Zeta  alpha ", "TITLE=T", "STYLE=color:red", "ALIGN=x"}));
  // Reused storage must not leak values into the next tag.
  lexer.NextToken();
  EXPECT_EQ(lexer.Attributes.count(), 0u);
  EXPECT_EQ(lexer.Attributes.theID(), "");
  // The same lexer is given a new document. It must be set up again with setDocument and begin
  // before NextToken is called.
  lexer.setDocument("<p class=single>", 1252);
  lexer.begin();
  lexer.NextToken();
  // A single class word comes back with no "." added.
  EXPECT_EQ(lexer.Attributes.theClass(), "single");
}

// This test works at the character level, below tokens. CR LF, LF CR, a lone CR and a lone LF each
// become one "\r" at the offset of their first byte. Two CRs in a row are two breaks. A tab reads
// as a space.
TEST(HtmlLexer, LineEndsAndTabs) {
  struct Case {
    std::string input;
    std::string chars;
    std::vector<int> positions;
  };
  const Case cases[] = {
      {"a\r\nb", "a\rb", {0, 1, 3}},
      {"a\n\rb", "a\rb", {0, 1, 3}},
      {"a\rb", "a\rb", {0, 1, 2}},
      {"a\nb", "a\rb", {0, 1, 2}},
      {"a\r\n\r\nb", "a\r\rb", {0, 1, 3, 5}},
      {"a\n\nb", "a\r\rb", {0, 1, 2, 3}},
      {"a\r\rb", "a\r\rb", {0, 1, 2, 3}},
      {"a\tb", "a b", {0, 1, 2}},
  };
  for (const Case& c : cases) {
    THtmlLexer lexer;
    lexer.setDocument(c.input, 1252);
    lexer.begin();
    std::string chars;
    std::vector<int> positions;
    // LCh is '\0' only at the end of the document, so this loop reads every character through
    // ReadChar.
    for (; lexer.LCh != '\0'; lexer.ReadChar()) {
      chars += lexer.LCh;
      positions.push_back(lexer.LCPos);
    }
    EXPECT_EQ(chars, c.chars);
    EXPECT_EQ(positions, c.positions);
  }
}

// The run of space, tab, CR, LF and two spaces at bytes 1 to 6 collapses into one space at offset
// 1, so "b" is at 7. The byte 0x01 at offset 8 ends the text token.
TEST(HtmlLexer, WhitespaceRunsBecomeOneSpaceAtTheFirstPosition) {
  const Lexed l =
      lex("a \t\r\n  b\x01"
          "c");
  ASSERT_EQ(l.tokens.size(), 2u);
  EXPECT_EQ(l.tokens[0].text, "a b");
  EXPECT_EQ(l.tokens[0].positions, (std::vector<int>{0, 1, 7}));
  // A control character ends the text and reads as "?" on the next call.
  EXPECT_EQ(l.tokens[1].text, "?c");
  EXPECT_EQ(l.tokens[1].positions, (std::vector<int>{8, 9}));
}

// In a UTF-8 document the offsets count bytes. "П" takes bytes 5 and 6, so "c" is at 7 and the
// next tag starts at 8.
TEST(HtmlLexer, PositionsCountDocumentBytes) {
  const Lexed l =
      lex("ab<p>\xD0\x9F"
          "c<b>",
          65001);
  ASSERT_EQ(l.tokens.size(), 4u);
  EXPECT_EQ(l.tokens[0].positions, (std::vector<int>{0, 1}));
  EXPECT_EQ(l.tokens[1].tagPos, 2);
  EXPECT_EQ(l.tokens[2].text, "Пc");
  EXPECT_EQ(l.tokens[2].positions, (std::vector<int>{5, 7}));
  EXPECT_EQ(l.tokens[3].tagPos, 8);
}

// The three-byte UTF-8 mark overrides the 1251 passed in, and offsets still count it, so "П"
// starts at 3. "a" is at 5, "<p>" at 6, and "b" at 9.
TEST(HtmlLexer, ByteOrderMarkMakesUtf8AndKeepsByteOffsets) {
  THtmlLexer lexer;
  const Lexed l = lexWith(lexer,
                          "\xEF\xBB\xBF\xD0\x9F"
                          "a<p>b",
                          1251);
  EXPECT_TRUE(lexer.BomSeen);
  EXPECT_EQ(lexer.DocCodePage, 65001);
  ASSERT_EQ(l.tokens.size(), 3u);
  EXPECT_EQ(l.tokens[0].text, "Пa");
  EXPECT_EQ(l.tokens[0].positions, (std::vector<int>{3, 5}));
  EXPECT_EQ(l.tokens[1].tagPos, 6);
  EXPECT_EQ(l.tokens[2].positions, (std::vector<int>{9}));
  // After a byte-order mark the document's own declarations are ignored.
  EXPECT_FALSE(lexer.applyContentType("text/html; charset=windows-1251").has_value());
  EXPECT_EQ(lexer.DocCodePage, 65001);
}

// Pages a Windows editor saved as "Unicode": UTF-16 or UTF-32 after their byte-order mark, either byte
// order, characters outside the 16-bit range included.
TEST(HtmlLexer, UnicodePagesWithAByteOrderMark) {
  // "<b t=\"é\">П😀</b>" in each form.
  const std::string utf16le("\xFF\xFE<\0b\0 \0t\0=\0\"\0\xE9\0\"\0>\0\x1F\x04\x3D\xD8\x00\xDE<\0/\0b\0>\0", 32);
  // The strings are given explicit lengths because they contain NUL bytes.
  const std::string utf16be("\xFE\xFF\0<\0b\0 \0t\0=\0\"\0\xE9\0\"\0>\x04\x1F\xD8\x3D\xDE\x00\0<\0/\0b\0>", 32);
  // The UTF-32 strings start with their byte-order marks. Each code point is then appended as four
  // bytes: low byte first for utf32le and high byte first for utf32be.
  std::string utf32le("\xFF\xFE\0\0", 4), utf32be("\0\0\xFE\xFF", 4);
  for (const char32_t c : std::u32string(U"<b t=\"\u00E9\">\u041F\U0001F600</b>")) {
    for (int k = 0; k < 4; ++k) utf32le += static_cast<char>((c >> (8 * k)) & 0xFF);
    for (int k = 3; k >= 0; --k) utf32be += static_cast<char>((c >> (8 * k)) & 0xFF);
  }
  // Each form is passed with 1251, and the mark must win. Here the attribute value comes out as
  // UTF-8, and the character outside 16 bits comes out as four UTF-8 bytes.
  for (const std::string& page : {utf16le, utf16be, utf32le, utf32be}) {
    THtmlLexer lexer;
    const Lexed l = lexWith(lexer, page, 1251);
    EXPECT_TRUE(lexer.BomSeen);
    // page.size() is streamed so a failure shows which form was being read.
    ASSERT_EQ(l.tokens.size(), 3u) << page.size();
    ASSERT_EQ(l.tokens[0].attrs.size(), 1u);
    EXPECT_EQ(l.tokens[0].attrs[0].Name, "\xC3\xA9");
    EXPECT_EQ(l.tokens[1].text, "\xD0\x9F\xF0\x9F\x98\x80");
    EXPECT_EQ(l.tokens[2].sy, BEndSy);
    // Their declarations do not change what the mark said.
    EXPECT_FALSE(lexer.applyContentType("text/html; charset=windows-1251").has_value());
  }
  // An odd last byte of UTF-16 and an unpaired surrogate are replaced, not misread.
  const Lexed broken =
      lex(std::string("\xFF\xFE"
                      "a\0\x00\xD8"
                      "b\0"
                      "c",
                      9));
  // After the mark come "a", a lone high surrogate 0xD800, "b", and one leftover byte. The
  // surrogate and the leftover byte each become U+FFFD.
  ASSERT_EQ(broken.tokens.size(), 1u);
  EXPECT_EQ(broken.tokens[0].text,
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD");
}

// In the prepared document, NUL bytes become spaces. For this input Document() ends after 100 of
// those spaces, so "y" is never read, and the run of spaces collapses to one space in the text.
TEST(HtmlLexer, NulCharacters) {
  const std::string doc = "x" + std::string(150, '\0') + "y";
  THtmlLexer lexer;
  const Lexed l = lexWith(lexer, doc, 1252);
  EXPECT_EQ(lexer.Document(), "x" + std::string(100, ' '));
  ASSERT_EQ(l.tokens.size(), 1u);
  EXPECT_EQ(l.tokens[0].text, "x ");
  EXPECT_EQ(texts(lex(std::string("a\0b", 3))), "a b");
}

// Only DocCodePage and the decoded text are checked for the JIS input. The escape sequences
// themselves are not compared.
TEST(HtmlLexer, JapaneseDocuments) {
  // 7-bit JIS is converted before reading and read as Shift_JIS.
  THtmlLexer jis;
  const Lexed l = lexWith(jis, "<p>\x1b$BF|K\\\x1b(B!", 1252);
  EXPECT_EQ(jis.DocCodePage, 932);
  EXPECT_EQ(texts(l), "日本!");

  // EUC-JP named by a META declaration converts the rest of the document.
  THtmlLexer euc;
  euc.setDocument("<meta content=\"text/html; charset=EUC-JP\">\xC6\xFC\xCB\xDC", 1252);
  euc.begin();
  euc.NextToken();
  ASSERT_EQ(euc.Sy, MetaSy);
  // Apply the META's CONTENT value. This changes DocCodePage, but the test copies it into
  // TextCodePage by hand before reading on. Without that copy, the bytes that follow would still
  // be decoded with the old code page.
  const auto applied = euc.applyContentType(euc.Attributes.find(ContentSy)->Name);
  ASSERT_TRUE(applied.has_value());
  EXPECT_EQ(applied->CharSet, 128);
  euc.TextCodePage = euc.DocCodePage;
  euc.NextToken();
  EXPECT_EQ(wideToUtf8(euc.Token.S()), "日本");
}

// No call to begin is needed before applyContentType. When the value has no charset, nullopt is
// returned and the 1252 given to setDocument stays.
TEST(HtmlLexer, ContentTypeDeclarations) {
  struct Case {
    const char* content;
    int codePage;  // 0: nothing applied
  };
  const Case cases[] = {{"text/html; charset=windows-1251", 1251},
                        {"text/html; charset=utf-8", 65001},
                        {"text/html; charset=big5", 950},
                        {"text/html", 0}};
  for (const Case& c : cases) {
    THtmlLexer lexer;
    lexer.setDocument("x", 1252);
    const auto applied = lexer.applyContentType(c.content);
    EXPECT_EQ(applied.has_value(), c.codePage != 0) << c.content;
    EXPECT_EQ(lexer.DocCodePage, c.codePage ? c.codePage : 1252) << c.content;
  }
}

// A comment starting with "#" is an include directive. OnInclude gets the command and its
// parameters, and whatever it writes into s is read in place of the comment. A directive inside
// the included text calls OnInclude again. The comment's closing ">" is at byte 37, so "d" is at
// 38.
TEST(HtmlLexer, IncludeDirectiveFeedsTextIntoTheRunningLexer) {
  THtmlLexer lexer;
  std::vector<std::string> commands;
  std::vector<std::string> params;
  lexer.OnInclude = [&](const std::string& command, const std::vector<std::string>& p, std::string& s) {
    commands.push_back(command);
    params = p;
    if (command == "inc") s = "b<b>c</b><!--#nested-->";
    if (command == "nested") s = "N";
  };
  const Lexed l = lexWith(lexer, "a<!--#inc file=\"x &amp;\r\ny.htm\" n=2-->d", 1252);
  EXPECT_EQ(commands, (std::vector<std::string>{"inc", "nested"}));
  // params is overwritten by the last call, which was "nested".
  EXPECT_EQ(params, (std::vector<std::string>{}));  // "nested" has none
  ASSERT_EQ(l.tokens.size(), 5u);
  EXPECT_EQ(l.tokens[0].text, "ab");
  // Included characters do not advance the position: they stand where the comment ended.
  EXPECT_EQ(l.tokens[0].positions, (std::vector<int>{0, 37}));
  EXPECT_EQ(l.tokens[1].sy, BSy);
  EXPECT_EQ(l.tokens[3].sy, BEndSy);
  EXPECT_EQ(l.tokens[4].text, "Nd");
  EXPECT_EQ(l.tokens[4].positions, (std::vector<int>{37, 38}));

  // In a parameter, quotes are removed, references are decoded and the CR LF run becomes one
  // space. A bare "m" is passed as "m=".
  THtmlLexer second;
  second.OnInclude = [&](const std::string&, const std::vector<std::string>& p, std::string&) { params = p; };
  lexWith(second, "<!--#inc file=\"x &amp;\r\ny.htm\" n=2 m-->", 1252);
  EXPECT_EQ(params, (std::vector<std::string>{"file=x & y.htm", "n=2", "m="}));
}

// Each included copy of the directive would include itself again. After kMaxIncludes calls the
// directive is dropped, which leaves "ab".
TEST(HtmlLexer, SelfIncludingDirectiveStops) {
  THtmlLexer lexer;
  int calls = 0;
  lexer.OnInclude = [&](const std::string&, const std::vector<std::string>&, std::string& s) {
    ++calls;
    s = "<!--#again-->";
  };
  const Lexed l = lexWith(lexer, "a<!--#again-->b", 1252);
  EXPECT_EQ(calls, THtmlLexer::kMaxIncludes);
  EXPECT_EQ(texts(l), "ab");
}

// Markup is kept as text, but character references are still decoded.
TEST(HtmlLexer, PlainTextModeKeepsMarkup) {
  THtmlLexer lexer;
  lexer.PlainText = true;
  const Lexed l = lexWith(lexer, "<p>a <!-- c --> &amp;", 1252);
  EXPECT_EQ(texts(l), "<p>a <!-- c --> &");
}

// The same lexer runs both passes over the same document. The counting pass still returns the
// three tokens, but with empty text, no id callbacks and no progress calls. The document is 10 +
// 9000 + 7 = 9017 bytes. Progress is reported at each multiple of 4096 passed, which gives two
// calls.
TEST(HtmlLexer, CountingPassCollectsNothingAndBuildingPassRecordsIds) {
  std::vector<std::pair<std::string, int>> ids;
  std::vector<size_t> progress;
  THtmlLexer lexer;
  lexer.OnIdAttribute = [&](const std::string& id, int pos) { ids.emplace_back(id, pos); };
  lexer.OnProgress = [&](size_t read, size_t total) {
    EXPECT_EQ(total, 9000u + 17u);
    progress.push_back(read);
  };
  const std::string doc = "<p id=Top>" + std::string(9000, 'x') + "<a id=>";
  lexer.CountingPass = true;
  const Lexed counted = lexWith(lexer, doc, 1252);
  ASSERT_EQ(counted.tokens.size(), 3u);
  EXPECT_EQ(counted.tokens[1].text, "");
  EXPECT_TRUE(ids.empty());
  EXPECT_TRUE(progress.empty());

  lexer.CountingPass = false;
  const Lexed built = lexWith(lexer, doc, 1252);
  EXPECT_EQ(built.tokens[1].text.size(), 9000u);
  // "Top" is reported with offset 9, which is its tag's closing ">". The empty id on "<a id=>" is
  // not reported.
  EXPECT_EQ(ids, (std::vector<std::pair<std::string, int>>{{"Top", 9}}));
  EXPECT_EQ(progress, (std::vector<size_t>{4096, 8192}));
}

// After ScriptSy, LCh is left on the start tag's ">", so the script body, including its "a<b", is
// still unread.
TEST(HtmlLexer, ScriptAndStyleStopAtTheirClosingBracket) {
  THtmlLexer lexer;
  lexer.setDocument("<script language=js>if (a<b) x();</script>", 1252);
  lexer.begin();
  lexer.NextToken();
  EXPECT_EQ(lexer.Sy, ScriptSy);
  EXPECT_EQ(lexer.LCh, '>');
}

// The overlong name makes the tag UnknownSy, and the text after the tag is still read.
TEST(HtmlLexer, LongTagNamesAreCut) {
  const Lexed l = lex("<" + std::string(1000, 'a') + " x=1>t");
  ASSERT_EQ(l.tokens.size(), 2u);
  EXPECT_EQ(l.tokens[0].sy, UnknownSy);
  EXPECT_EQ(l.tokens[1].text, "t");
}

// Ties round to the even integer, so 2.5 gives 2, 3.5 gives 4 and -0.5 gives 0. Reading stops at
// an exponent, and the result is clamped to the int range. With no leading digit, nullopt is
// returned.
TEST(HtmlLexer, leadingNumber) {
  EXPECT_EQ(leadingNumber("12px"), 12);
  EXPECT_EQ(leadingNumber("2.5"), 2);
  EXPECT_EQ(leadingNumber("3.5"), 4);
  EXPECT_EQ(leadingNumber("-0.5"), 0);
  EXPECT_EQ(leadingNumber("1e3"), 1);
  EXPECT_EQ(leadingNumber("-99999999999"), -2147483647 - 1);
  EXPECT_FALSE(leadingNumber("+").has_value());
  EXPECT_FALSE(leadingNumber("x1").has_value());
  EXPECT_FALSE(leadingNumber("").has_value());
}

}  // namespace
}  // namespace lumora::html
