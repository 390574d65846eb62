// Font files a page ships: WOFF, WOFF2 or SFNT bytes turned into checked SFNT tables.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "html/font/font_file.h"

using namespace lumora::html::font;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string error;
  const std::optional<std::string> sfnt = toSfnt(bytes, error);
  // What comes out passed the table check and the size limit; what does not says why.
  if (sfnt && (!checkSfnt(*sfnt, error) || sfnt->size() > kMaxFontFileBytes)) __builtin_trap();
  if (!sfnt && error.empty()) __builtin_trap();
  // The unpackers on their own, before the check, so that damaged tables still reach them.
  if (fontFileKind(bytes) == TFontFileKind::Woff) (void)decodeWoff(bytes, error);
  return 0;
}
