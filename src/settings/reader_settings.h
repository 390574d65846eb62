#pragma once
// The reader's own settings when a publication is opened by path (or the program is installed away from
// any publication): one file per user, `$XDG_CONFIG_HOME/lumora/lumora.ini` (`~/.config/lumora/` without
// the variable), that holds what the reader chooses (language, skin, volume, player), the publications
// opened last and where in each the reader was. The publication's own lumora.ini answers what the reader
// never chose and is never written.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "settings/ini_file.h"
#include "settings/settings_keys.h"

namespace lumora::settings {

using TGetEnv = std::function<const char*(const char*)>;

// The reader's settings file; nothing (an empty path) when neither variable gives a place for it.
std::filesystem::path readerSettingsFile(const TGetEnv& getenv);

// Writes the keys a reader chooses (not the publisher's caption, CD mode, music or lock) that differ from
// `atStart` (what the window started with) or that the reader's file already holds: a publisher's value
// the reader left alone stays the publisher's, so another publication's values apply to it.
void writeReaderValues(TIniFile& ini, const ClosingValues& values, const ClosingValues& atStart);

// A publication opened before: where it is and where the reader was in it.
struct RecentEntry {
  std::string publication;  // what was opened: a folder, a page, a ZIP or a CHM file
  std::string page;         // the page shown last
  int position = 0;         // the document position on it
  int zoom = 100;           // the page zoom the reader chose for it, in percent
};
inline constexpr size_t kRecentCount = 10;

// The list, most recent first (entries that cannot be read are left out). Each entry's zoom comes from a
// section of its own ([RecentZoom], "percent<TAB>publication" lines), which readers of the list that know
// no zoom pass over.
std::vector<RecentEntry> readRecent(const TIniFile& ini);
// Puts `entry` first (replacing an older entry of the same publication), keeps kRecentCount, writes.
void rememberRecent(TIniFile& ini, const RecentEntry& entry);

}  // namespace lumora::settings
