/*
 * Default host pieces: a resource reader and an image host that turn page addresses into local
 * file paths, the family choice shared by text metrics hosts, CR LF line splitting for text areas,
 * and plain canvas fallbacks for system colours, rounded clips and gradients.
 */
#include "html/html_host.h"

#include <iterator>

#include "core/file_read.h"
#include "html/font/font_file.h"
#include "url/link_resolver.h"
#include "url/url_utils.h"

namespace lumora::html {

namespace {

// The file a name stands for: a "?" or "#" part ("theme.css?2022.1", "a.png?v=2") is no part of it.
std::filesystem::path localPath(const std::string& name) {
  return url::localFileName(url::UrlToDosPath(url::splitLink(name).name));
}

}  // namespace

std::optional<std::string> TFileResourceReader::readResource(const std::string& Url, TResourceKind kind,
                                                             std::string& error) {
  // Style sheets and fonts have their own limits; frames and any other kind use the page limit.
  const uint64_t limit = kind == TResourceKind::StyleSheet ? core::kMaxStyleSheetBytes
                         : kind == TResourceKind::Font     ? font::kMaxFontFileBytes
                                                           : core::kMaxPageBytes;
  return core::readRegularFile(localPath(Url), limit, &error);
}

std::optional<std::string> ITextMetrics::familyFace(std::string_view entry) const {
  // A quoted name is a family of that name, never the generic one ("serif" in quotes is a font called serif).
  std::string_view name = mapGenericFamily(entry);
  // Quotes are stripped only when both ends hold the same quote character, then the inside is
  // trimmed: "'Times New Roman'" gives Times New Roman. A name that is empty after this gives
  // nothing.
  if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') && name.back() == name.front())
    name = trimAscii(name.substr(1, name.size() - 2));
  if (name.empty() || !isFontInstalled(name)) return std::nullopt;
  return std::string(name);
}

TImageAnswer TFileImageHost::requestImage(const std::string& source, int transparency) {
  TImageAnswer answer;
  bool fromCache = false;
  // Deferred is never set, so this host always answers at once.
  answer.Transparency = transparency;
  answer.Image =
      image::loadImageWithCache(Cache, localPath(source).string(), answer.Transparency, fromCache, answer.Mask);
  return answer;
}

void TFileImageHost::releaseImage(const std::string& source) {
  // The key is built from the same local path the request loaded, so it names the same cache
  // entry.
  Cache.ReleaseImage(image::TStringBitmapList::makeKey(localPath(source).string()));
}

std::vector<std::string> IFormControlHost::displayedLines(const TFormControlObj&, const std::string& Text) {
  return textLines(Text);
}

std::vector<std::string> IFormControlHost::textLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (;;) {
    // An empty text gives one empty line, and a text ending in CR LF gives a final empty line. For
    // example, "a\r\nb" gives "a" and "b". A lone LF stays inside its line.
    const size_t end = text.find("\r\n", from);
    lines.push_back(text.substr(from, end == std::string::npos ? std::string::npos : end - from));
    if (end == std::string::npos) return lines;
    from = end + 2;
  }
}

TColor ICanvas::resolveColor(TColor color) const {
  if (color == kColorNone) return color;
  if ((color & kSystemColorFlag) == kSystemColorFlag) {
    // The classic desktop scheme, by system colour index.
    static constexpr TColor kClassic[] = {
        0xC8C8C8, 0x000000, 0x6A240A, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000000, 0x000000, 0x000000,
        0xFFFFFF, 0xC0C0C0, 0xC0C0C0, 0x808080, 0x6A240A, 0xFFFFFF, 0xC0C0C0, 0x808080, 0x808080,
        0x000000, 0xC0C0C0, 0xFFFFFF, 0x404040, 0xC0C0C0, 0x000000, 0xE1FFFF,
    };
    // An index beyond the table gives 0.
    const size_t index = static_cast<size_t>(color & 0xFF);
    return index < std::size(kClassic) ? kClassic[index] : 0;
  }
  // An opaque colour keeps only its low 24 bits, which also drops the palette-relative mark.
  return colorAlpha(color) < 255 ? color : color & 0xFFFFFF;
}

void ICanvas::pushRoundedClip(const TRoundedRect& shape, bool outside) {
  // With outside, the fallback clips to a very large rectangle, which leaves the current clip as
  // it is; otherwise it clips to the square box.
  if (outside) pushClip({{-32000, -32000, 32000, 32000}});
  else pushClip({shape.Box});
}

void ICanvas::fillGradient(const TRect& rect, const TGradient& gradient) {
  // The middle stop is index size / 2: with 2 or 3 stops that is the second stop. A gradient with
  // no stops draws nothing.
  if (!gradient.Stops.empty()) fillRect(rect, gradient.Stops[gradient.Stops.size() / 2].Color);
}

}  // namespace lumora::html
