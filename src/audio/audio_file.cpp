#include "audio/audio_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "core/file_read.h"
#include "core/file_source.h"

namespace lumora::audio {

namespace {

// Music inside a publication's archive: its bytes in an anonymous memory file, which the decoder reads
// like any file and which is never on disk.
constexpr uint64_t kMaxMountedAudioBytes = 256ull << 20;

int openMountedAudioFile(const std::string& path, std::string* error) {
  const std::optional<std::string> bytes = core::readRegularFile(path, kMaxMountedAudioBytes, error);
  if (!bytes) return -1;
  const int fd = ::memfd_create("lumora-audio", MFD_CLOEXEC);
  if (fd < 0) {
    if (error) *error = path + ": " + std::strerror(errno);
    return -1;
  }
  size_t written = 0;
  while (written < bytes->size()) {
    const ssize_t n = ::write(fd, bytes->data() + written, bytes->size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (error) *error = path + ": " + std::strerror(errno);
      ::close(fd);
      return -1;
    }
    written += static_cast<size_t>(n);
  }
  ::lseek(fd, 0, SEEK_SET);
  return fd;
}

}  // namespace

int openAudioFile(const std::string& path, std::string* error) {
  if (core::findMount(path)) return openMountedAudioFile(path, error);
  if (!core::isRegularFile(path, error)) return -1;
  // Should the name be swapped for a FIFO after the check, O_NONBLOCK keeps the open from waiting for a
  // writer, and the fstat below refuses it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (error) *error = path + ": " + std::strerror(errno);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    if (error) *error = path + ": not a regular file";
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace lumora::audio
