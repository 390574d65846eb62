#pragma once
// The fonts one document sees. Every style set of the document asks these (the style list hands them down in
// place of the host's) which face an entry of a font-family list stands for:
//
// - a family the page ships (@font-face): loaded when a list first reaches it, from the first of its sources
//   that the host takes (a local() family the system has, or a url() read through the document and turned
//   into SFNT by font_file.h); a family none of whose sources loads goes on to the list's next entry;
// - on standards pages (a current doctype) a family the system really has, never the host's look-alikes of
//   it, so that "Verdana, sans-serif" reaches the sans-serif default; generic families are the reader's
//   default face (serif), PRE face (monospace) and the program's sans-serif face;
// - on other pages, as the program always chose: ITextMetrics::familyFace of the host.
//
// Everything else is the host's. The fonts handed to the host go back to it with clear() and with this
// object, that is when the document's style list is built anew or goes.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "html/html_host.h"

namespace lumora::html {

// One source of an @font-face rule.
struct TFontFaceSource {
  std::string Url;        // as resolved against the sheet; relative to the page when Local is false and the
                          // sheet was the page's own
  std::string Format;     // format("...") in lower case, empty when not given
  bool Local = false;     // local("Name"): Url holds the family name
  bool FromPage = false;  // written in a STYLE element: Url is relative to the page
};

// An @font-face rule.
struct TFontFace {
  std::string Family;  // as written, quotes removed
  std::vector<TFontFaceSource> Sources;
  int Weight = 400;
  bool Italic = false;
};

// A document keeps at most this many @font-face rules and hands at most kMaxLoadedFonts files to the host:
// a book uses a few families in a few weights.
inline constexpr size_t kMaxFontFaces = 256, kMaxLoadedFonts = 64;

class TPageFonts final : public ITextMetrics {
 public:
  TPageFonts() = default;
  TPageFonts(const TPageFonts&) = delete;
  TPageFonts& operator=(const TPageFonts&) = delete;
  ~TPageFonts() override { clear(); }

  // The host the faces come from; a new host gets the shipped fonts of the old one given back first.
  void setHost(ITextMetrics* host);
  ITextMetrics* host() const { return host_; }
  void setStandards(bool standards) { standards_ = standards; }
  bool standards() const { return standards_; }
  // The reader's default and PRE faces, for the generic families of standards pages.
  void setDefaultFaces(std::string serif, std::string monospace);
  void addFace(TFontFace face);
  const std::vector<TFontFace>& faces() const { return faces_; }
  // Gives the shipped fonts back to the host and forgets the page's @font-face rules.
  void clear();
  // The bytes at a source's address (made absolute with the page's base when FromPage), or nothing.
  std::function<std::optional<std::string>(const TFontFaceSource& source)> Read;

  // --- ITextMetrics ---
  bool isFontInstalled(std::string_view family) const override;
  bool hasFamily(std::string_view family) const override;
  std::optional<std::string> familyFace(std::string_view entry) const override;
  TFontHandle realizeFont(const TFontRequest& request) override { return host_->realizeFont(request); }
  const TRealizedFont& fontMetrics(TFontHandle font) const override { return host_->fontMetrics(font); }
  int textAdvances(TFontHandle font, std::u16string_view text, int* advances) override {
    return host_->textAdvances(font, text, advances);
  }
  std::optional<TAddedFont> addFont(std::string_view sfnt) override { return host_->addFont(sfnt); }
  void removeFont(int id) override { host_->removeFont(id); }

 private:
  // The host family of the page's family Name (lower case), loading its faces on first use; nothing when
  // the page ships no such family or none of its faces loads.
  std::optional<std::string> shippedFace(const std::string& name) const;
  std::optional<std::string> loadFace(const TFontFace& face) const;
  void releaseFonts();

  ITextMetrics* host_ = nullptr;
  bool standards_ = false;
  std::string serif_ = "Times New Roman", monospace_ = "Courier New";
  std::vector<TFontFace> faces_;
  // What each shipped family (lower case) resolved to, and the fonts handed to the host.
  mutable std::map<std::string, std::optional<std::string>, std::less<>> shipped_;
  mutable std::vector<int> added_;
};

}  // namespace lumora::html
