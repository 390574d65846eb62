#include "html/font/html_page_fonts.h"

#include <algorithm>

#include "core/paths.h"
#include "html/font/font_file.h"

namespace lumora::html {

namespace {

// The formats the program reads (format() hints of other kinds, EOT or SVG fonts, are passed over unread).
bool readableFormat(std::string_view format) {
  static constexpr std::string_view kFormats[] = {"truetype", "opentype", "woff", "woff2"};
  if (format.empty()) return true;
  if (format.ends_with("-variations")) format.remove_suffix(std::string_view("-variations").size());
  return std::find(std::begin(kFormats), std::end(kFormats), format) != std::end(kFormats);
}

}  // namespace

void TPageFonts::setHost(ITextMetrics* host) {
  if (host == host_) return;
  releaseFonts();  // the rules stay: they are read before the first style set asks for the host
  host_ = host;
}

void TPageFonts::setDefaultFaces(std::string serif, std::string monospace) {
  serif_ = std::move(serif);
  monospace_ = std::move(monospace);
}

void TPageFonts::addFace(TFontFace face) {
  if (faces_.size() >= kMaxFontFaces || face.Family.empty() || face.Sources.empty()) return;
  shipped_.erase(lowerAscii(face.Family));  // a family met before gets its new face on its next use
  faces_.push_back(std::move(face));
}

void TPageFonts::clear() {
  releaseFonts();
  faces_.clear();
}

void TPageFonts::releaseFonts() {
  if (host_)
    for (int id : added_) host_->removeFont(id);
  added_.clear();
  shipped_.clear();
}

bool TPageFonts::isFontInstalled(std::string_view family) const {
  if (std::optional<std::string> face = shippedFace(lowerAscii(family)); face && !face->empty()) return true;
  return standards_ ? host_->hasFamily(family) : host_->isFontInstalled(family);
}

bool TPageFonts::hasFamily(std::string_view family) const { return host_->hasFamily(family); }

std::optional<std::string> TPageFonts::familyFace(std::string_view entry) const {
  std::string_view name = trimAscii(entry);
  const bool quoted = name.size() >= 2 && (name.front() == '"' || name.front() == '\'') && name.back() == name.front();
  if (quoted) name = trimAscii(name.substr(1, name.size() - 2));
  if (name.empty()) return std::nullopt;
  // A family the page ships stands for its fonts even where the system has one of that name; when none of
  // them loads, the list goes on.
  if (std::optional<std::string> face = shippedFace(lowerAscii(name))) {
    if (face->empty()) return std::nullopt;
    return face;
  }
  if (!standards_) return host_->familyFace(entry);
  if (!quoted) {
    const auto is = [&](std::string_view generic) { return core::equalsIgnoreAsciiCase(name, generic); };
    if (is("serif")) return serif_;
    if (is("monospace")) return monospace_;
    if (is("sans-serif") || is("system-ui")) return std::string(mapGenericFamily("sans-serif"));
    // The host's font matching knows these by their generic names.
    if (is("cursive") || is("fantasy")) return lowerAscii(name);
  }
  if (!host_->hasFamily(name)) return std::nullopt;
  return std::string(name);
}

std::optional<std::string> TPageFonts::shippedFace(const std::string& name) const {
  if (faces_.empty()) return std::nullopt;
  if (const auto it = shipped_.find(name); it != shipped_.end()) return it->second;
  bool declared = false;
  std::string face, regular;
  for (const TFontFace& f : faces_) {
    if (lowerAscii(f.Family) != name) continue;
    declared = true;
    // Every face of the family goes to the host, so that its bold and italic text finds its own face.
    const std::optional<std::string> loaded = loadFace(f);
    if (!loaded) continue;
    if (face.empty()) face = *loaded;
    if (regular.empty() && f.Weight < 600 && !f.Italic) regular = *loaded;
  }
  if (!declared) return std::nullopt;
  // An empty answer marks a family the page names but could not load.
  return shipped_[name] = regular.empty() ? face : regular;
}

std::optional<std::string> TPageFonts::loadFace(const TFontFace& face) const {
  for (const TFontFaceSource& source : face.Sources) {
    if (source.Local) {
      if (host_->hasFamily(source.Url)) return source.Url;
      continue;
    }
    if (!readableFormat(source.Format) || !Read || added_.size() >= kMaxLoadedFonts) continue;
    const std::optional<std::string> bytes = Read(source);
    if (!bytes) continue;
    std::string error;
    const std::optional<std::string> sfnt = font::toSfnt(*bytes, error);
    if (!sfnt) continue;
    const std::optional<TAddedFont> added = host_->addFont(*sfnt);
    if (!added || added->Family.empty()) continue;
    added_.push_back(added->Id);
    return added->Family;
  }
  return std::nullopt;
}

}  // namespace lumora::html
