/*
 * Builds the lookup tables behind the lexer's symbols. The X-macro lists from the header expand
 * into a tag table (name, start symbol, end symbol) and an attribute table. On first use, one
 * index is built from both: it maps upper-case names to symbols and symbols back to their
 * spellings. Every lookup and name function reads that single index, which is built once and never
 * changed afterwards.
 */
#include "html/parse/html_symbols.h"

#include <array>
#include <string>
#include <unordered_map>

namespace lumora::html {

namespace {

// Each tag with an end form becomes a row holding its start symbol and its matching end symbol;
// TD, for example, gives TDSy and TDEndSy.
#define LUMORA_TAG_WITH_END(id, name) TagEntry{name, id##Sy, id##EndSy},
// Tags without an end form get UnknownSy as their end symbol, and lookupTag returns that for their
// end tags.
#define LUMORA_TAG_WITHOUT_END(id, name) TagEntry{name, id##Sy, UnknownSy},

// clang-format off
constexpr TagEntry kTags[] = {
    LUMORA_HTML_TAGS_WITH_END(LUMORA_TAG_WITH_END) LUMORA_HTML_TAGS_WITHOUT_END(LUMORA_TAG_WITHOUT_END)};

#undef LUMORA_TAG_WITH_END
#undef LUMORA_TAG_WITHOUT_END

constexpr AttributeEntry kAttributes[] = {
    {"HREF", HrefSy}, {"NAME", NameSy}, {"SRC", SrcSy}, {"ALT", AltSy}, {"ALIGN", AlignSy},
    {"TEXT", TextAttrSy}, {"BGCOLOR", BgColorSy}, {"LINK", LinkAttrSy}, {"BACKGROUND", BackgroundSy},
    {"COLSPAN", ColSpanSy}, {"ROWSPAN", RowSpanSy}, {"BORDER", BorderSy}, {"CELLPADDING", CellPaddingSy},
    {"CELLSPACING", CellSpacingSy}, {"VALIGN", VAlignSy}, {"WIDTH", WidthSy}, {"START", StartSy},
    {"VALUE", ValueSy}, {"TYPE", TypeSy}, {"CHECKBOX", CheckBoxSy}, {"RADIO", RadioSy},
    {"METHOD", MethodSy}, {"ACTION", ActionSy}, {"CHECKED", CheckedSy}, {"SIZE", SizeSy},
    {"MAXLENGTH", MaxLengthSy}, {"COLS", ColsSy}, {"ROWS", RowsSy}, {"MULTIPLE", MultipleSy},
    {"VALUE", ValueSy}, {"SELECTED", SelectedSy}, {"FACE", FaceSy}, {"COLOR", ColorSy},
    {"TRANSP", TranspSy}, {"CLEAR", ClearSy}, {"ISMAP", IsMapSy}, {"BORDERCOLOR", BorderColorSy},
    {"USEMAP", UseMapSy}, {"SHAPE", ShapeSy}, {"COORDS", CoordsSy}, {"NOHREF", NoHrefSy},
    {"HEIGHT", HeightSy}, {"PLAIN", PlainSy}, {"TARGET", TargetSy}, {"NORESIZE", NoResizeSy},
    {"SCROLLING", ScrollingSy}, {"HSPACE", HSpaceSy}, {"LANGUAGE", LanguageSy},
    {"FRAMEBORDER", FrameBorderSy}, {"MARGINWIDTH", MarginWidthSy}, {"MARGINHEIGHT", MarginHeightSy},
    {"LOOP", LoopSy}, {"ONCLICK", OnClickSy}, {"WRAP", WrapSy}, {"NOSHADE", NoShadeSy},
    {"HTTP-EQUIV", HttpEquivSy}, {"CONTENT", ContentSy}, {"ENCTYPE", EncTypeSy}, {"VLINK", VLinkSy},
    {"OLINK", OLinkSy}, {"ACTIVE", ActiveSy}, {"VSPACE", VSpaceSy}, {"CLASS", ClassSy}, {"ID", IdSy},
    {"STYLE", StyleSy}, {"REL", RelSy}, {"REV", RevSy}, {"NOWRAP", NoWrapSy},
    {"BORDERCOLORLIGHT", BorderColorLightSy}, {"BORDERCOLORDARK", BorderColorDarkSy},
    {"CHARSET", CharSetSy}, {"RATIO", RatioSy}, {"TITLE", TitleSy}, {"ONFOCUS", OnFocusSy},
    {"ONBLUR", OnBlurSy}, {"ONCHANGE", OnChangeSy}, {"SPAN", SpanSy}, {"TABINDEX", TabIndexSy},
    {"BGPROPERTIES", BgPropertiesSy}, {"DISABLED", DisabledSy}, {"TOPMARGIN", TopMarginSy},
    {"LEFTMARGIN", LeftMarginSy}, {"LABEL", LabelSy}, {"READONLY", ReadOnlySy},
};
// clang-format on

struct Index {
  // Keys are views into the constant tables' string literals, so they stay valid as long as the
  // program runs.
  std::unordered_map<std::string_view, const TagEntry*> tags;
  std::unordered_map<std::string_view, Symb> attributes;
  // Both the start and the end symbol of a tag map to its name; a slot left empty is a symbol that
  // names no tag.
  std::array<std::string_view, SymbCount> tagNames{};
  std::array<std::string_view, SymbCount> attributeNames{};

  Index() {
    for (const TagEntry& t : kTags) {
      tags.emplace(t.Name, &t);
      tagNames[t.StartSy] = t.Name;
      if (t.EndSy != UnknownSy) tagNames[t.EndSy] = t.Name;
    }
    // emplace keeps the first row of a repeated name, so the first match wins.
    for (const AttributeEntry& a : kAttributes) {
      attributes.emplace(a.Name, a.Sy);
      // A symbol shared by a tag and an attribute, such as SpanSy, gets its spelling here as well
      // as in tagNames.
      if (attributeNames[a.Sy].empty()) attributeNames[a.Sy] = a.Name;
    }
  }
};

// A function-local static is initialised exactly once, even when the first calls are concurrent,
// so the index is built on first use and then only read.
const Index& index() {
  static const Index instance;
  return instance;
}

}  // namespace

std::span<const TagEntry> tagTable() { return kTags; }
std::span<const AttributeEntry> attributeTable() { return kAttributes; }

// The name must already be upper case, so "td" finds nothing. ("TD", true) gives TDEndSy, and
// ("BR", true) gives UnknownSy because BR has no end form.
Symb lookupTag(std::string_view upperName, bool endTag) {
  const auto& tags = index().tags;
  const auto it = tags.find(upperName);
  if (it == tags.end()) return UnknownSy;
  return endTag ? it->second->EndSy : it->second->StartSy;
}

Symb lookupAttribute(std::string_view upperName) {
  const auto& attributes = index().attributes;
  const auto it = attributes.find(upperName);
  return it == attributes.end() ? OtherAttribute : it->second;
}

// Symbols at or past SymbCount give an empty view instead of indexing past the arrays.
std::string_view tagName(Symb sy) { return sy < SymbCount ? index().tagNames[sy] : std::string_view(); }
std::string_view attributeName(Symb sy) { return sy < SymbCount ? index().attributeNames[sy] : std::string_view(); }
// The enum lays out the end symbols one after another in the order of the tags-with-end list, from
// HtmlEndSy to ObjectEndSy, so a single range test covers all of them.
bool isEndTag(Symb sy) { return sy >= HtmlEndSy && sy <= ObjectEndSy; }

}  // namespace lumora::html
