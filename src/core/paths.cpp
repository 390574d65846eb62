/*
 * Locates the program's own files from how it was started, and finds paths written for a
 * case-blind disk on a case-sensitive one. invokedExecutablePath takes argv[0] as a path, else
 * searches PATH, else asks the kernel, then applies the folder override; the folder string and
 * settings file are derived from that result. findCaseInsensitive asks the mount table first, then
 * the disk, matching a component without regard to case only where the exact one is missing. A
 * component it cannot match on the disk may still lie in a mounted archive, so the table is asked
 * again with the prefix found so far.
 */
#include "core/paths.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "core/file_source.h"

namespace fs = std::filesystem;

namespace lumora::core {

namespace {

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

fs::path searchPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};
  // Tries each entry in order, an empty entry meaning the working folder; the first executable
  // candidate wins. Example: PATH "/usr/bin::/opt" tries /usr/bin/name, ./name, then /opt/name.
  std::string_view rest(path);
  while (true) {
    const size_t colon = rest.find(':');
    const std::string dir(rest.substr(0, colon));
    const fs::path candidate = fs::path(dir.empty() ? "." : dir) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return fs::absolute(candidate).lexically_normal();
    if (colon == std::string_view::npos) return {};
    rest.remove_prefix(colon + 1);
  }
}

}  // namespace

fs::path invokedExecutablePath(const char* argv0) {
  const std::string invoked = argv0 != nullptr ? argv0 : "";
  fs::path exe;
  // A name with a "/" is a path from the working folder; a bare name is looked up on PATH, as a
  // shell would.
  if (invoked.find('/') != std::string::npos) {
    exe = fs::absolute(invoked).lexically_normal();
  } else if (!invoked.empty()) {
    exe = searchPath(invoked);
  }
  // Reached for an empty argv[0] or a name not on PATH; unlike the branches above, the kernel's
  // link gives the image with links followed.
  if (exe.empty()) {
    std::error_code ec;
    exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) exe = fs::absolute("lumora");
  }
  const char* override = std::getenv(kAppFolderVariable);
  // An empty value counts as unset. Only the file name is kept, so settingsFileFor then looks for
  // the settings file in the override folder.
  if (override != nullptr && *override != '\0') {
    exe = fs::absolute(override).lexically_normal() / exe.filename();
  }
  return exe;
}

std::string folderWithSeparator(const fs::path& executable) {
  std::string folder = executable.parent_path().string();
  // The parent of "/lumora" is "/" and gets no second separator.
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

fs::path settingsFileFor(const fs::path& executable) {
  fs::path ini = executable;
  // "guide.exe" becomes "guide.ini"; a name without an extension gets ".ini" appended.
  ini.replace_extension(".ini");
  return ini;
}

std::string toLocalSeparators(std::string_view path) {
  std::string out(path);
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return out;
}

std::vector<std::string_view> foldedPathParts(std::string_view path, bool backslashSeparates) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  // i runs one past the end so the last part is closed like the others. Example: "a/./b/../c"
  // gives "a", "c"; "../x" gives "x", since a ".." with nothing before it is dropped.
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/' && !(backslashSeparates && path[i] == '\\')) continue;
    const std::string_view part = path.substr(start, i - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = i + 1;
  }
  return parts;
}

bool equalsIgnoreAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  }
  return true;
}

int compareIgnoreAsciiCase(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Compared as unsigned so bytes above 0x7F order after ASCII instead of before it.
    const auto x = static_cast<unsigned char>(lowerAscii(a[i]));
    const auto y = static_cast<unsigned char>(lowerAscii(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  // With an equal common prefix the shorter string orders first.
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

fs::path resolveCaseInsensitive(const fs::path& path) { return findCaseInsensitive(path).path; }

namespace {

// What a mounted tree finds for `mounted`, as a path below its mount point.
FoundPath findMounted(const MountedName& mounted, const fs::path& path) {
  // On a hit the result is the mount point plus the name as stored; the top of the tree (""
  // stored) gives the mount point followed by "/".
  const std::optional<std::string> stored = mounted.source->find(mounted.name);
  if (!stored) return {path, false};
  return {mounted.mountPoint + "/" + *stored, mounted.source->isFile(*stored)};
}

}  // namespace

FoundPath findCaseInsensitive(const fs::path& path) {
  std::error_code ec;
  if (path.empty()) return {path, false};
  // Asked before the disk: paths inside an archive do not exist there, while the mount point
  // itself falls through to the disk.
  if (const std::optional<MountedName> mounted = findMount(path.native())) return findMounted(*mounted, path);
  if (const fs::file_status status = fs::status(path, ec); fs::exists(status))
    return {path, fs::is_regular_file(status)};
  fs::path current = path.root_path();
  const fs::path relative = path.relative_path();
  for (auto it = relative.begin(); it != relative.end(); ++it) {
    const fs::path& part = *it;
    const fs::path exact = current.empty() ? part : current / part;
    if (fs::exists(exact, ec) || part == "." || part == "..") {
      current = exact;
      continue;
    }
    const fs::path dir = current.empty() ? fs::path(".") : current;
    bool found = false;
    // A folder that cannot be read ends the scan as no match; among names differing only in case,
    // the first one the listing gives wins.
    for (fs::directory_iterator entry(dir, ec), end; !ec && entry != end; entry.increment(ec)) {
      const std::string name = entry->path().filename().string();
      if (equalsIgnoreAsciiCase(name, part.string())) {
        current = current.empty() ? fs::path(name) : current / name;
        found = true;
        break;
      }
    }
    if (!found) {
      // What was found so far may be a mounted archive written in another letter case ("GUIDE.ZIP/a.htm").
      fs::path inside = current;
      // The unmatched rest is appended as written to the prefix matched so far.
      for (auto rest = it; rest != relative.end(); ++rest) inside /= *rest;
      if (const std::optional<MountedName> mounted = findMount(inside.native())) return findMounted(*mounted, path);
      return {path, false};
    }
  }
  // The result may be a folder, which is reported as not a regular file.
  return {current, fs::is_regular_file(current, ec)};
}

}  // namespace lumora::core
