// The builder: the style sheets of a page, from STYLE and LINK elements, and on pages of today those of the
// body read before the body is styled.
#include <algorithm>

#include "html/parse/html_parser_internal.h"
#include "url/url_utils.h"

namespace lumora::html {

void THtmlParser::doLinkTag() {
  const TAttributeList a = attrs();
  if (!std::binary_search(SheetsRead.begin(), SheetsRead.end(), L.TagPos)) readLinkedSheet(a);
  const std::string rel = attrText(a, RelSy);
  const std::string rev = attrText(a, RevSy);
  if (Doc.Events.OnLink) Doc.Events.OnLink(rel, rev, attrText(a, HrefSy));
  Next();
}

void THtmlParser::readLinkedSheet(const TAttributeList& a) {
  const std::string href = attrText(a, HrefSy);
  const std::string rel = attrText(a, RelSy);
  // A sheet for other media (MEDIA="print" on the screen) is not read at all.
  std::string media;
  for (size_t i = 0; i < a.count(); ++i)
    if (a[i].WhichName == "MEDIA") media = a[i].Name;
  if (lowerAscii(trimAscii(rel)) == "stylesheet" && !href.empty() && Doc.Styles.mediaHolds(media)) {
    try {
      const std::string url = Doc.ExpandName(href);
      const std::optional<std::string> sheet = Doc.readResource(url, TResourceKind::StyleSheet);
      if (sheet && !sheet->empty()) {
        const TStyleImports imports = styleImports();
        TSheetOrigin origin{url, &imports};
        origin.PageCodePage = L.DocCodePage;
        origin.Charset = attrText(a, CharSetSy);
        readLinkedStyleSheet(Doc.Styles, *sheet, url::GetURLBase(url), origin);
      }
    } catch (const std::exception&) {
      // A sheet that cannot be read or parsed leaves the page's styles as they are.
    }
  }
}

void THtmlParser::doStyle() {
  const TStyleImports imports = styleImports();
  if (std::binary_search(SheetsRead.begin(), SheetsRead.end(), L.TagPos)) {
    TStyleList done;  // read already: passed over the way a sheet is read
    readStyleElement(done, L, nullptr, Xml);
    return Next();
  }
  readStyleElement(Doc.Styles, L, &imports, Xml);
  Next();  // the end tag, skipped by the body loop
}

TStyleImports THtmlParser::styleImports() {
  TStyleImports imports;
  // An import in a STYLE element is relative to the page, one in a sheet to that sheet.
  imports.Resolve = [this](const std::string& sheetUrl, const std::string& href) {
    if (sheetUrl.empty() || url::IsFullURL(href)) return Doc.ExpandName(href);
    return url::CombineURL(url::GetURLBase(sheetUrl), href);
  };
  imports.Read = [this](const std::string& url) { return Doc.readResource(url, TResourceKind::StyleSheet); };
  return imports;
}

void THtmlParser::noteSheetsAhead(const TElementTree& tree) {
  SheetsAhead.clear();
  SheetsRead.clear();
  const auto inBody = [&](TNodeId n) {
    for (TNodeId p = tree[n].Parent; p != kNoNode; p = tree[p].Parent)
      if (tree[p].is("body")) return true;
    return false;
  };
  for (const auto& [pos, node] : Written.Starts) {
    const TNode& n = tree[node];
    if (!(n.is("style") || n.is("link")) || !inBody(node)) continue;
    TSheetAhead sheet{pos, node, {}};
    if (n.is("style"))
      for (TNodeId c = n.FirstChild; c != kNoNode; c = tree[c].Next) sheet.Text += tree[c].Text;
    SheetsAhead.push_back(std::move(sheet));
  }
}

void THtmlParser::readSheetsAhead() {
  std::vector<TSheetAhead> sheets;
  sheets.swap(SheetsAhead);
  for (const TSheetAhead& sheet : sheets) {
    const TAttributeList& a = (*Tree)[sheet.Node].Attributes;
    if (!(*Tree)[sheet.Node].is("style")) {
      readLinkedSheet(a);
    } else {
      std::string media;
      for (size_t i = 0; i < a.count(); ++i)
        if (a[i].WhichName == "MEDIA") media = a[i].Name;
      if (Doc.Styles.mediaHolds(media)) {
        const TStyleImports imports = styleImports();
        readLinkedStyleSheet(Doc.Styles, sheet.Text, std::string(), TSheetOrigin{std::string(), &imports, Xml});
      }
    }
    SheetsRead.push_back(sheet.Pos);
  }
  std::sort(SheetsRead.begin(), SheetsRead.end());
}

}  // namespace lumora::html
