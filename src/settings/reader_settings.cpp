#include "settings/reader_settings.h"

#include <algorithm>
#include <charconv>

namespace lumora::settings {

namespace {

constexpr const char* kRecentSection = "Recent";

std::string itemKey(size_t index) { return "Item" + std::to_string(index + 1); }

// "position<TAB>publication<TAB>page": one key per entry, so the list is rewritten in kRecentCount writes.
std::string joinEntry(const RecentEntry& e) {
  return std::to_string(e.position) + '\t' + e.publication + '\t' + e.page;
}

std::optional<RecentEntry> splitEntry(const std::string& text) {
  const size_t first = text.find('\t');
  if (first == std::string::npos) return std::nullopt;
  // The value is read trimmed, so an empty page loses its tab.
  const size_t second = std::min(text.find('\t', first + 1), text.size());
  RecentEntry e;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + first, e.position);
  if (ec != std::errc() || end != text.data() + first || e.position < 0) e.position = 0;
  e.publication = text.substr(first + 1, second - first - 1);
  if (second < text.size()) e.page = text.substr(second + 1);
  if (e.publication.empty()) return std::nullopt;
  return e;
}

bool storable(const std::string& s) { return s.find_first_of("\t\r\n") == std::string::npos; }

}  // namespace

std::filesystem::path readerSettingsFile(const TGetEnv& getenv) {
  const char* config = getenv("XDG_CONFIG_HOME");
  // Only an absolute XDG_CONFIG_HOME counts; a relative one is to be ignored.
  if (config != nullptr && config[0] == '/') return std::filesystem::path(config) / "lumora" / "lumora.ini";
  const char* home = getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::filesystem::path(home) / ".config" / "lumora" / "lumora.ini";
  return {};
}

void writeReaderValues(TIniFile& ini, const ClosingValues& v, const ClosingValues& s) {
  const auto put = [&](const Key& key, auto value, auto startValue, auto write) {
    if (value != startValue || ini.hasKey(key.section, key.name)) (ini.*write)(key.section, key.name, value);
  };
  put(FormShowCaptions, v.showCaptions, s.showCaptions, &TIniFile::writeBool);
  put(FormSkined, v.skined, s.skined, &TIniFile::writeBool);
  put(FormSkinFile, std::string_view(v.skinFile), std::string_view(s.skinFile), &TIniFile::writeString);
  put(FormNoSplash, v.noSplash, s.noSplash, &TIniFile::writeBool);
  put(FormLangID, v.langId, s.langId, &TIniFile::writeInteger);
  put(PlayerActive, v.playerActive, s.playerActive, &TIniFile::writeBool);
  put(PlayerVolume, v.volume, s.volume, &TIniFile::writeInteger);
  put(ExecuteDevice, v.device, s.device, &TIniFile::writeInteger);
  put(ExecuteLoopMusic, v.loopMusic, s.loopMusic, &TIniFile::writeBool);
  put(ExecuteReadID3v, v.readId3v, s.readId3v, &TIniFile::writeInteger);
}

std::vector<RecentEntry> readRecent(const TIniFile& ini) {
  std::vector<RecentEntry> list;
  for (size_t i = 0; i < kRecentCount; ++i) {
    if (!ini.hasKey(kRecentSection, itemKey(i))) continue;
    if (auto e = splitEntry(ini.readString(kRecentSection, itemKey(i), ""))) list.push_back(std::move(*e));
  }
  return list;
}

void rememberRecent(TIniFile& ini, const RecentEntry& entry) {
  if (!storable(entry.publication) || !storable(entry.page)) return;
  std::vector<RecentEntry> list = readRecent(ini);
  std::erase_if(list, [&](const RecentEntry& e) { return e.publication == entry.publication; });
  list.insert(list.begin(), entry);
  if (list.size() > kRecentCount) list.resize(kRecentCount);
  for (size_t i = 0; i < kRecentCount; ++i)
    if (i < list.size() || ini.hasKey(kRecentSection, itemKey(i)))
      ini.writeString(kRecentSection, itemKey(i), i < list.size() ? joinEntry(list[i]) : std::string());
}

}  // namespace lumora::settings
