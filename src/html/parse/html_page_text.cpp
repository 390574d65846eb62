#include "html/parse/html_page_text.h"

#include <array>
#include <string_view>

#include "core/codepage.h"
#include "html/parse/html_codepage.h"
#include "html/parse/html_lexer.h"
#include "html/parse/html_meta_refresh.h"
#include "html/parse/html_parser.h"
#include "html/style/html_style_convert.h"

namespace lumora::html {

namespace {

// What a tag does to the text around it: most end a block; tags inside a line of text neither end a block
// nor part two words ("<b>Web</b>site" is one word); pictures, controls, line breaks and the tags the lexer
// does not know (NAV, SECTION, MARK, ..., mostly blocks) part the words beside them.
enum TTagRole : uint8_t { kBlockTag, kInlineTag, kSpacingTag };

// clang-format off
constexpr Symb kInlineTags[] = {
    ASy, AEndSy, BSy, BEndSy, ISy, IEndSy, USy, UEndSy, EmSy, EmEndSy, StrongSy, StrongEndSy, CiteSy, CiteEndSy,
    VarSy, VarEndSy, TTSy, TTEndSy, CodeSy, CodeEndSy, KbdSy, KbdEndSy, SampSy, SampEndSy, FontSy, FontEndSy,
    SubSy, SubEndSy, SupSy, SupEndSy, BigSy, BigEndSy, SmallSy, SmallEndSy, SSy, SEndSy, StrikeSy, StrikeEndSy,
    SpanSy, SpanEndSy, NoBrSy, NoBrEndSy, LabelSy, LabelEndSy, WbrSy, BaseFontSy};
constexpr Symb kSpacingTags[] = {UnknownSy, ImgSy, InputSy, ButtonSy, BrSy, PanelSy, ParamSy, AreaSy};
// clang-format on

// The tags whose attributes the reader looks at: LANG, META content types, languages and refreshes, FONT
// CHARSET, and the ROLE of the elements a site's navigation is put in: DIV, lists, tables and the tags the
// lexer does not know (NAV, HEADER, ASIDE, ...).
const std::bitset<SymbCount> kAttributesRead = [] {
  std::bitset<SymbCount> tags;
  for (const Symb sy : {HtmlSy, MetaSy, FontSy, DivSy, UnknownSy, ULSy, OLSy, MenuSy, TableSy}) tags.set(sy);
  return tags;
}();

constexpr std::array<TTagRole, SymbCount> kTagRoles = [] {
  std::array<TTagRole, SymbCount> roles{};
  for (const Symb sy : kInlineTags) roles[sy] = kInlineTag;
  for (const Symb sy : kSpacingTags) roles[sy] = kSpacingTag;
  return roles;
}();

class TPageTextReader {
 public:
  THtmlPageText run(std::string bytes) {
    const int codePage = documentDefaultCodePage(bytes);
    L.SystemCodePage = codePage;
    L.AttributesOf = &kAttributesRead;
    L.setDocument(std::move(bytes), codePage);
    try {
      L.begin();
      for (;;) {
        const int fontCodePage = fontCodePages_.empty() ? 0 : fontCodePages_.back();
        L.TextCodePage = fontCodePage > 0 ? fontCodePage : L.DocCodePage;
        L.NextToken();
        if (L.Sy == EofSy) break;
        token();
      }
    } catch (const EParseError&) {
      // A comment left open ends the page; what came before stays, as the builder keeps it.
    }
    endLink();
    endBlock();
    trimTrailingSpace(out_.Title);
    return std::move(out_);
  }

 private:
  void token() {
    const Symb sy = L.Sy;
    if (sy == TextSy) {
      if (inTitle_) {
        append(out_.Title, L.Token.S());
      } else {
        append(out_.Text, L.Token.S());
      }
      return;
    }
    inTitle_ = false;
    navigation();
    switch (sy) {
      case TitleSy:
        // As the builder reads it: the text right after the tag, and the first title of a page counts.
        inTitle_ = out_.Title.empty();
        return;
      case ScriptSy: skipRawText("</SCRIPT"); return;
      case StyleSy: skipRawText("</STYLE"); return;
      case HSy:
        heading_ = static_cast<uint8_t>(L.HeadingLevel >= 1 && L.HeadingLevel <= 6 ? L.HeadingLevel : 0);
        newBlock();
        return;
      case HEndSy:
        heading_ = 0;
        newBlock();
        return;
      case HtmlSy: language(L.Attributes, "LANG"); break;
      case MetaSy: meta(); return;
      case FontSy: font(); return;
      case ASy:
        endLink();
        linkStart_ = out_.Text.size();
        return;
      case AEndSy: endLink(); return;
      case FontEndSy:
        if (unpushedFonts_ > 0) {
          --unpushedFonts_;
        } else if (!fontCodePages_.empty()) {
          fontCodePages_.pop_back();
        }
        return;
      default: break;
    }
    switch (kTagRoles[sy]) {
      case kInlineTag: return;
      case kSpacingTag: space(out_.Text); return;
      case kBlockTag: newBlock(); return;
    }
  }

  void meta() {
    const TAttribute* httpEquiv = L.Attributes.find(HttpEquivSy);
    const TAttribute* content = L.Attributes.find(ContentSy);
    if (!httpEquiv || !content) return;
    const std::string name = lowerAscii(trimAscii(httpEquiv->Name));
    if (name == "content-type" && !L.BomSeen) {
      if (const auto applied = L.applyContentType(content->Name)) L.TextCodePage = applied->CodePage;
    } else if (name == "content-language" && out_.Language.empty()) {
      setLanguage(content->Name);
    } else if (const auto refresh = parseMetaRefresh(name, content->Name)) {
      out_.Redirect = out_.Redirect || (refresh->Seconds == 0 && !refresh->Target.empty());
    }
  }

  // Navigation starts at NAV or at a container whose ROLE lists "navigation", and ends with the end tag of
  // that element: the tags of its name are counted from there on.
  void navigation() {
    const std::string& name = L.tagName();
    if (navigationDepth_ > 0) {
      if (name != navigationTag_) return;
      navigationDepth_ += L.endTag() ? -1 : 1;
      if (navigationDepth_ == 0) newBlock();
      return;
    }
    if (L.endTag() || !((name.size() == 3 && name == "NAV") || hasNavigationRole())) return;
    navigationTag_ = name;
    navigationDepth_ = 1;
    newBlock();
  }

  bool hasNavigationRole() const {
    for (size_t i = 0; i < L.Attributes.count(); ++i) {
      const std::string& attribute = L.Attributes[i].WhichName;
      if (attribute.size() != 4 || attribute != "ROLE") continue;
      const std::string roles = lowerAscii(L.Attributes[i].Name);
      for (size_t at = roles.find("navigation"); at != std::string::npos; at = roles.find("navigation", at + 1)) {
        const size_t end = at + 10;
        if ((at == 0 || roles[at - 1] == ' ') && (end == roles.size() || roles[end] == ' ')) return true;
      }
    }
    return false;
  }

  void endLink() {
    if (linkStart_ == std::string::npos) return;
    size_t end = out_.Text.size();
    while (end > linkStart_ && (out_.Text[end - 1] == ' ' || out_.Text[end - 1] == '\n')) --end;
    if (end > linkStart_) out_.Links.push_back({static_cast<uint32_t>(linkStart_), static_cast<uint32_t>(end)});
    linkStart_ = std::string::npos;
  }

  void font() {
    int codePage = fontCodePages_.empty() ? 0 : fontCodePages_.back();
    if (const TAttribute* charSet = L.Attributes.find(CharSetSy); charSet && !L.BomSeen) {
      if (const auto name = findCharSet(lowerAscii(charSet->Name)))
        codePage = charSetNameToCodePage(*name, codePage > 0 ? codePage : L.DocCodePage, L.SystemCodePage).CodePage;
    }
    // The builder's own bound on open elements; deeper FONT tags keep the code page they are in.
    if (fontCodePages_.size() >= kMaxPropStack) {
      ++unpushedFonts_;
    } else {
      fontCodePages_.push_back(codePage);
    }
  }

  void language(const TAttributeList& attributes, std::string_view name) {
    for (size_t i = 0; i < attributes.count() && out_.Language.empty(); ++i)
      if (attributes[i].WhichName == name || attributes[i].WhichName == "XML:LANG") setLanguage(attributes[i].Name);
  }

  void setLanguage(std::string_view value) {
    std::string lang = lowerAscii(trimAscii(value.substr(0, value.find(','))));
    // A language tag is letters, digits and hyphens; anything else is not one.
    for (const char c : lang)
      if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) return;
    if (lang.size() <= 35) out_.Language = std::move(lang);
  }

  // What the builder does with SCRIPT and STYLE: their content is read to the end tag and left out.
  void skipRawText(std::string_view endTag) {
    L.PlainText = true;
    if (L.LCh == '>') L.NextChar();
    size_t matched = 0;
    while (L.LCh != '\0') {
      const char c = L.LCh;
      const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
      matched = upper == endTag[matched] ? matched + 1 : (upper == endTag[0] ? 1 : 0);
      L.NextChar();
      if (matched == endTag.size()) {
        while (L.LCh != '\0' && L.LCh != '>') L.NextChar();
        if (L.LCh == '>') L.NextChar();
        break;
      }
    }
    L.PlainText = false;
  }

  static void space(std::string& out) {
    if (!out.empty() && out.back() != ' ' && out.back() != '\n') out += ' ';
  }
  static void trimTrailingSpace(std::string& out) {
    while (!out.empty() && out.back() == ' ') out.pop_back();
  }

  // Appends text with its spaces joined: every kind of space and line end is one space, characters that
  // only shape a word (soft hyphens, joiners) go.
  static void append(std::string& out, const std::u16string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
      char32_t c = text[i];
      if (c < 0x80) {
        if (c <= ' ') {
          space(out);
        } else {
          out += static_cast<char>(c);
        }
        continue;
      }
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        ++i;
      } else if (c >= 0xD800 && c <= 0xDFFF) {
        c = 0xFFFD;  // half of a pair: no character of its own
      }
      if (c == 0xA0 || (c >= 0x2000 && c <= 0x200B) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
          c == 0x3000 || c == 0x85) {
        space(out);
      } else if (c == 0xAD || c == 0x200C || c == 0x200D || c == 0x2060 || c == 0xFEFF) {
        continue;
      } else if (c >= 0x80 && c < 0xA0) {
        space(out);
      } else {
        core::appendUtf8(out, c);
      }
    }
  }

  void newBlock() {
    endBlock();
    blockHeading_ = heading_;
    blockNavigation_ = navigationDepth_ > 0;
  }

  void endBlock() {
    std::string& text = out_.Text;
    trimTrailingSpace(text);
    if (text.size() > blockStart_ && text.back() != '\n') {
      out_.Blocks.push_back({static_cast<uint32_t>(blockStart_), static_cast<uint32_t>(text.size() - blockStart_),
                             blockHeading_, blockNavigation_});
      text += '\n';
    }
    blockStart_ = text.size();
  }

  THtmlLexer L;
  THtmlPageText out_;
  bool inTitle_ = false;
  uint8_t heading_ = 0;       // the heading the lexer is in
  uint8_t blockHeading_ = 0;  // the heading the block being read started in
  size_t blockStart_ = 0;
  bool blockNavigation_ = false;          // the block being read started inside navigation
  std::string navigationTag_;             // the name of the element navigation started at
  int navigationDepth_ = 0;               // elements of that name open from it on; 0 outside navigation
  size_t linkStart_ = std::string::npos;  // where the text of the open link started
  std::vector<int> fontCodePages_;
  size_t unpushedFonts_ = 0;
};

}  // namespace

THtmlPageText readPageText(std::string bytes) { return TPageTextReader().run(std::move(bytes)); }

}  // namespace lumora::html
