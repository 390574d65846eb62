#pragma once
// A page of a publication as the index reads it: its bytes through the bounded reads (a file on the disk or
// an entry of a mounted archive), then its title, headings and body text through the engine's lexer.

#include <cstdint>
#include <optional>
#include <string>

#include "html/parse/html_page_text.h"

namespace lumora::search {

// Pages larger than this are left out of the index (counted as skipped): a page of tens of megabytes is
// data rather than reading, and would hold the index up for seconds.
inline constexpr uint64_t kMaxIndexedPageBytes = 32ull << 20;

struct TPageContent {
  html::THtmlPageText Text;
  uint64_t Size = 0;  // bytes of the page
  uint64_t Hash = 0;  // of its bytes, when asked for: what tells a changed page inside an archive
};

// Reads and extracts the page at the absolute `path`; nothing, with `error` set to why, for a page that
// cannot be read (missing, not a regular file, damaged inside its archive) or is over kMaxIndexedPageBytes.
// `hash`: work out TPageContent::Hash (a folder's pages are told by their size and time instead).
std::optional<TPageContent> readPage(const std::string& path, std::string* error = nullptr, bool hash = false);

// The start of a page, `bytes` long at most, extracted as readPage does: what a snippet is made from, so
// that a page of megabytes (an index of the whole manual) costs no more than its start.
inline constexpr uint64_t kSnippetPageBytes = 256 << 10;
std::optional<html::THtmlPageText> readPageStart(const std::string& path, uint64_t bytes = kSnippetPageBytes);

// The title a result shows: the page's TITLE, else its first heading, else its file name.
std::string resultTitle(const html::THtmlPageText& text, const std::string& path);

// 64-bit FNV-1a: page contents and the cache folder's name.
uint64_t hashBytes(std::string_view bytes, uint64_t seed = 14695981039346656037ull);

}  // namespace lumora::search
