/*
 * Turns a field's current path into the folder and file a dialog opens on: a relative path is
 * joined to AppFolder, normalised and matched to the letter case on disk, then the file is kept if
 * it exists and the nearest existing folder is kept. Blank input, or a relative path with no
 * AppFolder, leaves AppFolder with no file.
 */
#include "skin/ui/dialog_start.h"

#include <filesystem>
#include <system_error>

#include "core/paths.h"
#include "core/program_values.h"

namespace lumora::skin {

TDialogStart dialogStart(const QString& current) {
  namespace fs = std::filesystem;
  const std::string appFolder = core::programValues().AppFolder;
  TDialogStart start{QString::fromStdString(appFolder), QString()};
  if (current.trimmed().isEmpty()) return start;
  fs::path path = core::toLocalSeparators(current.trimmed().toStdString());
  if (path.is_relative()) {
    if (appFolder.empty()) return start;
    path = fs::path(appFolder) / path;
  }
  path = path.lexically_normal();
  if (!path.has_filename()) path = path.parent_path();  // "Music/" names the folder "Music"
  path = core::resolveCaseInsensitive(path);
  // The error_code forms make a missing or unreadable path test false instead of throwing.
  std::error_code ec;
  if (fs::is_regular_file(path, ec)) start.file = QString::fromStdString(path.string());
  // A file, or a name that does not exist, falls back to its parent. For example, "Music/x.mp3"
  // with x.mp3 missing still opens "Music" if that folder exists.
  if (!fs::is_directory(path, ec)) path = path.parent_path();
  if (fs::is_directory(path, ec)) start.folder = QString::fromStdString(path.string());
  return start;
}

}  // namespace lumora::skin
