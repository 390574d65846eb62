// The fonts a document sees: font files turned into SFNT, @font-face rules, and the family a font-family list
// reaches on standards pages and on the others.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "html/font/font_file.h"
#include "html/font/html_page_fonts.h"
#include "html/style/css_font_face.h"
#include "html/style/html_style_font.h"
#include "html_layout_support.h"
#include "support/tiny_fonts.h"

namespace lumora::html {
namespace {

using lumora::testing::kSeedTtf;
using lumora::testing::kSeedWoff;
using lumora::testing::kSeedWoff2;

void put32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + static_cast<size_t>(i)] = static_cast<char>(v >> (24 - 8 * i));
}

uint32_t get32(std::string_view s, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(s[at + i]);
  return v;
}

// The tables of an SFNT file by tag, but for head (whose checksum adjustment covers the file's layout).
std::map<std::string, std::string> tablesOf(std::string_view sfnt) {
  std::map<std::string, std::string> tables;
  const size_t count = static_cast<unsigned char>(sfnt[4]) << 8 | static_cast<unsigned char>(sfnt[5]);
  for (size_t i = 0; i < count; ++i) {
    const size_t record = 12 + i * 16;
    const std::string tag(sfnt.substr(record, 4));
    if (tag != "head") tables[tag] = std::string(sfnt.substr(get32(sfnt, record + 8), get32(sfnt, record + 12)));
  }
  return tables;
}

TEST(HtmlPageFonts, FontFilesBecomeCheckedSfnt) {
  std::string error;
  EXPECT_EQ(font::toSfnt(kSeedTtf, error), kSeedTtf) << error;
  const std::optional<std::string> fromWoff = font::toSfnt(kSeedWoff, error);
  ASSERT_TRUE(fromWoff) << error;
  EXPECT_EQ(tablesOf(*fromWoff), tablesOf(kSeedTtf));  // the same tables, unpacked
  const std::optional<std::string> fromWoff2 = font::toSfnt(kSeedWoff2, error);
  ASSERT_TRUE(fromWoff2) << error;
  EXPECT_EQ(tablesOf(*fromWoff2).at("cmap"), tablesOf(kSeedTtf).at("cmap"));  // glyf and loca are rebuilt

  // Damaged files are refused with a reason, never read past their end.
  std::string tableOutside = kSeedTtf;
  put32(tableOutside, 12 + 8, 0x00FFFFF0);  // the first table's offset
  std::string woffTableOutside = kSeedWoff;
  put32(woffTableOutside, 44 + 4, 0x7FFFFFF0);  // the first table's offset
  std::string woffGrows = kSeedWoff;
  put32(woffGrows, 44 + 12, 0x7FFFFFF0);  // the first table unpacks to 2 GB
  std::string woff2Huge = kSeedWoff2;
  put32(woff2Huge, 16, 0x7FFFFFF0);  // declared unpacked size
  std::string noHead = kSeedTtf;
  for (size_t i = 0; i < 10; ++i)
    if (noHead.compare(12 + i * 16, 4, "head") == 0) noHead.replace(12 + i * 16, 4, "hexd");
  const std::pair<const char*, std::string> damaged[] = {
      {"empty", ""},
      {"unknown kind", "GIF89a not a font"},
      {"truncated SFNT", kSeedTtf.substr(0, 40)},
      {"SFNT table outside", tableOutside},
      {"SFNT without head", noHead},
      {"truncated WOFF", kSeedWoff.substr(0, 100)},
      {"WOFF table outside", woffTableOutside},
      {"WOFF table 2 GB", woffGrows},
      {"truncated WOFF2", kSeedWoff2.substr(0, 60)},
      {"WOFF2 of 2 GB", woff2Huge},
  };
  for (const auto& [what, bytes] : damaged) {
    error.clear();
    EXPECT_FALSE(font::toSfnt(bytes, error)) << what;
    EXPECT_FALSE(error.empty()) << what;
  }
}

TEST(HtmlPageFonts, FontFaceRules) {
  const std::optional<TFontFace> face = parseFontFace(
      " font-family: 'Book Face'; font-weight: bold; font-style: italic;"
      " src: local(\"Book Face Bold\"), url(fonts/Book.woff2) format(\"woff2\"), url('a,b.ttf') ;"
      " unicode-range: U+0-FF ",
      "/pub/css/");
  ASSERT_TRUE(face);
  EXPECT_EQ(face->Family, "Book Face");
  EXPECT_EQ(face->Weight, 700);
  EXPECT_TRUE(face->Italic);
  ASSERT_EQ(face->Sources.size(), 3u);
  EXPECT_TRUE(face->Sources[0].Local);
  EXPECT_EQ(face->Sources[0].Url, "Book Face Bold");
  EXPECT_EQ(face->Sources[1].Url, "/pub/css/fonts\\Book.woff2");  // against the sheet, case kept
  EXPECT_EQ(face->Sources[1].Format, "woff2");
  EXPECT_EQ(face->Sources[2].Url, "/pub/css/a,b.ttf");  // a comma inside the address
  // In a STYLE element the address stays relative to the page.
  const std::optional<TFontFace> inPage = parseFontFace("font-family: X; src: url(x.ttf)", "");
  ASSERT_TRUE(inPage);
  EXPECT_TRUE(inPage->Sources[0].FromPage);
  EXPECT_EQ(inPage->Sources[0].Url, "x.ttf");
  EXPECT_FALSE(parseFontFace("src: url(x.ttf)", ""));  // no family
  EXPECT_FALSE(parseFontFace("font-family: X", ""));   // no source
}

// A host with real families, look-alikes for the classic faces (as the viewer's substitutes and fontconfig
// give) and shipped fonts it records.
class FakeHost : public FixedMetricsPlatform {
 public:
  bool isFontInstalled(std::string_view family) const override {
    return hasFamily(family) || family == "Verdana" || family == "Times New Roman" || family == "Arial" ||
           family == "Courier New";
  }
  bool hasFamily(std::string_view family) const override {
    static const std::set<std::string, std::less<>> real = {"DejaVu Sans", "Liberation Serif", "Book Local"};
    return real.contains(family);
  }
};

TEST(HtmlPageFonts, StandardsPagesSkipLookAlikes) {
  FakeHost host;
  TPageFonts fonts;
  fonts.setHost(&host);
  fonts.setDefaultFaces("Reader Serif", "Reader Mono");
  struct Case {
    const char* list;
    const char* legacy;
    const char* standards;
  };
  const Case cases[] = {
      {"Verdana, sans-serif", "Verdana", "Arial"},  // a look-alike is not the family
      {"Verdana, Foo", "Verdana", "Fallback"},           {"'DejaVu Sans', serif", "DejaVu Sans", "DejaVu Sans"},
      {"Foo, serif", "Times New Roman", "Reader Serif"},  // generic families: the reader's defaults
      {"monospace", "Courier New", "Reader Mono"},       {"system-ui", "Fallback", "Arial"},
      {"\"serif\", Verdana", "Verdana", "Fallback"},  // quoted, it is a family called serif
  };
  for (const Case& c : cases) {
    fonts.setStandards(false);
    EXPECT_EQ(resolveFontFamily(c.list, &fonts, "Fallback"), c.legacy) << c.list;
    fonts.setStandards(true);
    EXPECT_EQ(resolveFontFamily(c.list, &fonts, "Fallback"), c.standards) << c.list;
  }
}

TEST(HtmlPageFonts, ShippedFamiliesLoadOnFirstUseAndGoBack) {
  FakeHost host;
  std::vector<std::string> read;
  {
    TPageFonts fonts;
    fonts.setHost(&host);
    fonts.Read = [&](const TFontFaceSource& s) -> std::optional<std::string> {
      read.push_back(s.Url);
      if (s.Url == "book.woff") return kSeedWoff;
      if (s.Url == "book.woff2") return kSeedWoff2;
      if (s.Url == "junk.ttf") return std::string("not a font at all");
      return std::nullopt;
    };
    fonts.addFace(*parseFontFace("font-family: Book; src: url(missing.ttf), url(book.woff)", ""));
    fonts.addFace(*parseFontFace("font-family: Book; font-weight: bold; src: url(book.woff2) format('woff2')", ""));
    fonts.addFace(
        *parseFontFace("font-family: Broken; src: url(book.eot) format('embedded-opentype'), "
                       "url(junk.ttf)",
                       ""));
    fonts.addFace(*parseFontFace("font-family: Local; src: local(Nothing), local('Book Local')", ""));
    fonts.addFace(*parseFontFace("font-family: 'DejaVu Sans'; src: url(missing.ttf)", ""));
    EXPECT_TRUE(read.empty());  // nothing is read before a list names the family

    EXPECT_EQ(resolveFontFamily("book, serif", &fonts, "Fallback"), "Shipped 1");
    EXPECT_EQ(read, (std::vector<std::string>{"missing.ttf", "book.woff", "book.woff2"}));
    ASSERT_EQ(host.AddedFonts.size(), 2u);
    EXPECT_EQ(tablesOf(host.AddedFonts[0]), tablesOf(kSeedTtf));  // the host gets SFNT, whatever the page shipped
    EXPECT_EQ(resolveFontFamily("Book", &fonts, "Fallback"), "Shipped 1");
    EXPECT_EQ(host.AddedFonts.size(), 2u);  // loaded once

    // A family none of whose sources loads goes on to the next, even where the system has its name.
    EXPECT_EQ(resolveFontFamily("Broken, 'DejaVu Sans', Verdana", &fonts, "Fallback"), "Verdana");
    EXPECT_EQ(resolveFontFamily("Local", &fonts, "Fallback"), "Book Local");
    EXPECT_TRUE(host.RemovedFonts.empty());
  }
  EXPECT_EQ(host.RemovedFonts, (std::vector<int>{1, 2}));  // given back with the page
}

// A walk over the text runs of a laid-out page: the family of each.
std::vector<std::string> runFamilies(const TCellBasic& cell) {
  std::vector<std::string> out;
  for (const auto& item : cell.Items) {
    if (const auto* b = dynamic_cast<const TBlock*>(item.get()); b && b->MyCell) {
      const std::vector<std::string> inner = runFamilies(*b->MyCell);
      out.insert(out.end(), inner.begin(), inner.end());
    }
    if (const auto* s = dynamic_cast<const TSection*>(item.get()))
      for (const auto& run : s->Fonts) out.push_back(run->TheFont.Name);
  }
  return out;
}

TEST(HtmlPageFonts, APageShipsItsFont) {
  testing::TLaidOut page(
      "<!DOCTYPE html><style>@font-face { font-family: Book; src: url(fonts/book.woff) format('woff') }"
      "@font-face { font-family: Gone; src: url(fonts/gone.woff) }</style>"
      "<p style=\"font-family: Book, serif\">A</p><p style=\"font-family: Gone, monospace\">B</p>",
      400);
  // The TLaidOut host reads the page's files from its table; the font was not there when the page was read.
  EXPECT_EQ(runFamilies(*page.doc), (std::vector<std::string>{"Times New Roman", "Courier New"}));
  page.host.Resources.Files["/pub/fonts/book.woff"] = kSeedWoff;
  page.doc->Clear();
  page.doc->SetDefaults();
  ParseHtmlText(
      "<!DOCTYPE html><style>@font-face { font-family: Book; src: url(fonts/book.woff) format('woff') }</style>"
      "<p style=\"font-family: Book, serif\">A</p>",
      *page.doc);
  EXPECT_EQ(runFamilies(*page.doc), (std::vector<std::string>{"Shipped 1"}));
  ASSERT_EQ(page.host.Metrics.AddedFonts.size(), 1u);
  EXPECT_EQ(tablesOf(page.host.Metrics.AddedFonts[0]), tablesOf(kSeedTtf));
  page.doc->Clear();
  page.doc->SetDefaults();  // the next page
  EXPECT_EQ(page.host.Metrics.RemovedFonts, (std::vector<int>{1}));
}

}  // namespace
}  // namespace lumora::html
