// `lumora-html render --metrics fixed` over small pages, compared pixel for pixel with stored pictures
// (golden/*.png): a table with borders and backgrounds, lists, a floated picture with text, a tiled page.
// After a deliberate change of the drawing, LUMORA_UPDATE_GOLDEN=1 writes the new pictures over the old.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const fs::path kGolden = fs::path(LUMORA_SOURCE_DIR) / "tests/viewer/golden";

int run(const std::string& arguments) {
  const std::string command = std::string(LUMORA_BINARY_DIR) + "/bin/lumora-html " + arguments + " >/dev/null 2>&1";
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

int render(const fs::path& page, const fs::path& out, const std::string& size = "--width 320 --height 200") {
  return run("render '" + page.string() + "' -o '" + out.string() + "' " + size + " --metrics fixed");
}

class RenderGolden : public ::testing::TestWithParam<const char*> {};

TEST_P(RenderGolden, MatchesTheStoredPicture) {
  const std::string name = GetParam();
  lumora::testing::TempDir dir;
  const fs::path actualPath = dir / (name + ".png");
  ASSERT_EQ(render(kGolden / (name + ".htm"), actualPath), 0);
  const QImage actual = QImage(QString::fromStdString(actualPath.string())).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(actual.isNull());
  const fs::path stored = kGolden / (name + ".png");
  if (std::getenv("LUMORA_UPDATE_GOLDEN")) fs::copy_file(actualPath, stored, fs::copy_options::overwrite_existing);
  const QImage expected = QImage(QString::fromStdString(stored.string())).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(expected.isNull()) << stored;
  ASSERT_EQ(actual.size(), expected.size());
  int differing = 0, firstX = -1, firstY = -1;
  for (int y = 0; y < actual.height(); ++y) {
    for (int x = 0; x < actual.width(); ++x) {
      if (actual.pixel(x, y) == expected.pixel(x, y)) continue;
      if (differing++ == 0) {
        firstX = x;
        firstY = y;
      }
    }
  }
  EXPECT_EQ(differing, 0) << name << ": first difference at " << firstX << "," << firstY;
}

INSTANTIATE_TEST_SUITE_P(Pages, RenderGolden, ::testing::Values("table", "list", "float", "tiled"));

TEST(Render, FullPagesAndWrongOptions) {
  lumora::testing::TempDir dir;
  const fs::path out = dir / "full.png";
  // The whole page: as high as the document (a few lists and a rule), not the view's 600 pixels.
  ASSERT_EQ(render(kGolden / "list.htm", out, "--width 320 --full"), 0);
  const QImage full(QString::fromStdString(out.string()));
  EXPECT_EQ(full.width(), 320);
  EXPECT_GT(full.height(), 100);
  EXPECT_LT(full.height(), 200);
  const std::string page = "'" + (kGolden / "list.htm").string() + "'";
  EXPECT_EQ(run("render " + page), 2);  // no output named
  EXPECT_EQ(run("render " + page + " -o '" + out.string() + "' --full --height 50"), 2);
  EXPECT_EQ(run("render " + page + " -o '" + out.string() + "' --width 0"), 2);
  EXPECT_EQ(run("render " + page + " -o '" + (dir / "no/such/folder.png").string() + "'"), 1);
  EXPECT_EQ(run("render '" + (dir / "missing.htm").string() + "' -o '" + out.string() + "'"), 1);
}

// The rectangle of the pixels of Color in Image.
QRect boxOf(const QImage& image, QRgb color) {
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF)) box |= QRect(x, y, 1, 1);
  return box;
}

// A page with a box, a line of text and a picture of its own pixels (a checker of 1-pixel squares).
fs::path scalePage(const lumora::testing::TempDir& dir) {
  QImage checker(16, 8, QImage::Format_RGB32);
  for (int y = 0; y < checker.height(); ++y)
    for (int x = 0; x < checker.width(); ++x) checker.setPixel(x, y, (x + y) % 2 ? qRgb(0, 0, 255) : qRgb(0, 255, 0));
  checker.save(QString::fromStdString((dir / "checker.png").string()));
  const fs::path page = dir / "scale.htm";
  std::ofstream(page) << "<body style='margin: 5px'><div style='width: 50px; height: 20px; background: #ff00ff'></div>"
                         "<p style='font-size: 15px'>The quick brown fox</p><img src=checker.png></body>";
  return page;
}

// At a device pixel ratio the layout stays: every box at exactly the ratio times its place, a picture from
// its own pixels (each one a square of device pixels); the text is drawn at the device's resolution, not
// the 1x text enlarged.
TEST(Render, AtAScaleBoxesAndPicturesAreMultipliedAndTextIsDrawnAtDevicePixels) {
  lumora::testing::TempDir dir;
  const fs::path page = scalePage(dir);
  const auto rendered = [&](const std::string& scale) {
    const fs::path out = dir / ("scale" + scale + ".png");
    EXPECT_EQ(run("render '" + page.string() + "' -o '" + out.string() + "' --width 200 --height 100 --metrics system" +
                  (scale.empty() ? "" : " --scale " + scale)),
              0);
    return QImage(QString::fromStdString(out.string())).convertToFormat(QImage::Format_RGB32);
  };
  const QImage one = rendered(""), two = rendered("2"), half = rendered("1.5");
  ASSERT_EQ(two.size(), QSize(400, 200));
  EXPECT_EQ(half.size(), QSize(300, 150));
  const QImage doubled = one.scaled(one.size() * 2);  // each pixel a 2 x 2 square
  const QRect box = boxOf(one, qRgb(255, 0, 255));
  ASSERT_FALSE(box.isEmpty());
  EXPECT_EQ(boxOf(two, qRgb(255, 0, 255)), QRect(box.topLeft() * 2, box.size() * 2));
  EXPECT_EQ(boxOf(half, qRgb(255, 0, 255)), QRect(box.topLeft() * 1.5, box.size() * 1.5));
  const QRect picture = boxOf(one, qRgb(0, 255, 0)) | boxOf(one, qRgb(0, 0, 255));
  ASSERT_EQ(picture.size(), QSize(16, 8));
  EXPECT_EQ(two.copy(QRect(picture.topLeft() * 2, picture.size() * 2)),
            doubled.copy(QRect(picture.topLeft() * 2, picture.size() * 2)));
  // The text line, between the box and the picture.
  const QRect text(0, (box.bottom() + 1) * 2, 400, (picture.top() - box.bottom() - 1) * 2);
  int differing = 0;
  for (int y = text.top(); y <= text.bottom(); ++y)
    for (int x = text.left(); x <= text.right(); ++x) differing += two.pixel(x, y) != doubled.pixel(x, y);
  EXPECT_GT(differing, 100);
  EXPECT_EQ(run("render '" + page.string() + "' -o '" + (dir / "x.png").string() + "' --scale 0.5"), 2);
  EXPECT_EQ(run("render '" + page.string() + "' -o '" + (dir / "x.png").string() + "' --scale two"), 2);
}

// A theme repaints the page's colours and leaves the picture's pixels as they are.
TEST(Render, AThemeMapsThePageAndKeepsThePicture) {
  lumora::testing::TempDir dir;
  const fs::path page = scalePage(dir);
  const auto rendered = [&](const std::string& theme) {
    const fs::path out = dir / (theme + ".png");
    EXPECT_EQ(run("render '" + page.string() + "' -o '" + out.string() +
                  "' --width 200 --height 100 --metrics fixed --theme " + theme),
              0);
    return QImage(QString::fromStdString(out.string())).convertToFormat(QImage::Format_RGB32);
  };
  const QImage original = rendered("original"), night = rendered("night");
  EXPECT_EQ(original.pixel(150, 90), qRgb(255, 255, 255));
  EXPECT_LT(qGray(night.pixel(150, 90)), 40);
  const QRect picture = boxOf(original, qRgb(0, 255, 0)) | boxOf(original, qRgb(0, 0, 255));
  ASSERT_EQ(picture.size(), QSize(16, 8));
  EXPECT_EQ(night.copy(picture), original.copy(picture));
  EXPECT_EQ(run("render '" + page.string() + "' -o '" + (dir / "x.png").string() + "' --theme dark"), 2);
}

}  // namespace
