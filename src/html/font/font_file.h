#pragma once
// Font files a page ships with @font-face, turned into the one form every host reads: the TrueType or
// OpenType table file (SFNT). WOFF files are unpacked (their tables deflated with zlib), WOFF2 files decoded
// by libwoff2, plain TrueType and OpenType files taken as they are; in every case the table directory of the
// result is checked before a host's font library sees it.
//
// Limits, all against hostile files: a file and its unpacked tables at most kMaxFontFileBytes each (a book's
// largest fonts, CJK ones, stay under 20 MB), WOFF2's declared unpacked size checked before anything is
// allocated for it, at most kMaxFontTables tables (real fonts have about 20 to 40).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumora::html::font {

inline constexpr uint64_t kMaxFontFileBytes = 32ull << 20;
inline constexpr int kMaxFontTables = 256;

enum class TFontFileKind { Sfnt, Woff, Woff2, Unknown };

// What the first bytes say the file is.
TFontFileKind fontFileKind(std::string_view data);

// The file's tables as SFNT, or nothing with Error saying why (an unknown kind, a damaged or oversized file,
// a table directory that points outside the file or lacks a table every font needs).
std::optional<std::string> toSfnt(std::string_view data, std::string& error);

// Whether Sfnt's table directory is sound: a known version, every table inside the file, and the tables
// every font needs (cmap, head with its magic number, hhea, hmtx, maxp, and glyf with loca or CFF).
bool checkSfnt(std::string_view sfnt, std::string& error);

// WOFF and WOFF2 unpacked (woff_decode.cpp); the result is not yet checked.
std::optional<std::string> decodeWoff(std::string_view data, std::string& error);
std::optional<std::string> decodeWoff2(std::string_view data, std::string& error);

}  // namespace lumora::html::font
