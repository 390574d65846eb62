#include <cstddef>
#include <cstdint>

#include "fuzz_limits.h"
#include "image/image_loader.h"
#include "image/svg_embedded.h"
#include "url/data_url.h"
#include "image/svg_image.h"

using namespace lumora::image;

// Reads the document as the loader does (embedded pictures checked, librsvg parsing it) and draws it small:
// the fuzzer's time goes to the reading, not to filling pixels.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lumora::url::decodeDataUrl(std::string_view(reinterpret_cast<const char*>(data), size));
  try {
    auto svg = readSvg(data, size, fuzzLimits());
    if (svg->Width < 0 || svg->Height < 0 || svg->Width > kMaxSvgSide || svg->Height > kMaxSvgSide) __builtin_trap();
    if (auto raster = svg->rasterAt(48, 24); raster && raster->Pixels.size() != 48u * 24u) __builtin_trap();
  } catch (const ESvgError&) {}
  return 0;
}
