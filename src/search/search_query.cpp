/*
 * Parses a query string into parts and finds where the wanted parts occur in a text. parseQuery
 * cuts the text into chunks at spaces and quotes, reading a leading '-' as exclusion and a
 * trailing '*' as a prefix. It then has splitTerms cut each chunk into tokens, which become
 * symbol, word, prefix or phrase parts, up to kMaxQueryParts. THitFinder parses once and stems its
 * word parts once. Each find streams a text's tokens through a THitSink that tests every wanted
 * part as each token arrives, then returns the ranges sorted by start with overlaps merged.
 */
#include "search/search_query.h"

#include <algorithm>

#include "core/codepage.h"
#include "search/search_terms.h"

namespace lumora::search {

namespace {

struct TQueryToken {
  TTokenKind Kind;
  std::string Term;
  size_t Start, End;
};

class TCollector : public ITokenSink {
 public:
  std::vector<TQueryToken> tokens;
  void token(const TToken& t) override { tokens.push_back({t.Kind, std::string(t.Term), t.Start, t.End}); }
};

// Control characters, no-break space, ideographic space and U+2000 to U+200B all count as spaces.
bool isSpace(char32_t c) { return c <= ' ' || c == 0xA0 || c == 0x3000 || (c >= 0x2000 && c <= 0x200B); }
// Any of these marks closes a quote opened by any other.
bool isQuote(char32_t c) { return c == '"' || c == 0x201C || c == 0x201D || c == 0x201E || c == 0xAB || c == 0xBB; }

// A chunk of the query: the text between spaces, or between quotes.
struct TChunk {
  std::string_view Text;
  bool Quoted = false;
  bool Excluded = false;
  bool Prefix = false;
};

std::vector<TChunk> chunks(std::string_view query) {
  std::vector<TChunk> out;
  size_t i = 0;
  bool excluded = false;
  // An undecodable byte reads as U+FFFD of length 1, so every step moves forward.
  auto codePoint = [&](size_t at, char32_t& c) {
    const size_t length = core::decodeUtf8Sequence(query, at, c);
    if (length == 0) c = 0xFFFD;
    return length == 0 ? 1 : length;
  };
  while (i < query.size()) {
    char32_t c = 0;
    size_t length = codePoint(i, c);
    if (isSpace(c)) {
      i += length;
      excluded = false;
      continue;
    }
    // "-" before a word or a phrase excludes it; "--help" is an option, not an exclusion; "+" is the
    // default anyway.
    if ((c == '-' || c == '+') && i + 1 < query.size() && query[i + 1] != '-') {
      char32_t next = 0;
      codePoint(i + 1, next);
      if (!isSpace(next)) {
        excluded = c == '-';
        i += 1;
        continue;
      }
    }
    if (isQuote(c)) {
      // An unclosed quote runs to the end of the query, and empty quotes still give an empty
      // quoted chunk.
      const size_t start = i + length;
      size_t end = start;
      while (end < query.size()) {
        char32_t d = 0;
        const size_t l = codePoint(end, d);
        if (isQuote(d)) break;
        end += l;
      }
      out.push_back({query.substr(start, end - start), true, excluded, false});
      if (end < query.size()) end += codePoint(end, c);
      i = end;
      excluded = false;
      continue;
    }
    size_t end = i;
    while (end < query.size()) {
      char32_t d = 0;
      const size_t l = codePoint(end, d);
      if (isSpace(d) || isQuote(d)) break;
      end += l;
    }
    TChunk chunk{query.substr(i, end - i), false, excluded, false};
    // Only unquoted chunks are affected: every trailing '*' is stripped, so "serv**" is the prefix
    // "serv".
    while (!chunk.Text.empty() && chunk.Text.back() == '*') {
      chunk.Text.remove_suffix(1);
      chunk.Prefix = true;
    }
    out.push_back(chunk);
    i = end;
    excluded = false;
  }
  return out;
}

TQueryPart part(TQueryPart::TKind kind, bool excluded, std::string text) {
  TQueryPart p;
  p.Kind = kind;
  p.Excluded = excluded;
  p.Text = std::move(text);
  return p;
}

void addChunk(const TChunk& chunk, TQuery& query) {
  TCollector collector;
  splitTerms(chunk.Text, collector);
  std::vector<const TQueryToken*> words, symbols;
  for (const TQueryToken& t : collector.tokens) (t.Kind == TTokenKind::Symbol ? symbols : words).push_back(&t);
  auto add = [&](TQueryPart p) {
    // Parts past kMaxQueryParts are dropped silently, even partway through a chunk.
    if (query.Parts.size() < kMaxQueryParts) query.Parts.push_back(std::move(p));
  };
  // Inside quotes a symbol's words stay, so a quoted phrase keeps every word.
  if (!chunk.Quoted) {
    // Outside quotes a symbol stands for the words it holds ("C++" is not "c" as well).
    std::erase_if(words, [&](const TQueryToken* w) {
      return std::any_of(symbols.begin(), symbols.end(),
                         [&](const TQueryToken* s) { return w->Start >= s->Start && w->End <= s->End; });
    });
  }
  for (const TQueryToken* s : symbols) {
    TQueryPart p =
        part(TQueryPart::TKind::Symbol, chunk.Excluded, std::string(chunk.Text.substr(s->Start, s->End - s->Start)));
    p.Terms.push_back(s->Term);
    add(std::move(p));
  }
  if (words.empty()) return;
  // This applies only when the last word token is of kind Word; the words become separate parts,
  // not a phrase, so their order is not checked.
  if (chunk.Prefix && !chunk.Quoted && words.back()->Kind == TTokenKind::Word) {
    // "web serv*": every word but the last as a word, the last as a prefix.
    for (size_t k = 0; k < words.size(); ++k) {
      const bool last = k + 1 == words.size();
      TQueryPart p = part(last ? TQueryPart::TKind::Prefix : TQueryPart::TKind::Word, chunk.Excluded,
                          std::string(chunk.Text.substr(words[k]->Start, words[k]->End - words[k]->Start)));
      p.Terms.push_back(words[k]->Term);
      add(std::move(p));
    }
    return;
  }
  // A quoted single word falls through to a one-term phrase, which planMatch runs as that exact
  // term, unstemmed.
  if (words.size() == 1 && !chunk.Quoted) {
    TQueryPart p = part(TQueryPart::TKind::Word, chunk.Excluded, std::string(chunk.Text));
    p.Terms.push_back(words[0]->Term);
    add(std::move(p));
    return;
  }
  // This is quoted text or an unquoted chunk cut into several words; offsets are 0, 1, 2, ... and
  // words past kMaxPhraseTerms are dropped.
  TQueryPart p = part(TQueryPart::TKind::Phrase, chunk.Excluded, std::string(chunk.Text));
  for (size_t k = 0; k < words.size() && k < kMaxPhraseTerms; ++k) {
    p.Terms.push_back(words[k]->Term);
    p.Offsets.push_back(static_cast<uint32_t>(k));
  }
  add(std::move(p));
}

}  // namespace

bool TQuery::hasWanted() const {
  return std::any_of(Parts.begin(), Parts.end(), [](const TQueryPart& p) { return !p.Excluded; });
}

TQuery parseQuery(std::string_view text) {
  text = text.substr(0, std::min(text.size(), kMaxQueryBytes));
  // Not in the middle of a character.
  while (!text.empty() && text.size() == kMaxQueryBytes && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80)
    text.remove_suffix(1);
  TQuery query;
  for (const TChunk& chunk : chunks(text)) {
    // A full parts list stops the parsing of further chunks.
    if (query.Parts.size() >= kMaxQueryParts) break;
    addChunk(chunk, query);
  }
  return query;
}

// --- Hits in a text ---

struct THitFinder::TImpl {
  TQuery query;
  // Mutable so that the const find can stem with it.
  mutable TStemmer stemmer;
  std::vector<std::string> stems;  // of the Word parts, by part
  TImpl(std::string_view text, std::string_view language) : query(parseQuery(text)), stemmer(language) {}
};

THitFinder::THitFinder(std::string_view query, std::string_view language)
    : impl_(std::make_unique<TImpl>(query, language)) {
  // stems stays aligned with Parts by index; an empty stem marks a part that is not a Word.
  for (const TQueryPart& p : impl_->query.Parts)
    impl_->stems.push_back(p.Kind == TQueryPart::TKind::Word ? impl_->stemmer.stem(p.Terms[0]) : std::string());
}

THitFinder::~THitFinder() = default;
THitFinder::THitFinder(THitFinder&&) noexcept = default;
THitFinder& THitFinder::operator=(THitFinder&&) noexcept = default;

bool THitFinder::empty() const { return !impl_->query.hasWanted(); }

std::vector<std::string> THitFinder::terms() const {
  std::vector<std::string> out;
  for (const TQueryPart& p : impl_->query.Parts)
    if (!p.Excluded) out.push_back(p.Text);
  return out;
}

namespace {

// Marks hits as the tokens come, keeping only the last few words for phrases: a page's text is cut once,
// and a word is stemmed only when it starts as the stem does (no stemming rule changes a first letter).
class THitSink : public ITokenSink {
 public:
  THitSink(const TQuery& query, const std::vector<std::string>& stems, TStemmer& stemmer)
      : query_(query), stems_(stems), stemmer_(stemmer) {
    // The ring must hold the longest wanted phrase, up to its last offset; with no phrase it holds
    // one word.
    size_t span = 1;
    for (const TQueryPart& p : query.Parts)
      if (!p.Excluded && p.Kind == TQueryPart::TKind::Phrase) span = std::max<size_t>(span, p.Offsets.back() + 1);
    recent_.resize(span);
  }

  std::vector<TTextRange> hits;

  void token(const TToken& t) override {
    // Symbols match by exact term and never enter the ring, so phrases are counted over words
    // only.
    if (t.Kind == TTokenKind::Symbol) {
      for (const TQueryPart& p : query_.Parts)
        if (!p.Excluded && p.Kind == TQueryPart::TKind::Symbol && t.Term == p.Terms[0])
          hits.push_back({t.Start, t.End});
      return;
    }
    TRecent& last = recent_[seen_ % recent_.size()];
    last.Term.assign(t.Term);
    last.Start = t.Start;
    last.End = t.End;
    ++seen_;
    for (size_t k = 0; k < query_.Parts.size(); ++k) {
      const TQueryPart& p = query_.Parts[k];
      if (p.Excluded) continue;
      switch (p.Kind) {
        case TQueryPart::TKind::Word:
          // The exact term always matches; a Word token is stemmed only when its first byte equals
          // the stem's.
          if (t.Term == p.Terms[0] || (t.Kind == TTokenKind::Word && !stems_[k].empty() && t.Term[0] == stems_[k][0] &&
                                       stemmer_.stem(t.Term) == stems_[k]))
            hits.push_back({t.Start, t.End});
          break;
        case TQueryPart::TKind::Prefix:
          if (t.Term.starts_with(p.Terms[0])) hits.push_back({t.Start, t.End});
          break;
        case TQueryPart::TKind::Phrase: {
          // The phrase ending with this word.
          const size_t span = p.Offsets.back() + 1;
          // seen_ already counts this token, so first numbers the phrase's first word. Example: a
          // two-word phrase ending at the fifth word (seen_ 5) checks words numbered 3 and 4 from
          // zero, both still in a ring of at least two.
          if (seen_ < span) break;
          const size_t first = seen_ - span;
          bool match = true;
          for (size_t i = 0; i < p.Terms.size() && match; ++i)
            match = recent_[(first + p.Offsets[i]) % recent_.size()].Term == p.Terms[i];
          if (match) hits.push_back({recent_[first % recent_.size()].Start, t.End});
          break;
        }
        case TQueryPart::TKind::Symbol: break;
      }
    }
  }

 private:
  struct TRecent {
    std::string Term;
    size_t Start = 0, End = 0;
  };
  const TQuery& query_;
  const std::vector<std::string>& stems_;
  TStemmer& stemmer_;
  std::vector<TRecent> recent_;  // the last words, by their number modulo the longest phrase
  size_t seen_ = 0;
};

}  // namespace

std::vector<TTextRange> THitFinder::find(std::string_view text) const {
  if (empty()) return {};
  THitSink sink(impl_->query, impl_->stems, impl_->stemmer);
  splitTerms(text, sink);
  std::vector<TTextRange>& hits = sink.hits;
  // Phrase hits start before the token that ends them, hence the sort. [0,5) and [3,8) merge into
  // [0,8), while [0,5) and [5,7) only touch and stay apart.
  std::sort(hits.begin(), hits.end(), [](const TTextRange& a, const TTextRange& b) { return a.Start < b.Start; });
  std::vector<TTextRange> merged;
  for (const TTextRange& h : hits) {
    if (!merged.empty() && h.Start < merged.back().End) {
      merged.back().End = std::max(merged.back().End, h.End);
    } else {
      merged.push_back(h);
    }
  }
  return merged;
}

std::vector<TTextRange> THitFinder::find(std::u16string_view text) const {
  // Through UTF-8, with each byte's place in the 16-bit text remembered.
  std::string utf8;
  std::vector<size_t> unitAt;
  utf8.reserve(text.size());
  unitAt.reserve(text.size() + 1);
  // unitAt gives each UTF-8 byte the index of the unit its character starts at, plus one entry for
  // the end. Example: "a", a surrogate pair, "b" gives unitAt 0,1,1,1,1,3,4, so bytes [5,6) map to
  // units [3,4).
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    const size_t first = i;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    core::appendUtf8(utf8, c);
    unitAt.resize(utf8.size(), first);
  }
  unitAt.push_back(text.size());
  std::vector<TTextRange> hits = find(std::string_view(utf8));
  for (TTextRange& h : hits) {
    h.Start = unitAt[h.Start];
    h.End = unitAt[h.End];
  }
  return hits;
}

}  // namespace lumora::search
