#include "image/gif_decoder.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace lumora::image {

namespace {

constexpr const char* kGifErrorTexts[28] = {
    "no error",
    "Invalid GIF Signature Code",
    "No Local or Global Color Table for Image",
    "Unknown Graphics Extension Type",
    "Unknown Graphics Operation Code",
    "Invalid Extension Block Size",
    "[special message]",
    "Invalid Extension Block Terminator",
    "Invalid Integer Size",
    "No GIF Terminator Found",
    "Extension Block Out-Of-Order With Image Data",
    "Invalid Image Descriptor Index",
    "Invalid LZW Code Size",
    "Invalid LZW Data Format",
    "LZW Code Overflow",
    "Value Out Of Range",
    "NIL Pointer assigned",
    "Invalid Color Table Size",
    "No Image Description",
    "Invalid Bitmap Image",
    "Invalid Color Table Index",
    "Invalid Interlace Pass",
    "Invalid Bitmap",
    "Too Many Colors In Bitmap",
    "Unexpected end of file",
    "Animated GIF too large",
    "Zero width or height",
    "next message",
};

constexpr uint64_t kMaxStripBytes = 200000000;
constexpr uint64_t kMaxTransparentStripBytes = 100000000;

struct GraphicControl {
  bool present = false;
  int disposal = 0;
  bool transparent = false;
  int delay = 0;
  int index = 0;
};

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool atEnd() const { return pos_ >= size_; }
  uint8_t byte() {
    if (pos_ >= size_) throw EGifError(kGifUnexpectedEof);
    return data_[pos_++];
  }
  int word() {
    int lo = byte();
    return lo | byte() << 8;
  }
  const uint8_t* take(size_t n) {
    if (size_ - pos_ < n) throw EGifError(kGifUnexpectedEof);
    const uint8_t* p = data_ + pos_;
    pos_ += n;
    return p;
  }
  // Data sub-blocks up to the zero length; appended to `out` when given.
  void subBlocks(std::vector<uint8_t>* out) {
    for (;;) {
      uint8_t n = byte();
      if (n == 0) return;
      const uint8_t* p = take(n);
      if (out) out->insert(out->end(), p, p + n);
    }
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// Appends the table to `tables` and returns its index.
int readColorTable(Reader& in, int entries, std::vector<std::vector<Pixel>>& tables) {
  const uint8_t* p = in.take(size_t(entries) * 3);
  std::vector<Pixel>& colors = tables.emplace_back(size_t(entries));
  for (int i = 0; i < entries; ++i) colors[size_t(i)] = makePixel(p[3 * i], p[3 * i + 1], p[3 * i + 2]);
  return int(tables.size() - 1);
}

// The `codeSize`-bit code at `bitPos`, least significant bit first; the caller keeps the code inside the data.
int codeAt(const std::vector<uint8_t>& data, uint64_t bitPos, int codeSize) {
  size_t byteIndex = size_t(bitPos >> 3);
  uint32_t raw = data[byteIndex];
  if (byteIndex + 1 < data.size()) raw |= uint32_t(data[byteIndex + 1]) << 8;
  if (byteIndex + 2 < data.size()) raw |= uint32_t(data[byteIndex + 2]) << 16;
  return int((raw >> (bitPos & 7)) & ((1u << codeSize) - 1));
}

// Puts decoded indices into the frame in the order the codes give them: rows in interlace order when the
// frame is interlaced; rows of the frame that fall outside its visible part are decoded and dropped.
class FrameWriter {
 public:
  FrameWriter(TGifFrameData& frame, int fullHeight)
      : rowMap_(static_cast<size_t>(fullHeight)),
        out_(frame.Indices.data()),
        rowOut_(out_),
        width_(frame.Width),
        fullHeight_(fullHeight),
        visW_(frame.VisibleWidth),
        visH_(frame.VisibleHeight) {
    if (frame.Interlaced) {
      static constexpr int starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
      size_t n = 0;
      for (int p = 0; p < 4; ++p)
        for (int r = starts[p]; r < fullHeight; r += steps[p]) rowMap_[n++] = r;
    } else {
      for (int r = 0; r < fullHeight; ++r) rowMap_[size_t(r)] = r;
    }
    if (fullHeight > 0) startRow(rowMap_[0]);
  }

  // Every pixel of the frame has been given.
  bool full() const { return rowIndex_ >= fullHeight_; }

  void emit(uint8_t v) {
    if (rowIndex_ >= fullHeight_) return;
    if (x_ < rowVisible_) rowOut_[x_] = v;
    if (++x_ == width_) {
      x_ = 0;
      if (++rowIndex_ < fullHeight_) startRow(rowMap_[size_t(rowIndex_)]);
    }
  }

 private:
  // Where the row's visible pixels go, and how many of them there are (none off the screen).
  void startRow(int row) {
    const bool visible = row < visH_;
    rowOut_ = visible ? out_ + size_t(row) * size_t(visW_) : out_;
    rowVisible_ = visible ? visW_ : 0;
  }

  std::vector<int> rowMap_;
  uint8_t* const out_;
  uint8_t* rowOut_;
  const int width_, fullHeight_, visW_, visH_;
  int rowVisible_ = 0;
  int x_ = 0, rowIndex_ = 0;
};

// The string table of the codes: each entry above the roots is an earlier entry followed by one byte.
struct LzwTable {
  uint16_t prefix[4096];
  uint8_t suffix[4096];
  uint8_t stack[4097];
};

// Writes the string of `entry` (a root below `clear`), then `tail` unless it is negative; returns the first
// byte of the string.
uint8_t emitString(LzwTable& table, int entry, int tail, int clear, FrameWriter& writer) {
  int sp = 0;
  if (tail >= 0) table.stack[sp++] = uint8_t(tail);
  while (entry >= clear) {
    table.stack[sp++] = table.suffix[entry];
    entry = table.prefix[entry];
  }
  const uint8_t first = uint8_t(entry);
  table.stack[sp++] = first;
  while (sp > 0) writer.emit(table.stack[--sp]);
  return first;
}

// LZW codes of the concatenated sub-blocks into frame indices.
void decodeLzw(const std::vector<uint8_t>& data, int minCodeSize, TGifFrameData& frame, int fullHeight) {
  if (minCodeSize + 1 > 12) throw EGifError(kGifInvalidLzwCodeSize);
  FrameWriter writer(frame, fullHeight);
  static thread_local LzwTable table;
  const int clear = 1 << minCodeSize, end = clear + 1;
  const uint64_t totalBits = uint64_t(data.size()) * 8;
  uint64_t bitPos = 0;
  int codeSize = minCodeSize + 1;
  int next = clear + 2;
  int old = -1;
  uint8_t firstChar = 0;
  bool afterClear = false;

  // Stops at the end of the data or once every pixel of the frame has been filled.
  while (bitPos + uint64_t(codeSize) <= totalBits && !writer.full()) {
    int code = codeAt(data, bitPos, codeSize);
    bitPos += uint64_t(codeSize);

    if (code == clear) {
      codeSize = minCodeSize + 1;
      next = clear + 2;
      old = -1;
      afterClear = true;
      continue;
    }
    if (code == end) {
      if (afterClear) throw EGifError(kGifInvalidLzwData);
      break;
    }
    if (old < 0) {
      // First code after a clear: a root.
      if (code >= clear) code = 0;
      firstChar = uint8_t(code);
      writer.emit(firstChar);
      old = code;
      afterClear = false;
      continue;
    }
    if (code > next || (code == next && next >= 4096)) throw EGifError(kGifInvalidLzwData);
    // The code not yet in the table is the previous string followed by its own first byte.
    firstChar =
        code == next ? emitString(table, old, firstChar, clear, writer) : emitString(table, code, -1, clear, writer);
    if (next < 4096) {
      table.prefix[next] = uint16_t(old);
      table.suffix[next] = firstChar;
      ++next;
      if (next == (1 << codeSize) && codeSize < 12) ++codeSize;
    }
    old = code;
  }
}

// The same codes as decodeLzw, only checked and counted: it ends, or fails, where decodeLzw would, without
// producing a pixel. The length of each table entry's string stands in for the string itself.
void checkLzw(const std::vector<uint8_t>& data, int minCodeSize, const TGifFrameData& frame, int fullHeight) {
  if (minCodeSize + 1 > 12) throw EGifError(kGifInvalidLzwCodeSize);
  const int clear = 1 << minCodeSize, end = clear + 1;
  const uint64_t totalBits = uint64_t(data.size()) * 8;
  const uint64_t pixels = uint64_t(frame.Width) * uint64_t(fullHeight);
  uint64_t bitPos = 0, counted = 0;
  int codeSize = minCodeSize + 1;
  int next = clear + 2;
  static thread_local uint16_t length[4096];
  auto lengthOf = [&](int code) -> uint64_t { return code < clear ? 1 : length[code]; };
  int old = -1;
  bool afterClear = false;

  while (bitPos + uint64_t(codeSize) <= totalBits && counted < pixels) {
    int code = codeAt(data, bitPos, codeSize);
    bitPos += uint64_t(codeSize);

    if (code == clear) {
      codeSize = minCodeSize + 1;
      next = clear + 2;
      old = -1;
      afterClear = true;
      continue;
    }
    if (code == end) {
      if (afterClear) throw EGifError(kGifInvalidLzwData);
      break;
    }
    if (old < 0) {
      if (code >= clear) code = 0;
      ++counted;
      old = code;
      afterClear = false;
      continue;
    }
    if (code > next || (code == next && next >= 4096)) throw EGifError(kGifInvalidLzwData);
    counted += code == next ? lengthOf(old) + 1 : lengthOf(code);
    if (next < 4096) {
      length[next] = uint16_t(lengthOf(old) + 1);
      ++next;
      if (next == (1 << codeSize) && codeSize < 12) ++codeSize;
    }
    old = code;
  }
}

// Reads a file's blocks one after the other into a TGifData.
class GifParser {
 public:
  GifParser(const uint8_t* data, size_t size, const DecodeLimits& limits, TGifRead what)
      : in_(data, size), limits_(limits), what_(what) {}

  TGifData read() {
    readScreen();
    try {
      readBlocks();
    } catch (const EGifError&) {
      if (gif_.Frames.empty()) throw;
    }
    if (tooLarge_) throw EGifError(kGifTooLarge);
    if (gif_.Frames.empty()) throw EGifError(kGifNoImage);
    if (gifStripBytes(gif_.ScreenWidth, gif_.ScreenHeight, gif_.Frames.size()) >
        (gif_.Transparent ? kMaxTransparentStripBytes : kMaxStripBytes))
      throw EGifError(kGifTooLarge);
    return std::move(gif_);
  }

 private:
  // The signature, the logical screen and its global colour table.
  void readScreen() {
    char signature[7] = {};
    for (int i = 0; i < 6; ++i) signature[i] = char(std::toupper(in_.byte()));
    if (std::strcmp(signature, "GIF87A") != 0 && std::strcmp(signature, "GIF89A") != 0)
      throw EGifError(kGifInvalidSignature);

    gif_.ScreenWidth = in_.word();
    gif_.ScreenHeight = in_.word();
    uint8_t packed = in_.byte();
    in_.byte();  // background index
    in_.byte();  // aspect ratio
    hasGlobal_ = (packed & 0x80) != 0;
    if (hasGlobal_) readColorTable(in_, 1 << ((packed & 7) + 1), gif_.ColorTables);
  }

  void readBlocks() {
    while (!in_.atEnd()) {
      uint8_t block = in_.byte();
      if (block == 0 || block == 0x3B) break;
      if (block == 0x2C) {
        if (!readImage()) break;
      } else if (block == 0x21) {
        readExtension();
      } else {
        throw EGifError(kGifUnknownOperation);
      }
    }
  }

  // False when the frame would pass the limits: reading stops there.
  bool readImage() {
    TGifFrameData frame;
    frame.Left = in_.word();
    frame.Top = in_.word();
    frame.Width = in_.word();
    int fullHeight = in_.word();
    frame.Height = std::min(fullHeight, gif_.ScreenHeight);
    uint8_t flags = in_.byte();
    frame.Interlaced = (flags & 0x40) != 0;
    if (flags & 0x80) frame.ColorTable = readColorTable(in_, 1 << ((flags & 7) + 1), gif_.ColorTables);
    else if (hasGlobal_) frame.ColorTable = 0;
    else throw EGifError(kGifNoColorTable);
    int minCodeSize = in_.byte();
    std::vector<uint8_t> lzw;
    in_.subBlocks(&lzw);
    // An empty logical screen would give an empty strip: refused like an empty frame.
    if (frame.Width == 0 || frame.Height == 0 || gif_.ScreenWidth == 0) throw EGifError(kGifZeroSize);

    const GraphicControl gce = takeGraphicControl();
    frame.Delay = gce.delay > 0 ? gce.delay : 1;
    frame.Disposal = gce.disposal & 3;
    frame.TransparentIndex = gce.transparent ? gce.index : -1;

    if (!frameFits(frame, fullHeight)) {
      tooLarge_ = true;
      return false;
    }
    frame.VisibleWidth = frame.Left < gif_.ScreenWidth ? std::min(frame.Width, gif_.ScreenWidth - frame.Left) : 0;
    frame.VisibleHeight = frame.Top < gif_.ScreenHeight ? std::min(frame.Height, gif_.ScreenHeight - frame.Top) : 0;
    if (what_ == TGifRead::Pixels) {
      frame.Indices.assign(size_t(frame.VisibleWidth) * size_t(frame.VisibleHeight), 0);
      decodeLzw(lzw, minCodeSize, frame, fullHeight);
    } else {
      checkLzw(lzw, minCodeSize, frame, fullHeight);
    }
    if (gce.transparent) gif_.Transparent = true;
    gif_.Frames.push_back(std::move(frame));
    return true;
  }

  // The first graphic control block since the last image applies to the next one.
  GraphicControl takeGraphicControl() {
    GraphicControl gce;
    for (const GraphicControl& g : pending_)
      if (g.present) {
        gce = g;
        break;
      }
    pending_.clear();
    return gce;
  }

  // The strip must hold one more cell; refuse before anything is allocated for it. The frame's own
  // pixels count too: decoding the ones off the screen takes as long as the others.
  bool frameFits(const TGifFrameData& frame, int fullHeight) {
    size_t cells = gif_.Frames.size() + 1;
    declaredPixels_ += uint64_t(frame.Width) * uint64_t(fullHeight);
    return !(gifStripBytes(gif_.ScreenWidth, gif_.ScreenHeight, cells) > kMaxStripBytes ||
             uint64_t(gif_.ScreenWidth) * uint64_t(gif_.ScreenHeight) * cells > limits_.MaxPixels ||
             declaredPixels_ > limits_.MaxPixels);
  }

  void readExtension() {
    uint8_t label = in_.byte();
    switch (label) {
      case 0xF9: readGraphicControl(); break;
      case 0xFE: in_.subBlocks(nullptr); break;
      case 0x01:
        if (in_.byte() != 12) throw EGifError(kGifInvalidExtensionSize);
        in_.take(12);
        in_.subBlocks(nullptr);
        break;
      case 0xFF: readApplication(); break;
      default: {
        char text[32];
        std::snprintf(text, sizeof text, "unknown extension: %04X", unsigned(label));
        throw EGifError(kGifSpecialMessage, text);
      }
    }
  }

  void readGraphicControl() {
    if (in_.byte() != 4) throw EGifError(kGifInvalidExtensionSize);
    GraphicControl g;
    g.present = true;
    uint8_t flags = in_.byte();
    g.disposal = (flags >> 2) & 7;
    g.transparent = (flags & 1) != 0;
    g.delay = in_.word();
    g.index = in_.byte();
    if (in_.byte() != 0) throw EGifError(kGifInvalidTerminator);
    pending_.push_back(g);
  }

  // Of the application extensions only NETSCAPE's loop count is used.
  void readApplication() {
    uint8_t blockSize = in_.byte();
    if (blockSize == 11) {
      const uint8_t* id = in_.take(11);
      uint8_t n = in_.byte();
      if (n != 0) {
        const uint8_t* sub = in_.take(n);
        if (std::memcmp(id, "NETSCAPE", 8) == 0 && n == 3) gif_.LoopCount = sub[1] | sub[2] << 8;
        in_.subBlocks(nullptr);
      }
    } else {
      in_.take(blockSize);
      in_.subBlocks(nullptr);
    }
  }

  Reader in_;
  const DecodeLimits& limits_;
  const TGifRead what_;
  TGifData gif_;
  bool hasGlobal_ = false;
  std::vector<GraphicControl> pending_;  // graphic control blocks since the last image
  bool tooLarge_ = false;
  uint64_t declaredPixels_ = 0;  // of the frames read, off-screen parts included
};

}  // namespace

const char* gifErrorText(int index) { return index >= 0 && index < 28 ? kGifErrorTexts[index] : ""; }

EGifError::EGifError(int index, const std::string& text) : std::runtime_error("TGif: " + text), index_(index) {}

uint64_t gifStripBytes(int width, int height, size_t frames) {
  uint64_t rowBytes = (uint64_t(width) * frames * 3 + 3) & ~uint64_t(3);
  return rowBytes * uint64_t(height) + 54;
}

TGifData ReadGif(const uint8_t* data, size_t size, const DecodeLimits& limits, TGifRead what) {
  if (size < 6) throw EGifError(kGifInvalidSignature);
  return GifParser(data, size, limits, what).read();
}

}  // namespace lumora::image
