/*
 * Turns the text inside an @font-face block into a TFontFace. parseFontFace cuts the block at
 * top-level semicolons and keeps the family, the list of sources, the weight and the italic flag;
 * other descriptors are passed over. Each comma-separated item of src goes through sourceOf.
 * sourceOf recognises local() or url() with an optional format() via functionArgument, and makes
 * url() addresses absolute against the sheet's base with resolveAgainst. A later declaration of a
 * descriptor replaces an earlier one.
 */
#include "html/style/css_font_face.h"

#include <cstdlib>
#include <vector>

#include "html/style/css_declarations.h"
#include "html/style/html_style_convert.h"
#include "url/data_url.h"
#include "url/url_utils.h"

namespace lumora::html {

namespace {

// The argument of Function("...") at the start of Text (name in lower case), unquoted; Rest is what follows.
std::optional<std::string_view> functionArgument(std::string_view text, std::string_view function,
                                                 std::string_view& rest) {
  // The name must be followed at once by "(", so "url (" or "urls(" does not match. The comparison
  // is done in lower case, so "URL(" is accepted; Function itself must therefore be given in lower
  // case.
  if (text.size() <= function.size() || lowerAscii(text.substr(0, function.size())) != function ||
      text[function.size()] != '(')
    return std::nullopt;
  text.remove_prefix(function.size() + 1);
  char quote = 0;
  // Looks for the first ")" outside quotes, so url("a)b.woff") keeps its parenthesis. An unclosed
  // call yields nothing and leaves Rest untouched.
  for (size_t i = 0; i < text.size(); ++i) {
    if (quote) {
      if (text[i] == quote) quote = 0;
    } else if (text[i] == '"' || text[i] == '\'') {
      quote = text[i];
    } else if (text[i] == ')') {
      rest = trimAscii(text.substr(i + 1));
      return trimAscii(unquoteCss(trimAscii(text.substr(0, i))));
    }
  }
  return std::nullopt;
}

// Address made absolute against Base (a URL or a local directory), as the sheet's other url()s are.
std::string resolveAgainst(std::string_view address, const std::string& base) {
  // A base containing "://" is a URL, and the address is joined to it by URL rules. Otherwise the
  // base is a local directory, and a relative path is appended to it directly, so the base must
  // already end with its separator.
  if (base.find("://") != std::string::npos)
    return url::IsFullURL(address) ? std::string(address) : url::CombineURL(base, std::string(address));
  std::string path = url::UrlToDosPath(address);
  // A drive letter ("C:...") or a leading double backslash marks a path that needs no base.
  const bool absolute = (path.size() > 1 && path[1] == ':') || path.starts_with("\\\\");
  return absolute ? path : base + path;
}

std::optional<TFontFaceSource> sourceOf(std::string_view text, const std::string& base) {
  text = trimAscii(text);
  TFontFaceSource source;
  std::string_view rest;
  if (const auto name = functionArgument(text, "local", rest)) {
    source.Local = true;
    source.Url = std::string(*name);
    // local() with an empty name is dropped, as an empty url() is.
    return source.Url.empty() ? std::nullopt : std::optional(source);
  }
  const auto url = functionArgument(text, "url", rest);
  if (!url || url->empty()) return std::nullopt;
  // Data URLs are kept verbatim and never resolved. With no base (a STYLE element), the address
  // stays relative, and FromPage marks it for resolving against the page.
  if (base.empty() || url::isDataUrl(*url)) {
    source.Url = std::string(*url);
    source.FromPage = base.empty() && !url::isDataUrl(*url);
  } else {
    source.Url = resolveAgainst(*url, base);
  }
  std::string_view ignored;
  if (const auto format = functionArgument(rest, "format", ignored)) {
    // The first format of a list says enough: a source lists the formats of one file.
    source.Format = lowerAscii(trimAscii(unquoteCss(trimAscii(splitTopLevel(*format, ',').front()))));
  }
  return source;
}

int weightOf(std::string_view value) {
  const std::string v = lowerAscii(trimAscii(value));
  if (v == "bold") return 700;
  // strtol reads only the leading digits, so "600" gives 600. "normal", "bolder" or an
  // out-of-range number such as 1200 fall back to 400.
  const long n = std::strtol(v.c_str(), nullptr, 10);  // the first of a range ("100 900") is enough
  return n >= 1 && n <= 1000 ? static_cast<int>(n) : 400;
}

}  // namespace

std::optional<TFontFace> parseFontFace(std::string_view block, const std::string& base) {
  TFontFace face;
  for (std::string_view declaration : splitTopLevel(block, ';')) {
    const size_t colon = declaration.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string name = lowerAscii(trimAscii(declaration.substr(0, colon)));
    const std::string_view value = trimAscii(declaration.substr(colon + 1));
    if (name == "font-family") {
      face.Family = std::string(trimAscii(unquoteCss(value)));
    } else if (name == "src") {
      // A second src replaces the first rather than adding to it, and sources that fail to read
      // are left out.
      face.Sources.clear();
      for (std::string_view one : splitTopLevel(value, ','))
        if (std::optional<TFontFaceSource> s = sourceOf(one, base)) face.Sources.push_back(std::move(*s));
    } else if (name == "font-weight") {
      face.Weight = weightOf(value);
    } else if (name == "font-style") {
      const std::string v = lowerAscii(value);
      // Any value beginning with italic or oblique (for example "oblique 10deg") counts as italic;
      // everything else, normal included, does not.
      face.Italic = v.starts_with("italic") || v.starts_with("oblique");
    }
  }
  if (face.Family.empty() || face.Sources.empty()) return std::nullopt;
  return face;
}

}  // namespace lumora::html
