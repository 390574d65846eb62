// Names of any bytes looked up and read inside a mounted ZIP tree, through the reads every part of the
// program uses: whatever is found lies below the mount point, what is found as a file reads (or fails for
// its data, never for its name), and nothing is ever served from outside the tree. The input is a count
// of name bytes (two bytes, little-endian), the names one a line, and a ZIP archive; when the archive does
// not open, a small one of awkward names is used instead.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/zip_exception.h"
#include "archive/zip_format.h"
#include "core/file_read.h"
#include "core/file_source.h"
#include "core/paths.h"
#include "publication/zip_source.h"
#include "url/link_resolver.h"

namespace {

using namespace lumora;

const std::string kMountPoint = "/fuzz/book.zip";

std::string fixedArchive() {
  std::string zip, central;
  size_t count = 0;
  for (const char* name : {"Index.htm", "Pages/A.htm", "img\\Pic.png", "../up.htm", "/root.css", "deep/a/b/c.css",
                           "Empty/", "Pages/a.HTM", "x/./y/../z.htm"}) {
    archive::TZipEntry e;
    e.rawName = name;
    e.localOffset = zip.size();
    const std::string data = std::string("data of ") + name;
    e.crc = archive::crc32Update(0, data.data(), data.size());
    e.compressedSize = e.uncompressedSize = data.size();
    zip += archive::localHeader(e, false) + data;
    central += archive::centralHeader(e);
    ++count;
  }
  const size_t start = zip.size();
  return zip + central + archive::endRecords(count, start, central.size(), false);
}

bool below(const std::string& path) { return path.rfind(kMountPoint + "/", 0) == 0; }

void check(bool condition) {
  if (!condition) __builtin_trap();
}

void lookUp(const std::string& path) {
  const core::FoundPath found = core::findCaseInsensitive(path);
  std::string error;
  const std::optional<std::string> bytes = core::readRegularFile(path, 1 << 20, &error);
  check(bytes || error.rfind(path + ": ", 0) == 0);
  if (!core::findMount(path)) return;
  // Inside the tree: whatever is found is there, and a file that is found reads or fails for its data.
  if (found.regularFile) {
    check(below(found.path.string()));
    check(core::isRegularFile(found.path));
    std::string reason;
    if (!core::readRegularFile(found.path, 1 << 20, &reason)) check(reason.find(": not found") == std::string::npos);
    (void)core::readFileStart(found.path, 100);
  }
  if (bytes) check(found.regularFile);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t nameBytes = size >= 2 ? std::min<size_t>(size - 2, data[0] | (data[1] << 8)) : 0;
  const std::string_view names = input.substr(std::min<size_t>(2, size), nameBytes);
  const std::string_view archiveBytes = input.substr(std::min<size_t>(size, 2 + nameBytes));

  static const std::string fixed = fixedArchive();
  std::shared_ptr<publication::TZipSource> source;
  try {
    source = std::make_shared<publication::TZipSource>(std::make_unique<archive::MemoryZipInput>(archiveBytes));
  } catch (const archive::EZipException&) {
    source = std::make_shared<publication::TZipSource>(std::make_unique<archive::MemoryZipInput>(fixed));
  }
  const auto mount = core::mountFileSource(kMountPoint, source);

  // Every stored name finds itself, in any letter case.
  for (const auto& node : source->tree().nodes()) {
    const std::string name(source->tree().name(node));
    check(source->find(name) == name);
    std::string upper = name;
    for (char& c : upper)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    check(source->find(upper).has_value());
    check(!name.empty() && publication::safeEntryName(name) == name);
    lookUp(kMountPoint + "/" + name);
  }

  url::LinkBase base;
  base.currentFile = kMountPoint + "/Pages/page.htm";
  for (size_t start = 0; start <= names.size();) {
    const size_t end = std::min(names.find('\n', start), names.size());
    const std::string name(names.substr(start, end - start));
    start = end + 1;
    lookUp(kMountPoint + "/" + name);
    lookUp(kMountPoint + "/" + core::toLocalSeparators(name));
    const url::ResolvedLink link = url::resolveLink(name, base);
    if (link.exists && core::findMount(link.path)) check(below(link.path));
  }
  return 0;
}
