/*
 * Reads and writes one settings file by parsing its whole text into an IniText on every call, and
 * writes by replacing the file through a temporary file beside it and a rename. readBytes is the
 * single read path: a missing file reads as empty text and an unreadable name as nullopt, so reads
 * fall back to their defaults while writes throw. Each write goes readBytes, then
 * IniText::setValue, then replaceFile. value() asks this file first and the fallback only when
 * this file lacks the key.
 */
#include "settings/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <system_error>

#include "core/file_read.h"
#include "core/file_source.h"
#include "settings/ini_text.h"

namespace fs = std::filesystem;

namespace lumora::settings {

ESettingsWriteError::ESettingsWriteError(const fs::path& file)
    : std::runtime_error("Unable to write to " + file.string()) {}

// The path is made absolute once here, so a later change of the working directory does not move
// the file, and error messages carry the full path.
TIniFile::TIniFile(fs::path fileName, int legacyCodePage)
    : fileName_(fs::absolute(fileName).lexically_normal()), legacyCodePage_(legacyCodePage) {}

std::optional<std::string> TIniFile::readBytes(std::string* problem) const {
  std::error_code ec;
  // A publication's settings may sit inside an archive, which only the bounded reads see.
  if (!fs::exists(fileName_, ec) && !core::findMount(fileName_.string())) return std::string();
  std::string error;
  std::optional<std::string> bytes = core::readRegularFile(fileName_, core::kMaxTextFileBytes, &error);
  if (!bytes && problem) *problem = "Unable to read " + error;
  return bytes;
}

std::string TIniFile::readProblem() const {
  std::string problem;
  readBytes(&problem);
  return problem;
}

// An unreadable file parses as empty text, so every read through it gives its default.
IniText TIniFile::ownText() const { return IniText(readBytes().value_or(std::string()), legacyCodePage_); }

bool TIniFile::hasKey(std::string_view section, std::string_view key) const {
  return ownText().value(section, key).has_value();
}

std::optional<std::string> TIniFile::value(std::string_view section, std::string_view key) const {
  std::optional<std::string> own = ownText().value(section, key);
  // A key this file holds, even with an empty value, hides the fallback's value.
  if (own || fallback_.empty()) return own;
  // The temporary TIniFile has no fallback of its own, so the chain stops after one step; the
  // fallback file is read again on each call.
  return TIniFile(fallback_, legacyCodePage_).value(section, key);
}

std::string TIniFile::readString(std::string_view section, std::string_view key, std::string_view defaultValue) const {
  const std::optional<std::string> value = this->value(section, key);
  std::string result = value ? *value : std::string(defaultValue);
  // The default is cut too; a 3000-character value comes back as its first 2047 characters, never
  // splitting a UTF-8 sequence.
  result.resize(core::utf8PrefixBytes(result, kMaxValueLength));
  return result;
}

int TIniFile::readInteger(std::string_view section, std::string_view key, int defaultValue) const {
  const std::optional<std::string> value = this->value(section, key);
  if (!value) return defaultValue;
  return parseProfileInteger(*value).value_or(defaultValue);
}

bool TIniFile::readBool(std::string_view section, std::string_view key, bool defaultValue) const {
  // Any nonzero integer reads as true; text that is not an integer gives the default.
  return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
  // A name that cannot be read is not replaced by a file holding this one key.
  const std::optional<std::string> bytes = readBytes();
  if (!bytes) throw ESettingsWriteError(fileName_);
  IniText text(*bytes, legacyCodePage_);
  text.setValue(section, key, value);
  replaceFile(text.bytes());
}

void TIniFile::writeStrings(std::string_view section, const std::vector<std::pair<std::string, std::string>>& values) {
  // An empty list neither reads nor touches the file.
  if (values.empty()) return;
  const std::optional<std::string> bytes = readBytes();
  if (!bytes) throw ESettingsWriteError(fileName_);
  IniText text(*bytes, legacyCodePage_);
  for (const auto& [key, value] : values) text.setValue(section, key, value);
  replaceFile(text.bytes());
}

void TIniFile::writeInteger(std::string_view section, std::string_view key, int value) {
  writeString(section, key, std::to_string(value));
}

void TIniFile::writeBool(std::string_view section, std::string_view key, bool value) {
  writeString(section, key, value ? "1" : "0");
}

void TIniFile::replaceFile(const std::string& bytes) const {
  std::error_code ec;
  // A settings file that is a link is updated where it really lives; the link stays.
  fs::path target = fileName_;
  if (fs::is_symlink(target, ec)) {
    const fs::path real = fs::weakly_canonical(target, ec);
    // When the link cannot be resolved, the link's own path is used.
    if (!ec) target = real;
  }
  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  // A file the user made read-only stays untouched, as it would under an in-place write.
  if (exists && (!S_ISREG(st.st_mode) || ::access(target.c_str(), W_OK) != 0)) {
    throw ESettingsWriteError(fileName_);
  }
  // The temporary file sits in the target's folder so the rename stays on one file system; for
  // lumora.ini it is ".lumora.ini.XXXXXX".
  std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) throw ESettingsWriteError(fileName_);
  bool ok = true;
  size_t written = 0;
  // Resumes after partial writes and retries EINTR; a zero or failed write stops the loop.
  while (ok && written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else written += static_cast<size_t>(n);
  }
  if (ok) {
    mode_t mode = 0644;
    if (exists) {
      // A replaced file keeps its permission bits.
      mode = st.st_mode & 07777;
    } else {
      // The umask can only be read by setting it, so it is set to 0 and restored at once; with
      // umask 022 a new file gets 0666 & ~022 = 0644.
      const mode_t mask = ::umask(0);
      ::umask(mask);
      mode = 0666 & ~mask;
    }
    // fsync before the rename, so the new bytes are on disk before they take the old name.
    ok = ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  }
  // close runs first and whatever happened before, so the descriptor is never left open.
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(pattern.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(pattern.c_str());
    throw ESettingsWriteError(fileName_);
  }
}

}  // namespace lumora::settings
