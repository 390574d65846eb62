#include "core/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/file_source.h"

namespace lumora::core {

namespace {

// The reason a stat result is not a regular file, or empty when it is one.
std::string notRegularReason(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return {};
  if (S_ISDIR(st.st_mode)) return "a folder";
  return "not a regular file";
}

void setError(std::string* error, const std::filesystem::path& path, const std::string& reason) {
  if (error) *error = path.string() + ": " + reason;
}

// The stored name of the file a mounted path names, or nothing with the reason set as for a disk file.
std::optional<std::string> mountedFile(const MountedName& mounted, const std::filesystem::path& path,
                                       std::string* error) {
  const std::optional<std::string> stored = mounted.source->find(mounted.name);
  if (!stored) {
    setError(error, path, "not found");
    return std::nullopt;
  }
  if (!mounted.source->isFile(*stored)) {
    setError(error, path, "a folder");
    return std::nullopt;
  }
  return stored;
}

bool isRegularDiskFile(const std::filesystem::path& path, std::string* error) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    setError(error, path, errno == ENOENT || errno == ENOTDIR ? "not found" : std::strerror(errno));
    return false;
  }
  const std::string reason = notRegularReason(st);
  if (!reason.empty()) {
    setError(error, path, reason);
    return false;
  }
  return true;
}

// Reads a regular file on the disk: all of it within `maxBytes` or, with `startOnly`, its first `maxBytes`.
std::optional<std::string> readDiskFile(const std::filesystem::path& path, uint64_t maxBytes, bool startOnly,
                                        std::string* error) {
  if (!isRegularDiskFile(path, error)) return std::nullopt;
  // O_NONBLOCK: should the name be swapped for a FIFO between the check and the open, the open does not
  // wait for a writer; the fstat below then refuses it.
  ScopedFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) {
    setError(error, path, std::strerror(errno));
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    setError(error, path, "not a regular file");
    return std::nullopt;
  }
  const auto tooLarge = [&] {
    setError(error, path, sizeLimitReason(maxBytes));
    return std::nullopt;
  };
  if (uint64_t(st.st_size) > maxBytes && !startOnly) return tooLarge();
  // A file read only for its start stops at the limit; a whole one reads a byte beyond to see it grow.
  const uint64_t stop = startOnly ? maxBytes : maxBytes + 1;

  std::string bytes;
  bytes.resize(size_t(std::min<uint64_t>(uint64_t(st.st_size), stop)));
  size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      // The file may have grown since fstat: read on, but never past the limit. Tried with a small buffer
      // first, as a file almost never has grown: not a block of the string cleared for every file.
      if (bytes.size() >= stop) break;
      char probe[4096];
      const ssize_t n = ::read(fd.get(), probe, size_t(std::min<uint64_t>(sizeof probe, stop - bytes.size())));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        setError(error, path, std::strerror(errno));
        return std::nullopt;
      }
      if (n == 0) break;
      bytes.append(probe, size_t(n));
      filled += size_t(n);
      if (filled == bytes.size() && bytes.size() < stop)
        bytes.resize(size_t(std::min<uint64_t>(stop, bytes.size() + (64u << 10))));
    }
    const ssize_t n = ::read(fd.get(), bytes.data() + filled, bytes.size() - filled);
    if (n < 0) {
      if (errno == EINTR) continue;
      setError(error, path, std::strerror(errno));
      return std::nullopt;
    }
    if (n == 0) break;
    filled += size_t(n);
  }
  if (filled > maxBytes) return tooLarge();
  bytes.resize(filled);
  return bytes;
}

std::optional<std::string> readFile(const std::filesystem::path& path, uint64_t maxBytes, bool startOnly,
                                    std::string* error) {
  const std::optional<MountedName> mounted = findMount(path.native());
  if (!mounted) return readDiskFile(path, maxBytes, startOnly, error);
  const std::optional<std::string> stored = mountedFile(*mounted, path, error);
  if (!stored) return std::nullopt;
  std::string reason;
  std::optional<std::string> bytes = startOnly ? mounted->source->readStart(*stored, maxBytes, &reason)
                                               : mounted->source->read(*stored, maxBytes, &reason);
  if (!bytes) setError(error, path, reason);
  return bytes;
}

}  // namespace

ScopedFd::~ScopedFd() {
  if (fd_ >= 0) ::close(fd_);
}

std::string sizeLimitReason(uint64_t maxBytes) {
  if (maxBytes >= (1u << 20)) return "larger than " + std::to_string(maxBytes >> 20) + " MB";
  if (maxBytes >= (1u << 10)) return "larger than " + std::to_string(maxBytes >> 10) + " KB";
  return "larger than " + std::to_string(maxBytes) + " bytes";
}

bool isRegularFile(const std::filesystem::path& path, std::string* error) {
  if (const std::optional<MountedName> mounted = findMount(path.native()))
    return mountedFile(*mounted, path, error).has_value();
  return isRegularDiskFile(path, error);
}

std::optional<std::string> readRegularFile(const std::filesystem::path& path, uint64_t maxBytes, std::string* error) {
  return readFile(path, maxBytes, false, error);
}

std::optional<std::string> readFileStart(const std::filesystem::path& path, uint64_t maxBytes, std::string* error) {
  return readFile(path, maxBytes, true, error);
}

}  // namespace lumora::core
