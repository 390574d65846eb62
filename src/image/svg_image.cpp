#include "image/svg_image.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "image/image_loader.h"
#include "image/svg_embedded.h"
#include "url/data_url.h"

namespace lumora::image {

struct TSvgImage::TDocument {
  explicit TDocument(RsvgHandle* handle) : Handle(handle) {}
  ~TDocument() { g_object_unref(Handle); }
  TDocument(const TDocument&) = delete;
  TDocument& operator=(const TDocument&) = delete;
  RsvgHandle* Handle;
};

namespace {

// CSS pixels, 96 to the inch; em and ex as at the default font size of 16 pixels.
constexpr double kPixelsPerInch = 96;
constexpr double kEmPixels = 16;

// Sizes kept drawn for one document; fewer when they would hold more pixels than one picture may.
constexpr size_t kKeptRasters = 4;

bool isAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// A length of the <svg> element in CSS pixels; nothing for a percentage (a share of a viewport the
// document does not have as a picture) or a negative length.
std::optional<double> pixelsOf(const RsvgLength& length) {
  double unit = 0;
  switch (length.unit) {
    case RSVG_UNIT_PX: unit = 1; break;
    case RSVG_UNIT_IN: unit = kPixelsPerInch; break;
    case RSVG_UNIT_CM: unit = kPixelsPerInch / 2.54; break;
    case RSVG_UNIT_MM: unit = kPixelsPerInch / 25.4; break;
    case RSVG_UNIT_PT: unit = kPixelsPerInch / 72; break;
    case RSVG_UNIT_PC: unit = kPixelsPerInch / 6; break;
    case RSVG_UNIT_EM: unit = kEmPixels; break;
    case RSVG_UNIT_EX: unit = kEmPixels / 2; break;
    default: return std::nullopt;
  }
  if (!(length.length >= 0)) return std::nullopt;
  return length.length * unit;
}

int side(double pixels) { return int(std::lround(std::clamp(pixels, 0.0, double(kMaxSvgSide)))); }

TImageSize intrinsicSize(RsvgHandle* handle) {
  gboolean hasWidth = false, hasHeight = false, hasViewBox = false;
  RsvgLength width{}, height{};
  RsvgRectangle viewBox{};
  rsvg_handle_get_intrinsic_dimensions(handle, &hasWidth, &width, &hasHeight, &height, &hasViewBox, &viewBox);
  const std::optional<double> w = hasWidth ? pixelsOf(width) : std::nullopt;
  const std::optional<double> h = hasHeight ? pixelsOf(height) : std::nullopt;
  const double ratio = hasViewBox && viewBox.width > 0 && viewBox.height > 0 ? viewBox.width / viewBox.height : 0;
  if (w && h) {
    // librsvg resolves font-relative units against the document's own font size.
    double exactWidth = 0, exactHeight = 0;
    if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &exactWidth, &exactHeight))
      return {side(exactWidth), side(exactHeight)};
    return {side(*w), side(*h)};
  }
  if (w) return {side(*w), side(ratio > 0 ? *w / ratio : kDefaultSvgHeight)};
  if (h) return {side(ratio > 0 ? *h * ratio : kDefaultSvgWidth), side(*h)};
  if (ratio > 0) return {kDefaultSvgWidth, side(kDefaultSvgWidth / ratio)};
  return {kDefaultSvgWidth, kDefaultSvgHeight};
}

bool mediaTypeFits(const std::string& type, TImageFormat format) {
  if (type.empty()) return true;
  switch (format) {
    case TImageFormat::Png: return type == "image/png";
    case TImageFormat::Jpeg: return type == "image/jpeg" || type == "image/jpg" || type == "image/pjpeg";
    case TImageFormat::Gif87:
    case TImageFormat::Gif89: return type == "image/gif";
    case TImageFormat::Bmp: return type == "image/bmp" || type == "image/x-bmp" || type == "image/x-ms-bmp";
    default: return false;
  }
}

// Why an embedded picture may not be drawn, or nothing; `pixels` is what the pictures before it left of
// the limit, and goes down by its own.
std::optional<std::string> embeddedRefusal(std::string_view url, const DecodeLimits& limits, uint64_t& pixels) {
  const std::optional<url::TDataUrl> picture = url::decodeDataUrl(url);
  if (!picture) return "SVG document embeds a malformed data: address";
  const auto* bytes = reinterpret_cast<const uint8_t*>(picture->Bytes.data());
  const TImageFormat format = DetectImageFormat(bytes, picture->Bytes.size());
  if (format == TImageFormat::None || format == TImageFormat::Svg || !mediaTypeFits(picture->MediaType, format))
    return "SVG document embeds " + (picture->MediaType.empty() ? std::string("data") : picture->MediaType) +
           " other than a PNG, JPEG, GIF or BMP picture";
  std::string error;
  const std::optional<TImageInfo> info = ReadImageInfo(bytes, picture->Bytes.size(), limits, &error);
  if (!info) return "SVG document embeds a picture that cannot be read: " + error;
  const uint64_t area = uint64_t(info->Width) * uint64_t(info->Height) * uint64_t(std::max(1, info->FrameCount));
  if (area > pixels) return "SVG document embeds pictures of more than " + std::to_string(limits.MaxPixels) + " pixels";
  pixels -= area;
  return std::nullopt;
}

// What librsvg would be asked to draw, looked at first: the pictures the document embeds, and what its <use>
// elements draw.
void checkBeforeDrawing(const uint8_t* data, size_t size, const DecodeLimits& limits) {
  uint64_t pixels = limits.MaxPixels;
  std::optional<std::string> refusal;
  std::string error;
  TSvgUses uses;
  const bool read = forEachDataUrl(
      data, size,
      [&](std::string_view url) {
        refusal = embeddedRefusal(url, limits, pixels);
        return !refusal;
      },
      error, &uses);
  if (refusal) throw ESvgError(*refusal);
  if (!read) throw ESvgError("SVG document is damaged: " + error);
  if (uses.drawnThroughUses(kMaxSvgUseElements) > kMaxSvgUseElements)
    throw ESvgError("SVG document draws more than " + std::to_string(kMaxSvgUseElements) + " elements through <use>");
}

// Cairo's premultiplied pixels become the plain ones a TBitmap holds; HasAlpha only when some pixel needs it.
void unpremultiply(TBitmap& bitmap) {
  bool alpha = false;
  for (Pixel& p : bitmap.Pixels) {
    const uint32_t a = pixelAlpha(p);
    if (a == 255) continue;
    alpha = true;
    if (a == 0) {
      p = 0;
      continue;
    }
    const auto plain = [a](uint32_t c) { return uint8_t(std::min<uint32_t>(255, (c * 255 + a / 2) / a)); };
    p = makePixel(plain(pixelRed(p)), plain(pixelGreen(p)), plain(pixelBlue(p)), uint8_t(a));
  }
  bitmap.HasAlpha = alpha;
}

std::shared_ptr<const TBitmap> draw(RsvgHandle* handle, TImageSize size) {
  if (cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, size.Width) != size.Width * 4) return nullptr;
  // Cairo draws straight into the bitmap: its ARGB32 pixels are 0xAARRGGBB words, as ours are.
  auto bitmap = std::make_shared<TBitmap>(size.Width, size.Height, Pixel(0));
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(bitmap->Pixels.data()), CAIRO_FORMAT_ARGB32,
                                          size.Width, size.Height, size.Width * 4);
  cairo_t* cairo = cairo_create(surface);
  bool drawn = cairo_status(cairo) == CAIRO_STATUS_SUCCESS;
  if (drawn) {
    const RsvgRectangle viewport{0, 0, double(size.Width), double(size.Height)};
    GError* error = nullptr;
    drawn = rsvg_handle_render_document(handle, cairo, &viewport, &error);
    g_clear_error(&error);
  }
  cairo_destroy(cairo);
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  if (!drawn) return nullptr;
  unpremultiply(*bitmap);
  return bitmap;
}

}  // namespace

bool looksLikeSvg(const uint8_t* data, size_t size) {
  // The prologue is looked at up to 64 KB: a long licence comment comes before the root of some documents.
  const std::string_view s(reinterpret_cast<const char*>(data), std::min<size_t>(size, size_t(64) << 10));
  size_t at = s.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  for (;;) {
    while (at < s.size() && isAsciiSpace(s[at])) ++at;
    const std::string_view rest = s.substr(at);
    size_t end = std::string_view::npos;
    if (rest.starts_with("<?")) {
      end = rest.find("?>");
      if (end != std::string_view::npos) end += 2;
    } else if (rest.starts_with("<!--")) {
      end = rest.find("-->", 4);
      if (end != std::string_view::npos) end += 3;
    } else if (startsWithNoCase(rest, "<!doctype")) {
      // An internal subset in brackets has '>' of its own; it ends at "]" and then '>'.
      end = rest.find_first_of("[>");
      if (end != std::string_view::npos && rest[end] == '[') {
        for (size_t close = rest.find(']', end); close != std::string_view::npos; close = rest.find(']', close + 1)) {
          size_t after = close + 1;
          while (after < rest.size() && isAsciiSpace(rest[after])) ++after;
          if (after < rest.size() && rest[after] == '>') {
            end = after;
            break;
          }
          end = std::string_view::npos;
        }
      }
      if (end != std::string_view::npos) end += 1;
    } else {
      return rest.size() > 4 && rest.starts_with("<svg") && (isAsciiSpace(rest[4]) || rest[4] == '>' || rest[4] == '/');
    }
    if (end == std::string_view::npos) return false;
    at += end;
  }
}

TSvgImage::TSvgImage(std::unique_ptr<TDocument> document, int width, int height, const DecodeLimits& limits)
    : Width(width), Height(height), document_(std::move(document)), limits_(limits) {}

TSvgImage::~TSvgImage() = default;

TImageSize TSvgImage::rasterSizeFor(int width, int height) const {
  if (width <= 0 || height <= 0) return {};
  double scale = std::min({1.0, double(kMaxSvgSide) / width, double(kMaxSvgSide) / height});
  const double pixels = double(width) * double(height) * scale * scale;
  if (pixels > double(limits_.MaxPixels)) scale *= std::sqrt(double(limits_.MaxPixels) / pixels);
  if (scale >= 1) return {width, height};
  // Rounded down (a side the limit allows exactly stays whole), then made to fit should rounding go over.
  const auto scaled = [scale](int length) { return std::clamp(int(length * scale + 1e-6), 1, kMaxSvgSide); };
  TImageSize size{scaled(width), scaled(height)};
  while (uint64_t(size.Width) * uint64_t(size.Height) > limits_.MaxPixels && (size.Width > 1 || size.Height > 1))
    --(size.Width >= size.Height ? size.Width : size.Height);
  return size;
}

std::shared_ptr<const TBitmap> TSvgImage::rasterAt(int width, int height) {
  const TImageSize size = rasterSizeFor(width, height);
  if (size.Width <= 0 || size.Height <= 0) return nullptr;
  const auto known = std::find_if(rasters_.begin(), rasters_.end(), [&](const TRaster& r) {
    return r.Size.Width == size.Width && r.Size.Height == size.Height;
  });
  if (known != rasters_.end()) {
    std::rotate(known, known + 1, rasters_.end());
    return rasters_.back().Bitmap;
  }
  std::shared_ptr<const TBitmap> bitmap;
  try {
    bitmap = draw(document_->Handle, size);
  } catch (const std::bad_alloc&) {
    return nullptr;  // not kept: memory may be there at the next paint
  }
  rasters_.push_back({size, bitmap});
  uint64_t total = 0;
  for (const TRaster& r : rasters_) total += uint64_t(r.Size.Width) * uint64_t(r.Size.Height);
  while (rasters_.size() > 1 && (rasters_.size() > kKeptRasters || total > limits_.MaxPixels)) {
    total -= uint64_t(rasters_.front().Size.Width) * uint64_t(rasters_.front().Size.Height);
    rasters_.erase(rasters_.begin());
  }
  return bitmap;
}

std::shared_ptr<TSvgImage> readSvg(const uint8_t* data, size_t size, const DecodeLimits& limits) {
  if (size > kMaxSvgBytes) throw ESvgError("SVG document of more than " + std::to_string(kMaxSvgBytes >> 20) + " MB");
  // librsvg would also unpack a gzip stream: only a document that reads as SVG from its first bytes is
  // handed to it.
  if (!looksLikeSvg(data, size)) throw ESvgError("not an SVG document");
  checkBeforeDrawing(data, size, limits);
  // From memory and without a base file: no reference inside the document can name another file.
  GInputStream* stream = g_memory_input_stream_new_from_data(data, gssize(size), nullptr);
  GError* error = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_stream_sync(stream, nullptr, RSVG_HANDLE_FLAGS_NONE, nullptr, &error);
  g_object_unref(stream);
  if (!handle) {
    const std::string message = error && error->message ? error->message : "cannot be read";
    g_clear_error(&error);
    throw ESvgError("SVG document is damaged: " + message);
  }
  std::unique_ptr<TSvgImage::TDocument> document;
  try {
    document = std::make_unique<TSvgImage::TDocument>(handle);
  } catch (...) {
    g_object_unref(handle);
    throw;
  }
  rsvg_handle_set_dpi(handle, kPixelsPerInch);
  const TImageSize intrinsic = intrinsicSize(handle);
  auto svg = std::make_shared<TSvgImage>(std::move(document), intrinsic.Width, intrinsic.Height, limits);
  gboolean hasWidth = false, hasHeight = false, hasViewBox = false;
  RsvgLength width{}, height{};
  RsvgRectangle viewBox{};
  rsvg_handle_get_intrinsic_dimensions(handle, &hasWidth, &width, &hasHeight, &height, &hasViewBox, &viewBox);
  svg->OwnWidth = hasWidth && pixelsOf(width);
  svg->OwnHeight = hasHeight && pixelsOf(height);
  if (svg->OwnWidth && svg->OwnHeight && intrinsic.Height > 0) svg->Ratio = double(intrinsic.Width) / intrinsic.Height;
  else if (hasViewBox && viewBox.width > 0 && viewBox.height > 0) svg->Ratio = viewBox.width / viewBox.height;
  return svg;
}

}  // namespace lumora::image
