#include "core/file_source.h"

#include "core/paths.h"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <shared_mutex>
#include <vector>

namespace lumora::core {

namespace {

struct TMount {
  std::string point;
  std::shared_ptr<const IFileSource> source;
  uint64_t id = 0;
};

// The table is read on every file the program reads, mostly with nothing mounted: the count lets that case
// pass without taking the lock.
struct TMountTable {
  std::shared_mutex mutex;
  std::vector<TMount> mounts;  // in the order they were made
  std::atomic<size_t> count{0};
  uint64_t nextId = 1;
};

TMountTable& table() {
  // Never destroyed: a handle kept in a static object may end after the table would have.
  static auto* mounts = new TMountTable;
  return *mounts;
}

void unmount(uint64_t id) {
  TMountTable& t = table();
  const std::unique_lock lock(t.mutex);
  std::erase_if(t.mounts, [id](const TMount& m) { return m.id == id; });
  t.count.store(t.mounts.size(), std::memory_order_release);
}

// The path made absolute with "." and ".." folded and "/" runs joined, without a final "/"; `atFolder`
// tells whether the text ended where only a folder can (a final "/", "." or "..").
std::string foldedPath(std::string_view path, bool& atFolder) {
  std::string whole;
  if (path.empty() || path.front() != '/') {
    std::error_code ec;
    whole = std::filesystem::current_path(ec).string() + "/";
  }
  whole += path;
  const std::string_view last = std::string_view(whole).substr(whole.rfind('/') + 1);
  atFolder = last.empty() || last == "." || last == "..";
  std::string out;
  for (const std::string_view part : foldedPathParts(whole)) (out += '/') += part;
  return out.empty() ? "/" : out;
}

}  // namespace

std::optional<std::string> IFileSource::readStart(std::string_view name, uint64_t maxBytes, std::string* error) const {
  return read(name, maxBytes, error);
}

std::shared_ptr<void> mountFileSource(std::string mountPoint, std::shared_ptr<const IFileSource> source) {
  bool atFolder = false;
  TMount mount{foldedPath(mountPoint, atFolder), std::move(source), 0};
  TMountTable& t = table();
  struct TToken {
    uint64_t id;
  };
  auto token = std::make_unique<TToken>();
  {
    const std::unique_lock lock(t.mutex);
    token->id = mount.id = t.nextId++;
    t.mounts.push_back(std::move(mount));
    t.count.store(t.mounts.size(), std::memory_order_release);
  }
  return std::shared_ptr<void>(token.release(), [](void* handle) {
    unmount(static_cast<TToken*>(handle)->id);
    delete static_cast<TToken*>(handle);
  });
}

std::optional<MountedName> findMount(std::string_view absolutePath) {
  TMountTable& t = table();
  if (t.count.load(std::memory_order_acquire) == 0 || absolutePath.empty()) return std::nullopt;
  bool atFolder = false;
  const std::string path = foldedPath(absolutePath, atFolder);
  const std::shared_lock lock(t.mutex);
  const TMount* best = nullptr;
  for (const TMount& m : t.mounts) {
    if (path.compare(0, m.point.size(), m.point) != 0) continue;
    const bool below = path.size() > m.point.size() && (m.point == "/" || path[m.point.size()] == '/');
    const bool top = path.size() == m.point.size() && atFolder;
    // The deepest mount point wins; of equal ones the latest, which hides the earlier.
    if ((below || top) && (!best || m.point.size() >= best->point.size())) best = &m;
  }
  if (!best) return std::nullopt;
  const size_t skip = best->point == "/" ? 1 : best->point.size() + 1;
  return MountedName{best->source, best->point, path.size() > skip ? path.substr(skip) : std::string()};
}

}  // namespace lumora::core
