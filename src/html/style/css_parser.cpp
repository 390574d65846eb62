#include "html/style/css_parser.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/codepage.h"
#include "html/parse/html_codepage.h"
#include "html/style/html_style_convert.h"
#include "url/url_utils.h"

#include "html/style/css_declarations.h"
#include "html/style/css_values.h"

namespace lumora::html {
namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSelectorChar(char c) {
  return isLetter(c) || isDigit(c) || c == ' ' || c == '#' || c == '-' || c == '.' || c == ':' || c == '_';
}
char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// --- Selectors to keys ---

// One selector word; with the sort flag its parts are ordered tag, classes, ID, pseudo-classes, each kind
// alphabetically, so "a:hover#top" and "a#top:hover" give one key.
std::string SelectorKey(std::string_view word, bool sort) {
  if (!sort) return std::string(word);
  std::array<std::vector<std::string_view>, 4> kinds;  // tag, class, id, pseudo
  size_t i = 0;
  while (i < word.size()) {
    size_t j = i + 1;
    while (j < word.size() &&
           (word[j] == '-' || word[j] == '_' || isDigit(word[j]) || (word[j] >= 'a' && word[j] <= 'z')))
      ++j;
    const std::string_view part = word.substr(i, j - i);
    const int kind = part[0] == '.' ? 1 : part[0] == '#' ? 2 : part[0] == ':' ? 3 : 0;
    kinds[static_cast<size_t>(kind)].push_back(part);
    i = j;
  }
  std::string key;
  key.reserve(word.size());
  for (auto& parts : kinds) {
    std::sort(parts.begin(), parts.end());
    for (std::string_view p : parts) key += p;
  }
  return key;
}

// A whole selector: one word is its own key; "ul li a" becomes "a", a space, the ancestor count and the
// style list's next sequence number, then the ancestors nearest first, each followed by a space. The
// sequence number gives every descendant rule a key of its own.
std::string DescendantKey(std::string_view selector, bool sort, TStyleList& list) {
  if (selector.find(' ') == std::string_view::npos) return SelectorKey(selector, sort);
  std::vector<std::string_view> words;
  size_t start = 0;
  while (start < selector.size()) {
    const size_t sp = std::min(selector.find(' ', start), selector.size());
    if (sp > start) words.push_back(selector.substr(start, sp - start));
    start = sp + 1;
  }
  if (words.size() < 2) return words.empty() ? std::string() : SelectorKey(words[0], sort);
  std::string key = SelectorKey(words.back(), sort);
  key += ' ';
  key += std::to_string(words.size() - 1);
  key += list.nextSequence();
  for (size_t w = words.size() - 1; w-- > 0;) {
    key += SelectorKey(words[w], sort);
    key += ' ';
  }
  return key;
}

// --- Style sheets ---

// Every declaration of a rule goes to each of the rule's keys. A hostile sheet could pair a long selector
// list with a long declaration block (keys times declarations), so the number of rule edits is bounded by
// the length of the sheet; real sheets stay far below the bound.
constexpr uint64_t kFreeRuleEdits = 1u << 18;
constexpr uint64_t kRuleEditsPerChar = 2;

// An @font-face block longer than this is cut there: its descriptors take a few hundred characters, a font
// written into the sheet as a data: address a few hundred kilobytes.
constexpr size_t kMaxFontFaceChars = size_t{4} << 20;
// Conditional rules (@media, @supports) nest at most this deep; a deeper one's rules are passed over.
constexpr int kMaxNestedRules = 16;

// What a sheet and the sheets it imports share: the reader of imported sheets, the addresses of the sheets
// being read (an import of one of them would loop) and how many more sheets may be imported.
struct TImportState {
  const TStyleImports* Imports = nullptr;
  std::vector<std::string> Chain;
  int SheetsLeft = kMaxImportedSheets;
  int PageCodePage = 0;
};

void readSheetText(TStyleList& list, std::string_view text, const std::string& base, TImportState* imports,
                   const std::string& url, int depth);

// The import state of a top-level sheet: its own address, when it has one, is the first of the chain.
TImportState importsFrom(const TSheetOrigin& origin) {
  TImportState imports;
  imports.Imports = origin.Imports;
  if (!origin.Url.empty()) imports.Chain.push_back(origin.Url);
  imports.PageCodePage = origin.PageCodePage;
  return imports;
}

// The state of one sheet being read.
class TSheetReader : public TDeclarationTarget {
 public:
  TSheetReader(TStyleList& list, const TStyleCharSource& source, bool linked, const std::string& base,
               TImportState* imports = nullptr, std::string url = {}, int depth = 0, bool inXml = false)
      : TDeclarationTarget(base),
        list_(list),
        source_(source),
        linked_(linked),
        inXml_(inXml),
        imports_(imports),
        url_(std::move(url)),
        depth_(depth) {}

  char Read(char first) {
    pushed_ = first == '\r' ? ' ' : first;
    hasPushed_ = true;
    cur_ = ' ';
    bool markup = false;  // "<!" before the rules: an HTML comment's start, or in XML a CDATA section's
    while (cur_ == ' ' || cur_ == '!' || cur_ == '-' || cur_ == '<' || cur_ == '>') {
      markup = markup || cur_ == '<';
      Next();
    }
    if (inXml_ && markup && cur_ == '[') skipCdataStart();
    while (cur_ != 0 && (linked_ || cur_ != '<')) {
      if (cur_ == '@') {
        ReadAtRule();
      } else if (cur_ == '<') {
        while (cur_ != ' ' && cur_ != 0) Next();
        SkipBlanks();
      } else {
        readRule();
      }
      while (cur_ == ' ' || cur_ == '-' || cur_ == '>') Next();
    }
    return upperAscii(cur_);
  }

  void Set(std::string_view name, std::string_view value) override {
    if (!propertyIndex(name) && !isCustomPropertyName(name)) return;  // the style list would drop it
    for (const std::string& key : keys_) {
      if (edits_ >= kFreeRuleEdits + kRuleEditsPerChar * charsRead_) return;
      ++edits_;
      list_.SetRuleProperty(key, name, value, important());
    }
    if (!pendingComplex_.empty()) {
      // The rules are made with their first declaration: an empty block costs nothing.
      complex_ = list_.addComplexRules(std::move(pendingComplex_));
      pendingComplex_.clear();
    }
    if (complex_) {
      if (edits_ >= kFreeRuleEdits + kRuleEditsPerChar * charsRead_) return;
      ++edits_;
      list_.setComplexProperty(*complex_, name, value, important());
    }
  }

 private:
  char raw() {
    ++charsRead_;
    const char c = source_();
    return c == '\r' ? ' ' : c;
  }

  // The next character, with comments removed.
  void Next() {
    char c;
    if (hasPushed_) {
      c = pushed_;
      hasPushed_ = false;
    } else {
      c = raw();
    }
    while (c == '/') {
      const char after = raw();
      if (after != '*') {
        pushed_ = after;
        hasPushed_ = true;
        break;
      }
      // Inside a comment: it ends at the first "*/", at the end of input, or at "<" (which stays current,
      // so an unclosed comment cannot swallow the end tag of its STYLE element).
      c = raw();
      bool closed = false;
      while (c != 0 && c != '<') {
        if (c == '*') {
          c = raw();
          if (c == '/') {
            closed = true;
            break;
          }
        } else {
          c = raw();
        }
      }
      if (!closed) break;
      c = raw();
    }
    cur_ = c;
  }

  void SkipBlanks() {
    while (cur_ == ' ') Next();
  }

  // At the "[" of "<![CDATA[": the rest of the marker and the blanks after it. The section's end, "]]>"
  // before the end tag, reads as a selector without a block, which adds nothing.
  void skipCdataStart() {
    for (char c : std::string_view("[CDATA[")) {
      if (upperAscii(cur_) != c) return;
      Next();
    }
    SkipBlanks();
  }

  void readRule() {
    keys_.clear();
    pendingComplex_.clear();
    complex_.reset();
    ReadSelectors();
    // A rule dropped for its selectors is no rule: an @import after it still counts.
    if (!keys_.empty() || !pendingComplex_.empty()) importsAllowed_ = false;
    ReadDeclarations();
  }

  void ReadAtRule(int nesting = 0) {
    std::string text;
    for (;;) {
      Next();
      if (cur_ == 0 || cur_ == '<') return;
      if (cur_ == ';') {
        Next();
        const std::string name = lowerAscii(text.substr(0, text.find_first_of(" \"'(")));
        // @import counts only before every rule but @charset, as the sheet's first statements. Of the other
        // statements only @namespace is a rule; "@media;" and the like are dropped as malformed.
        if (name == "import") {
          if (importsAllowed_) readImport(std::string_view(text).substr(name.size()));
        } else if (name == "namespace") {
          importsAllowed_ = false;
        }
        return;
      }
      if (cur_ == '{') break;
      text += cur_;
    }
    importsAllowed_ = false;
    const std::string name = lowerAscii(text.substr(0, text.find_first_of(" \"'(")));
    if (name == "font-face") return readFontFace();
    const std::string_view condition = std::string_view(text).substr(name.size());
    const bool applies = nesting < kMaxNestedRules && ((name == "media" && list_.mediaHolds(condition)) ||
                                                       (name == "supports" && supportsConditionHolds(condition)));
    if (applies) {
      Next();
      SkipBlanks();
      while (cur_ != '}' && cur_ != '<' && cur_ != 0) {
        if (cur_ == '@') ReadAtRule(nesting + 1);
        else readRule();
        SkipBlanks();
      }
    } else {
      // Nested blocks are counted rather than recursed into, so deep nesting costs no stack.
      size_t depth = 1;
      Next();
      while (cur_ != '<' && cur_ != 0) {
        if (cur_ == '{') {
          ++depth;
        } else if (cur_ == '}' && --depth == 0) {
          break;
        }
        Next();
      }
    }
    if (cur_ == '}') Next();
  }

  // The block of "@font-face {...}", its case kept (family names, addresses), to the style list.
  void readFontFace() {
    std::string block;
    Next();
    while (cur_ != '}' && cur_ != '<' && cur_ != 0) {
      if (block.size() < kMaxFontFaceChars) block += cur_;
      Next();
    }
    if (cur_ == '}') Next();
    list_.addFontFace(block, Base());
  }

  // "@import" followed by its address (url(...) or a string) and an optional media list.
  void readImport(std::string_view rest) {
    if (!imports_ || !imports_->Imports) return;
    rest = trimAscii(rest);
    std::string href;
    if (rest.size() >= 4 && lowerAscii(rest.substr(0, 4)) == "url(") {
      const size_t close = rest.find(')');
      if (close == std::string_view::npos) return;
      href = std::string(unquoteCss(trimAscii(rest.substr(4, close - 4))));
      rest.remove_prefix(close + 1);
    } else if (!rest.empty() && (rest.front() == '"' || rest.front() == '\'')) {
      const size_t close = rest.find(rest.front(), 1);
      if (close == std::string_view::npos) return;
      href = std::string(rest.substr(1, close - 1));
      rest.remove_prefix(close + 1);
    } else {
      return;
    }
    href = std::string(trimAscii(href));
    if (href.empty() || !list_.mediaHolds(rest)) return;
    TImportState& state = *imports_;
    if (depth_ >= kMaxImportDepth || state.SheetsLeft <= 0) return;
    const std::string url = state.Imports->Resolve(url_, href);
    if (url.empty() || std::find(state.Chain.begin(), state.Chain.end(), url) != state.Chain.end()) return;
    --state.SheetsLeft;
    const std::optional<std::string> text = state.Imports->Read(url);
    if (!text) return;
    // The imported rules come before the importing sheet's own, as if written in place of the @import.
    state.Chain.push_back(url);
    const std::string decoded = state.PageCodePage ? sheetText(*text, {}, state.PageCodePage) : std::string();
    readSheetText(list_, state.PageCodePage ? std::string_view(decoded) : std::string_view(*text), url::GetURLBase(url),
                  &state, url, depth_ + 1);
    state.Chain.pop_back();
  }

  void ReadSelectors() {
    std::string text;
    while (cur_ != '{' && cur_ != '<' && cur_ != 0) {
      text += cur_;
      Next();
    }
    for (std::string_view one : splitSelectorGroup(text)) addSelector(trimAscii(one));
  }

  // A selector the style list's keys express becomes a key as it always did; any other one the engine can
  // match becomes a complex rule; the rest are dropped. Pages of today make every rule a complex rule: those
  // are applied by specificity and order, as browsers do, after the program's own keyed rules.
  void addSelector(std::string_view selector) {
    // In an HTML page the root is the HTML element: where sheets declare their custom properties.
    if (selector.size() == 5 && lowerAscii(selector) == ":root") selector = "html";
    TParsedSelector parsed = parseSelector(selector);
    if (!parsed.Valid) return;
    if (parsed.Simple && !list_.standardsSpacing() && std::all_of(selector.begin(), selector.end(), isSelectorChar)) {
      bool sort = false;
      int markers = 0;
      for (char c : selector) {
        if (c == ' ') {
          markers = 0;
        } else if ((c == '#' || c == '.' || c == ':') && ++markers >= 2) {
          sort = true;
        }
      }
      keys_.push_back(DescendantKey(lowerAscii(selector), sort, list_));
    } else if (!parsed.Selector.Parts.empty()) {
      pendingComplex_.push_back(std::move(parsed.Selector));
    }
  }

  void ReadDeclarations() {
    if (cur_ != '{') return;
    Next();
    for (;;) {
      SkipBlanks();
      std::string name;
      while (isPropertyNameChar(cur_) || (name.starts_with("--") && isCustomNameChar(cur_))) {
        name += cur_;
        Next();
      }
      // Custom property names and values, and values naming them, keep their letter case.
      const bool custom = isCustomPropertyName(name);
      if (!custom) name = lowerAscii(name);
      SkipBlanks();
      if (cur_ == ':' || cur_ == '=') {
        Next();
        std::string value;
        // A quoted string may hold ";" and "}"; a line end ends it, as CSS ends an unclosed string.
        char quote = 0;
        while (cur_ != 0 && (quote || (cur_ != ';' && cur_ != '}' && cur_ != '<'))) {
          if (quote && (cur_ == quote || cur_ == '\r')) quote = 0;
          else if (!quote && (cur_ == '"' || cur_ == '\'')) quote = cur_;
          value += cur_;
          Next();
        }
        // Generated text and custom properties keep their case; every other value is compared in lower case.
        const std::string_view trimmed = trimAscii(value);
        declare(*this, name,
                custom || keepsCase(name) || mentionsVar(trimmed) ? std::string(trimmed) : lowerAscii(trimmed));
      }
      SkipBlanks();
      if (cur_ == ';') Next();
      while (!isPropertyNameChar(cur_) && cur_ != '<' && cur_ != '}' && cur_ != 0) Next();
      if (cur_ == '}' || cur_ == '<' || cur_ == 0) break;
    }
    if (cur_ == '}') Next();
  }

  TStyleList& list_;
  const TStyleCharSource& source_;
  const bool linked_;
  const bool inXml_;
  TImportState* imports_;
  const std::string url_;
  const int depth_;
  bool importsAllowed_ = true;
  char cur_ = ' ';
  char pushed_ = 0;
  bool hasPushed_ = false;
  std::vector<std::string> keys_;
  std::vector<TComplexSelector> pendingComplex_;  // the complex selectors of the rule being read
  std::shared_ptr<TRuleDeclarations> complex_;    // their shared declarations, once made
  uint64_t charsRead_ = 0;
  uint64_t edits_ = 0;
};

// A linked or imported sheet's text (any line ends) read into List.
void readSheetText(TStyleList& list, std::string_view text, const std::string& base, TImportState* imports,
                   const std::string& url, int depth) {
  // Every line end (CR LF, LF, CR) reads as one CR; tabs read as spaces.
  size_t pos = 0;
  const TStyleCharSource source = [&]() -> char {
    while (pos < text.size()) {
      const char c = text[pos++];
      if (c == '\n') {
        if (pos >= 2 && text[pos - 2] == '\r') continue;
        return '\r';
      }
      return c == '\t' ? ' ' : c;
    }
    return 0;
  };
  TSheetReader reader(list, source, true, base, imports, url, depth);
  reader.Read(source());
}

// --- STYLE attributes ---

class TInlineTarget : public TDeclarationTarget {
 public:
  explicit TInlineTarget(TProperties& props) : TDeclarationTarget(std::string()), props_(props) {}
  void Set(std::string_view name, std::string_view value) override {
    if (!important()) return props_.SetInlineProperty(name, value);
    if (!propertyIndex(name) && !isCustomPropertyName(name)) return;
    if (!props_.ImportantPart) props_.ImportantPart = std::make_shared<TProperties>();
    props_.ImportantPart->SetInlineProperty(name, value);
  }

 private:
  TProperties& props_;
};

bool isInlineBlank(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; }

}  // namespace

void ReadStyleSheet(TStyleList& StyleList, char& CurrentChar, const TStyleCharSource& Source, bool IsLinked,
                    const std::string& Base, const TSheetOrigin& Origin) {
  TImportState imports = importsFrom(Origin);
  TSheetReader reader(StyleList, Source, IsLinked, Base, &imports, Origin.Url, 0, Origin.InXml);
  CurrentChar = reader.Read(CurrentChar);
}

void readLinkedStyleSheet(TStyleList& styleList, std::string_view text, const std::string& base,
                          const TSheetOrigin& origin) {
  TImportState imports = importsFrom(origin);
  if (!origin.PageCodePage) return readSheetText(styleList, text, base, &imports, origin.Url, 0);
  readSheetText(styleList, sheetText(text, origin.Charset, origin.PageCodePage), base, &imports, origin.Url, 0);
}

std::string sheetText(std::string_view bytes, std::string_view charset, int pageCodePage) {
  std::string utf8;
  if (const auto mark = core::byteOrderMark(bytes)) {
    utf8 = core::toUtf8(bytes.substr(mark->length), mark->codePage);
  } else {
    const auto codePageNamed = [&](std::string_view name) -> std::optional<int> {
      std::string n = lowerAscii(trimAscii(name));
      if (n.empty()) return std::nullopt;
      // UTF-16 or UTF-32 declared in bytes that have no mark are ASCII bytes: read as UTF-8.
      if (n == "utf-8" || n == "utf8" || n.starts_with("utf-16") || n.starts_with("utf-32")) return kUtf8CodePage;
      std::optional<CharSetName> set = findCharSet(n);
      if (!set) {
        std::replace(n.begin(), n.end(), '-', '_');
        set = findCharSet(n);
      }
      if (!set) return std::nullopt;
      return charSetNameToCodePage(*set, pageCodePage).CodePage;
    };
    // "@charset" counts only as the sheet's very first bytes, in exactly this form.
    constexpr std::string_view kCharset = "@charset \"";
    std::optional<int> codePage;
    if (bytes.starts_with(kCharset)) {
      const size_t end = bytes.find("\";", kCharset.size());
      if (end != std::string_view::npos && end < kCharset.size() + 64)
        codePage = codePageNamed(bytes.substr(kCharset.size(), end - kCharset.size()));
    }
    if (!codePage) codePage = codePageNamed(charset);
    if (!codePage || *codePage == pageCodePage || !isSupportedCodePage(*codePage)) return std::string(bytes);
    utf8 = wideToUtf8(toWide(bytes, *codePage));
  }
  return pageCodePage == kUtf8CodePage ? utf8 : wideToMultiByte(toWide(utf8, kUtf8CodePage), pageCodePage);
}

void readStyleElement(TStyleList& styleList, THtmlLexer& lexer, const TStyleImports* imports, bool inXml) {
  // The lexer stops at the ">" of the start tag; the sheet reads on with the lexer's own reader, so when it
  // stops at the "<" of the end tag that "<" is the lexer's current character.
  std::string_view media;
  for (size_t i = 0; i < lexer.Attributes.count(); ++i)
    if (lexer.Attributes[i].WhichName == "MEDIA") media = lexer.Attributes[i].Name;
  char current = lexer.LCh;
  const TStyleCharSource source = [&lexer] { return lexer.ReadChar(); };
  if (styleList.mediaHolds(media)) {
    ReadStyleSheet(styleList, current, source, false, std::string(), TSheetOrigin{std::string(), imports, inXml});
  } else {
    // Read all the same, to find where the sheet ends, into a list nobody looks at.
    TStyleList unused;
    ReadStyleSheet(unused, current, source, false, std::string());
  }
}

void ReadInlineStyle(std::string_view Text, TProperties& PropertySet) {
  const std::string text = lowerAscii(Text);  // Text as written is kept for custom properties and var()
  TInlineTarget target(PropertySet);
  size_t i = 0;
  const size_t n = text.size();
  auto skipBlanks = [&] {
    while (i < n && isInlineBlank(text[i])) ++i;
  };
  while (i < n) {
    skipBlanks();
    const size_t nameStart = i;
    while (i < n && (isPropertyNameChar(text[i]) ||
                     (i >= nameStart + 2 && text.compare(nameStart, 2, "--") == 0 && isCustomNameChar(text[i]))))
      ++i;
    const bool custom = isCustomPropertyName(std::string_view(text).substr(nameStart, i - nameStart));
    const std::string name((custom ? Text : std::string_view(text)).substr(nameStart, i - nameStart));
    skipBlanks();
    if (i < n && (text[i] == ':' || text[i] == '=')) {
      ++i;
      const size_t valueStart = i;
      while (i < n && text[i] != ';') ++i;
      std::string value(trimAscii(std::string_view(text).substr(valueStart, i - valueStart)));
      if (custom || mentionsVar(value)) value = trimAscii(Text.substr(valueStart, i - valueStart));
      for (char& c : value)
        if (isInlineBlank(c)) c = ' ';
      declare(target, name, value);
    }
    skipBlanks();
    if (i < n && text[i] == ';') ++i;
    while (i < n && !isPropertyNameChar(text[i])) ++i;
  }
}

std::shared_ptr<TProperties> parseStyleAttribute(const TAttributeList& attributes) {
  const TAttribute* style = attributes.find(StyleSy);
  if (!style) return nullptr;
  auto props = std::make_shared<TProperties>();
  ReadInlineStyle(style->Name, *props);
  return props;
}

}  // namespace lumora::html
