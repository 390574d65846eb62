/*
 * Finds the reader's settings file and keeps two things in it: the values the reader chose,
 * written at close, and the list of recent publications. Each writer reads the file's own text
 * once through ownText, gathers the keys to change per section, then makes one writeStrings call
 * per section. A recent entry is one tab-joined line under Item1, Item2 and so on in [Recent]; its
 * zoom is a separate line in [RecentZoom], tied to the entry by the publication path rather than
 * by item number.
 */
#include "settings/reader_settings.h"

#include <algorithm>
#include <charconv>
#include <type_traits>
#include <utility>

namespace lumora::settings {

namespace {

constexpr const char* kRecentSection = "Recent";
constexpr const char* kZoomSection = "RecentZoom";

// Keys start at one: index 0 is "Item1".
std::string itemKey(size_t index) { return "Item" + std::to_string(index + 1); }

// "position<TAB>publication<TAB>page": one key per entry, so the list is rewritten in kRecentCount writes.
std::string joinEntry(const RecentEntry& e) {
  // {42, "/books/a.zip", "ch1.htm"} becomes "42<TAB>/books/a.zip<TAB>ch1.htm".
  return std::to_string(e.position) + '\t' + e.publication + '\t' + e.page;
}

std::optional<RecentEntry> splitEntry(const std::string& text) {
  const size_t first = text.find('\t');
  if (first == std::string::npos) return std::nullopt;
  // The value is read trimmed, so an empty page loses its tab.
  const size_t second = std::min(text.find('\t', first + 1), text.size());
  RecentEntry e;
  // A missing, malformed or negative position reads as 0 rather than dropping the entry:
  // "x<TAB>/a<TAB>p" gives position 0.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + first, e.position);
  if (ec != std::errc() || end != text.data() + first || e.position < 0) e.position = 0;
  e.publication = text.substr(first + 1, second - first - 1);
  if (second < text.size()) e.page = text.substr(second + 1);
  // An entry without a publication is left out, as is an emptied item, which has no tab.
  if (e.publication.empty()) return std::nullopt;
  return e;
}

// A tab or line break would split the entry or the settings line.
bool storable(const std::string& s) { return s.find_first_of("\t\r\n") == std::string::npos; }

}  // namespace

std::filesystem::path readerSettingsFile(const TGetEnv& getenv) {
  const char* config = getenv("XDG_CONFIG_HOME");
  // Only an absolute XDG_CONFIG_HOME counts; a relative one is to be ignored.
  if (config != nullptr && config[0] == '/') return std::filesystem::path(config) / "lumora" / "lumora.ini";
  const char* home = getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::filesystem::path(home) / ".config" / "lumora" / "lumora.ini";
  // Neither variable is absolute: an empty path.
  return {};
}

void writeReaderValues(TIniFile& ini, const ClosingValues& v, const ClosingValues& s) {
  // One read of what the file holds and one write of what changes, per section.
  const IniText held = ini.ownText();
  std::vector<std::pair<std::string, std::string>> form, player, execute;
  const auto put = [&](auto& into, const Key& key, const auto& value, const auto& startValue) {
    // Unchanged values are skipped unless the file already holds the key; if Volume=80 is held and
    // the window started at 80, 80 is written again.
    if (value == startValue && !held.value(key.section, key.name)) return;
    // The value's type picks the text: bool as "1" or "0", int in decimal, strings as they are.
    if constexpr (std::is_same_v<std::decay_t<decltype(value)>, bool>) into.emplace_back(key.name, value ? "1" : "0");
    else if constexpr (std::is_same_v<std::decay_t<decltype(value)>, int>)
      into.emplace_back(key.name, std::to_string(value));
    else into.emplace_back(key.name, value);
  };
  put(form, FormShowCaptions, v.showCaptions, s.showCaptions);
  put(form, FormSkined, v.skined, s.skined);
  put(form, FormSkinFile, v.skinFile, s.skinFile);
  put(form, FormNoSplash, v.noSplash, s.noSplash);
  put(form, FormLangID, v.langId, s.langId);
  put(form, FormReadingTheme, v.readingTheme, s.readingTheme);
  put(form, FormDimPictures, v.dimPictures, s.dimPictures);
  put(form, FormReaderFont, v.readerFont, s.readerFont);
  put(form, FormReaderFontSize, v.readerFontSize, s.readerFontSize);
  put(player, PlayerActive, v.playerActive, s.playerActive);
  put(player, PlayerVolume, v.volume, s.volume);
  put(execute, ExecuteDevice, v.device, s.device);
  put(execute, ExecuteLoopMusic, v.loopMusic, s.loopMusic);
  put(execute, ExecuteReadID3v, v.readId3v, s.readId3v);
  // Each section is named by its first key; a section with nothing to write is left untouched,
  // since writeStrings returns on an empty list.
  ini.writeStrings(FormShowCaptions.section, form);
  ini.writeStrings(PlayerActive.section, player);
  ini.writeStrings(ExecuteDevice.section, execute);
}

namespace {

std::vector<RecentEntry> recentIn(const IniText& text) {
  std::vector<RecentEntry> list;
  for (size_t i = 0; i < kRecentCount; ++i) {
    const std::optional<std::string> value = text.value(kRecentSection, itemKey(i));
    // Missing or unreadable items are skipped and later ones move up.
    if (!value) continue;
    if (auto e = splitEntry(*value)) list.push_back(std::move(*e));
  }
  for (size_t i = 0; i < kRecentCount; ++i) {
    const std::optional<std::string> value = text.value(kZoomSection, itemKey(i));
    const size_t tab = value ? value->find('\t') : std::string::npos;
    if (tab == std::string::npos) continue;
    int zoom = 0;
    const auto [end, ec] = std::from_chars(value->data(), value->data() + tab, zoom);
    // Zoom lines without a tab, with a non-numeric percent, or with zero or less are ignored.
    if (ec != std::errc() || end != value->data() + tab || zoom <= 0) continue;
    const std::string publication = value->substr(tab + 1);
    // The zoom goes to every entry of that publication.
    for (RecentEntry& e : list)
      if (e.publication == publication) e.zoom = zoom;
  }
  return list;
}

}  // namespace

std::vector<RecentEntry> readRecent(const TIniFile& ini) { return recentIn(ini.ownText()); }

void rememberRecent(TIniFile& ini, const RecentEntry& entry) {
  // An entry that cannot be stored is not remembered at all.
  if (!storable(entry.publication) || !storable(entry.page)) return;
  const IniText held = ini.ownText();
  std::vector<RecentEntry> list = recentIn(held);
  // An older entry of the same publication is dropped, so the new one, with its own zoom, appears
  // once.
  std::erase_if(list, [&](const RecentEntry& e) { return e.publication == entry.publication; });
  list.insert(list.begin(), entry);
  if (list.size() > kRecentCount) list.resize(kRecentCount);
  std::vector<std::pair<std::string, std::string>> items;
  // Slots past the list that the file held are written empty, so stale entries read as absent.
  for (size_t i = 0; i < kRecentCount; ++i)
    if (i < list.size() || held.value(kRecentSection, itemKey(i)))
      items.emplace_back(itemKey(i), i < list.size() ? joinEntry(list[i]) : std::string());
  ini.writeStrings(kRecentSection, items);
  // Only publications shown at another zoom than 100 % have a line; a line held before is emptied.
  std::vector<std::pair<std::string, std::string>> zooms;
  size_t next = 0;
  // Zoom lines are numbered from Item1 regardless of list position.
  for (const RecentEntry& e : list)
    if (e.zoom != 100) zooms.emplace_back(itemKey(next++), std::to_string(e.zoom) + '\t' + e.publication);
  for (size_t i = next; i < kRecentCount; ++i)
    if (held.value(kZoomSection, itemKey(i))) zooms.emplace_back(itemKey(i), std::string());
  // Nothing to set or clear: the section is not written.
  if (!zooms.empty()) ini.writeStrings(kZoomSection, zooms);
}

}  // namespace lumora::settings
