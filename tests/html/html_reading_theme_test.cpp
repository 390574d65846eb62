// Reading themes: every text run keeps a contrast of at least 7:1 against what is painted behind it, on the
// demo publication's pages and on a page of random colour pairs; links stay apart from the text; pictures
// keep their pixels; background pictures are left out.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "html/model/html_document.h"
#include "html/parse/html_parser.h"
#include "html/support/fixed_host.h"
#include "html/support/recording_canvas.h"
#include "html/style/html_reading_theme.h"

namespace lumora::html {
namespace {

using testing::TFixedHost;

constexpr TReadingThemeKind kThemes[] = {TReadingThemeKind::Sepia, TReadingThemeKind::Night,
                                         TReadingThemeKind::Contrast};

// A canvas that keeps what lies under each pixel as painting goes (the fills, in order, blended when
// translucent) and, for every text run, its colour against the colour under the middle of its first
// character. Runs over a picture are noted apart: nothing bounds a picture's colours.
class TBackdropCanvas : public ICanvas {
 public:
  struct TRun {
    std::u16string Text;
    TColor Color, Behind;
  };
  explicit TBackdropCanvas(TColor page) : page_(page) {}

  void fillRect(const TRect& r, TColor c) override { fill(r, c); }
  void frameRect(const TRect&, TColor, int, TPenStyle) override {}
  void drawLine(TPoint, TPoint, TColor, int, TPenStyle) override {}
  void drawPolygon(const std::vector<TPoint>&, TColor, TColor) override {}
  void drawEllipse(const TRect&, TColor, TColor) override {}
  void drawText(int x, int y, TFontHandle, TColor color, std::u16string_view text, const int* advances,
                TColor background) override {
    if (text.empty()) return;
    const TPoint p{x + advances[0] / 2, y + 8};
    TColor behind = at(p);
    if (background != kColorNone) behind = blendColors(background, behind);
    if (overPicture(p)) OverPictures.push_back(std::u16string(text));
    else Runs.push_back({std::u16string(text), color, behind});
  }
  void drawImage(const image::TBitmap&, const image::TMask*, const TRect&, const TRect& dest) override {
    Pictures.push_back(dest);
  }
  void pushClip(const std::vector<TRect>&) override {}
  void popClip() override {}

  std::vector<TRun> Runs;
  std::vector<std::u16string> OverPictures;
  std::vector<TRect> Pictures;

 private:
  static bool inside(const TRect& r, TPoint p) {
    return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
  }
  void fill(const TRect& r, TColor c) {
    if (c != kColorNone) fills_.push_back({r, c});
  }
  TColor at(TPoint p) const {
    TColor color = page_;
    for (const auto& [r, c] : fills_)
      if (inside(r, p)) color = blendColors(c, color);
    return color & 0xFFFFFF;
  }
  bool overPicture(TPoint p) const {
    for (const TRect& r : Pictures)
      if (inside(r, p)) return true;
    return false;
  }
  TColor page_;
  std::vector<std::pair<TRect, TColor>> fills_;
};

struct TThemedPage {
  TThemedPage(const std::string& html, TReadingThemeKind kind, const std::string& path = "/pub/page.htm",
              std::map<std::string, TImageAnswer> pictures = {})
      : doc(std::make_unique<TSectionList>(&host.Host)) {
    host.Images.Images = std::move(pictures);
    doc->DocumentPath = path;
    doc->SetDefaults();
    doc->Theme = TReadingTheme(kind);
    ParseHtmlText(html, *doc);
    int scrollWidth = 0;
    height = doc->LayOut(host.Metrics, 600, 600, scrollWidth);
  }
  // Painted in bands of 600 pixels, each on a canvas of its own, from the page's own background.
  std::vector<TBackdropCanvas::TRun> runs() {
    std::vector<TBackdropCanvas::TRun> all;
    for (int top = 0; top < std::max(height, 1); top += 600) {
      TBackdropCanvas canvas(0xFFFFFF);
      doc->paintBackground(canvas, {0, -50, 600, 650}, 0, top);  // under runs that cross the band's edges
      doc->Paint(canvas, host.Metrics, {0, 0, 600, 600}, 0, top);
      all.insert(all.end(), canvas.Runs.begin(), canvas.Runs.end());
    }
    return all;
  }
  TFixedHost host;
  std::unique_ptr<TSectionList> doc;
  int height = 0;
};

std::string hex(TColor c) {
  char b[8];
  std::snprintf(b, sizeof b, "%06X", static_cast<unsigned>(c & 0xFFFFFF));
  return b;
}

void expectReadable(const std::vector<TBackdropCanvas::TRun>& runs, const std::string& where) {
  for (const auto& run : runs)
    EXPECT_GE(contrastRatio(run.Color, run.Behind), 7.0)
        << where << ": \"" << std::string(run.Text.begin(), run.Text.end()) << "\" #" << hex(run.Color) << " on #"
        << hex(run.Behind);
}

TEST(HtmlReadingTheme, EveryTextRunOfTheDemoPagesKeepsAContrastOfSeven) {
  const std::filesystem::path demo = std::filesystem::path(LUMORA_SOURCE_DIR) / "demo";
  int pages = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(demo)) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".htm" && ext != ".html") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    for (TReadingThemeKind kind : kThemes) {
      TThemedPage page(text.str(), kind, entry.path().string());
      const auto runs = page.runs();
      EXPECT_FALSE(runs.empty()) << entry.path();
      expectReadable(runs, entry.path().filename().string() + " " + std::string(readingThemeName(kind)));
    }
    ++pages;
  }
  EXPECT_GE(pages, 5);
}

// Two hundred random pairs of text and background colours, in blocks, cells, inline spans and links (the
// generator is seeded: the same page every run).
TEST(HtmlReadingTheme, RandomColourPairsKeepAContrastOfSevenAndLinksStayApart) {
  std::mt19937 random(20260101);
  const auto color = [&] {
    char b[8];
    std::snprintf(b, sizeof b, "%06x", static_cast<unsigned>(random() & 0xFFFFFF));
    return std::string(b);
  };
  std::string html = "<body bgcolor=#" + color() + " text=#" + color() + " link=#" + color() + ">";
  for (int i = 0; i < 200; ++i) {
    const std::string fg = color(), bg = color();
    switch (i % 4) {
      case 0:
        html += "<div style='color:#" + fg + ";background:#" + bg + "'>block " + std::to_string(i) + "</div>";
        break;
      case 1: html += "<table><tr><td bgcolor=#" + bg + "><font color=#" + fg + ">cell</font></td></tr></table>"; break;
      case 2: html += "<p>x <span style='color:#" + fg + ";background-color:#" + bg + "'>span</span></p>"; break;
      default:
        html += "<p style='background:#" + bg + "'><a href=a.htm style='color:#" + fg + "'>link</a> text</p>";
        break;
    }
  }
  for (TReadingThemeKind kind : kThemes) {
    SCOPED_TRACE(std::string(readingThemeName(kind)));
    TThemedPage page(html, kind);
    const auto runs = page.runs();
    EXPECT_GE(runs.size(), 200u);
    expectReadable(runs, "random");
  }
  // A link's colour is never the text's, whatever colours the page gave both (the same one included).
  for (TReadingThemeKind kind : kThemes) {
    const TReadingTheme theme(kind);
    for (int i = 0; i < 200; ++i) {
      const TColor c = static_cast<TColor>(random() & 0xFFFFFF);
      for (const TColor textColor : {c, TColor{0}}) {
        const TColor a = theme.link(c), b = theme.text(textColor);
        const int distance = std::abs((a & 0xFF) - (b & 0xFF)) + std::abs(((a >> 8) & 0xFF) - ((b >> 8) & 0xFF)) +
                             std::abs(((a >> 16) & 0xFF) - ((b >> 16) & 0xFF));
        EXPECT_GE(distance, 48) << readingThemeName(kind) << " #" << hex(c);
      }
    }
  }
}

TEST(HtmlReadingTheme, PicturesKeepTheirPixelsAndBackgroundPicturesAreLeftOut) {
  const std::string html =
      "<body background=back.png><p style='background-image:url(back.png)'>over a picture<img src=a.png></p>";
  for (TReadingThemeKind kind :
       {TReadingThemeKind::Original, TReadingThemeKind::Sepia, TReadingThemeKind::Night, TReadingThemeKind::Contrast}) {
    SCOPED_TRACE(std::string(readingThemeName(kind)));
    TThemedPage page(html, kind, "/pub/page.htm",
                     {{"/PUB/A.PNG", testing::solidPicture(20, 10)}, {"/PUB/BACK.PNG", testing::solidPicture(8, 8)}});
    TBackdropCanvas canvas(0xFFFFFF);
    page.doc->paintBackground(canvas, {0, 0, 600, 600}, 0, 0);
    page.doc->Paint(canvas, page.host.Metrics, {0, 0, 600, 600}, 0, 0);
    // The backgrounds' tiles only as the page has them; the picture always, at its own size.
    ASSERT_FALSE(canvas.Pictures.empty());
    EXPECT_EQ(canvas.Pictures.back().Right - canvas.Pictures.back().Left, 20);
    if (kind == TReadingThemeKind::Original) {
      EXPECT_GT(canvas.Pictures.size(), 2u);
    } else {
      EXPECT_EQ(canvas.Pictures.size(), 1u);
      expectReadable(canvas.Runs, "where a background picture was");
    }
  }
  // Dimmed in Night when the reader asks: a veil over the picture, which itself is drawn as it is.
  const TReadingTheme night(TReadingThemeKind::Night, true), sepia(TReadingThemeKind::Sepia, true);
  EXPECT_TRUE(night.dimsPictures());
  EXPECT_FALSE(sepia.dimsPictures());
}

TEST(HtmlReadingTheme, NamesRoundTripAndOriginalChangesNothing) {
  for (TReadingThemeKind kind :
       {TReadingThemeKind::Original, TReadingThemeKind::Sepia, TReadingThemeKind::Night, TReadingThemeKind::Contrast})
    EXPECT_EQ(readingThemeNamed(readingThemeName(kind)), kind);
  EXPECT_EQ(readingThemeNamed("NIGHT"), TReadingThemeKind::Night);
  EXPECT_FALSE(readingThemeNamed("dark"));
  const TReadingTheme original;
  for (TColor c : {TColor{0x123456}, kColorNone, colorWithAlpha(0x00FF00, 128)}) {
    EXPECT_EQ(original.text(c), c);
    EXPECT_EQ(original.background(c), c);
  }
}

// The reader's own font: its family and size over the page's rules and FONT tags, headings as much larger
// as usual (a link in one too), monospaced text left monospaced; without it the page's fonts stay.
TEST(HtmlReadingTheme, TheReadersFontTakesThePlaceOfThePages) {
  const std::string html =
      "<style>p.big { font: 30px Verdana }</style><h1>Head <a href=x.htm>link</a></h1>"
      "<p class=big>styled <font face=Courier size=7>tagged</font></p><pre>code</pre>";
  const auto painted = [&](const std::string& readerFont) {
    TFixedHost host;
    TSectionList doc(&host.Host);
    doc.DocumentPath = "/pub/page.htm";
    doc.ReaderFontName = readerFont;
    doc.ReaderFontPoints = 12;
    doc.SetDefaults();
    ParseHtmlText(html, doc);
    int scrollWidth = 0;
    doc.LayOut(host.Metrics, 600, 600, scrollWidth);
    testing::TRecordingCanvas canvas(host.Metrics);
    doc.Paint(canvas, host.Metrics, {0, 0, 600, 600}, 0, 0);
    // Each drawn word with its font ("Name/height...").
    std::map<std::string, std::string> fonts;
    for (const std::string& line : canvas.Lines) {
      if (line.rfind("drawText", 0) != 0) continue;
      std::istringstream words(line);
      std::string call, at, font;
      words >> call >> at >> font;
      const size_t open = line.find('"'), close = line.find('"', open + 1);
      std::string text = line.substr(open + 1, close - open - 1);
      while (!text.empty() && text.back() == ' ') text.pop_back();
      fonts[text] = font.substr(0, font.find('/', font.find('/') + 1));
    }
    return fonts;
  };
  // Family names from style sheets reach the fonts in lower case.
  auto mine = painted("Georgia");
  EXPECT_EQ(mine["styled"], "georgia/16");
  EXPECT_EQ(mine["tagged"], "georgia/16");
  EXPECT_EQ(mine["Head"], "georgia/32");
  EXPECT_EQ(mine["link"], "georgia/32");
  EXPECT_NE(mine["code"].rfind("georgia", 0), 0u) << mine["code"];
  auto theirs = painted("");
  EXPECT_EQ(theirs["styled"], "verdana/30");
  EXPECT_EQ(theirs["tagged"].rfind("Courier/", 0), 0u) << theirs["tagged"];
}

}  // namespace
}  // namespace lumora::html
