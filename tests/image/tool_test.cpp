// lumora-image: the composed frame it writes, with its mask as alpha, its --info lines read from the headers
// alone, its arguments and its failures.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "image_test_support.h"
#include "image/gif_image.h"
#include "image/png_image.h"

namespace lumora::image {
namespace {

// Path of the built lumora-image program; every test runs it through a shell rather than calling
// library code, so arguments, exit codes and printed text are checked as a user meets them.
const std::string kTool = LUMORA_BINARY_DIR "/bin/lumora-image";

// Runs the command with standard error redirected into the pipe, so error lines and --info lines
// come back as one string in the order they were written. status receives pclose's raw wait
// status, or -1 when popen fails, so callers compare it with 0 or pass it through exitCode. fgets
// keeps each newline, so the text is appended unchanged, 256 bytes at a time.
std::string capture(const std::string& command, int& status) {
  std::string out;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  char buffer[256];
  while (pipe && fgets(buffer, sizeof buffer, pipe)) out += buffer;
  status = pipe ? pclose(pipe) : -1;
  return out;
}

TEST(ImageTool, WritesTheChosenFrameWithItsMask) {
  lumora::testing::TempDir dir;
  auto gifPath = testing::gifFixtures() / "dispose2t.gif";
  auto out = dir / "frame3.png";
  int status = 0;
  // A single run both prints --info and writes the PNG, so the reported lines and the written
  // frame come from the same decoding.
  std::string info =
      capture(kTool + " " + testing::quoted(gifPath) + " --info --frame 3 -o " + testing::quoted(out), status);
  ASSERT_EQ(status, 0) << info;
  // dispose2t.gif is expected to report 4 frames, an iteration count of 0 and a delay of 50 for
  // each frame, each as its own newline-ended line.
  EXPECT_NE(info.find("frames 4\n"), std::string::npos) << info;
  EXPECT_NE(info.find("iterations 0\n"), std::string::npos) << info;
  EXPECT_NE(info.find("delays 50 50 50 50\n"), std::string::npos) << info;

  auto bytes = testing::readBytes(gifPath);
  bool single = true;
  // The expected frame is decoded in this process from the same bytes, so the tool's PNG is
  // compared with what the library itself composes for frame 3.
  auto gif = CreateGifFromStream(bytes.data(), bytes.size(), single);
  ASSERT_TRUE(gif);
  TBitmap expected = applyMaskAsAlpha(gif->frameBitmap(3), gif->frameMask(3).get());
  auto png = testing::readBytes(out);
  TPNGImage written;
  ASSERT_NO_THROW(written.LoadFromStream(png.data(), png.size()));
  // Invisible pixels may carry any colour.
  auto visible = [](PixelVector pixels) {
    for (Pixel& p : pixels)
      if (pixelAlpha(p) == 0) p = 0;
    return pixels;
  };
  EXPECT_TRUE(testing::samePixels(visible(expected.Pixels), visible(written.Bitmap().Pixels), expected.Width, true));
  // Requires at least one transparent pixel in frame 3; without one, the check that the mask
  // became alpha would pass whatever the tool did with the mask.
  EXPECT_GT(std::count_if(expected.Pixels.begin(), expected.Pixels.end(), [](Pixel p) { return pixelAlpha(p) == 0; }),
            0);
}

TEST(ImageTool, ReportsFailures) {
  lumora::testing::TempDir dir;
  int status = 0;
  // This PNG suite file has a colour type the reader refuses; the output must carry the library's
  // own message for that, found through kPngUnknownColorType.
  std::string text = capture(
      kTool + " '" + LUMORA_SOURCE_DIR "/tests/image/pngsuite/xd3n2c08.png' -o " + testing::quoted(dir / "x.png"),
      status);
  EXPECT_NE(status, 0);
  EXPECT_NE(text.find(kPngUnknownColorType), std::string::npos) << text;
  // Frame 9 lies past the frames of loop0.gif: the run must fail and must leave no y.png behind,
  // not even an empty or partial one.
  text = capture(kTool + " " + testing::quoted(testing::gifFixtures() / "loop0.gif") + " --frame 9 -o " +
                     testing::quoted(dir / "y.png"),
                 status);
  EXPECT_NE(status, 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "y.png"));
}

// Turns a wait status into a shell-style code: the exit code for a normal exit, otherwise 128 plus
// the signal number, e.g. a process killed by signal 9 gives 137, so a crash never reads as
// success.
int exitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

// Collects every entry of the four fuzz corpus folders. directory_iterator gives no fixed order,
// so the list is sorted to keep the runs and their traces in the same order each time.
std::vector<std::filesystem::path> corpusPictures() {
  std::vector<std::filesystem::path> files;
  for (const char* corpus : {"image_bmp", "image_gif", "image_jpeg", "image_png"})
    for (const auto& entry :
         std::filesystem::directory_iterator(LUMORA_SOURCE_DIR "/fuzz/corpus/" + std::string(corpus)))
      files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// --info alone reads headers; with -o it reports what was decoded. Both must print the same.
TEST(ImageTool, InfoAloneTellsWhatDecodingTells) {
  lumora::testing::TempDir dir;
  int decoded = 0;
  for (const auto& file : corpusPictures()) {
    SCOPED_TRACE(file.filename().string());
    int status = 0, headerStatus = 0;
    std::string full =
        capture(kTool + " " + testing::quoted(file) + " --info -o " + testing::quoted(dir / "out.png"), status);
    if (exitCode(status) != 0) continue;  // refused or broken: headers alone may not show it
    ++decoded;
    std::string headers = capture(kTool + " " + testing::quoted(file) + " --info", headerStatus);
    EXPECT_EQ(exitCode(headerStatus), 0);
    EXPECT_EQ(headers, full);
  }
  // At least 26 files must decode; otherwise the test could pass by skipping every file at the
  // check above.
  EXPECT_GT(decoded, 25);
}

// A limit on allocations far below the bitmap of a 64-megapixel picture: under AddressSanitizer through its
// options (its allocator then ends the process instead of failing), elsewhere through the shell.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAllocationsFailCleanly = false;
const std::string kSmallMemory = "ASAN_OPTIONS=max_allocation_size_mb=64 ";
#else
constexpr bool kAllocationsFailCleanly = true;
// ulimit -v counts kilobytes, so about 200 MB of address space for that one shell. The BMP decodes
// to 8192 × 8192 = 67,108,864 pixels, 256 MB at 4 bytes each, so decoding cannot fit, while
// reading the headers must.
const std::string kSmallMemory = "ulimit -v 200000; ";
#endif

TEST(ImageTool, InfoAloneAllocatesNoPicture) {
  lumora::testing::TempDir dir;
  // 8192 x 8192 in a few bytes of run-length data: within the limit, a 256 MB bitmap when decoded.
  auto bmp = dir / "large.bmp";
  testing::writeBytes(bmp, testing::bitmapFile(8192, 8192, 8, 1, {1, 2, 3, 0}, {255, 0, 0, 1}));
  int status = 0;
  // kSmallMemory is put in front of the tool within the same shell command, so the limit covers
  // only this run and not the test process.
  std::string info = capture(kSmallMemory + kTool + " " + testing::quoted(bmp) + " --info", status);
  EXPECT_EQ(exitCode(status), 0) << info;
  // The exact text is compared: three lines and nothing else, which also shows that --info alone
  // prints no error.
  EXPECT_EQ(info, "frames 1\nsize 8192x8192\ntransparency 0\n");
  // Under AddressSanitizer the oversized allocation would end the process, so the out-of-memory
  // message can only be checked where the allocation fails by returning.
  if (!kAllocationsFailCleanly) return;
  // Out of memory is a failure like any other: one line and exit code 1.
  std::string text =
      capture(kSmallMemory + kTool + " " + testing::quoted(bmp) + " -o " + testing::quoted(dir / "x.png"), status);
  EXPECT_EQ(exitCode(status), 1) << text;
  EXPECT_EQ(text, "lumora-image: " + bmp.string() + ": out of memory\n");
}

TEST(ImageTool, FrameNumbersAreReadStrictly) {
  lumora::testing::TempDir dir;
  const std::string gif =
      testing::quoted(testing::gifFixtures() / "dispose2t.gif") + " -o " + testing::quoted(dir / "f.png");
  struct Case {
    const char* frame;
    int exit;
  } cases[] = {
      {"99999999999", 2}, {"2147483648", 2}, {"-1", 2}, {"0", 2}, {"3x", 2},
      {"+3", 2},          {"' 3'", 2},       {"''", 2}, {"3", 0}, {"2147483647", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    int status = 0;
    // The single quotes in some cases are read by the shell, so the tool receives " 3" or an empty
    // string as the frame.
    std::string text = capture(kTool + " " + gif + " --frame " + c.frame, status);
    EXPECT_EQ(exitCode(status), c.exit) << text;
    if (c.exit == 2) {
      // rfind with position 0 only looks for a match at the start, so this checks that the output
      // begins with the usage text.
      EXPECT_EQ(text.rfind("usage: lumora-image", 0), 0u) << text;
    } else if (c.exit == 1) {
      EXPECT_EQ(text, "lumora-image: frame 2147483647 out of 1..4\n");
    }
  }
}

TEST(ImageTool, EveryFailureIsOneLineAndExitCodeOne) {
  lumora::testing::TempDir dir;
  auto hostile = dir / "hostile.bmp";
  // A 16384 × 16384 picture must be refused as too large in both modes, so the size check happens
  // on the header and not only when decoding.
  testing::writeBytes(hostile, testing::bitmapFile(16384, 16384, 8, 1, {1, 2, 3, 0}, {255, 0, 0, 1}));
  lumora::testing::writeFile(dir / "text.png", "this is not a picture at all, just text");
  std::filesystem::create_directory(dir / "folder.png");
  // A named pipe: reading it would wait for a writer that never comes, so the tool has to refuse
  // it as not a regular file instead of reading it.
  ASSERT_EQ(mkfifo((dir / "pipe.png").c_str(), 0600), 0);
  lumora::testing::writeFile(dir / "damaged.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect></g></svg>");
  struct Case {
    std::filesystem::path file;
    const char* says;
  } cases[] = {
      {LUMORA_SOURCE_DIR "/tests/image/pngsuite/xd3n2c08.png", kPngUnknownColorType},
      {hostile, "bitmap too large"},
      {dir / "text.png", "not a picture this program reads"},
      {dir / "folder.png", "a folder"},
      {dir / "pipe.png", "not a regular file"},
      {dir / "missing.png", "not found"},
      {dir / "damaged.svg", "SVG document is damaged"},
  };
  for (const Case& c : cases) {
    // Every case runs twice, with --info alone and with -o; both must end in exit code 1 with
    // exactly one line, which starts with the program name, contains no carriage return and names
    // the cause.
    for (const char* mode : {" --info", " -o "}) {
      SCOPED_TRACE(c.file.filename().string() + mode);
      std::string args = std::string(mode) == " -o " ? " -o " + testing::quoted(dir / "out.png") : mode;
      int status = 0;
      std::string text = capture(kTool + " " + testing::quoted(c.file) + args, status);
      EXPECT_EQ(exitCode(status), 1) << text;
      EXPECT_EQ(text.rfind("lumora-image: ", 0), 0u) << text;
      EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
      EXPECT_EQ(text.find('\r'), std::string::npos) << text;
      EXPECT_NE(text.find(c.says), std::string::npos) << text;
      // Every case writes to the same out.png, so this also shows that no case ever left a file
      // behind for a later one to find.
      EXPECT_FALSE(std::filesystem::exists(dir / "out.png"));
    }
  }
}

TEST(ImageTool, DrawsSvgAtItsOwnSizeOrTheSizeAsked) {
  lumora::testing::TempDir dir;
  // Blue 20 x 10 with a red band from x 5 to 15.
  lumora::testing::writeFile(dir / "bands.svg",
                             "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\">"
                             "<rect width=\"20\" height=\"10\" fill=\"#0000ff\"/>"
                             "<rect x=\"5\" width=\"10\" height=\"10\" fill=\"#ff0000\"/></svg>");
  const std::string svg = testing::quoted(dir / "bands.svg");
  struct Case {
    std::string size;
    int width, height, firstRed;
  } cases[] = {{"", 20, 10, 5}, {" --size 40x20", 40, 20, 10}, {" --size 80x10", 80, 10, 35}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    int status = 0;
    const std::string info =
        capture(kTool + " " + svg + c.size + " --info -o " + testing::quoted(dir / "out.png"), status);
    ASSERT_EQ(exitCode(status), 0) << info;
    // --info reports the SVG's own 20x10 size whatever --size asks for.
    EXPECT_EQ(info, "frames 1\nsize 20x10\ntransparency 0\n");
    const auto png = testing::readBytes(dir / "out.png");
    TPNGImage written;
    ASSERT_NO_THROW(written.LoadFromStream(png.data(), png.size()));
    const TBitmap& b = written.Bitmap();
    ASSERT_EQ(b.Width, c.width);
    ASSERT_EQ(b.Height, c.height);
    // The column just before the first red one must still be blue, on the middle row, so the
    // band's edge is checked on both of its sides.
    EXPECT_EQ(b.at(c.firstRed - 1, c.height / 2), makePixel(0, 0, 255));
    EXPECT_EQ(b.at(c.firstRed, c.height / 2), makePixel(255, 0, 0));
  }
  struct Refusal {
    std::string arguments;
    int exit;
  } refusals[] = {
      {svg + " --size 0x5", 2},    {svg + " --size 40", 2},
      {svg + " --size 40x", 2},    {svg + " --size x20", 2},
      {svg + " --size 40x20x", 2}, {svg + " --size 32768x1", 2},
      {svg + " --size +4x4", 2},   {testing::quoted(testing::gifFixtures() / "loop0.gif") + " --size 4x4", 1},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.arguments);
    int status = 0;
    const std::string text = capture(kTool + " " + r.arguments + " -o " + testing::quoted(dir / "x.png"), status);
    EXPECT_EQ(exitCode(status), r.exit) << text;
    EXPECT_EQ(text.rfind(r.exit == 2 ? "usage: lumora-image" : "lumora-image: ", 0), 0u) << text;
    EXPECT_FALSE(std::filesystem::exists(dir / "x.png"));
  }
}

}  // namespace
}  // namespace lumora::image
