#include "search/search_snippet.h"

#include <algorithm>

namespace lumora::search {

namespace {

constexpr size_t kLead = 50;  // text shown before the first hit of the piece
constexpr size_t kSnap = 24;  // how far a cut may move to fall on a space
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// A cut moved onto a space near it (back for a start, forward for an end), never inside a character.
size_t snapStart(std::string_view text, size_t at) {
  for (size_t k = at; k > 0 && at - k < kSnap; --k)
    if (text[k - 1] == ' ' || text[k - 1] == '\n') return k;
  while (at > 0 && at < text.size() && isContinuation(text[at])) --at;
  return at;
}

size_t snapEnd(std::string_view text, size_t at) {
  if (at >= text.size()) return text.size();
  for (size_t k = at; k < text.size() && k - at < kSnap; ++k)
    if (text[k] == ' ' || text[k] == '\n') return k;
  while (at < text.size() && isContinuation(text[at])) ++at;
  return at;
}

void appendText(std::string& out, std::string_view text, bool escape) {
  for (const char c : text) {
    if (c == '\n') {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else if (escape && c == '&') {
      out += "&amp;";
    } else if (escape && c == '<') {
      out += "&lt;";
    } else if (escape && c == '>') {
      out += "&gt;";
    } else if (escape && c == '"') {
      out += "&quot;";
    } else {
      out += c;
    }
  }
}

}  // namespace

std::string makeSnippet(const html::THtmlPageText& page, const std::vector<TTextRange>& hits,
                        const TSnippetMarks& marks) {
  std::string_view text = page.Text;
  while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  // The window with the most hits, starting a little before one of them.
  size_t best = 0, bestCount = 0;
  for (size_t i = 0, j = 0; i < hits.size(); ++i) {
    const size_t from = hits[i].Start > kLead ? hits[i].Start - kLead : 0;
    j = std::max(j, i);
    while (j < hits.size() && hits[j].End <= from + kSnippetBytes) ++j;
    if (j - i > bestCount) {
      bestCount = j - i;
      best = from;
    }
  }
  const size_t start = best == 0 ? 0 : snapStart(text, best);
  const size_t end = snapEnd(text, start + kSnippetBytes);
  std::string out;
  if (start > 0) out += kEllipsis;
  size_t at = start;
  for (const TTextRange& hit : hits) {
    if (hit.End <= start || hit.Start < at) continue;
    if (hit.Start >= end) break;
    appendText(out, text.substr(at, hit.Start - at), marks.EscapeHtml);
    out += marks.Open;
    appendText(out, text.substr(hit.Start, hit.End - hit.Start), marks.EscapeHtml);
    out += marks.Close;
    at = hit.End;
  }
  if (at < end) appendText(out, text.substr(at, end - at), marks.EscapeHtml);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  if (std::max(at, end) < text.size()) out += kEllipsis;
  return out;
}

}  // namespace lumora::search
