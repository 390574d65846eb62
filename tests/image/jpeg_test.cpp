// JPEG through libjpeg: our output against libjpeg's own RGB decoding, CMYK against ImageMagick, broken
// data that must neither abort nor lose what was decoded, and pictures that would cost far more than they
// are worth.

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csetjmp>
#include <utility>

#include "image_test_support.h"
#include "image/jpeg_decoder.h"

namespace lumora::image {
namespace {

using testing::quoted;
using testing::readBytes;
using testing::samePixels;

// pub must stay the first member, so the jpeg_error_mgr pointer that libjpeg holds can be cast
// back to RefError in error_exit.
struct RefError {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

// libjpeg's plain RGB decoding.
bool libjpegDecode(const std::vector<uint8_t>& bytes, int& w, int& h, std::vector<Pixel>& out) {
  jpeg_decompress_struct cinfo;
  RefError err;
  cinfo.err = jpeg_std_error(&err.pub);
  // libjpeg's default error_exit ends the process. This one jumps back to the setjmp below
  // instead.
  err.pub.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<RefError*>(c->err)->jump, 1); };
  jpeg_create_decompress(&cinfo);
  // Set after jpeg_create_decompress, so any libjpeg error from here on returns here, destroys the
  // decompressor and reports failure.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
  // libjpeg converts to RGB, greyscale input included, so every row has 3 bytes per pixel.
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  w = int(cinfo.output_width), h = int(cinfo.output_height);
  out.assign(size_t(w) * size_t(h), 0);
  std::vector<uint8_t> row(size_t(w) * 3);
  // Decodes one scanline at a time into row and packs it into pixels at row y of the output.
  while (cinfo.output_scanline < cinfo.output_height) {
    size_t y = cinfo.output_scanline;
    JSAMPROW p = row.data();
    jpeg_read_scanlines(&cinfo, &p, 1);
    for (int x = 0; x < w; ++x)
      out[y * size_t(w) + size_t(x)] = makePixel(row[size_t(3 * x)], row[size_t(3 * x + 1)], row[size_t(3 * x + 2)]);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

// Generates JPEGs with ImageMagick's convert in a temporary directory. The default picture is a 67
// x 45 plasma with a fixed seed, so every run gets the same pixels.
class ImageJpeg : public ::testing::Test {
 protected:
  std::filesystem::path make(const std::string& name, const std::string& options,
                             const std::string& picture = "-size 67x45 -seed 11 plasma:") {
    auto file = dir_ / name;
    // A failed convert is only an EXPECT; the path is returned anyway and the read that follows
    // fails.
    EXPECT_EQ(testing::run("convert " + picture + " " + options + " " + quoted(file)), 0) << name;
    return file;
  }
  lumora::testing::TempDir dir_;
};

TEST_F(ImageJpeg, MatchesLibjpeg) {
  struct Case {
    const char* name;
    const char* options;
  } cases[] = {
      {"baseline.jpg", "-quality 85"},
      {"progressive.jpg", "-quality 70 -interlace JPEG"},
      {"grey.jpg", "-colorspace Gray -quality 90"},
      {"subsampled.jpg", "-quality 60 -sampling-factor 2x2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto bytes = readBytes(make(c.name, c.options));
    int w = 0, h = 0;
    std::vector<Pixel> expected;
    ASSERT_TRUE(libjpegDecode(bytes, w, h, expected));
    JpegResult result = decodeJpeg(bytes.data(), bytes.size());
    // Complete is true for a file decoded to its end.
    EXPECT_TRUE(result.Complete);
    ASSERT_EQ(result.Bitmap.Width, 67);
    ASSERT_EQ(result.Bitmap.Height, 45);
    EXPECT_TRUE(samePixels(expected, result.Bitmap.Pixels, w, true));
  }
}

TEST_F(ImageJpeg, CmykLikeImageMagick) {
  auto file = make("cmyk.jpg", "-colorspace CMYK -quality 95");
  auto bytes = readBytes(file);
  // ImageMagick's own CMYK-to-sRGB conversion serves as the reference.
  testing::RefImage ref = testing::magickDecode(file, "-colorspace sRGB");
  JpegResult result = decodeJpeg(bytes.data(), bytes.size());
  ASSERT_EQ(result.Bitmap.Width, ref.Width);
  // The two conversions round differently; they agree within one step per channel.
  EXPECT_TRUE(samePixels(ref.Pixels, result.Bitmap.Pixels, ref.Width, false, 1));
}

TEST_F(ImageJpeg, BrokenDataKeepsWhatDecoded) {
  auto bytes = readBytes(make("broken.jpg", "-quality 85"));
  int w = 0, h = 0;
  std::vector<Pixel> full;
  ASSERT_TRUE(libjpegDecode(bytes, w, h, full));
  // Keeps the first two thirds of the file, so libjpeg runs out of data partway through.
  std::vector<uint8_t> truncated(bytes.begin(), bytes.begin() + std::ptrdiff_t(bytes.size() * 2 / 3));
  JpegResult result = decodeJpeg(truncated.data(), truncated.size());
  EXPECT_FALSE(result.Complete);
  EXPECT_FALSE(result.Warning.empty());
  // The bitmap keeps the declared height even when it is incomplete; only its top 8 rows are
  // compared with the full decode.
  ASSERT_EQ(result.Bitmap.Height, 45);
  std::vector<Pixel> top(full.begin(), full.begin() + 8 * w),
      decodedTop(result.Bitmap.Pixels.begin(), result.Bitmap.Pixels.begin() + 8 * w);
  EXPECT_TRUE(samePixels(top, decodedTop, w, true));

  // Garbage in the entropy-coded data after the header: a fatal error inside libjpeg comes back to us.
  auto corrupt = bytes;
  // Overwrites the second half, except the last two bytes, with the pattern i * 7 taken modulo
  // 256.
  for (size_t i = corrupt.size() / 2; i < corrupt.size() - 2; ++i) corrupt[i] = uint8_t(i * 7);
  // The call must come back on its own: a thrown exception or a process exit would fail the test.
  EXPECT_NO_FATAL_FAILURE(decodeJpeg(corrupt.data(), corrupt.size()));

  // Nothing usable at all.
  std::vector<uint8_t> header(bytes.begin(), bytes.begin() + 40);
  // 40 bytes give no usable picture, and neither does a start marker followed by 0x00. Both must
  // throw.
  EXPECT_THROW(decodeJpeg(header.data(), header.size()), EJpegError);
  std::vector<uint8_t> notJpeg = {0xFF, 0xD8, 0xFF, 0x00, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  EXPECT_THROW(decodeJpeg(notJpeg.data(), notJpeg.size()), EJpegError);
}

TEST_F(ImageJpeg, HostileSizeIsRefusedBeforeDecoding) {
  auto bytes = readBytes(make("small.jpg", "-quality 50"));
  // The SOF0 frame header holds the height and width right after its precision byte.
  for (size_t i = 0; i + 8 < bytes.size(); ++i)
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
      // Sets both the height and the width to 65535, far above the 1 << 20 = 1,048,576-pixel limit
      // passed below.
      bytes[i + 5] = 0xFF, bytes[i + 6] = 0xFF, bytes[i + 7] = 0xFF, bytes[i + 8] = 0xFF;
      break;
    }
  DecodeLimits limits;
  limits.MaxPixels = 1 << 20;
  EXPECT_THROW(decodeJpeg(bytes.data(), bytes.size(), limits), EJpegError);
}

// The frame header (SOF0 or SOF2) made to declare `width` x `height`.
void declareSize(std::vector<uint8_t>& bytes, uint16_t width, uint16_t height) {
  // The scan starts at 2 to skip the start-of-image marker and changes the first match only. The
  // frame header holds the marker (2 bytes), the length (2) and the precision (1), so the height
  // is at +5 and the width at +7, both big-endian.
  for (size_t i = 2; i + 8 < bytes.size(); ++i)
    if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC2)) {
      bytes[i + 5] = uint8_t(height >> 8), bytes[i + 6] = uint8_t(height);
      bytes[i + 7] = uint8_t(width >> 8), bytes[i + 8] = uint8_t(width);
      return;
    }
  ADD_FAILURE() << "no frame header";
}

// With the default limits, 8192 x 8192 = 67,108,864 pixels is accepted. One more row or column is
// refused, by the header reader and by the full decode alike.
TEST_F(ImageJpeg, PicturesBeyondTheLimitAreRefusedBeforeDecoding) {
  const auto baseline = readBytes(make("small.jpg", "-quality 50"));
  const auto progressive = readBytes(make("small_progressive.jpg", "-quality 50 -interlace JPEG"));
  struct Case {
    const char* name;
    const std::vector<uint8_t>& bytes;
    uint16_t w, h;
    bool refused;
  } cases[] = {
      {"baseline 16384 x 16384", baseline, 16384, 16384, true},
      {"progressive 16384 x 16384", progressive, 16384, 16384, true},
      {"baseline one row past 64 megapixels", baseline, 8192, 8193, true},
      {"progressive one column past 64 megapixels", progressive, 8193, 8192, true},
      {"baseline 64 megapixels", baseline, 8192, 8192, false},
      {"progressive 64 megapixels", progressive, 8192, 8192, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = c.bytes;
    declareSize(bytes, c.w, c.h);
    auto start = std::chrono::steady_clock::now();
    if (!c.refused) {
      // Accepted sizes are only checked through the header reader, which must report the declared
      // size unchanged.
      TImageSize size = readJpegHeader(bytes.data(), bytes.size());
      EXPECT_EQ(size.Width, c.w);
      EXPECT_EQ(size.Height, c.h);
      continue;
    }
    // Both entry points must throw the same message.
    for (bool decode : {false, true}) {
      try {
        if (decode) decodeJpeg(bytes.data(), bytes.size());
        else readJpegHeader(bytes.data(), bytes.size());
        ADD_FAILURE() << (decode ? "decoded" : "header accepted");
      } catch (const EJpegError& e) {
        EXPECT_STREQ(e.what(), "JPEG picture too large");
      }
    }
    // libjpeg filling the claimed gigabyte with grey would take seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  }
}

// The span of the last scan (its SOS segment and entropy-coded data) in a JPEG file.
std::pair<size_t, size_t> lastScan(const std::vector<uint8_t>& b) {
  // Walks the marker segments from just after the start-of-image marker. Each segment length
  // counts from after its two marker bytes. The walk stops at the end-of-image marker or at any
  // byte that does not start a marker, and it returns {0, 0} when no scan was found.
  std::pair<size_t, size_t> scan{0, 0};
  size_t i = 2;
  while (i + 3 < b.size() && b[i] == 0xFF && b[i + 1] != 0xD9) {
    const uint8_t marker = b[i + 1];
    size_t end = i + 2 + (size_t(b[i + 2]) << 8 | b[i + 3]);
    if (marker == 0xDA) {
      // A scan's entropy-coded data runs until a marker that is neither a stuffed FF 00 nor a
      // restart marker D0 to D7.
      while (end + 1 < b.size() && !(b[end] == 0xFF && b[end + 1] != 0 && (b[end + 1] < 0xD0 || b[end + 1] > 0xD7)))
        ++end;
      // Each later scan overwrites this, so the last one wins.
      scan = {i, end};
    }
    i = end;
  }
  return scan;
}

TEST_F(ImageJpeg, ScansRepeatedOverAndOverAreRefused) {
  // A flat progressive picture: its spectral scans are a few bytes each, and every repetition of one is
  // another pass over all the picture's coefficients.
  auto bytes = readBytes(make("flat.jpg", "-quality 90 -interlace JPEG", "-size 512x512 xc:gray50"));
  JpegResult valid = decodeJpeg(bytes.data(), bytes.size());
  EXPECT_TRUE(valid.Complete);
  auto [begin, end] = lastScan(bytes);
  ASSERT_LT(begin, end);
  // The file up to the end of its last scan, followed by 100 more copies of that scan and the
  // end-of-image marker, which makes 101 copies in all.
  std::vector<uint8_t> repeated(bytes.begin(), bytes.begin() + std::ptrdiff_t(end));
  for (int i = 0; i < 100; ++i)
    repeated.insert(repeated.end(), bytes.begin() + std::ptrdiff_t(begin), bytes.begin() + std::ptrdiff_t(end));
  repeated.insert(repeated.end(), {0xFF, 0xD9});
  try {
    decodeJpeg(repeated.data(), repeated.size());
    ADD_FAILURE() << "decoded";
  } catch (const EJpegError& e) {
    EXPECT_STREQ(e.what(), "JPEG picture has too many scans");
  }
}

}  // namespace
}  // namespace lumora::image
