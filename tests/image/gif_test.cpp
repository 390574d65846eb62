// GIF decoding and strip composition against giflib (decoding) and ImageMagick (composition of animations),
// reading the headers only, and frames that claim more than a page image may hold.

#include <gif_lib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <tuple>

#include "image_test_support.h"
#include "image/gif_decoder.h"
#include "image/gif_image.h"

namespace lumora::image {
namespace {

using testing::gifFixtures;
using testing::readBytes;
using testing::samePixels;

// The reference composition built from giflib, one entry per frame; every entry covers the whole
// logical screen in row-major order, so it can be compared directly with the decoder's full-screen
// frames and masks.
struct RefFrames {
  int Width = 0, Height = 0;
  std::vector<std::vector<Pixel>> Colors;         // composed frames
  std::vector<std::vector<uint8_t>> Transparent;  // 1 where the frame shows the background
};

// giflib decodes; frames are composed the way browsers do: disposal 1 keeps, 2 clears the frame's area to
// the background (transparent, when the GIF has transparency), 3 restores what was there before.
RefFrames giflibFrames(const std::filesystem::path& path) {
  RefFrames ref;
  int error = 0;
  // DGifSlurp loads every frame into SavedImages. If either call fails, the helper records a
  // non-fatal failure and returns an empty reference, and the frame-count assertion in the caller
  // then stops that fixture.
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif || DGifSlurp(gif) != GIF_OK) {
    ADD_FAILURE() << "giflib cannot read " << path;
    if (gif) DGifCloseFile(gif, &error);
    return ref;
  }
  // Frames are composed on the logical screen, not on the frames' own rectangles, so frame pixels
  // beyond the screen's right or bottom edge are dropped further down.
  const int w = gif->SWidth, h = gif->SHeight;
  ref.Width = w, ref.Height = h;
  // A first pass over every frame decides the background. If any frame has a transparent index,
  // the screen starts fully transparent and disposal 2 clears to transparent. Otherwise it starts
  // opaque black and disposal 2 changes nothing.
  bool anyTransparent = false;
  for (int i = 0; i < gif->ImageCount; ++i) {
    GraphicsControlBlock gcb;
    if (DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK && gcb.TransparentColor != NO_TRANSPARENT_COLOR)
      anyTransparent = true;
  }
  // The canvas colours start black in both cases. The clear bits all start at 1 only for a GIF
  // with transparency, so an opaque GIF never has a clear pixel.
  std::vector<Pixel> canvas(size_t(w * h), kBlack);
  std::vector<uint8_t> clear(size_t(w * h), anyTransparent ? 1 : 0);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    // The block is zero-initialised and set to have no transparent index before the call, whose
    // result is ignored. A frame whose call fails therefore still has defined values: disposal
    // zero and every index drawn.
    GraphicsControlBlock gcb{};
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif, i, &gcb);
    // A frame's local colour table takes precedence over the global one.
    const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    // Snapshots taken before this frame draws, which disposal 3 restores once the frame has been
    // recorded.
    auto savedCanvas = canvas;
    auto savedClear = clear;
    const GifImageDesc& d = image.ImageDesc;
    for (int y = 0; y < d.Height; ++y)
      for (int x = 0; x < d.Width; ++x) {
        // These are screen coordinates. Only the right and bottom edges are checked against the
        // screen.
        int sx = d.Left + x, sy = d.Top + y;
        if (sx >= w || sy >= h) continue;
        // RasterBits is the frame's own raster, with a row stride of the frame width rather than
        // the screen width.
        int index = image.RasterBits[y * d.Width + x];
        // A transparent index leaves both the colour and the clear bit underneath unchanged, so
        // the earlier content shows through.
        if (index == gcb.TransparentColor) continue;
        // An index past the end of the map draws black. For example, index 3 in a two-entry table
        // gives black.
        GifColorType c = index < map->ColorCount ? map->Colors[index] : GifColorType{0, 0, 0};
        canvas[size_t(sy * w + sx)] = makePixel(c.Red, c.Green, c.Blue);
        clear[size_t(sy * w + sx)] = 0;
      }
    // Each frame is recorded after drawing but before its disposal, so a disposal only changes
    // what the following frames start from.
    ref.Colors.push_back(canvas);
    ref.Transparent.push_back(clear);
    // Disposal 2 only resets the clear bits, and only when the GIF has transparency. The colours
    // under cleared pixels stay as they were but are hidden by the mask. On an opaque GIF the area
    // keeps its pixels, as the opaque disposal-2 test below expects.
    if (gcb.DisposalMode == DISPOSE_BACKGROUND && anyTransparent) {
      for (int y = d.Top; y < std::min(h, d.Top + d.Height); ++y)
        for (int x = d.Left; x < std::min(w, d.Left + d.Width); ++x) clear[size_t(y * w + x)] = 1;
    } else if (gcb.DisposalMode == DISPOSE_PREVIOUS) {
      // Disposal 3 puts back the colours and clear bits that were there before this frame drew.
      canvas = savedCanvas;
      clear = savedClear;
    }
  }
  DGifCloseFile(gif, &error);
  return ref;
}

// Reads a fixture and decodes it in full. The error text is only filled when the caller passes a
// string.
std::shared_ptr<TGIFImage> load(const std::string& name, std::string* error = nullptr) {
  auto bytes = readBytes(gifFixtures() / name);
  bool single = true;
  return CreateGifFromStream(bytes.data(), bytes.size(), single, {}, error);
}

// Checks the decoder against giflibFrames: the frame count, the screen size, and for each frame
// its composed pixels and transparency mask. The decoder's frames are numbered from 1.
void expectSameFrames(const std::filesystem::path& path) {
  SCOPED_TRACE(path.filename().string());
  RefFrames ref = giflibFrames(path);
  auto bytes = readBytes(path);
  bool single = true;
  std::string error;
  auto gif = CreateGifFromStream(bytes.data(), bytes.size(), single, {}, &error);
  // An ASSERT here only returns from this helper, so a test that loops over fixtures goes on to
  // the next fixture.
  ASSERT_TRUE(gif) << error;
  ASSERT_EQ(gif->FrameCount, int(ref.Colors.size()));
  ASSERT_EQ(gif->Width, ref.Width);
  ASSERT_EQ(gif->Height, ref.Height);
  for (int i = 0; i < gif->FrameCount; ++i) {
    SCOPED_TRACE("frame " + std::to_string(i + 1));
    EXPECT_TRUE(samePixels(ref.Colors[size_t(i)], gif->frameBitmap(i + 1).Pixels, ref.Width, false));
    auto mask = gif->frameMask(i + 1);
    // The mask uses the same layout as the reference, with 1 meaning transparent. A frame without
    // a mask must have no clear pixel in the reference.
    if (mask) EXPECT_EQ(mask->Bits, ref.Transparent[size_t(i)]);
    else EXPECT_EQ(std::count(ref.Transparent[size_t(i)].begin(), ref.Transparent[size_t(i)].end(), 1), 0);
  }
}

// Each fixture is compared with giflib frame by frame. The dispose*t and dispose*o fixtures differ
// in whether the GIF has a transparent index, which the disposal-2 test below relies on.
TEST(ImageGif, GeneratedFixturesMatchGiflib) {
  for (const char* name : {"static87.gif", "interlaced.gif", "fulltable.gif", "local.gif", "oversize.gif",
                           "tallinterlaced.gif", "dispose0t.gif", "dispose1t.gif", "dispose2t.gif", "dispose3t.gif",
                           "dispose0o.gif", "dispose1o.gif", "dispose3o.gif", "comment.gif"})
    expectSameFrames(gifFixtures() / name);
}

TEST(ImageGif, MagickFixturesMatchGiflib) {
  lumora::testing::TempDir dir;
  struct Case {
    const char* name;
    const char* command;
  } cases[] = {
      {"photo.gif", "-size 97x61 -seed 4 plasma: -colors 256"},
      {"photo_interlaced.gif", "-size 83x47 -seed 5 plasma: -colors 64 -interlace GIF"},
      {"anim.gif",
       "-size 40x30 -seed 6 plasma: -colors 32 \\( -size 40x30 -seed 7 plasma: -colors 16 \\) "
       "\\( -size 40x30 xc:none -fill red -draw 'circle 20,15 20,5' \\) -set dispose previous -loop 0"},
      {"anim_offsets.gif",
       "-dispose background -size 30x30 xc:none -fill blue -draw 'rectangle 2,2 12,12' "
       "\\( -size 8x8 xc:green -repage +15+15 \\) \\( -size 5x9 xc:yellow -repage +3+18 \\)"},
  };
  // Each case is generated by ImageMagick in a temporary directory and then compared with giflib.
  // A failing convert command stops the test.
  for (const Case& c : cases) {
    auto path = dir / c.name;
    ASSERT_EQ(testing::run(std::string("convert ") + c.command + " " + testing::quoted(path)), 0) << c.name;
    expectSameFrames(path);
  }
}

// ImageMagick composes transparent animations independently of both decoders: the shown pixels must agree.
TEST(ImageGif, TransparentAnimationsComposeLikeImageMagick) {
  // The transparent fixtures for disposals 0 to 3, checked against a third composition independent
  // of both giflib and the decoder.
  for (int disposal = 0; disposal < 4; ++disposal) {
    std::string name = "dispose" + std::to_string(disposal) + "t.gif";
    SCOPED_TRACE(name);
    auto gif = load(name);
    ASSERT_TRUE(gif);
    lumora::testing::TempDir dir;
    // With -coalesce, ImageMagick composes every frame onto the full screen. It writes 8-bit PAM
    // files numbered from f-0, while the decoder numbers frames from 1, hence i for the file and i
    // + 1 for the frame.
    ASSERT_EQ(testing::run("convert " + testing::quoted(gifFixtures() / name) + " -coalesce -depth 8 '" +
                           (dir / "f-%d.pam").string() + "'"),
              0);
    for (int i = 0; i < gif->FrameCount; ++i) {
      testing::RefImage ref;
      ASSERT_TRUE(testing::readPam(dir / ("f-" + std::to_string(i) + ".pam"), ref));
      // Masked pixels become alpha 0, which makes them comparable with ImageMagick's alpha
      // channel.
      TBitmap shown = applyMaskAsAlpha(gif->frameBitmap(i + 1), gif->frameMask(i + 1).get());
      for (size_t p = 0; p < ref.Pixels.size(); ++p) {
        if (pixelAlpha(ref.Pixels[p]) == 0) ref.Pixels[p] = 0;  // colour of invisible pixels does not matter
        if (pixelAlpha(shown.Pixels[p]) == 0) shown.Pixels[p] = 0;
      }
      // The pixel loop above walks ref.Pixels, so it relies on both images having the screen size.
      EXPECT_TRUE(samePixels(ref.Pixels, shown.Pixels, ref.Width, true)) << "frame " << i + 1;
    }
  }
}

TEST(ImageGif, DisposalTwoOnAnOpaqueGifDrawsOver) {
  auto gif = load("dispose2o.gif");
  ASSERT_TRUE(gif);
  EXPECT_FALSE(gif->Transparent);
  // An opaque GIF gets no mask for any frame.
  EXPECT_FALSE(gif->frameMask(3));
  // Frame 2 (the sprite at 4,3) has disposal 2; frame 3 still shows it.
  EXPECT_EQ(gif->frameBitmap(3).at(5, 4), gif->frameBitmap(2).at(5, 4));
  // The colour of the sprite that stays in place.
  EXPECT_EQ(gif->frameBitmap(3).at(5, 4), makePixel(40, 40, 40));
  // With transparency, the same area shows the background in frame 3.
  auto transparent = load("dispose2t.gif");
  ASSERT_TRUE(transparent);
  // In the transparent version, disposal 2 turns the sprite's area in frame 3 into background.
  // Frame 2 itself is recorded before its disposal and still shows the sprite.
  EXPECT_TRUE(transparent->frameMask(3)->transparentAt(5, 4));
  EXPECT_FALSE(transparent->frameMask(2)->transparentAt(5, 4));
}

TEST(ImageGif, FrameValuesDelaysAndLoops) {
  struct Case {
    const char* name;
    int iterations;
  } cases[] = {{"loop0.gif", 0}, {"loop2.gif", 3}, {"noloop.gif", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto gif = load(c.name);
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->Iterations, c.iterations);
    ASSERT_EQ(gif->FrameCount, 3);
    EXPECT_TRUE(gif->Animated);
    // Delays 0, 1 and 50 hundredths.
    EXPECT_EQ(gif->Frames[0].Delay, 30);
    EXPECT_EQ(gif->Frames[1].Delay, 30);
    EXPECT_EQ(gif->Frames[2].Delay, 500);
  }
  auto gif = load("local.gif");
  ASSERT_TRUE(gif);
  // The second frame of local.gif keeps its own offset and size rather than the screen's.
  EXPECT_EQ(gif->Frames[1].Left, 5);
  EXPECT_EQ(gif->Frames[1].Top, 3);
  EXPECT_EQ(gif->Frames[1].Width, 12);
  EXPECT_EQ(gif->Frames[1].Height, 9);
}

TEST(ImageGif, FrameTallerThanTheScreenIsCut) {
  auto gif = load("oversize.gif");
  ASSERT_TRUE(gif);
  // The frame record and its bitmap are both clipped to the screen height of 6 rows.
  EXPECT_EQ(gif->Frames[0].Height, 6);
  EXPECT_EQ(gif->frameBitmap(1).Height, 6);
}

TEST(ImageGif, ErrorsBeforeAndAfterTheFirstImage) {
  std::string error;
  // An error before any image has been read fails the whole load, and the error text names the
  // offending extension.
  EXPECT_FALSE(load("badext_first.gif", &error));
  EXPECT_EQ(error, "TGif: unknown extension: 0099");

  // An error after the first image keeps the frames read so far, as does a file that ends early.
  // The truncated file keeps one frame whose first pixel is still decoded green.
  auto later = load("badext_later.gif");
  ASSERT_TRUE(later);
  EXPECT_EQ(later->FrameCount, 2);

  auto truncated = load("truncated.gif");
  ASSERT_TRUE(truncated);
  EXPECT_EQ(truncated->FrameCount, 1);
  EXPECT_EQ(truncated->frameBitmap(1).at(0, 0), makePixel(0, 255, 0));
}

// Each case starts from static87.gif's bytes and must make ReadGif throw EGifError with exactly
// the listed text.
TEST(ImageGif, ReadErrorsCarryTheirTexts) {
  auto bytes = readBytes(gifFixtures() / "static87.gif");
  struct Case {
    const char* name;
    std::vector<uint8_t> data;
    const char* message;
  };
  std::vector<Case> cases;
  auto signature = bytes;
  // Bytes 3 and 4 hold the version digits of the signature; changing them makes a version the
  // reader rejects.
  signature[3] = '7', signature[4] = '7';
  cases.push_back({"signature", signature, "TGif: Invalid GIF Signature Code"});
  // The stream stops after 25 bytes, where a block is expected, so no image was found. The later
  // cases append their blocks at this same offset.
  cases.push_back({"no image", {bytes.begin(), bytes.begin() + 13 + 12}, "TGif: No Image Description"});
  auto noTable = bytes;
  noTable[10] &= 0x7F;  // the global table's bytes then read as blocks
  cases.push_back({"unknown block", noTable, "TGif: Unknown Graphics Operation Code"});
  std::vector<uint8_t> gce(bytes.begin(), bytes.begin() + 25);
  // A graphic control extension, introducer 0x21 and label 0xF9, whose block size must be 4 but is
  // 5 here.
  gce.insert(gce.end(), {0x21, 0xF9, 0x05, 0, 0, 0, 0, 0});
  cases.push_back({"control size", gce, "TGif: Invalid Extension Block Size"});
  std::vector<uint8_t> term(bytes.begin(), bytes.begin() + 25);
  // The block size is right, but the byte after its four data bytes, where the 0 terminator
  // belongs, is 7.
  term.insert(term.end(), {0x21, 0xF9, 0x04, 0, 0, 0, 0, 7});
  cases.push_back({"terminator", term, "TGif: Invalid Extension Block Terminator"});
  std::vector<uint8_t> zero(bytes.begin(), bytes.begin() + 25);
  // An image descriptor that declares a zero width.
  zero.insert(zero.end(), {0x2C, 0, 0, 0, 0, 0, 0, 4, 0, 0, 2, 0, 0x3B});
  cases.push_back({"zero size", zero, "TGif: Zero width or height"});
  std::vector<uint8_t> codeSize(bytes.begin(), bytes.begin() + 25);
  // The byte after the descriptor is the LZW minimum code size, here 12, which the reader refuses.
  codeSize.insert(codeSize.end(), {0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0, 12, 1, 0, 0, 0x3B});
  cases.push_back({"code size", codeSize, "TGif: Invalid LZW Code Size"});
  std::vector<uint8_t> lzw(bytes.begin(), bytes.begin() + 25);
  // Codes (3 bits): clear (4), root 1, then 7, beyond the next free entry (6).
  lzw.insert(lzw.end(), {0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0, 2, 2, 0xCC, 0x01, 0, 0x3B});
  cases.push_back({"lzw data", lzw, "TGif: Invalid LZW Data Format"});
  std::vector<uint8_t> eof(bytes.begin(), bytes.begin() + 25);
  // The first data sub-block claims 9 bytes, but only two follow before the data ends.
  eof.insert(eof.end(), {0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0, 2, 9, 1, 2});
  cases.push_back({"short block", eof, "TGif: Unexpected end of file"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      // A case that reads without throwing is a failure; its result is discarded.
      ReadGif(c.data.data(), c.data.size());
      ADD_FAILURE() << "read";
    } catch (const EGifError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(ImageGif, HostileScreenSizeFailsCleanly) {
  std::string error;
  EXPECT_FALSE(load("huge_screen.gif", &error));
  EXPECT_EQ(error, "TGif: Animated GIF too large");
  // Many frames of a screen that is fine once but not 2000 times.
  std::vector<uint8_t> data = {'G',  'I', 'F', '8', '9', 'a', 0x40, 0x1F, 0x40, 0x1F,
                               0x80, 0,   0,   0,   0,   0,   255,  255,  255};
  for (int i = 0; i < 2000; ++i) data.insert(data.end(), {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0});
  // 0x3B is the GIF trailer.
  data.push_back(0x3B);
  bool single = true;
  EXPECT_FALSE(CreateGifFromStream(data.data(), data.size(), single, {}, &error));
  EXPECT_EQ(error, "TGif: Animated GIF too large");
}

// A GIF89a with a `width` x `height` screen, a two-colour global table and `blocks` after it.
std::vector<uint8_t> gifFile(int width, int height, const std::vector<uint8_t>& blocks) {
  // Width and height are written little-endian in two bytes each, so values above 65535 lose their
  // high bits.
  std::vector<uint8_t> b = {'G',
                            'I',
                            'F',
                            '8',
                            '9',
                            'a',
                            uint8_t(width),
                            uint8_t(width >> 8),
                            uint8_t(height),
                            uint8_t(height >> 8),
                            0x80,
                            0,
                            0,
                            0,
                            0,
                            0,
                            255,
                            255,
                            255};
  // Appended byte by byte: GCC 12's -Warray-bounds misreads a range insert into this vector at -O2.
  std::copy(blocks.begin(), blocks.end(), std::back_inserter(b));
  // Every file built here ends with the 0x3B trailer.
  b.push_back(0x3B);
  return b;
}

// An image block of `width` x `height` at the origin whose data are the LZW codes `lzw` (code size 2).
std::vector<uint8_t> imageBlock(int width, int height, const std::vector<uint8_t>& lzw) {
  // The descriptor has no local table and is followed by code size 2. The codes are split into
  // sub-blocks of at most 255 bytes, each preceded by its length, then a zero-length terminator.
  // For example, 600 bytes give blocks of 255, 255 and 90, and empty codes give only the
  // terminator.
  std::vector<uint8_t> b = {
      0x2C, 0, 0, 0, 0, uint8_t(width), uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8), 0, 2};
  for (size_t at = 0; at < lzw.size(); at += 255) {
    size_t n = std::min<size_t>(255, lzw.size() - at);
    b.push_back(uint8_t(n));
    b.insert(b.end(), lzw.begin() + std::ptrdiff_t(at), lzw.begin() + std::ptrdiff_t(at + n));
  }
  b.push_back(0);
  return b;
}

// About `bytes` of LZW codes (code size 2) that expand as far as LZW can: every code names the longest
// string so far, so each byte stands for up to some 2700 pixels.
std::vector<uint8_t> expandingLzw(size_t bytes) {
  // Codes are packed least significant bit first into acc. put appends `size` bits and moves every
  // complete byte to out.
  std::vector<uint8_t> out;
  uint32_t acc = 0;
  int bits = 0;
  auto put = [&](int code, int size) {
    acc |= uint32_t(code) << bits;
    for (bits += size; bits >= 8; bits -= 8, acc >>= 8) out.push_back(uint8_t(acc));
  };
  // With code size 2, the clear code is 4, the end code is 5 and the first free entry is 6, and
  // codes start 3 bits wide.
  put(4, 3);  // clear
  put(0, 3);  // a root
  int next = 6, size = 3;
  while (out.size() < bytes) {
    put(next < 4096 ? next : 4095, size);  // the previous string and its own first colour, or the longest
    // The width grows by one bit when the next free entry reaches 1 << size, up to 12 bits. After
    // codes 6 and 7, next becomes 8 and codes widen to 4 bits. Once the table is full, next stays
    // at 4096 and 4095 is repeated.
    if (next < 4096 && ++next == (1 << size) && size < 12) ++size;
  }
  put(5, size);  // end
  // Leftover bits are flushed as a final partial byte.
  if (bits > 0) out.push_back(uint8_t(acc));
  return out;
}

// Each 8192 x 1024 frame declares 8,388,608 pixels. Eight of them, 67,108,864 pixels, are accepted
// and nine are refused, although the frames hold no pixel data and the screen is 1 x 1. The first
// case declares 65535 x 65535, about 4.29 billion.
TEST(ImageGif, FramesDeclaringMorePixelsThanTheLimitAreRefused) {
  // Pixels beyond a small screen are decoded and dropped: what a frame declares must count.
  std::vector<uint8_t> eightFrames, nineFrames;
  for (int i = 0; i < 8; ++i) {
    auto block = imageBlock(8192, 1024, {});
    eightFrames.insert(eightFrames.end(), block.begin(), block.end());
  }
  nineFrames = eightFrames;
  auto ninth = imageBlock(8192, 1024, {});
  nineFrames.insert(nineFrames.end(), ninth.begin(), ninth.end());
  struct Case {
    const char* name;
    std::vector<uint8_t> data;
    bool refused;
  } cases[] = {
      {"one frame of 65535 x 65535 on a 1 x 1 screen", gifFile(1, 1, imageBlock(65535, 65535, expandingLzw(64 << 10))),
       true},
      {"nine frames of 8 megapixels", gifFile(1, 1, nineFrames), true},
      {"eight frames of 8 megapixels", gifFile(1, 1, eightFrames), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto start = std::chrono::steady_clock::now();
    std::string error, headerError;
    bool single = true;
    auto gif = CreateGifFromStream(c.data.data(), c.data.size(), single, {}, &error);
    // The header-only reader must refuse the same inputs with the same text as the full decoder.
    auto headers = ReadGifHeaders(c.data.data(), c.data.size(), {}, &headerError);
    if (c.refused) {
      EXPECT_FALSE(gif);
      EXPECT_EQ(error, "TGif: Animated GIF too large");
      EXPECT_FALSE(headers);
      EXPECT_EQ(headerError, error);
      // Decoding the 170 million pixels the first one's data stands for would take seconds.
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    } else {
      ASSERT_TRUE(gif) << error;
      EXPECT_EQ(gif->FrameCount, 8);
      ASSERT_TRUE(headers) << headerError;
      EXPECT_EQ(headers->FrameCount, 8);
    }
  }
}

// Reading the headers only keeps what a full read keeps, frame by frame, or fails the same way.
TEST(ImageGif, HeadersTellWhatDecodingReads) {
  // Every fixture in the directory, plus three inputs built here.
  std::vector<std::pair<std::string, std::vector<uint8_t>>> inputs;
  for (const auto& entry : std::filesystem::directory_iterator(gifFixtures()))
    inputs.emplace_back(entry.path().filename().string(), readBytes(entry.path()));
  // Codes (3 bits): clear, root 1, end; in a bad frame clear, root 1, then 7 beyond the next free entry.
  auto good = imageBlock(2, 2, {0x4C, 0x01}), bad = imageBlock(2, 2, {0xCC, 0x01});
  std::vector<uint8_t> goodThenBad = good;
  goodThenBad.insert(goodThenBad.end(), bad.begin(), bad.end());
  inputs.emplace_back("bad codes in the first frame", gifFile(2, 2, bad));
  inputs.emplace_back("bad codes in the second frame", gifFile(2, 2, goodThenBad));
  // The codes keep expanding long after the 2 x 2 frame's four pixels are filled.
  inputs.emplace_back("codes past the frame's last pixel", gifFile(2, 2, imageBlock(2, 2, expandingLzw(300))));
  // Guards against an empty or missing fixture directory, which would leave only the three built
  // inputs.
  ASSERT_GT(inputs.size(), 10u);
  for (const auto& [name, bytes] : inputs) {
    SCOPED_TRACE(name);
    std::string error, headerError;
    bool single = true;
    auto gif = CreateGifFromStream(bytes.data(), bytes.size(), single, {}, &error);
    auto headers = ReadGifHeaders(bytes.data(), bytes.size(), {}, &headerError);
    // Either both readers succeed or both fail.
    ASSERT_EQ(bool(headers), bool(gif)) << error << headerError;
    if (!gif) {
      EXPECT_EQ(headerError, error);
      continue;
    }
    // A header read is never a strip.
    EXPECT_FALSE(headers->Strip);
    EXPECT_EQ(headers->FrameCount, gif->FrameCount);
    EXPECT_EQ(headers->Width, gif->Width);
    EXPECT_EQ(headers->Height, gif->Height);
    EXPECT_EQ(headers->Iterations, gif->Iterations);
    EXPECT_EQ(headers->Transparent, gif->Transparent);
    ASSERT_EQ(headers->Frames.size(), gif->Frames.size());
    for (size_t i = 0; i < gif->Frames.size(); ++i) {
      const TgfFrame &h = headers->Frames[i], &g = gif->Frames[i];
      // std::tie compares the six frame fields at once, and a mismatch prints both tuples.
      EXPECT_EQ(std::tie(h.Disposal, h.Left, h.Top, h.Width, h.Height, h.Delay),
                std::tie(g.Disposal, g.Left, g.Top, g.Width, g.Height, g.Delay))
          << "frame " << i + 1;
    }
  }
}

}  // namespace
}  // namespace lumora::image
