/*
 * Maps a link to a local file in stages. splitLink separates name, query and fragment, and
 * isExternalName sets full URLs aside. localLinkPath builds a path from the name and the base
 * without touching the disk. resolveLink then looks that path up once through
 * core::findCaseInsensitive and marks files outside the publication root as external.
 */
#include "url/link_resolver.h"

#include <filesystem>
#include <vector>

#include "core/paths.h"
#include "url/url_utils.h"

namespace lumora::url {

namespace {

bool containsIgnoreCase(std::string_view text, std::string_view part) {
  for (size_t i = 0; i + part.size() <= text.size(); ++i)
    if (core::equalsIgnoreAsciiCase(text.substr(i, part.size()), part)) return true;
  return false;
}

bool isDosPathBase(const LinkBase& base) { return core::equalsIgnoreAsciiCase(base.base, "DosPath"); }

bool isInside(std::string_view path, std::string_view folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
  if (path.substr(0, folder.size()) != folder) return false;
  return path.size() == folder.size() || folder == "/" || path[folder.size()] == '/';
}

}  // namespace

LinkParts splitLink(std::string_view link) {
  NameAndDestination atHash = SplitAtHash(link);
  LinkParts parts;
  parts.fragment = std::move(atHash.Destination);
  const size_t query = atHash.Name.find('?');
  parts.name = atHash.Name.substr(0, query);
  if (query != std::string::npos) parts.query = atHash.Name.substr(query);
  return parts;
}

bool isExternalName(std::string_view name) { return IsFullURL(name) && !containsIgnoreCase(name, "file://"); }

std::string folderOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  if (path.empty()) return {};
  // "a/b/c" gives "a/b", "/a" gives "/", and "a" gives ".".
  if (slash == std::string_view::npos) return ".";
  return std::string(slash == 0 ? path.substr(0, 1) : path.substr(0, slash));
}

std::string absoluteCleanPath(std::string_view path) {
  std::string whole;
  if (path.empty() || path[0] != '/') {
    std::error_code ec;
    // On failure current_path(ec) returns an empty path, so a relative name is then taken from the
    // root.
    whole = std::filesystem::current_path(ec).string() + "/";
  }
  whole += path;
  std::vector<std::string_view> parts;
  const std::string_view all = whole;
  // The path is split on "/", and empty parts and "." vanish, so "/a//./b/../c/" keeps a and c
  // and, since it ends in "/", gives "/a/c/".
  for (size_t start = 0; start < all.size();) {
    const size_t end = std::min(all.find('/', start), all.size());
    const std::string_view part = all.substr(start, end - start);
    // ".." above the root stays, as the Qt side has always kept it.
    if (part == ".." && !parts.empty() && parts.back() != "..") parts.pop_back();
    else if (!part.empty() && part != ".") parts.push_back(part);
    start = end + 1;
  }
  std::string out;
  for (const std::string_view part : parts) (out += '/') += part;
  if (out.empty()) return "/";
  if (whole.back() == '/') out += '/';
  return out;
}

std::string localLinkPath(std::string_view name, const LinkBase& base) {
  const std::string n = core::toLocalSeparators(ServerUrlToDosPath(name, base.serverRoot));
  // A rooted result, such as a name placed under serverRoot, needs no folder and only goes through
  // UrlToDosPath once more.
  if (!n.empty() && n[0] == '/') return core::toLocalSeparators(UrlToDosPath(n));
  // A DosPath base takes relative names exactly as converted, with no folder in front.
  if (isDosPathBase(base)) return n;
  std::string folder = ".";
  if (!base.base.empty()) folder = folderOf(core::toLocalSeparators(UrlToDosPath(base.base)));
  else if (!base.currentFile.empty()) folder = folderOf(base.currentFile);
  // The joined path is read as a name once more, so escapes and "|" that only show there count too.
  return core::toLocalSeparators(UrlToDosPath(absoluteCleanPath(folder + "/" + n)));
}

ResolvedLink resolveLink(std::string_view link, const LinkBase& base) {
  LinkParts parts = splitLink(link);
  ResolvedLink r;
  r.query = std::move(parts.query);
  r.fragment = std::move(parts.fragment);
  if (isExternalName(parts.name)) {
    r.path = std::move(parts.name);
    r.external = true;
    return r;
  }
  // A link with only "?" or "#" parts points back to the current file, which is looked up like any
  // other path.
  r.sameDocument = parts.name.empty();
  const std::string local = r.sameDocument ? base.currentFile : localLinkPath(parts.name, base);
  if (!local.empty()) {
    const core::FoundPath found = core::findCaseInsensitive(local);
    r.exists = found.regularFile;
    // The current file and DosPath names are kept as they are; the disk only tells whether they exist.
    r.path = r.sameDocument || isDosPathBase(base) ? local : found.path.string();
  }
  // This is decided again from the final path, so a local file outside a non-empty publication
  // root counts as external too.
  r.external = !base.publicationRoot.empty() && !isInside(r.path, base.publicationRoot);
  return r;
}

}  // namespace lumora::url
