#include "help/help_names.h"

#include <vector>

#include "core/paths.h"
#include "url/url_utils.h"

namespace lumora::help {

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool startsWithFolded(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (lower(text[i]) != prefix[i]) return false;
  return true;
}

// A scheme is letters, digits, "+", "-" or "." before a ":"; a single letter is a drive ("C:"), not one.
bool hasScheme(std::string_view name) {
  const size_t colon = name.find(':');
  if (colon == std::string_view::npos || colon < 2) return false;
  for (size_t i = 0; i < colon; ++i) {
    const char c = name[i];
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                    (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
    if (!ok) return false;
  }
  return true;
}

}  // namespace

std::string foldedName(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = lower(c);
  return out;
}

std::string resolveTopicName(std::string_view reference, std::string_view currentTopic) {
  std::string_view ref = reference;
  while (!ref.empty() && (ref.front() == ' ' || ref.front() == '\t')) ref.remove_prefix(1);
  while (!ref.empty() && (ref.back() == ' ' || ref.back() == '\t' || ref.back() == '\r' || ref.back() == '\n'))
    ref.remove_suffix(1);
  if (ref.empty()) return {};
  // "...::/topic" (with or without "ms-its:" or "mk:@MSITStore:" before the file) names a topic of a
  // help file; this reader shows the topics of the file it has open.
  bool fromRoot = false;
  if (const size_t inside = ref.find("::"); inside != std::string_view::npos) {
    ref = ref.substr(inside + 2);
    fromRoot = true;
  } else if (startsWithFolded(ref, "file:") || hasScheme(ref)) {
    return {};
  }
  url::NameAndDestination split = url::SplitAtHash(ref);
  const std::string fragment = std::move(split.Destination);
  std::string path = (fromRoot ? "/" : "") + split.Name;
  for (char& c : path)
    if (c == '\\') c = '/';
  if (path.empty()) {
    // A bare "#part" stays on the current topic.
    path = "/" + url::SplitAtHash(currentTopic).Name;
  }
  std::string joined;
  if (path.front() == '/') {
    joined = path;
  } else {
    const std::string current = url::SplitAtHash(currentTopic).Name;
    const size_t slash = current.rfind('/');
    joined = (slash == std::string::npos ? std::string("/") : current.substr(0, slash + 1)) + path;
  }
  // The current topic's own name may be written with "\" or "..", too.
  std::string out;
  for (const std::string_view part : core::foldedPathParts(joined, true)) (out += '/') += part;
  return (out.empty() ? std::string("/") : out) + fragment;
}

}  // namespace lumora::help
