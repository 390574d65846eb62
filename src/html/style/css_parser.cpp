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
#include "html/style/css_tokenizer.h"
#include "html/style/css_values.h"

namespace lumora::html {
namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSelectorChar(char c) {
  return isLetter(c) || isDigit(c) || c == ' ' || c == '#' || c == '-' || c == '.' || c == ':' || c == '_';
}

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

using T = TCssTokenType;

// Whether a rule's selector group is well formed as CSS writes selectors (names are identifiers, "." and ":"
// are followed by one, attribute tests are complete, no selector is empty or ends in a combinator). On
// standards pages a rule with a malformed selector is dropped whole; a well-formed selector the engine cannot
// match only drops out of its group.
bool wellFormedSelectors(const std::vector<TCssToken>& t) {
  const size_t n = t.size();
  size_t i = 0;
  const auto skipBlanks = [&] {
    while (i < n && t[i].Type == T::Whitespace) ++i;
  };
  const auto delim = [&](size_t k, std::string_view chars) {
    return k < n && t[k].Type == T::Delim && chars.find(t[k].Value[0]) != std::string_view::npos;
  };
  const auto identifier = [&](size_t k) { return k < n && t[k].Type == T::Ident && t[k].Identifier; };
  const auto attribute = [&] {  // after "["
    skipBlanks();
    if (!identifier(i)) return false;
    ++i;
    skipBlanks();
    if (i < n && t[i].Type == T::CloseSquare) return ++i, true;
    if (delim(i, "~|^$*") && delim(i + 1, "=")) ++i;
    if (!delim(i, "=")) return false;
    ++i;
    skipBlanks();
    if (i >= n || (t[i].Type != T::Ident && t[i].Type != T::String)) return false;
    ++i;
    skipBlanks();
    if (i >= n || t[i].Type != T::CloseSquare) return false;
    return ++i, true;
  };
  for (;;) {
    skipBlanks();
    bool compound = false;  // a compound selector since the start or the last combinator
    while (i < n && t[i].Type != T::Comma) {
      const TCssToken& k = t[i];
      if (k.Type == T::Whitespace) {
        ++i;
        continue;
      }
      if (delim(i, ">+~")) {
        if (!compound) return false;
        ++i;
        skipBlanks();
        compound = false;
        continue;
      }
      if (k.Type == T::Ident || k.Type == T::Hash) {
        if (!k.Identifier) return false;
        ++i;
      } else if (delim(i, ".")) {
        if (!identifier(i + 1)) return false;
        i += 2;
      } else if (delim(i, "*|")) {
        ++i;
      } else if (k.Type == T::OpenSquare) {
        ++i;
        if (!attribute()) return false;
      } else if (k.Type == T::Colon) {
        ++i;
        if (i < n && t[i].Type == T::Colon) ++i;
        if (i >= n || !t[i].Identifier || (t[i].Type != T::Ident && t[i].Type != T::Function)) return false;
        if (t[i++].Type == T::Function) {
          int depth = 1;
          for (; i < n && depth > 0; ++i) {
            if (t[i].Type == T::Function || t[i].Type == T::OpenParen) ++depth;
            else if (t[i].Type == T::CloseParen) --depth;
          }
          if (depth > 0) return false;
        }
      } else {
        return false;
      }
      compound = true;
    }
    if (!compound) return false;
    if (i >= n) return true;
    ++i;
  }
}

bool isWordToken(T type) {
  return type == T::Ident || type == T::Number || type == T::Percentage || type == T::Dimension || type == T::Hash ||
         type == T::String || type == T::Url;
}

// The tokens' text from From on. Two words a comment alone parts are parted by a space.
std::string joinText(const std::vector<TCssToken>& tokens, size_t from = 0) {
  std::string text;
  for (size_t i = from; i < tokens.size(); ++i) {
    if (i > from && tokens[i].AfterComment && isWordToken(tokens[i].Type) && isWordToken(tokens[i - 1].Type))
      text += ' ';
    text += tokens[i].Text;
  }
  return text;
}

// The properties whose values may hold a string outside a function.
bool takesStrings(std::string_view name) {
  static constexpr std::string_view kNames[] = {"content",
                                                "quotes",
                                                "font-family",
                                                "font",
                                                "font-feature-settings",
                                                "font-variation-settings",
                                                "font-language-override",
                                                "grid-template-areas",
                                                "grid-template",
                                                "grid",
                                                "text-overflow",
                                                "list-style-type",
                                                "list-style",
                                                "hyphenate-character",
                                                "text-emphasis-style",
                                                "string-set"};
  return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

bool hasBadToken(const std::vector<TCssToken>& tokens) {
  return std::any_of(tokens.begin(), tokens.end(),
                     [](const TCssToken& t) { return t.Type == T::BadString || t.Type == T::BadUrl; });
}

// One declaration's tokens: a name, ":" (on older pages "=" too) and the value. A value with a string cut by a line end
// or a broken url() is dropped; so is an at-rule, which is no declaration, with all that follows it up to ";".
void declareTokens(TDeclarationTarget& target, const std::vector<TCssToken>& tokens, bool standards) {
  size_t i = 0;
  // Older pages pass over what stands before a name ("*zoom: 1"), as the program always did.
  if (!standards)
    while (i < tokens.size() && tokens[i].Type != T::Ident) ++i;
  if (i >= tokens.size() || tokens[i].Type != T::Ident) return;
  std::string name = tokens[i++].Value;
  if (!standards) name.erase(0, std::min(name.size(), name.find_first_not_of('_')));
  while (i < tokens.size() && tokens[i].Type == T::Whitespace) ++i;
  if (i >= tokens.size()) return;
  const bool colon = tokens[i].Type == T::Colon || (!standards && tokens[i].Type == T::Delim && tokens[i].Value == "=");
  if (!colon) return;
  ++i;
  // Custom property names and values, and values naming them, keep their letter case; so does generated
  // text. Every other value is compared in lower case.
  const bool custom = isCustomPropertyName(name);
  if (!custom) name = lowerAscii(name);
  // Only family names take a name with a character no keyword has ("\ yellow", "red\;").
  const bool oddNames = custom || name == "font-family" || name == "font" || keepsCase(name);
  // On standards pages a string outside functions is a value of the few properties that take text, and "#"
  // stands only before a colour's digits ("# ff0000" is none).
  const bool strings = custom || takesStrings(name);
  int depth = 0;
  for (size_t k = i; k < tokens.size(); ++k) {
    const TCssToken& t = tokens[k];
    if (t.Type == T::BadString || t.Type == T::BadUrl) return;
    if (!oddNames && t.Type != T::String && t.Type != T::Url && t.Text.find('\\') != std::string::npos) return;
    if (t.Type == T::Function || t.Type == T::OpenParen) ++depth;
    if (t.Type == T::CloseParen && depth > 0) --depth;
    if (standards && depth == 0 && !custom &&
        ((t.Type == T::String && !strings) || (t.Type == T::Delim && t.Value == "#")))
      return;
  }
  const std::string value = joinText(tokens, i);
  const std::string_view trimmed = trimAscii(value);
  declare(target, name, custom || keepsCase(name) || mentionsVar(trimmed) ? std::string(trimmed) : lowerAscii(trimmed));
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
        nests_(list.standardsSpacing()),
        imports_(imports),
        url_(std::move(url)),
        depth_(depth) {}

  char Read(char first, TCssTokenizer::TLookahead lookahead = {}) {
    TCssTokenizer tokenizer(source_, first, !linked_, inXml_, std::move(lookahead));
    tokens_ = &tokenizer;
    if (!linked_ && !tokenizer.skipElementStart()) return '<';
    advance();
    readRules(0, false);
    return tokenizer.stoppedAtLt() ? '<' : 0;
  }

  void Set(std::string_view name, std::string_view value) override {
    if (!propertyIndex(name) && !isCustomPropertyName(name)) return;  // the style list would drop it
    const uint64_t budget = kFreeRuleEdits + kRuleEditsPerChar * tokens_->charsRead();
    for (const std::string& key : keys_) {
      if (edits_ >= budget) return;
      ++edits_;
      list_.SetRuleProperty(key, name, value, important());
    }
    if (!pendingComplex_.empty()) {
      // The rules are made with their first declaration: an empty block costs nothing.
      complex_ = list_.addComplexRules(std::move(pendingComplex_));
      pendingComplex_.clear();
    }
    if (complex_) {
      if (edits_ >= budget) return;
      ++edits_;
      list_.setComplexProperty(*complex_, name, value, important());
    }
  }

 private:
  // How blocks nest while a construct is read to its end. Standards pages balance "{}", "()" and "[]" as
  // CSS does; older pages end a declaration at its first ";" or "}" and a rule's selectors at their "{", as
  // the program always read them, and count only braces when they pass over a block.
  enum class TNest { None, Braces, All };
  static constexpr unsigned kSemicolon = 1, kOpenCurly = 2, kCloseCurly = 4;  // where collect() stops

  void advance() { tok_ = tokens_->next(); }

  static bool stopsAt(T type, unsigned stops) {
    return (type == T::Semicolon && (stops & kSemicolon)) || (type == T::OpenCurly && (stops & kOpenCurly)) ||
           (type == T::CloseCurly && (stops & kCloseCurly));
  }
  static T closerOf(T type) {
    return type == T::OpenCurly ? T::CloseCurly : type == T::OpenSquare ? T::CloseSquare : T::CloseParen;
  }

  // The tokens from the current one up to the first of Stops outside blocks (which stays current) or the
  // end, into Out when given. False when a ")" or "]" outside blocks closed nothing.
  bool collect(std::vector<TCssToken>* out, unsigned stops, TNest nest) {
    // Open blocks are counted on a stack of their closers, not recursed into: deep nesting costs no stack.
    std::vector<T> closers;
    bool balanced = true;
    for (; tok_.Type != T::End; advance()) {
      const T type = tok_.Type;
      if (closers.empty() && stopsAt(type, stops)) break;
      const bool opens = type == T::OpenCurly || type == T::OpenSquare || type == T::OpenParen || type == T::Function;
      if (nest == TNest::All || (nest == TNest::Braces && (type == T::OpenCurly || type == T::CloseCurly))) {
        if (opens) {
          closers.push_back(closerOf(type));
        } else if (!closers.empty() && type == closers.back()) {
          closers.pop_back();
        } else if (closers.empty() && (type == T::CloseParen || type == T::CloseSquare)) {
          balanced = false;
        }
      }
      if (out) out->push_back(std::move(tok_));
    }
    // The end of the sheet closes what is open ("rgb(0, 128, 0" at the end is complete).
    if (out && tok_.Type == T::End) {
      for (auto closer = closers.rbegin(); closer != closers.rend(); ++closer) {
        TCssToken t;
        t.Type = *closer;
        t.Text = *closer == T::CloseCurly ? "}" : *closer == T::CloseSquare ? "]" : ")";
        out->push_back(std::move(t));
      }
    }
    return balanced;
  }

  // A block from its "{" (current) to its "}" (passed) or the end.
  void skipBlock() {
    advance();
    collect(nullptr, kCloseCurly, nests_ ? TNest::All : TNest::Braces);
    if (tok_.Type == T::CloseCurly) advance();
  }

  // Rules and at-rules up to the end, or for a block (Nested) up to its "}", which stays current.
  void readRules(int nesting, bool nested) {
    for (;;) {
      switch (tok_.Type) {
        case T::End: return;
        case T::Whitespace:
        case T::Cdo:
        case T::Cdc: advance(); break;
        case T::AtKeyword: readAtRule(nesting, nested); break;
        case T::CloseCurly:
          if (nested) return;
          readRule(nested);
          break;
        default:
          if (linked_ && !nested && tok_.Type == T::Delim && tok_.Value == "<") {
            // Markup in a linked sheet ("<b>", "</x>"): passed over to the next blank.
            while (tok_.Type != T::End && tok_.Type != T::Whitespace) advance();
            break;
          }
          readRule(nested);
      }
    }
  }

  void readRule(bool nested) {
    std::vector<TCssToken>& prelude = prelude_;
    prelude.clear();
    collect(&prelude, kOpenCurly | (nested ? kCloseCurly : 0), nests_ ? TNest::All : TNest::None);
    if (tok_.Type != T::OpenCurly) return;  // selectors without a block are no rule
    keys_.clear();
    pendingComplex_.clear();
    complex_.reset();
    if (!nests_ || wellFormedSelectors(prelude)) {
      const std::string text = joinText(prelude);
      for (std::string_view one : splitSelectorGroup(text)) addSelector(trimAscii(one));
    }
    // A rule dropped for its selectors is no rule: an @import after it still counts.
    if (!keys_.empty() || !pendingComplex_.empty()) importsAllowed_ = false;
    readDeclarations();
  }

  void readAtRule(int nesting, bool nested) {
    const std::string name = lowerAscii(tok_.Value);
    advance();
    std::vector<TCssToken> prelude;
    collect(&prelude, kSemicolon | kOpenCurly | (nested ? kCloseCurly : 0), nests_ ? TNest::All : TNest::None);
    if (tok_.Type != T::OpenCurly) {
      if (tok_.Type == T::Semicolon) advance();
      // @import counts only before every rule but @charset, as the sheet's first statements. Of the other
      // statements only @namespace is a rule; "@media;" and the like are dropped as malformed.
      if (name == "import") {
        if (importsAllowed_ && !hasBadToken(prelude)) readImport(prelude);
      } else if (name == "namespace") {
        importsAllowed_ = false;
      }
      return;
    }
    importsAllowed_ = false;
    if (name == "font-face") return readFontFace();
    const std::string condition = joinText(prelude);
    const bool applies = nesting < kMaxNestedRules && ((name == "media" && list_.mediaHolds(condition)) ||
                                                       (name == "supports" && supportsConditionHolds(condition)));
    if (!applies) return skipBlock();
    advance();
    readRules(nesting + 1, true);
    if (tok_.Type == T::CloseCurly) advance();
  }

  // The block of "@font-face {...}", its case kept (family names, addresses), to the style list.
  void readFontFace() {
    advance();
    std::vector<TCssToken> tokens;
    collect(&tokens, kCloseCurly, nests_ ? TNest::All : TNest::Braces);
    if (tok_.Type == T::CloseCurly) advance();
    std::string block;
    for (const TCssToken& t : tokens) {
      if (block.size() + t.Text.size() > kMaxFontFaceChars) break;
      block += t.Text;
    }
    list_.addFontFace(block, Base());
  }

  // "@import" followed by its address (url(...) or a string) and an optional media list.
  void readImport(const std::vector<TCssToken>& prelude) {
    if (!imports_ || !imports_->Imports) return;
    size_t i = 0;
    const auto skipBlanks = [&] {
      while (i < prelude.size() && prelude[i].Type == T::Whitespace) ++i;
    };
    skipBlanks();
    if (i >= prelude.size()) return;
    std::string href;
    const TCssToken& first = prelude[i++];
    if (first.Type == T::Url || first.Type == T::String) {
      href = first.Value;
    } else if (first.Type == T::Function && lowerAscii(first.Value) == "url") {
      skipBlanks();
      if (i >= prelude.size() || prelude[i].Type != T::String) return;
      href = prelude[i++].Value;
      skipBlanks();
      if (i >= prelude.size() || prelude[i++].Type != T::CloseParen) return;
    } else {
      return;
    }
    href = std::string(trimAscii(href));
    if (href.empty() || !list_.mediaHolds(joinText(prelude, i))) return;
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

  // A declaration block from its "{" (current) to its "}" (passed) or the end.
  void readDeclarations() {
    advance();
    for (;;) {
      switch (tok_.Type) {
        case T::End: return;
        case T::CloseCurly: advance(); return;
        case T::Whitespace:
        case T::Semicolon: advance(); continue;
        default: break;
      }
      declaration_.clear();
      const bool balanced = collect(&declaration_, kSemicolon | kCloseCurly, nests_ ? TNest::All : TNest::None);
      if (balanced) declareTokens(*this, declaration_, nests_);
    }
  }

  TStyleList& list_;
  const TStyleCharSource& source_;
  const bool linked_;
  const bool inXml_;
  const bool nests_;
  TImportState* imports_;
  const std::string url_;
  const int depth_;
  bool importsAllowed_ = true;
  TCssTokenizer* tokens_ = nullptr;
  TCssToken tok_;
  // The selectors of the rule and the declaration being read (kept for their room).
  std::vector<TCssToken> prelude_, declaration_;
  std::vector<std::string> keys_;
  std::vector<TComplexSelector> pendingComplex_;  // the complex selectors of the rule being read
  std::shared_ptr<TRuleDeclarations> complex_;    // their shared declarations, once made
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
  // Sheets come in UTF-8 or UTF-16 as browsers read them: a UTF-32LE mark reads as UTF-16LE's, a UTF-32BE
  // one as no mark.
  std::optional<core::ByteOrderMark> mark = core::byteOrderMark(bytes);
  if (mark && mark->codePage == 12000) mark = core::ByteOrderMark{1200, 2};
  if (mark && mark->codePage == 12001) mark.reset();
  if (mark) {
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
  const TStyleCharSource source = [&lexer] { return lexer.ReadChar(); };
  // What follows a "<" is looked at in the lexer's document without reading it, so that a "<" that ends
  // the sheet leaves the end tag whole.
  const auto lookahead = [&lexer](std::string_view text) {
    return std::string_view(lexer.Document()).substr(lexer.bytesRead()).starts_with(text);
  };
  // A sheet whose media leave out the screen is read all the same, to find where it ends, into a list
  // nobody looks at.
  TStyleList unused;
  const bool applies = styleList.mediaHolds(media);
  // Sheets it imports are decoded into the code page the page's attributes are stored in, as linked ones.
  TImportState importState =
      importsFrom(TSheetOrigin{std::string(), applies ? imports : nullptr, inXml, lexer.DocCodePage, {}});
  TSheetReader reader(applies ? styleList : unused, source, false, std::string(), &importState, std::string(), 0,
                      inXml);
  reader.Read(lexer.LCh, lookahead);
}

void ReadInlineStyle(std::string_view Text, TProperties& PropertySet) {
  // Declarations as an older page's sheet reads them: each ends at its first ";" outside strings.
  TInlineTarget target(PropertySet);
  size_t pos = 0;
  const TCssCharSource source = [&]() -> char { return pos < Text.size() ? Text[pos++] : 0; };
  TCssTokenizer tokens(source, 0, false);
  std::vector<TCssToken> declaration;
  TCssToken t = tokens.next();
  while (t.Type != TCssTokenType::End) {
    declaration.clear();
    for (; t.Type != TCssTokenType::End && t.Type != TCssTokenType::Semicolon; t = tokens.next())
      declaration.push_back(std::move(t));
    declareTokens(target, declaration, false);
    if (t.Type == TCssTokenType::Semicolon) t = tokens.next();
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
