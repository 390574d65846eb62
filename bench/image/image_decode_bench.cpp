// PNG and GIF decoding: ours against libpng and giflib, on pictures generated here (photographs and
// screenshots of 1 to 4 megapixels, a large still GIF and an animated one).
// run:  image_decode_bench --benchmark_filter=Png   (pairs appear side by side: .../Ours and .../Libpng)

#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "image/gif_image.h"
#include "image/png_image.h"

using namespace lumora::image;

namespace {

// ---- Pictures ----

struct Rgba {
  // Size in pixels. The px vector holds exactly w*h*4 bytes, rows from top to bottom with no
  // padding, and every index below is computed as (y*w + x)*4 on that layout.
  int w, h;
  std::vector<uint8_t> px;  // RGBA
};

// Smooth shapes with grain, as a photograph has.
Rgba photo(int w, int h, uint32_t seed) {
  // The buffer starts zeroed, but the loop below writes all four bytes of every pixel.
  Rgba img{w, h, std::vector<uint8_t>(size_t(w) * size_t(h) * 4)};
  // The seed alone fixes the picture, so each case decodes the same bytes on every run. The grain
  // is Gaussian noise with a standard deviation of 6 levels.
  std::mt19937 rng(seed);
  std::normal_distribution<double> grain(0, 6);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double u = x / double(w), v = y / double(h);
      // Each channel follows its own smooth wave of the normalised position u, v in [0, 1). The
      // amplitudes are at most 90 around 128, so the base stays within 38..218 and only the
      // grain's tails are clamped.
      double base[3] = {128 + 90 * std::sin(6 * u + 2 * v), 128 + 80 * std::cos(5 * v - 3 * u * v),
                        128 + 70 * std::sin(9 * u * v + 1)};
      uint8_t* p = &img.px[(size_t(y) * size_t(w) + size_t(x)) * 4];
      // The clamp comes before the narrowing cast, which would otherwise wrap values below 0 or
      // above 255.
      for (int c = 0; c < 3; ++c) p[c] = uint8_t(std::clamp(base[c] + grain(rng), 0.0, 255.0));
      // Alpha rises from 200 at the left edge to just under 255 at the right, so the RGBA case
      // carries an alpha channel that is not constant.
      p[3] = uint8_t(200 + 55 * u);
    }
  return img;
}

// Flat panels, borders and rows of small glyphs, as a screenshot has.
Rgba screenshot(int w, int h, uint32_t seed) {
  // Every byte starts at 255, a white opaque background. fill writes only RGB, so alpha stays 255
  // everywhere.
  Rgba img{w, h, std::vector<uint8_t>(size_t(w) * size_t(h) * 4, 255)};
  std::mt19937 rng(seed);
  auto fill = [&](int x0, int y0, int x1, int y1, uint8_t r, uint8_t g, uint8_t b) {
    // Clips the half-open rectangle [x0, x1) x [y0, y1) to the picture, so callers may pass edges
    // outside it.
    for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(w, x1); ++x) {
        uint8_t* p = &img.px[(size_t(y) * size_t(w) + size_t(x)) * 4];
        p[0] = r, p[1] = g, p[2] = b;
      }
  };
  // A dark title bar over the top 32 rows, then a light side panel 220 pixels wide below it.
  fill(0, 0, w, 32, 40, 60, 110);
  fill(0, 32, 220, h, 235, 235, 240);
  // Glyph lines run every 18 pixels from y = 50, with cells 8 pixels wide from x = 240. At 1920
  // wide that gives (1920 - 260) / 8 = 207 cells a line.
  for (int line = 0; line * 18 + 50 < h; ++line)
    for (int glyph = 0; glyph < (w - 260) / 8; ++glyph) {
      // About one cell in seven is left empty, like the gaps between words.
      if (rng() % 7 == 0) continue;
      uint32_t bits = rng();
      // The low 20 bits of one random word light a 5 x 4 grid of dots. Bit k sets column k % 5 and
      // row k / 5, each dot 1 pixel wide and 3 tall. For example, k = 7 lands at x offset 2, y
      // offset 3.
      for (int k = 0; k < 20; ++k)
        if (bits >> k & 1)
          fill(240 + glyph * 8 + k % 5, 50 + line * 18 + k / 5 * 3, 240 + glyph * 8 + k % 5 + 1,
               50 + line * 18 + k / 5 * 3 + 3, 20, 20, 30);
    }
  return img;
}

std::vector<uint8_t> encodePng(const Rgba& img, bool alpha) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // The file is collected into out instead of being written to disk. The capture-less lambda
  // converts to libpng's plain function pointer and reaches out through the I/O pointer. No flush
  // function is passed.
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, size_t n) {
        auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
        v->insert(v->end(), data, data + n);
      },
      nullptr);
  // 8 bits per channel, not interlaced, with RGB or RGBA chosen by alpha.
  png_set_IHDR(png, info, png_uint_32(img.w), png_uint_32(img.h), 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // The row is sized for four channels. For RGB only the first w*3 bytes are filled and written.
  std::vector<uint8_t> row(size_t(img.w) * 4);
  for (int y = 0; y < img.h; ++y) {
    const uint8_t* src = &img.px[size_t(y) * size_t(img.w) * 4];
    if (alpha) {
      std::memcpy(row.data(), src, row.size());
    } else {
      // Drops each pixel's alpha byte, packing 4-byte source pixels into 3-byte rows.
      for (int x = 0; x < img.w; ++x) std::memcpy(&row[size_t(x) * 3], src + 4 * x, 3);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// libpng's decoding to the same 8-bit RGBA pixels our decoder produces.
void libpngDecode(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  struct Src {
    const std::vector<uint8_t>* b;
    size_t pos;
  } src{&bytes, 0};
  // Reads the vector sequentially with no bounds check. It is only given complete files made by
  // encodePng.
  png_set_read_fn(png, &src, [](png_structp p, png_bytep data, size_t n) {
    auto* s = static_cast<Src*>(png_get_io_ptr(p));
    std::memcpy(data, s->b->data() + s->pos, n);
    s->pos += n;
  });
  png_read_info(png, info);
  // These transforms turn any input into 8-bit RGBA: palettes and low depths are expanded, 16 bits
  // are cut to 8, grey becomes RGB, and opaque alpha is added when there is none.
  // png_read_update_info must follow them so the rows come out transformed.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  size_t w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  // Four bytes per pixel after the transforms. The resize allocates because each iteration passes
  // a new vector.
  out.resize(w * h * 4);
  // Each row is decoded straight into its place in out, w*4 bytes apart.
  for (size_t y = 0; y < h; ++y) png_read_row(png, &out[y * w * 4], nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
}

struct PngCase {
  const char* name;
  std::vector<uint8_t> bytes;
  size_t pixels;
};

// Built on the first call and kept for the process, so the encoding stays outside every timed
// loop. Indices 0..3 match DenseRange(0, 3) below.
const std::vector<PngCase>& pngCases() {
  static const std::vector<PngCase> cases = [] {
    std::vector<PngCase> c;
    Rgba p1 = photo(1280, 960, 1), p2 = photo(2048, 1536, 2), s1 = screenshot(1920, 1080, 3),
         s2 = screenshot(2560, 1440, 4);
    // The pixel count feeds the items rate. For example, 2048 x 1536 = 3,145,728, the 3.1MP of the
    // second name.
    c.push_back({"photo_1.2MP_rgb", encodePng(p1, false), size_t(p1.w * p1.h)});
    c.push_back({"photo_3.1MP_rgba", encodePng(p2, true), size_t(p2.w * p2.h)});
    c.push_back({"screen_2.1MP_rgb", encodePng(s1, false), size_t(s1.w * s1.h)});
    c.push_back({"screen_3.7MP_rgb", encodePng(s2, false), size_t(s2.w * s2.h)});
    return c;
  }();
  return cases;
}

void BM_Png_Ours(benchmark::State& state) {
  const PngCase& c = pngCases()[size_t(state.range(0))];
  state.SetLabel(c.name);
  for (auto _ : state) {
    TPNGImage png;
    // A fresh decoder each iteration, so its bitmap allocation is timed, as libpng's new vector
    // is.
    png.LoadFromStream(c.bytes.data(), c.bytes.size());
    // Passing the pixel data to DoNotOptimize keeps the decode from being optimised away.
    benchmark::DoNotOptimize(png.Bitmap().Pixels.data());
  }
  // Items are pixels, so both members of a pair report pixels a second on the same case.
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(c.pixels));
}

void BM_Png_Libpng(benchmark::State& state) {
  const PngCase& c = pngCases()[size_t(state.range(0))];
  state.SetLabel(c.name);
  for (auto _ : state) {
    std::vector<uint8_t> out;  // a new picture each time, as ours makes
    libpngDecode(c.bytes, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(c.pixels));
}

// ---- GIF ----

std::vector<uint8_t> encodeGif(int w, int h, int frames, uint32_t seed) {
  std::vector<uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(
      &out,
      [](GifFileType* g, const GifByteType* data, int n) {
        auto* v = static_cast<std::vector<uint8_t>*>(g->UserData);
        v->insert(v->end(), data, data + n);
        // Returning n reports every byte as written.
        return n;
      },
      &error);
  GifColorType colors[256];
  // A fixed 256-entry palette, one colour per index, used as the global map.
  for (int i = 0; i < 256; ++i) colors[i] = {GifByteType(i), GifByteType(255 - i), GifByteType((i * 7) & 255)};
  ColorMapObject* map = GifMakeMapObject(256, colors);
  // GIF89 is required because each frame carries a graphics control extension. The screen is w x
  // h, with colour resolution 8 and background index 0.
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, w, h, 8, 0, map);
  std::mt19937 rng(seed);
  std::vector<GifPixelType> line(static_cast<size_t>(w));
  for (int f = 0; f < frames; ++f) {
    // Disposal 0, no user input, a delay of 5 hundredths of a second, and no transparent colour.
    GraphicsControlBlock gcb{0, false, 5, NO_TRANSPARENT_COLOR};
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
    // Every frame covers the whole screen from 0,0, is not interlaced, and uses the global map.
    EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // The wave shifts 7 pixels per frame, so consecutive frames differ. Up to 4 levels of
        // noise either way are added before clamping.
        double v = 128 + 100 * std::sin((x + 7 * f) / 37.0) * std::cos(y / 23.0);
        line[size_t(x)] = GifPixelType(std::clamp(v + int(rng() % 9) - 4, 0.0, 255.0));
      }
      EGifPutLine(gif, line.data(), w);
    }
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

struct GifCase {
  const char* name;
  std::vector<uint8_t> bytes;
};

// Two cases, matching DenseRange(0, 1) below.
const std::vector<GifCase>& gifCases() {
  static const std::vector<GifCase> cases = {
      {"still_1.3MP", encodeGif(1400, 900, 1, 5)},
      {"anim_12x0.12MP", encodeGif(400, 300, 12, 6)},
  };
  return cases;
}

void BM_Gif_Ours(benchmark::State& state) {
  const GifCase& c = gifCases()[size_t(state.range(0))];
  state.SetLabel(c.name);
  for (auto _ : state) {
    bool single = true;
    auto gif = CreateGifFromStream(c.bytes.data(), c.bytes.size(), single);
    // Passing the composed strip to DoNotOptimize keeps the decode from being optimised away.
    benchmark::DoNotOptimize(gif->Strip.get());
  }
}

// giflib's decoding followed by the same work of ours: every frame composed into a 32-bit strip.
void BM_Gif_Giflib(benchmark::State& state) {
  const GifCase& c = gifCases()[size_t(state.range(0))];
  state.SetLabel(c.name);
  for (auto _ : state) {
    // The read position is local to each iteration, so every pass starts at byte 0.
    struct Src {
      const std::vector<uint8_t>* b;
      size_t pos;
    } src{&c.bytes, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(
        &src,
        [](GifFileType* g, GifByteType* data, int n) {
          auto* s = static_cast<Src*>(g->UserData);
          // Copies at most what is left and returns that count, so a read past the end gets a
          // short count rather than bytes beyond the vector.
          size_t k = std::min(size_t(n), s->b->size() - s->pos);
          std::memcpy(data, s->b->data() + s->pos, k);
          s->pos += k;
          return int(k);
        },
        &error);
    // Reads all frames into SavedImages at once.
    DGifSlurp(gif);
    const size_t w = size_t(gif->SWidth), h = size_t(gif->SHeight), n = size_t(gif->ImageCount);
    // Frames sit side by side: the strip is w*n pixels wide and h tall.
    std::vector<uint32_t> strip(w * n * h);
    for (size_t i = 0; i < n; ++i) {
      const SavedImage& img = gif->SavedImages[i];
      // A frame's local colour map wins over the global one.
      const ColorMapObject* map = img.ImageDesc.ColorMap ? img.ImageDesc.ColorMap : gif->SColorMap;
      for (size_t y = 0; y < size_t(img.ImageDesc.Height); ++y)
        for (size_t x = 0; x < size_t(img.ImageDesc.Width); ++x) {
          const GifColorType& col = map->Colors[img.RasterBits[y * size_t(img.ImageDesc.Width) + x]];
          // Pixel (x, y) of frame i goes to row y+Top and column i*w + x + Left. For example, in
          // the 400 x 300 x 12 case the strip is 4800 wide, and frame 2's pixel (5, 1) lands at
          // 4800 + 800 + 5 = 5605. Alpha is opaque in the top byte, then red, green, blue.
          strip[(y + size_t(img.ImageDesc.Top)) * w * n + i * w + x + size_t(img.ImageDesc.Left)] =
              0xFF000000u | uint32_t(col.Red) << 16 | uint32_t(col.Green) << 8 | col.Blue;
        }
    }
    benchmark::DoNotOptimize(strip.data());
    // Closing inside the loop times the freeing of what DGifSlurp allocated.
    DGifCloseFile(gif, &error);
  }
}

}  // namespace

// Each index in the range is one case, so .../Ours and .../Libpng with the same index decode the
// same bytes.
BENCHMARK(BM_Png_Ours)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Png_Libpng)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gif_Ours)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gif_Giflib)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
