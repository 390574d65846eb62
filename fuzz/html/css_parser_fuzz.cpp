// Style sheets and STYLE attributes from a page: the input up to its first NUL is a sheet, read as a linked
// sheet and as the content of a STYLE element through the lexer; the rest is a STYLE attribute (and a media
// list). Every sheet an @import names reads as the same sheet, so imports nest until the depth, loop and
// count limits stop them. It is read for a page of today too, and as the STYLE element of a page read as
// XML. The rules are then applied to a few elements with attributes and siblings, so that every kind of
// selector is matched and values are converted. Any bytes: no crash, no hang.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "html/style/css_parser.h"
#include "html/parse/html_lexer.h"
#include "html/style/html_style_box.h"
#include "html/style/html_style_list.h"
#include "html/style/html_style_props.h"
#include "url/url_utils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumora::html;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t nul = input.find('\0');
  const std::string_view sheet = input.substr(0, nul);
  const std::string_view inlineText = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);

  TStyleList styles;
  styles.BuildDefaults("Times New Roman", "Courier New", 10, 15, 1, true, 0x0000FF, 0x800080, 0xFF0000, 0, 12);
  TStyleImports imports;
  imports.Resolve = [](const std::string& sheetUrl, const std::string& href) {
    return lumora::url::CombineURL(lumora::url::GetURLBase(sheetUrl.empty() ? "http://h/a/page.htm" : sheetUrl), href);
  };
  imports.Read = [sheet](const std::string&) { return std::optional<std::string>(std::string(sheet)); };
  readLinkedStyleSheet(styles, sheet, "c:\\pub\\css\\");
  readLinkedStyleSheet(styles, sheet, "http://h/a/css/", TSheetOrigin{"http://h/a/css/site.css", &imports});
  (void)mediaApplies(inlineText);
  (void)mediaApplies(inlineText, 700, TMedium::Print);

  THtmlLexer lexer;
  lexer.setDocument("<style>" + std::string(sheet) + "</style><p>", 1252);
  try {
    lexer.begin();
    lexer.NextToken();
    if (lexer.Sy == StyleSy) readStyleElement(styles, lexer, &imports);
    lexer.NextToken();
  } catch (const EParseError&) {}

  // Pages of today read the same sheet with blocks balanced and malformed rules dropped whole; in a page
  // read as XML CDATA sections may stand anywhere in it.
  TStyleList standards;
  standards.setStandardsSpacing(true);
  readLinkedStyleSheet(standards, sheet, "c:\\pub\\css\\");
  THtmlLexer xmlLexer;
  xmlLexer.setDocument("<style>" + std::string(sheet) + "</style><p>", 1252);
  try {
    xmlLexer.begin();
    xmlLexer.NextToken();
    if (xmlLexer.Sy == StyleSy) readStyleElement(standards, xmlLexer, &imports, true);
    xmlLexer.NextToken();
  } catch (const EParseError&) {}

  auto inlineStyle = std::make_shared<TProperties>();
  ReadInlineStyle(inlineText, *inlineStyle);

  TPropStack stack;
  stack.push(std::make_unique<TProperties>(*styles.find("default")));
  struct TElementCase {
    const char* tag;
    const char* cls;
    const char* id;
    const char* pseudo;
    const char* attribute;  // "name=value"
    int closeAfter;         // how many open elements to close after this one
  };
  static const TElementCase kElements[] = {
      {"div", "", "top", "", "title=x", 0},       {"p", "note", "", "", "lang=en-US", 1},
      {"p", "a.b", "", "", "data-k=v w", 1},      {"ul", "x", "", "", "type=Square", 0},
      {"li", "", "", "", "class=first", 1},       {"li", "", "", "", "", 0},
      {"a", "note", "top", "link", "href=#x", 0}, {"span", "a.b", "", "", "style=x", 0}};
  int index = 0;
  for (const TElementCase& e : kElements) {
    auto record = std::make_shared<TStyleElement>();
    record->Tag = e.tag;
    record->Class = e.cls;
    record->ID = e.id;
    record->Pseudo = e.pseudo;
    const std::string_view attribute = e.attribute;
    if (const size_t eq = attribute.find('='); eq != std::string_view::npos)
      record->Attributes.emplace_back(attribute.substr(0, eq), attribute.substr(eq + 1));
    placeAmongSiblings(*record, stack);
    auto element = stack.newEntry();
    element->InheritFrom(e.tag, stack.last());
    element->ApplyRules(styles, stack, stack.count() - 1, e.tag, e.cls, e.id, e.pseudo, "",
                        ++index == 8 ? inlineStyle : nullptr, record);
    (void)element->lineHeightPixels(16);
    // Box values as layout converts them: calc() and what var() substituted are evaluated here.
    TVMarginArray box;
    getVMarginArray(*element, box);
    TMarginArray values;
    int autos = 0;
    ConvertBoxArray(box, 500, 300, 16, 8, values, autos);
    (void)element->BackgroundImageUrl();
    stack.push(std::move(element));
    for (int i = 0; i < e.closeAfter; ++i) stack.pop();
  }
  return 0;
}
