/*
 * Keeps the program's named constants, the list of registered language files and the current
 * language, and pushes each language switch out to the registered window controllers and to one
 * follower. The constants come from a byte resource that builtInConstantsResource writes and
 * readConstantsResource reads: a flag, a count, then length-prefixed little-endian name/value
 * pairs. LangManager builds the single manager from that resource on first use. ScanLanguageFiles
 * and RegisterLanguageFile fill the list by reading each file's language ID. SetCurrentLanguage
 * and ApplyCurrentLanguage read the chosen file again through TranslationsFor to set the constants
 * and to give each controller its section. One shared mutex guards this state, and the follower is
 * copied under it and called only after it is released.
 */
#include "i18n/language_manager.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "core/paths.h"
#include "i18n/language_names.h"

namespace lumora::i18n {

namespace {

// One built-in constant as static strings; builtInConstantsResource writes them in array order.
struct BuiltInConstant {
  const char* name;
  const char* text;
};

// In alphabetical order of name.
constexpr BuiltInConstant kBuiltInConstants[] = {
    {"ChangeDevice",
     "You have just selected another sound card for music playback. In order to apply this changes, sound "
     "system must be restarted. This means that all music playback will be stoped.Are you shure you want to "
     "continue? If you select NO all changes will be anyway applied on next start of the program."},
    {"CompressFin", "Compression complited"},
    {"ConvertFin", "Convertion complited"},
    {"HelpFile", "help\\english.chm"},
    {"MessageNoDir", "Choose the folder to extract the files to."},
    {"MessageSelComp", "Select folder to compress:"},
    {"MessageSelDir", "Select folder for files:"},
    {"MsgDir", "Select folder there your skins are situated:"},
    {"NoSkins", "No avalible skins"},
    {"PluginError", "Unable to identify this plugin! Probably this is wrong plugin file."},
    {"SkinDir", "Folder with skins..."},
};

// Appends v as two bytes, low byte first, so 300 gives 0x2C then 0x01; bits above the sixteenth
// are dropped.
void putU16(std::string& out, size_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

// Folds only ASCII A-Z; every other byte, non-ASCII ones included, compares as it is.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Wildcard match with a single backtrack point: after a mismatch following a '*', the star is
// retried one name character further on. Tracing "de.lng" against "*.lng": the star first takes
// nothing and '.' fails against 'd', then the star takes "d" and '.' fails against 'e', then it
// takes "de", and ".lng" matches to the end.
bool maskMatch(std::string_view name, std::string_view mask) {
  size_t n = 0, m = 0, starM = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || lowerAscii(mask[m]) == lowerAscii(name[n]))) {
      ++n, ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      starM = m++;
      starN = n;
    } else if (starM != std::string_view::npos) {
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  // Trailing stars may match nothing; any other mask characters left over mean the name ended too
  // soon.
  return m == mask.size();
}

}  // namespace

bool matchesFileMask(std::string_view name, std::string_view mask) { return maskMatch(name, mask); }

// Layout is the byte 0x01 and a four-byte little-endian count. Each constant follows as a two-byte
// length and the name's bytes, then a two-byte length and the text's bytes. The eleven constants
// give a count of 0B 00 00 00, and "HelpFile" is stored as 08 00 followed by its eight bytes.
std::string builtInConstantsResource() {
  std::string out;
  out += '\x01';
  const uint32_t count = std::size(kBuiltInConstants);
  for (int i = 0; i < 4; ++i) out += static_cast<char>((count >> (8 * i)) & 0xFF);
  for (const BuiltInConstant& c : kBuiltInConstants) {
    const std::string_view name = c.name, text = c.text;
    putU16(out, name.size());
    out += name;
    putU16(out, text.size());
    out += text;
  }
  return out;
}

TLang_Constants readConstantsResource(std::string_view bytes) {
  size_t pos = 0;
  // Throws unless at least n bytes remain after pos; pos never passes bytes.size(), so the
  // subtraction cannot wrap.
  const auto need = [&](size_t n) {
    if (bytes.size() - pos < n) throw ELangError("The constants resource is damaged.");
  };
  const auto u16 = [&] {
    need(2);
    const size_t v = static_cast<unsigned char>(bytes[pos]) | static_cast<unsigned char>(bytes[pos + 1]) << 8;
    pos += 2;
    return v;
  };
  // The flag and count must be present even for zero constants, so an empty resource throws here.
  need(5);
  const auto flag = static_cast<uint8_t>(bytes[0]);
  int32_t count = 0;
  // The count is assembled low byte first, the same order builtInConstantsResource writes it in.
  for (int i = 0; i < 4; ++i) count |= static_cast<int32_t>(static_cast<unsigned char>(bytes[1 + i])) << (8 * i);
  pos = 5;
  std::vector<TLang_Constant> namesAndValues;
  for (int32_t i = 0; i < count; ++i) {
    const size_t nameLength = u16();
    need(nameLength);
    const std::string_view name = bytes.substr(pos, nameLength);
    pos += nameLength;
    const size_t valueLength = u16();
    need(valueLength);
    // Names and values are copied out, so the result does not refer to the bytes passed in.
    namesAndValues.push_back(TLang_Constant{std::string(name), std::string(bytes.substr(pos, valueLength)), {}});
    pos += valueLength;
  }
  TLang_Constants constants(std::move(namesAndValues));
  // The flag byte is kept on the result exactly as read; nothing in this file interprets it.
  constants.flag = flag;
  return constants;
}

TLanguageManager::TLanguageManager(std::string_view constantsResource)
    : constants_(readConstantsResource(constantsResource)) {
  // Each constant's current value starts as its default.
  for (TLang_Constant& c : constants_.items()) c.value = c.defaultValue;
}

// Forgets the registered languages and returns the constants and the current ID to the default,
// then tells the follower the default ID. The follower is copied under the lock and called after
// the lock is released, so a follower that calls back into the manager does not wait on the
// manager's own lock.
void TLanguageManager::restart() {
  std::function<void(uint16_t)> follower;
  {
    std::unique_lock lock(lock_);
    languages_.clear();
    currentId_ = defaultId_;
    for (TLang_Constant& c : constants_.items()) c.value = c.defaultValue;
    follower = follower_;
  }
  if (follower) follower(defaultId_);
}

// An empty function clears the follower, since callers test it for emptiness before calling.
void TLanguageManager::setLanguageFollower(std::function<void(uint16_t)> follower) {
  std::unique_lock lock(lock_);
  follower_ = std::move(follower);
}

// The pointer is not owned. Adding the same pointer twice lists it twice, and RemoveController
// erases every copy; the controller's destructor calls RemoveController.
void TLanguageManager::AddController(ILanguageController* controller) {
  std::unique_lock lock(lock_);
  controllers_.push_back(controller);
}

void TLanguageManager::RemoveController(ILanguageController* controller) {
  std::unique_lock lock(lock_);
  controllers_.erase(std::remove(controllers_.begin(), controllers_.end(), controller), controllers_.end());
}

// An unknown name throws ELangError naming the constant rather than returning empty text.
std::string TLanguageManager::ConstantText(std::string_view name) const {
  std::shared_lock lock(lock_);
  if (const TLang_Constant* c = constants_.find(name)) return c->value;
  throw ELangError("Constant \"" + std::string(name) + "\" not found");
}

// An unknown name returns false and changes nothing; defaults stay untouched so
// resetConstantValues can restore them.
bool TLanguageManager::setConstantValue(std::string_view name, std::string_view text) {
  std::unique_lock lock(lock_);
  TLang_Constant* c = constants_.find(name);
  if (c == nullptr) return false;
  c->value = std::string(text);
  return true;
}

void TLanguageManager::resetConstantValues() {
  std::unique_lock lock(lock_);
  for (TLang_Constant& c : constants_.items()) c.value = c.defaultValue;
}

// Index 0 stands for the built-in language, so the count is one more than the number of registered
// files.
int TLanguageManager::LanguageListCount() const {
  std::shared_lock lock(lock_);
  return 1 + static_cast<int>(languages_.size());
}

uint16_t TLanguageManager::LanguageIdAt(int index) const {
  std::shared_lock lock(lock_);
  // Index 0 and any out-of-range index give the default ID; index 1 is the first registered file.
  if (index <= 0 || index > static_cast<int>(languages_.size())) return defaultId_;
  return languages_[index - 1].id;
}

std::string TLanguageManager::LanguageNameAt(int index) const { return languageName(LanguageIdAt(index)); }

uint16_t TLanguageManager::currentLanguageId() const {
  std::shared_lock lock(lock_);
  return currentId_;
}

// The folder is converted to local separators and resolved without regard to case before it is
// listed. A directory must also match the mask to be entered, and a name starting with '.' is
// never entered. A listing error ends the loop quietly and returns the count so far. An ELangError
// from one file is recorded and the scan goes on.
int TLanguageManager::ScanLanguageFiles(const std::string& folder, const std::string& mask, bool recurse,
                                        std::vector<std::string>* unreadable) {
  namespace fs = std::filesystem;
  int accepted = 0;
  std::error_code ec;
  const fs::path dir = core::resolveCaseInsensitive(core::toLocalSeparators(folder));
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!maskMatch(name, mask)) continue;
    std::error_code typeError;
    // An entry whose type cannot be determined counts as not a directory, so it is tried as a
    // file.
    if (it->is_directory(typeError)) {
      if (recurse && name[0] != '.') accepted += ScanLanguageFiles(it->path().string(), mask, recurse, unreadable);
      continue;
    }
    try {
      if (RegisterLanguageFile(it->path().string())) ++accepted;
    } catch (const ELangError& e) {
      if (unreadable) unreadable->push_back(e.what());
    }
  }
  return accepted;
}

bool TLanguageManager::RegisterLanguageFile(const std::string& path) {
  // readLanguageFile refuses what is not a regular file within the limit; a missing file reads as empty.
  const int id = readLanguageText(readLanguageFile(path), true).languageId() & 0xFFFF;
  if (id == 0) return false;
  std::unique_lock lock(lock_);
  // The built-in language is accepted but never listed, because index 0 already stands for it.
  if (id == defaultId_) return true;
  for (TLang_LangResource& language : languages_) {
    // A second file with an ID already listed replaces the first file's path, so IDs stay unique
    // in the list.
    if (language.id == id) {
      language.path = path;
      return true;
    }
  }
  languages_.push_back({static_cast<uint16_t>(id), path});
  return true;
}

// Reads and parses the file on every call; the callers in this file hold lock_ while it reads
// languages_. Returns nullptr for the default ID and for any unlisted ID.
std::unique_ptr<TLang_CompTranslations> TLanguageManager::TranslationsFor(uint16_t languageId) const {
  if (languageId == defaultId_) return nullptr;
  std::string path;
  for (const TLang_LangResource& language : languages_) {
    if (language.id == languageId) path = language.path;
  }
  if (path.empty()) return nullptr;
  return std::make_unique<TLang_CompTranslations>(readLanguageText(readLanguageFile(path), false));
}

// The file is read before currentId_ changes, so a read that throws leaves the current language as
// it was. An unlisted ID falls back to the default. A request for the language already current
// returns without applying anything.
void TLanguageManager::SetCurrentLanguage(uint16_t languageId) {
  std::unique_ptr<TLang_CompTranslations> translations;
  {
    std::unique_lock lock(lock_);
    translations = TranslationsFor(languageId);
    if (!translations) languageId = defaultId_;
    if (languageId == currentId_) return;
    currentId_ = languageId;
  }
  std::function<void(uint16_t)> follower;
  {
    std::shared_lock lock(lock_);
    // With a translation, constants the file does not name keep their present values; without one,
    // every constant goes back to its default.
    for (TLang_Constant& c : constants_.items()) {
      if (!translations) {
        c.value = c.defaultValue;
      } else if (const TLang_Constant* translated = translations->constants.find(c.name)) {
        c.value = translated->value;
      }
    }
    for (ILanguageController* controller : controllers_) {
      // Each controller gets the section its EffectiveSectionName names, or nullptr so that it
      // restores its captured built-in texts.
      controller->ApplyTranslation(translations ? translations->Section(controller->EffectiveSectionName()) : nullptr);
    }
    follower = follower_;
  }
  // Called after every controller has its texts and outside the lock, matching restart.
  if (follower) follower(languageId);
}

// Does nothing while the built-in language is current. Otherwise the language file is read again
// for each window that loads.
void TLanguageManager::ApplyCurrentLanguage(ILanguageController* controller) {
  std::shared_lock lock(lock_);
  if (currentId_ == defaultId_) return;
  const std::unique_ptr<TLang_CompTranslations> translations = TranslationsFor(currentId_);
  controller->ApplyTranslation(translations ? translations->Section(controller->EffectiveSectionName()) : nullptr);
}

// A function-local static, so the manager is built once, on the first call, and its initialisation
// is safe across threads.
TLanguageManager& LangManager() {
  static TLanguageManager manager(builtInConstantsResource());
  return manager;
}

}  // namespace lumora::i18n
