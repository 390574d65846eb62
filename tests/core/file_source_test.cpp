// Paths below a mounted tree are answered by the tree, with the messages and limits of disk files; the
// mount point itself and everything beside it stay the disk's, and a path stops being served when its
// handle dies.

#include <gtest/gtest.h>

#include <map>

#include "core/file_read.h"
#include "core/file_source.h"
#include "core/paths.h"
#include "support/temp_dir.h"

namespace lumora::core {
namespace {

// Files by stored name; the folders their names imply.
class TMemorySource : public IFileSource {
 public:
  explicit TMemorySource(std::map<std::string, std::string> files) : files_(std::move(files)) {}
  std::optional<std::string> find(std::string_view name) const override {
    if (name.empty() || files_.count(std::string(name)) || isFolder(name)) return std::string(name);
    for (const auto& [stored, bytes] : files_) {
      for (size_t end = stored.find('/'); true; end = stored.find('/', end + 1)) {
        const std::string_view part = std::string_view(stored).substr(0, end);
        if (equalsIgnoreAsciiCase(part, name)) return std::string(part);
        if (end == std::string::npos) break;
      }
    }
    return std::nullopt;
  }
  bool isFile(std::string_view name) const override { return files_.count(std::string(name)) != 0; }
  std::optional<std::string> read(std::string_view name, uint64_t maxBytes, std::string* error) const override {
    const std::string& bytes = files_.at(std::string(name));
    if (bytes.size() > maxBytes) {
      *error = sizeLimitReason(maxBytes);
      return std::nullopt;
    }
    return bytes;
  }
  std::optional<std::string> readStart(std::string_view name, uint64_t maxBytes, std::string*) const override {
    return files_.at(std::string(name)).substr(0, maxBytes);
  }

 private:
  bool isFolder(std::string_view name) const {
    for (const auto& [stored, bytes] : files_)
      if (stored.size() > name.size() && stored.compare(0, name.size(), name) == 0 && stored[name.size()] == '/')
        return true;
    return false;
  }
  std::map<std::string, std::string> files_;
};

std::shared_ptr<const IFileSource> source(std::map<std::string, std::string> files) {
  return std::make_shared<TMemorySource>(std::move(files));
}

TEST(FileSource, PathsBelowTheMountPointAreReadFromTheTree) {
  testing::TempDir dir;
  const std::string point = (dir / "arc.zip").string();
  testing::writeFile(point, "the archive's own bytes");
  testing::writeFile(dir / "beside.htm", "beside");
  const auto handle = mountFileSource(point, source({{"Pages/A.htm", "page A"}, {"big.bin", std::string(2000, 'x')}}));

  const struct {
    std::string path;
    const char* content;  // nullptr: the read fails with `reason`
    const char* reason;
    bool isFile;        // what isRegularFile says
    std::string found;  // what the case-insensitive lookup gives
    bool foundFile;
  } cases[] = {
      {point + "/Pages/A.htm", "page A", "", true, point + "/Pages/A.htm", true},
      {point + "/pages/a.HTM", "page A", "", true, point + "/Pages/A.htm", true},
      {point + "/x/../Pages/./A.htm", "page A", "", true, point + "/Pages/A.htm", true},
      {point + "//Pages//A.htm", "page A", "", true, point + "/Pages/A.htm", true},
      {point + "/PAGES", nullptr, "a folder", false, point + "/Pages", false},
      {point + "/", nullptr, "a folder", false, point + "/", false},
      {point + "/missing.htm", nullptr, "not found", false, point + "/missing.htm", false},
      {point + "/big.bin", nullptr, "larger than 1 KB", true, point + "/big.bin", true},
      // The archive named in another case is found by the lookup, which walks the disk to it.
      {(dir / "ARC.ZIP/PAGES/a.htm").string(), nullptr, "not found", false, point + "/Pages/A.htm", true},
      // The mount point and what a ".." climbs to are the disk's, which has no folder "arc.zip".
      {point, "the archive's own bytes", "", true, point, true},
      {point + "/../beside.htm", nullptr, "not found", false, point + "/../beside.htm", false},
  };
  for (const auto& c : cases) {
    std::string error;
    const std::optional<std::string> bytes = readRegularFile(c.path, 1024, &error);
    if (c.content) {
      EXPECT_EQ(bytes.value_or("(failed: " + error + ")"), c.content) << c.path;
    } else {
      EXPECT_FALSE(bytes) << c.path;
      EXPECT_EQ(error, c.path + ": " + c.reason);
    }
    EXPECT_EQ(isRegularFile(c.path), c.isFile) << c.path;
    const FoundPath found = findCaseInsensitive(c.path);
    EXPECT_EQ(found.path.string(), c.found) << c.path;
    EXPECT_EQ(found.regularFile, c.foundFile) << c.path;
  }
  // The start of a file too large to read whole, from the tree and from the disk.
  EXPECT_EQ(readFileStart(point + "/BIG.BIN", 10).value_or(""), std::string(10, 'x'));
  EXPECT_EQ(readFileStart(dir / "beside.htm", 3).value_or(""), "bes");
  EXPECT_EQ(readFileStart(dir / "beside.htm", 100).value_or(""), "beside");
}

TEST(FileSource, ALaterMountHidesTheEarlierUntilItsHandleDies) {
  const std::string point = "/nowhere/help.chm";
  const std::string page = point + "/a.htm";
  auto first = mountFileSource(point, source({{"a.htm", "first"}}));
  auto second = mountFileSource(point + "/", source({{"a.htm", "second"}}));
  auto inner = mountFileSource(point + "/inner.zip", source({{"a.htm", "inner"}}));
  EXPECT_EQ(readRegularFile(page, 100).value_or(""), "second");
  EXPECT_EQ(readRegularFile(point + "/inner.zip/a.htm", 100).value_or(""), "inner");
  second.reset();
  EXPECT_EQ(readRegularFile(page, 100).value_or(""), "first");
  first.reset();
  std::string error;
  EXPECT_FALSE(readRegularFile(page, 100, &error));
  EXPECT_EQ(error, page + ": not found");
  EXPECT_FALSE(findMount(page));
  EXPECT_EQ(findMount(point + "/inner.zip/x/../a.htm").value_or(MountedName{}).name, "a.htm");
  inner.reset();
  EXPECT_FALSE(findMount(point + "/inner.zip/a.htm"));
}

}  // namespace
}  // namespace lumora::core
