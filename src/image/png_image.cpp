/*
 * Decodes a PNG byte buffer into a TBitmap in two stages. readHeaders clears earlier state, checks
 * the signature, and has readChunks walk and CRC-check every chunk into ChunkRefs, which point
 * into the caller's buffer. It then validates IHDR, takes gamma, palette and tRNS from the chunks
 * before the first IDAT, and refuses headers that claim more raw data than the compressed data
 * could hold. decodeImage then inflates the IDAT bodies one row at a time through IdatReader,
 * reverses each row's filter using two alternating row buffers, and turns samples into pixels with
 * a prebuilt SampleColors. Adam7 pass rows are scattered into the bitmap by column.
 */
#include "image/png_image.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lumora::image {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Packs four characters big-endian with the first in the top byte, so the value equals be32 of the
// type field as stored in the file.
constexpr uint32_t tag(const char (&s)[5]) {
  return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
         uint32_t(uint8_t(s[3]));
}
constexpr uint32_t kIHDR = tag("IHDR"), kIDAT = tag("IDAT"), kIEND = tag("IEND"), kPLTE = tag("PLTE"),
                   kGAMA = tag("gAMA"), kTEXT = tag("tEXt"), kTRNS = tag("tRNS");

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint32_t be16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }

// Only these seven types count as known; readChunks refuses any other type whose critical bit is
// set.
bool registered(uint32_t type) {
  return type == kIHDR || type == kIDAT || type == kIEND || type == kPLTE || type == kGAMA || type == kTEXT ||
         type == kTRNS;
}

std::string typeName(uint32_t type) { return {char(type >> 24), char(type >> 16), char(type >> 8), char(type)}; }

[[noreturn]] void fail(const char* text) { throw EPNGImageException(text); }

// Deflate cannot expand data by more than about 1032 times; a header that claims more pixels than its
// image data can possibly hold is rejected before anything is allocated for it.
constexpr uint64_t kMaxInflateRatio = 1100;

// Start column and row of a pass and its column and row step; kSinglePass visits every pixel once.
struct Pass {
  uint32_t x0, y0, dx, dy;
};
constexpr Pass kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
constexpr Pass kSinglePass[1] = {{0, 0, 1, 1}};

// Counts the positions start, start+step, … below size; for example size 10, start 4, step 8 gives
// (10-4+7)/8 = 1 (column 4 only), and start 4 in a size of 3 gives 0.
uint32_t passExtent(uint32_t size, uint32_t start, uint32_t step) {
  return size > start ? (size - start + step - 1) / step : 0;
}

// The predictor in the form that compiles to conditional moves: pa = |b - c|, pb = |a - c|, pc = |a + b - 2c|.
inline uint8_t paeth(uint8_t a, uint8_t b, uint8_t c) {
  // Ties go to a, then b, because both comparisons are strict; for a=10, b=20, c=15 the distances
  // are 5, 5 and 0, so c is chosen.
  int p = int(b) - int(c), q = int(a) - int(c);
  int pa = std::abs(p), pb = std::abs(q), pc = std::abs(p + q);
  int best = a;
  if (pb < pa) pa = pb, best = b;
  if (pc < pa) best = c;
  return uint8_t(best);
}

// Reverses filter types 0 to 4 in place over the row without its filter byte; bytes in the first
// bpp positions have no left neighbour and take zero there, and prev is all zeros for a pass's
// first row.
void unfilter(uint8_t filter, uint8_t* cur, const uint8_t* prev, size_t n, size_t bpp) {
  switch (filter) {
    case 0: return;
    case 1:
      for (size_t i = bpp; i < n; ++i) cur[i] = uint8_t(cur[i] + cur[i - bpp]);
      return;
    case 2:
      for (size_t i = 0; i < n; ++i) cur[i] = uint8_t(cur[i] + prev[i]);
      return;
    case 3:
      for (size_t i = 0; i < bpp && i < n; ++i) cur[i] = uint8_t(cur[i] + (prev[i] >> 1));
      for (size_t i = bpp; i < n; ++i) cur[i] = uint8_t(cur[i] + ((unsigned(cur[i - bpp]) + prev[i]) >> 1));
      return;
    case 4:
      for (size_t i = 0; i < bpp && i < n; ++i) cur[i] = uint8_t(cur[i] + prev[i]);
      for (size_t i = bpp; i < n; ++i) cur[i] = uint8_t(cur[i] + paeth(cur[i - bpp], prev[i], prev[i - bpp]));
      return;
    default: fail(kPngUnknownFilter);
  }
}

// What turns a row's samples into pixels: the header values, and the colour of every sample value for grey
// and palette images with gamma and tRNS applied.
struct SampleColors {
  // g is the gamma table, or the identity; lut holds the pixel for each grey level or palette
  // index; trnsGrey16 is -1 when there is no 16-bit transparent grey; trnsRgb holds the raw 16-bit
  // key colour.
  int colorType = 0, bitDepth = 0;
  bool hasGamma = false;
  std::array<uint8_t, 256> g{};
  std::array<Pixel, 256> lut{};
  bool hasAlpha = false;
  int trnsGrey16 = -1;
  uint32_t trnsRgb[3] = {0, 0, 0};
  bool trnsRgbSet = false;
};

void setGreyColors(SampleColors& c, const std::vector<uint8_t>& trns) {
  // Below 8 bits there are 2^depth levels spread over 0..255, so depth 2 maps k=1 to 85 and k=3 to
  // 255; at 8 and 16 bits the table is indexed by the (high) byte.
  int entries = c.bitDepth >= 8 ? 256 : 1 << c.bitDepth;
  for (int k = 0; k < entries; ++k) {
    uint8_t v = c.g[size_t(k * 255 / (entries - 1))];
    c.lut[size_t(k)] = makePixel(v, v, v);
  }
  // Grey tRNS is one 16-bit value: at 16 bits it is compared in full per pixel, otherwise it
  // clears the alpha of that one table entry, and a value past the table is ignored although
  // hasAlpha is still set.
  if (c.colorType == 0 && trns.size() >= 2) {
    uint32_t t = be16(trns.data());
    c.hasAlpha = true;
    if (c.bitDepth == 16) c.trnsGrey16 = int(t);
    else if (t < uint32_t(entries)) c.lut[t] &= 0x00FFFFFFu;
  }
}

SampleColors makeSampleColors(int colorType, int bitDepth, const std::array<uint8_t, 256>* gamma,
                              const std::vector<uint8_t>& palette, const std::vector<uint8_t>& trns) {
  SampleColors c;
  c.colorType = colorType;
  c.bitDepth = bitDepth;
  c.hasGamma = gamma != nullptr;
  for (int i = 0; i < 256; ++i) c.g[size_t(i)] = gamma ? (*gamma)[size_t(i)] : uint8_t(i);
  // Palette indices past the end of the palette read this default.
  c.lut.fill(makePixel(0, 0, 0));
  c.hasAlpha = colorType == 4 || colorType == 6;
  if (colorType == 0 || colorType == 4) {
    setGreyColors(c, trns);
  } else if (colorType == 3) {
    // At most 256 entries are used; readHeaders has already required a whole number of RGB
    // triples.
    size_t entries = std::min<size_t>(256, palette.size() / 3);
    for (size_t k = 0; k < entries; ++k) {
      // A tRNS chunk shorter than the palette leaves the remaining entries fully opaque.
      uint8_t a = k < trns.size() ? trns[k] : 255;
      c.lut[k] = makePixel(c.g[palette[3 * k]], c.g[palette[3 * k + 1]], c.g[palette[3 * k + 2]], a);
    }
    if (!trns.empty()) c.hasAlpha = true;
  } else if (colorType == 2 && trns.size() >= 6) {
    c.trnsRgb[0] = be16(trns.data());
    c.trnsRgb[1] = be16(trns.data() + 2);
    c.trnsRgb[2] = be16(trns.data() + 4);
    c.trnsRgbSet = true;
    c.hasAlpha = true;
  }
  return c;
}

// Grey and palette samples, looked up.
void indexedRow(const SampleColors& c, const uint8_t* s, uint32_t pw, Pixel* out) {
  // Samples are packed most significant first: at depth 2, pixel 5 starts at bit 10, so it is byte
  // 1 shifted right by 8-2-2 = 4 and masked with 3.
  if (c.bitDepth < 8) {
    const int depth = c.bitDepth;
    const unsigned mask = (1u << depth) - 1;
    for (uint32_t i = 0; i < pw; ++i) {
      size_t bit = size_t(i) * size_t(depth);
      out[i] = c.lut[(s[bit >> 3] >> (8 - depth - (bit & 7))) & mask];
    }
  } else if (c.bitDepth == 8) {
    for (uint32_t i = 0; i < pw; ++i) out[i] = c.lut[s[i]];
  } else {
    // Colour comes from the high byte, but the transparency test compares the full 16-bit sample.
    for (uint32_t i = 0; i < pw; ++i) {
      Pixel px = c.lut[s[2 * i]];
      if (c.trnsGrey16 >= 0 && int(be16(s + 2 * i)) == c.trnsGrey16) px &= 0x00FFFFFFu;
      out[i] = px;
    }
  }
}

void greyAlphaRow(const SampleColors& c, const uint8_t* s, uint32_t pw, Pixel* out) {
  // 8-bit rows hold grey and alpha in two bytes; 16-bit rows use four, with the alpha high byte at
  // offset 2; grey still goes through lut, so gamma applies and alpha does not.
  const size_t step = c.bitDepth == 8 ? 2 : 4, alpha = c.bitDepth == 8 ? 1 : 2;
  for (uint32_t i = 0; i < pw; ++i) out[i] = (c.lut[s[i * step]] & 0x00FFFFFFu) | (Pixel(s[i * step + alpha]) << 24);
}

void rgbRow(const SampleColors& c, const uint8_t* s, uint32_t pw, Pixel* out) {
  const auto& g = c.g;
  const auto& trnsRgb = c.trnsRgb;
  // Fast path: with no gamma and no key colour, samples go straight to pixels.
  if (c.bitDepth == 8 && !c.hasGamma && !c.trnsRgbSet) {
    for (uint32_t i = 0; i < pw; ++i) {
      const uint8_t* q = s + 3 * i;
      out[i] = makePixel(q[0], q[1], q[2]);
    }
  } else if (c.bitDepth == 8) {
    for (uint32_t i = 0; i < pw; ++i) {
      const uint8_t* q = s + 3 * i;
      // The 8-bit bytes are compared with the stored 16-bit key, so only key values below 256 can
      // ever match.
      uint8_t a = c.trnsRgbSet && q[0] == trnsRgb[0] && q[1] == trnsRgb[1] && q[2] == trnsRgb[2] ? 0 : 255;
      out[i] = makePixel(g[q[0]], g[q[1]], g[q[2]], a);
    }
  } else {
    for (uint32_t i = 0; i < pw; ++i) {
      const uint8_t* q = s + 6 * i;
      uint8_t a =
          c.trnsRgbSet && be16(q) == trnsRgb[0] && be16(q + 2) == trnsRgb[1] && be16(q + 4) == trnsRgb[2] ? 0 : 255;
      out[i] = makePixel(g[q[0]], g[q[2]], g[q[4]], a);
    }
  }
}

void rgbaRow(const SampleColors& c, const uint8_t* s, uint32_t pw, Pixel* out) {
  const auto& g = c.g;
  // Alpha is never gamma-corrected; 16-bit rows use the high byte of each sample.
  if (c.bitDepth == 8 && !c.hasGamma) {
    for (uint32_t i = 0; i < pw; ++i) {
      const uint8_t* q = s + 4 * i;
      out[i] = makePixel(q[0], q[1], q[2], q[3]);
    }
  } else if (c.bitDepth == 8) {
    for (uint32_t i = 0; i < pw; ++i) {
      const uint8_t* q = s + 4 * i;
      out[i] = makePixel(g[q[0]], g[q[1]], g[q[2]], q[3]);
    }
  } else {
    for (uint32_t i = 0; i < pw; ++i) {
      const uint8_t* q = s + 8 * i;
      out[i] = makePixel(g[q[0]], g[q[2]], g[q[4]], q[6]);
    }
  }
}

// The `pw` pixels of one unfiltered row.
void convertRow(const SampleColors& c, const uint8_t* s, uint32_t pw, Pixel* out) {
  // Grey and palette share the lookup path; every other type lands in rgbaRow, which readHeader
  // leaves as type 6 only.
  if (c.colorType == 0 || c.colorType == 3) {
    indexedRow(c, s, pw, out);
  } else if (c.colorType == 4) {
    greyAlphaRow(c, s, pw, out);
  } else if (c.colorType == 2) {
    rgbRow(c, s, pw, out);
  } else {
    rgbaRow(c, s, pw, out);
  }
}

// Feeds the joined IDAT chunks to zlib one row at a time.
class IdatReader {
 public:
  // Keeps references to both vectors, so they must outlive the reader; a failed inflateInit is
  // reported as std::bad_alloc.
  IdatReader(const std::vector<const uint8_t*>& data, const std::vector<uint32_t>& sizes) : data_(data), sizes_(sizes) {
    std::memset(&z_, 0, sizeof z_);
    if (inflateInit(&z_) != Z_OK) throw std::bad_alloc();
  }
  ~IdatReader() { inflateEnd(&z_); }
  IdatReader(const IdatReader&) = delete;
  IdatReader& operator=(const IdatReader&) = delete;

  // Fills exactly n bytes, moving to the next IDAT body whenever zlib's input runs dry, so empty
  // IDAT chunks are skipped; running out of chunks is corrupt data.
  void read(uint8_t* out, size_t n) {
    z_.next_out = out;
    z_.avail_out = uInt(n);
    while (z_.avail_out > 0) {
      if (z_.avail_in == 0) {
        if (next_ >= data_.size()) fail(kPngCorruptedData);
        z_.next_in = const_cast<Bytef*>(data_[next_]);
        z_.avail_in = sizes_[next_];
        ++next_;
        continue;
      }
      int rc = inflate(&z_, Z_NO_FLUSH);
      // The stream ending while this row still wants bytes means the image data is too short.
      if (rc == Z_STREAM_END) {
        if (z_.avail_out > 0) fail(kPngCorruptedData);
        break;
      }
      if (rc != Z_OK) fail(kPngCorruptedData);
    }
  }

 private:
  z_stream z_;
  const std::vector<const uint8_t*>& data_;
  const std::vector<uint32_t>& sizes_;
  size_t next_ = 0;
};

}  // namespace

// The exception message carries a fixed heading; text_ keeps the bare text.
EPNGImageException::EPNGImageException(const std::string& text)
    : std::runtime_error("Portable Network Graphics format handler error\r\n\r\n" + text), text_(text) {}

// gAMA stores gamma times 100000 and the exponent is 1/(gamma × 2.2): 45455 gives an exponent near
// 1 (almost identity), while 100000 gives 1/2.2, mapping 64 to about 136.
std::array<uint8_t, 256> pngGammaTable(uint32_t gamma) {
  std::array<uint8_t, 256> table{};
  double exponent = 1.0 / (double(gamma) / 100000.0 * 2.2);
  for (int i = 0; i < 256; ++i) {
    double v = std::round(255.0 * std::pow(i / 255.0, exponent));
    table[size_t(i)] = uint8_t(std::clamp(v, 0.0, 255.0));
  }
  return table;
}

// Where several inputs give one output, the last input wins; outputs no input reaches stay 0.
std::array<uint8_t, 256> pngInverseGammaTable(const std::array<uint8_t, 256>& correction) {
  std::array<uint8_t, 256> inverse{};
  for (int i = 0; i < 256; ++i) inverse[correction[size_t(i)]] = uint8_t(i);
  return inverse;
}

// Runs every header and chunk check without inflating anything; the chunk references are dropped.
void TPNGImage::ReadHeader(const uint8_t* data, size_t size, const DecodeLimits& limits) {
  std::vector<ChunkRef> refs;
  readHeaders(data, size, limits, refs);
}

// On any decoding failure the half-written bitmap is cleared before rethrowing; header fields and
// chunks_ keep what readHeaders found.
void TPNGImage::LoadFromStream(const uint8_t* data, size_t size, const DecodeLimits& limits) {
  std::vector<ChunkRef> refs;
  const size_t firstIdat = readHeaders(data, size, limits, refs);
  try {
    decodeImage(refs, firstIdat);
  } catch (...) {
    bitmap_ = TBitmap();
    throw;
  }
}

size_t TPNGImage::readHeaders(const uint8_t* data, size_t size, const DecodeLimits& limits,
                              std::vector<ChunkRef>& refs) {
  // Reset first so that a failed load never leaves an earlier image's palette, gamma or chunks
  // behind.
  bitmap_ = TBitmap();
  chunks_.clear();
  palette_.clear();
  trns_.clear();
  hasGamma_ = false;
  width_ = height_ = 0;
  bitDepth_ = colorType_ = interlace_ = 0;

  if (size < 8 || std::memcmp(data, kSignature, 8) != 0) fail(kPngInvalidHeader);
  readChunks(data, size, refs);
  // IHDR must be the first chunk and at least one IDAT must follow.
  if (refs.empty() || refs[0].type != kIHDR) fail(kPngNoIhdr);
  auto idat = std::find_if(refs.begin(), refs.end(), [](const ChunkRef& c) { return c.type == kIDAT; });
  if (idat == refs.end()) fail(kPngNoData);
  const size_t firstIdat = size_t(idat - refs.begin());
  readHeader(refs[0], limits);

  // The chunks before the image data set up its decoding.
  for (size_t i = 1; i < firstIdat; ++i) {
    // Only chunks before the first IDAT are read here; a repeated chunk replaces the earlier one,
    // and a gAMA shorter than 4 bytes is ignored.
    const ChunkRef& c = refs[i];
    if (c.type == kGAMA && c.length >= 4) {
      uint32_t g = be32(c.data);
      // A gamma of 0 would divide by zero; such a chunk says nothing usable.
      if (g != 0) {
        hasGamma_ = true;
        gamma_ = pngGammaTable(g);
        inverseGamma_ = pngInverseGammaTable(gamma_);
      }
    } else if (c.type == kPLTE) {
      palette_.assign(c.data, c.data + c.length);
    } else if (c.type == kTRNS) {
      trns_.assign(c.data, c.data + c.length);
    }
  }
  if (colorType_ == 3) {
    if (palette_.empty()) fail(kPngMissingPalette);
    if (palette_.size() % 3 != 0) fail(kPngInvalidPalette);
  }

  // Counts every IDAT from the first one on, matching what decodeImage feeds to zlib.
  uint64_t idatTotal = 0;
  for (size_t i = firstIdat; i < refs.size(); ++i)
    if (refs[i].type == kIDAT) idatTotal += refs[i].length;
  const uint32_t bitsPerPixel = uint32_t(channels() * bitDepth_);
  const Pass* passes = interlace_ == 1 ? kAdam7 : kSinglePass;
  const int passCount = interlace_ == 1 ? 7 : 1;
  uint64_t rawTotal = 0;
  for (int p = 0; p < passCount; ++p) {
    uint64_t pw = passExtent(width_, passes[p].x0, passes[p].dx);
    uint64_t ph = passExtent(height_, passes[p].y0, passes[p].dy);
    // Each row carries one filter byte: a 100×100 8-bit RGB image needs 100 × 301 = 30100 raw
    // bytes, so at least 27 bytes of IDAT pass the check below.
    if (pw && ph) rawTotal += ph * ((pw * bitsPerPixel + 7) / 8 + 1);
  }
  if (rawTotal > idatTotal * kMaxInflateRatio + 1024) fail(kPngCorruptedData);
  return firstIdat;
}

// Samples per pixel: 3 for RGB, 2 for grey with alpha, 4 for RGBA, 1 for grey and palette.
int TPNGImage::channels() const { return colorType_ == 2 ? 3 : colorType_ == 4 ? 2 : colorType_ == 6 ? 4 : 1; }

void TPNGImage::readChunks(const uint8_t* data, size_t size, std::vector<ChunkRef>& refs) {
  // Stops once fewer than 8 bytes remain, so trailing bytes are ignored and a missing IEND is not
  // an error.
  size_t pos = 8;
  while (size - pos >= 8) {
    uint32_t length = be32(data + pos);
    uint32_t type = be32(data + pos + 4);
    // Bit 0x20000000 is the case bit of the first type letter; unknown ancillary chunks are kept,
    // unknown critical ones refused.
    if (!registered(type) && (type & 0x20000000u) == 0) fail(kPngUnknownCriticalChunk);
    // The body and its 4-byte CRC must fit in what remains; the subtraction cannot wrap because
    // the loop guarantees 8 bytes.
    if (length > 0x7FFFFFFFu || size - pos - 8 < uint64_t(length) + 4) fail(kPngCorruptedData);
    const uint8_t* body = data + pos + 8;
    // The CRC covers the type field and the body, not the length.
    uint32_t crc = uint32_t(crc32(0, data + pos + 4, uInt(length) + 4));
    if (crc != be32(body + length)) fail(kPngCorruptedData);
    refs.push_back({type, body, length});
    // IDAT bodies are not copied because decoding reads them through refs.
    if (type == kIDAT) chunks_.push_back({typeName(type), {}});
    else chunks_.push_back({typeName(type), std::vector<uint8_t>(body, body + length)});
    // 12 bytes cover the length, type and CRC fields.
    pos += size_t(length) + 12;
    if (type == kIEND) break;
  }
}

void TPNGImage::readHeader(const ChunkRef& ihdr, const DecodeLimits& limits) {
  // Width, height, depth, colour type and interlace are read; bytes 10 and 11 are not.
  if (ihdr.length < 13) fail(kPngNoIhdr);
  width_ = be32(ihdr.data);
  height_ = be32(ihdr.data + 4);
  bitDepth_ = ihdr.data[8];
  colorType_ = ihdr.data[9];
  interlace_ = ihdr.data[12];
  bool depthOk = false;
  switch (colorType_) {
    case 0: depthOk = bitDepth_ == 1 || bitDepth_ == 2 || bitDepth_ == 4 || bitDepth_ == 8 || bitDepth_ == 16; break;
    case 3: depthOk = bitDepth_ == 1 || bitDepth_ == 2 || bitDepth_ == 4 || bitDepth_ == 8; break;
    case 2:
    case 4:
    case 6: depthOk = bitDepth_ == 8 || bitDepth_ == 16; break;
    default: break;
  }
  // A bit depth the colour type does not allow has no defined row layout: treat it like an unknown type.
  if (!depthOk) fail(kPngUnknownColorType);
  if (interlace_ > 1) fail(kPngUnknownInterlace);
  if (width_ == 0 || height_ == 0 || width_ > 0x7FFFFFFFu || height_ > 0x7FFFFFFFu) fail(kPngCorruptedData);
  if (uint64_t(width_) * height_ > limits.MaxPixels) fail(kPngTooLarge);
  // Besides the bitmap, decoding holds two raw rows (and one pixel row of an interlaced pass): in a picture
  // only a few rows high those could be far larger than the bitmap itself.
  const uint64_t rowBytes = (uint64_t(width_) * uint64_t(channels() * bitDepth_) + 7) / 8 + 1;
  // For example a 1,000,000×1 16-bit RGBA image has 8,000,001 bytes per raw row, far above its one
  // million pixels.
  if (2 * rowBytes + (interlace_ == 1 ? uint64_t(width_) * sizeof(Pixel) : 0) > limits.MaxPixels) fail(kPngTooLarge);
}

void TPNGImage::decodeImage(const std::vector<ChunkRef>& refs, size_t firstIdat) {
  const uint32_t bitsPerPixel = uint32_t(channels() * bitDepth_);
  // Bytes per whole pixel as the filters use it; sub-byte depths use 1.
  const size_t bpp = std::max<size_t>(1, bitsPerPixel / 8);
  const Pass* passes = interlace_ == 1 ? kAdam7 : kSinglePass;
  const int passCount = interlace_ == 1 ? 7 : 1;

  std::vector<const uint8_t*> idatData;
  std::vector<uint32_t> idatSizes;
  for (size_t i = firstIdat; i < refs.size(); ++i)
    if (refs[i].type == kIDAT) {
      idatData.push_back(refs[i].data);
      idatSizes.push_back(refs[i].length);
    }
  const SampleColors colors = makeSampleColors(colorType_, bitDepth_, hasGamma_ ? &gamma_ : nullptr, palette_, trns_);

  // Every pixel is written below (interlaced passes together cover the picture).
  bitmap_ = TBitmap(int(width_), int(height_), kUninitialized);
  bitmap_.HasAlpha = colors.hasAlpha;
  IdatReader reader(idatData, idatSizes);
  // Sized for a full-width row; each buffer has one more byte for the filter type.
  const size_t maxRowBytes = (size_t(width_) * bitsPerPixel + 7) / 8;
  std::vector<uint8_t> rowA(maxRowBytes + 1), rowB(maxRowBytes + 1);
  std::vector<Pixel> passRow(interlace_ == 1 ? width_ : 0);

  for (int p = 0; p < passCount; ++p) {
    const Pass& pass = passes[p];
    const uint32_t pw = passExtent(width_, pass.x0, pass.dx);
    const uint32_t ph = passExtent(height_, pass.y0, pass.dy);
    if (pw == 0 || ph == 0) continue;
    const size_t rowBytes = (size_t(pw) * bitsPerPixel + 7) / 8;
    uint8_t* prev = rowA.data();
    uint8_t* cur = rowB.data();
    // Each pass starts with a zero row above, as its first row has no predecessor.
    std::fill(prev, prev + rowBytes + 1, 0);
    for (uint32_t r = 0; r < ph; ++r) {
      reader.read(cur, rowBytes + 1);
      unfilter(cur[0], cur + 1, prev + 1, rowBytes, bpp);
      // Row r of a pass lies at y0 + r·dy; in the {4, 0, 8, 8} pass, r=2 is image row 16 and pixel
      // i goes to column 4 + 8i.
      const uint32_t y = pass.y0 + r * pass.dy;
      Pixel* out = interlace_ == 1 ? passRow.data() : &bitmap_.Pixels[size_t(y) * width_];
      convertRow(colors, cur + 1, pw, out);
      if (interlace_ == 1) {
        Pixel* dst = &bitmap_.Pixels[size_t(y) * width_];
        for (uint32_t i = 0; i < pw; ++i) dst[pass.x0 + i * pass.dx] = out[i];
      }
      // The row just decoded becomes the previous row without copying.
      std::swap(prev, cur);
    }
  }
}

}  // namespace lumora::image
