#pragma once
// Trees of files that live inside another file (a ZIP or a compiled help file opened as a publication) are
// "mounted" at that file's own path: "/books/guide.zip/pages/a.htm" names the entry "pages/a.htm" of the
// archive "/books/guide.zip". Every bounded read and case-insensitive lookup of this library asks the mount
// table first, so the engine, its tools and the viewer read pages, frames, style sheets and pictures from an
// archive the way they read them from a folder, without knowing which it is.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace lumora::core {

// What a mounted tree answers. Names are relative to the mount point, "/" separated, without a leading "/",
// with "." and ".." already folded; "" is the top of the tree. Every method may be called from several
// threads at once (pictures load in the background).
class IFileSource {
 public:
  virtual ~IFileSource() = default;
  // The name as stored of the file or folder `name` stands for: the exact name when it is there, else the
  // one that matches it component by component without regard to ASCII case. Nothing when neither is.
  virtual std::optional<std::string> find(std::string_view name) const = 0;
  // Whether the stored name `name` is a file (not a folder).
  virtual bool isFile(std::string_view name) const = 0;
  // The content of the stored file `name`, at most `maxBytes` long (a larger one fails without being
  // unpacked further); on failure nothing, with `error` (when given) set to the reason alone.
  virtual std::optional<std::string> read(std::string_view name, uint64_t maxBytes, std::string* error) const = 0;
  // The first `maxBytes` bytes of the stored file `name` (all of it when it is shorter), unpacking no more
  // than that. The default reads the whole file and so fails for a larger one.
  virtual std::optional<std::string> readStart(std::string_view name, uint64_t maxBytes, std::string* error) const;
};

// Serves the paths below `mountPoint` (an absolute path without a final "/") from `source` for as long as
// the returned handle lives. A later mount of the same point hides the earlier one until it ends. The mount
// point itself stays the disk's: the archive can still be read, or opened again, as a file.
std::shared_ptr<void> mountFileSource(std::string mountPoint, std::shared_ptr<const IFileSource> source);

// The mounted tree a path lies in, and the path's name inside it; nothing for a path on the disk. A relative
// path is taken from the working folder; "." and ".." are folded first, so a ".." that climbs out of the
// mount point leaves the tree. A path that ends in "/" (or "/.") at the mount point names the tree's top.
struct MountedName {
  std::shared_ptr<const IFileSource> source;
  std::string mountPoint;
  std::string name;
};
std::optional<MountedName> findMount(std::string_view absolutePath);

}  // namespace lumora::core
