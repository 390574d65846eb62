/*
 * Reads a skin: an Options.dat file of INI-like sections, one for each kind of control, giving
 * colours, sizes, a font and an optional picture. OptionsParser walks the decoded lines and
 * records which keys each section gave. It notes every problem with its line and whether it is
 * fatal. resolveLooks then settles every section, parents before children, from the given keys,
 * the parent's settled look and the built-in skin. readSkinFolder adds the folder's name and
 * decodes the named pictures, and the last two functions find the skin folders that a settings
 * value points to.
 */
#include "skin/skin_format.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "core/codepage.h"
#include "core/file_read.h"
#include "core/paths.h"
#include "image/image_loader.h"
#include "image/image_types.h"

namespace lumora::skin {

namespace {

namespace fs = std::filesystem;

// sectionName and sectionByName convert between a SkinSection value and its position in this list,
// so the order must match the enum's.
constexpr std::array<std::string_view, kSkinSectionCount> kSectionNames = {
    "FORM",     "PANEL",    "TOOLBAR", "STATUSBAR",   "GAUGE",    "TRACKBAR", "BUTTON", "SPEEDBUTTON",
    "CHECKBOX", "COMBOBOX", "EDIT",    "PAGECONTROL", "TABSHEET", "GROUPBOX", "HINT",   "ICOLINE",
};

// A line longer than this is not a line a skin needs; it is reported instead of being read.
constexpr size_t kMaxLineBytes = 4096;

std::string_view trim(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// The whole text must be a number. from_chars accepts a leading "-" but no "+" or spaces, so both
// "+3" and "3px" are rejected.
std::optional<int> parseInt(std::string_view s) {
  int value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// The text of the file as UTF-8, however a Windows editor saved it.
std::string decodeText(std::string_view bytes) {
  // A byte order mark names the encoding and is dropped. Text without one is kept as it is if it
  // is valid UTF-8, and otherwise read in the legacy code page.
  if (const auto bom = core::byteOrderMark(bytes)) return core::toUtf8(bytes.substr(bom->length), bom->codePage);
  if (core::isValidUtf8(bytes)) return std::string(bytes);
  return core::toUtf8(bytes, core::kDefaultLegacyCodePage);
}

enum class KeyKind { Color, OptionalColor, Integer, Boolean, Text, Image };
struct KeyInfo {
  std::string_view name;
  KeyKind kind;
  int min = 0, max = 0;   // for integers
  bool inherited = true;  // colours and font come from the parent section when absent
};

// Each key's position here is its index in copyKey, setColor and storeValue and in SectionValues'
// arrays, so reordering this table means renumbering those switches. Keys marked not inherited
// (border width, radius, picture) fall back to the built-in look of the same section, not to the
// parent's.
constexpr KeyInfo kKeys[] = {
    {"Color", KeyKind::Color},
    {"HotColor", KeyKind::Color},
    {"PressedColor", KeyKind::Color},
    {"DisabledColor", KeyKind::Color},
    {"GradientColor", KeyKind::OptionalColor},
    {"BorderColor", KeyKind::Color},
    {"BorderWidth", KeyKind::Integer, 0, 4, false},
    {"Radius", KeyKind::Integer, 0, 12, false},
    {"FontColor", KeyKind::Color},
    {"HotFontColor", KeyKind::Color},
    {"DisabledFontColor", KeyKind::Color},
    {"SelectionColor", KeyKind::Color},
    {"SelectionFontColor", KeyKind::Color},
    {"FontName", KeyKind::Text},
    {"FontSize", KeyKind::Integer, 0, 36},
    {"FontBold", KeyKind::Boolean},
    {"Image", KeyKind::Image, 0, 0, false},
};
constexpr size_t kKeyCount = std::size(kKeys);

// Key names match in any ASCII case; on a match, `index` is set to the key's position in kKeys.
const KeyInfo* findKey(std::string_view name, size_t& index) {
  for (size_t i = 0; i < kKeyCount; ++i) {
    if (core::equalsIgnoreAsciiCase(kKeys[i].name, name)) {
      index = i;
      return &kKeys[i];
    }
  }
  return nullptr;
}

// Copies key `index` of `from` into `to`.
void copyKey(size_t index, const SectionLook& from, SectionLook& to) {
  switch (index) {
    case 0: to.Color = from.Color; break;
    case 1: to.HotColor = from.HotColor; break;
    case 2: to.PressedColor = from.PressedColor; break;
    case 3: to.DisabledColor = from.DisabledColor; break;
    case 4: to.GradientColor = from.GradientColor; break;
    case 5: to.BorderColor = from.BorderColor; break;
    case 6: to.BorderWidth = from.BorderWidth; break;
    case 7: to.Radius = from.Radius; break;
    case 8: to.FontColor = from.FontColor; break;
    case 9: to.HotFontColor = from.HotFontColor; break;
    case 10: to.DisabledFontColor = from.DisabledFontColor; break;
    case 11: to.SelectionColor = from.SelectionColor; break;
    case 12: to.SelectionFontColor = from.SelectionFontColor; break;
    case 13: to.FontName = from.FontName; break;
    case 14: to.FontSize = from.FontSize; break;
    case 15: to.FontBold = from.FontBold; break;
    case 16: to.Image = from.Image; break;
  }
}

// What one section's lines set: the values and which keys were given.
struct SectionValues {
  SectionLook look;
  std::array<bool, kKeyCount> given{};
  std::array<int, kKeyCount> line{};
};

// A picture name must stay beside Options.dat: no folders, no way up.
bool plainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\\') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// A skin picture: small, and in a format our decoders read without an animation (PNG, BMP, JPEG).
std::shared_ptr<const image::TBitmap> readSkinImage(const fs::path& file, std::string& reason) {
  std::string error;
  // The read is capped at kMaxSkinImageBytes. The reason given keeps only the part of the error
  // after its last ": ".
  const auto bytes = core::readRegularFile(file, kMaxSkinImageBytes, &error);
  if (!bytes) {
    reason = error.substr(error.rfind(": ") + 2);
    return nullptr;
  }
  const auto* data = reinterpret_cast<const uint8_t*>(bytes->data());
  image::DecodeLimits limits;
  limits.MaxPixels = uint64_t(kMaxSkinImageSide) * kMaxSkinImageSide;
  const auto info = image::ReadImageInfo(data, bytes->size(), limits, &error);
  if (!info) {
    reason = error.empty() ? "not a picture" : error;
    return nullptr;
  }
  if (info->Format != image::TImageFormat::Png && info->Format != image::TImageFormat::Bmp &&
      info->Format != image::TImageFormat::Jpeg) {
    reason = "not a PNG, BMP or JPEG picture";
    return nullptr;
  }
  // Each side is checked on its own, because a picture within the pixel limit can still be too
  // wide or too tall.
  if (info->Width > kMaxSkinImageSide || info->Height > kMaxSkinImageSide) {
    reason = std::to_string(info->Width) + " x " + std::to_string(info->Height) + " pixels, more than " +
             std::to_string(kMaxSkinImageSide) + " a side";
    return nullptr;
  }
  int transparency = 0;
  std::shared_ptr<image::TMask> mask;
  auto bitmap = image::DecodeImageStream(data, bytes->size(), transparency, mask, &error);
  if (!bitmap || bitmap->Width <= 0 || bitmap->Height <= 0) {
    reason = error.empty() ? "cannot be decoded" : error;
    return nullptr;
  }
  return bitmap;
}

// Colours here are written as 0xRRGGBB, the way parseSkinColor reads "#RRGGBB". Each section
// starts as a copy of the look of its parent as parentSection names it (SpeedButton from Button,
// ComboBox from Edit, TabSheet from PageControl, the rest from FORM) and then changes some keys.
SkinData makeBuiltInSkin() {
  SkinData d;
  d.Name = std::string(kBuiltInSkinName);
  d.Author = "Lumora";
  d.Description = "Blue-grey, light; the look of the window definitions";
  const auto set = [&](SkinSection s, SectionLook look) { d.look(s) = std::move(look); };
  SectionLook form;
  form.Color = 0xD9E8ED;
  form.HotColor = 0xE9F3F6;
  form.PressedColor = 0xBCD3DB;
  form.DisabledColor = 0xE2EBEE;
  form.BorderColor = 0x8FAAB5;
  form.BorderWidth = 1;
  form.FontColor = 0x14232B;
  form.HotFontColor = 0x0B3C57;
  form.DisabledFontColor = 0x8A9AA2;
  form.SelectionColor = 0x3D7FA6;
  form.SelectionFontColor = 0xFFFFFF;
  set(SkinSection::Form, form);

  SectionLook panel = form;
  set(SkinSection::Panel, panel);

  SectionLook toolbar = form;
  toolbar.Color = 0xF0F6F8;
  toolbar.GradientColor = 0xC6DAE2;
  toolbar.BorderColor = 0x8FAAB5;
  set(SkinSection::ToolBar, toolbar);

  SectionLook status = form;
  status.Color = 0xC6DAE2;
  status.GradientColor = 0xB5CDD7;
  set(SkinSection::StatusBar, status);

  SectionLook gauge = form;
  gauge.Color = 0xFFFFFF;
  gauge.Radius = 2;
  set(SkinSection::Gauge, gauge);

  SectionLook track = form;
  track.Color = 0xF3F8FA;
  track.GradientColor = 0xC3D7DF;
  track.PressedColor = 0xFFFFFF;
  track.Radius = 3;
  set(SkinSection::TrackBar, track);

  SectionLook button = form;
  button.Color = 0xF6FAFB;
  button.GradientColor = 0xCADDE4;
  button.HotColor = 0xE4F3FA;
  button.PressedColor = 0xB3CDD8;
  button.BorderColor = 0x6F8F9C;
  button.Radius = 3;
  set(SkinSection::Button, button);

  SectionLook speed = button;
  speed.BorderColor = 0x7E9EAB;
  set(SkinSection::SpeedButton, speed);

  SectionLook check = form;
  check.Color = 0xFFFFFF;
  check.HotColor = 0xE9F5FA;
  check.Radius = 2;
  set(SkinSection::CheckBox, check);

  SectionLook edit = form;
  edit.Color = 0xFFFFFF;
  edit.HotColor = 0xFFFFFF;
  edit.DisabledColor = 0xECF1F3;
  edit.Radius = 2;
  set(SkinSection::Edit, edit);
  SectionLook combo = edit;
  set(SkinSection::ComboBox, combo);

  SectionLook pages = form;
  pages.Color = 0xC9DCE3;
  pages.HotColor = 0xE4F1F5;
  pages.PressedColor = 0xEEF5F7;
  pages.Radius = 3;
  set(SkinSection::PageControl, pages);
  SectionLook sheet = pages;
  sheet.Color = 0xEEF5F7;
  set(SkinSection::TabSheet, sheet);

  SectionLook group = form;
  group.Radius = 3;
  set(SkinSection::GroupBox, group);

  SectionLook hint = form;
  hint.Color = 0xFCFBC2;
  hint.FontColor = 0x000000;
  hint.BorderColor = 0x000000;
  set(SkinSection::Hint, hint);

  SectionLook icons = form;
  icons.Color = 0xC6DAE2;
  icons.BorderWidth = 0;
  set(SkinSection::IcoLine, icons);
  return d;
}

}  // namespace

std::string_view sectionName(SkinSection section) { return kSectionNames[static_cast<size_t>(section)]; }

std::optional<SkinSection> sectionByName(std::string_view name) {
  for (size_t i = 0; i < kSectionNames.size(); ++i) {
    if (core::equalsIgnoreAsciiCase(kSectionNames[i], name)) return static_cast<SkinSection>(i);
  }
  return std::nullopt;
}

// FORM is the root. Three sections hang under another section and all the others under FORM, so no
// section is more than two steps from FORM.
std::optional<SkinSection> parentSection(SkinSection section) {
  switch (section) {
    case SkinSection::Form: return std::nullopt;
    case SkinSection::SpeedButton: return SkinSection::Button;
    case SkinSection::ComboBox: return SkinSection::Edit;
    case SkinSection::TabSheet: return SkinSection::PageControl;
    default: return SkinSection::Form;
  }
}

const SkinData& builtInSkin() {
  // Built once, on the first call, and shared by every later caller.
  static const SkinData skin = makeBuiltInSkin();
  return skin;
}

std::string SkinProblem::text() const {
  return Line > 0 ? File + ":" + std::to_string(Line) + ": " + Message : File + ": " + Message;
}

bool SkinReadResult::usable() const {
  // Only fatal problems make a skin unusable. Unknown sections or keys and a missing Version are
  // noted only as warnings.
  return std::none_of(Problems.begin(), Problems.end(), [](const SkinProblem& p) { return p.Fatal; });
}

std::optional<SkinColor> parseSkinColor(std::string_view text) {
  // Only "#RGB" and "#RRGGBB" are accepted, and the result is 0xRRGGBB. Example: "#1a2" gives
  // 0x11AA22.
  if (text.size() != 4 && text.size() != 7) return std::nullopt;
  if (text[0] != '#') return std::nullopt;
  SkinColor value = 0;
  for (char c : text.substr(1)) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    value = value * 16 + static_cast<SkinColor>(digit);
    if (text.size() == 4) value = value * 16 + static_cast<SkinColor>(digit);  // "#abc" = "#aabbcc"
  }
  return value;
}

namespace {

// Sections in the order their looks are settled: FORM, then the sections that start from it, then those that
// start from one of them.
std::vector<SkinSection> parentsFirst() {
  std::vector<SkinSection> order;
  // Three passes, one per depth, count each section's steps up to FORM. FORM comes first, then its
  // children, then the three sections two steps down, so a parent is always settled before its
  // children read it.
  for (int depth = 0; depth < 3; ++depth) {
    for (int i = 0; i < kSkinSectionCount; ++i) {
      const auto section = static_cast<SkinSection>(i);
      int d = 0;
      for (auto p = parentSection(section); p; p = parentSection(*p)) ++d;
      if (d == depth) order.push_back(section);
    }
  }
  return order;
}

// Every section's look: the keys its lines gave, the rest from its parent in this skin or the built-in one.
void resolveLooks(const std::array<SectionValues, kSkinSectionCount>& values, SkinData& data) {
  const SkinData& base = builtInSkin();
  for (const SkinSection section : parentsFirst()) {
    const auto i = static_cast<size_t>(section);
    const auto parent = parentSection(section);
    // Each look starts from the built-in look of this section. A key that is neither given nor
    // inherited, and any key FORM does not give, keeps the built-in value.
    SectionLook look = base.look(section);
    // GradientColor is inherited too, so a section below FORM shows its built-in gradient only if
    // the skin gives that key; otherwise the parent's settled gradient takes its place.
    for (size_t k = 0; k < kKeyCount; ++k) {
      // Example: if a skin gives only [FORM] Color=#202020, BUTTON takes #202020 from FORM because
      // it gives no Color of its own, and SPEEDBUTTON then takes it from BUTTON.
      if (values[i].given[k]) {
        copyKey(k, values[i].look, look);
      } else if (kKeys[k].inherited && parent) {
        // A section the skin leaves out looks like its parent in this skin, not like the built-in one.
        copyKey(k, data.look(*parent), look);
      }
    }
    data.look(section) = std::move(look);
  }
}

// Key `index` of the table, a colour key, set to `color`; `none` clears the gradient.
void setColor(SectionLook& look, size_t index, SkinColor color, bool none) {
  // Indexes 6 and 7 are integer keys and are not handled here; storeValue calls this only for
  // colour keys.
  switch (index) {
    case 0: look.Color = color; break;
    case 1: look.HotColor = color; break;
    case 2: look.PressedColor = color; break;
    case 3: look.DisabledColor = color; break;
    case 4: look.GradientColor = none ? std::nullopt : std::optional<SkinColor>(color); break;
    case 5: look.BorderColor = color; break;
    case 8: look.FontColor = color; break;
    case 9: look.HotFontColor = color; break;
    case 10: look.DisabledFontColor = color; break;
    case 11: look.SelectionColor = color; break;
    case 12: look.SelectionFontColor = color; break;
  }
}

// Reads Options.dat line by line into the values of each section, noting every problem on the way.
class OptionsParser {
 public:
  // The parser keeps a reference to the file name, so it must not outlive that string. parse moves
  // its result out and is meant to be called once.
  explicit OptionsParser(const std::string& fileName) : fileName_(fileName) {}

  SkinReadResult parse(std::string_view bytes) {
    const std::string text = decodeText(bytes);
    size_t pos = 0;
    while (pos < text.size()) {
      // Lines end at "\n", and trim removes a "\r" before it, so Windows and Unix line ends read
      // alike.
      size_t end = text.find('\n', pos);
      if (end == std::string::npos) end = text.size();
      const std::string_view raw(text.data() + pos, end - pos);
      pos = end + 1;
      // Line numbers start at 1; 0 is kept for problems about the whole file.
      ++lineNumber_;
      readLine(raw);
    }
    // This is reported only when a [SKIN] section lacks Version=1, and only as a warning; a file
    // with no [SKIN] at all raises nothing.
    if (seenSkinSection_ && !seenSkinKey_[0]) problem(0, "[SKIN] has no Version=1", false);
    resolveLooks(values_, result_.Data);
    return std::move(result_);
  }

 private:
  enum class Where { None, Skin, Section, Unknown };

  void problem(int line, std::string message, bool fatal = true) {
    result_.Problems.push_back({fileName_, line, std::move(message), fatal});
  }

  void readLine(std::string_view raw) {
    // A line that is too long is fatal and skipped whole, before it is searched for a comment or a
    // key.
    if (raw.size() > kMaxLineBytes) {
      problem(lineNumber_, "line longer than " + std::to_string(kMaxLineBytes) + " bytes");
      return;
    }
    // A ";" at the start or after a space begins a comment; a font or file name may hold one elsewhere.
    std::string_view line = trim(raw);
    if (line.empty() || line.front() == ';' || line.front() == '#') return;
    // Example: "Color=#112233 ; dark" reads as "Color=#112233", while "FontName=A;B" keeps its
    // ";".
    if (const size_t c = line.find(" ;"); c != std::string_view::npos) line = trim(line.substr(0, c));
    if (const size_t c = line.find("\t;"); c != std::string_view::npos) line = trim(line.substr(0, c));

    if (line.front() == '[') {
      readSectionHeader(line);
      return;
    }
    // The line splits at the first "=", so a value may itself contain "=".
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      problem(lineNumber_, "expected \"Key=value\" or \"[SECTION]\"");
      return;
    }
    const std::string_view key = trim(line.substr(0, eq));
    std::string_view value = trim(line.substr(eq + 1));
    // One pair of enclosing quotes is removed, so a quoted value can keep leading or trailing
    // spaces.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);

    if (where_ == Where::None) {
      problem(lineNumber_, "\"" + std::string(key) + "\" before the first section");
      return;
    }
    // Keys under an unknown or malformed header are skipped without a word; the header has already
    // been reported.
    if (where_ == Where::Unknown) return;
    if (where_ == Where::Skin) {
      readSkinKey(key, value);
    } else {
      readSectionKey(key, value);
    }
  }

  void readSectionHeader(std::string_view line) {
    // A header without "]" is fatal, and the keys under it are skipped, as under an unknown
    // section.
    if (line.back() != ']') {
      problem(lineNumber_, "section header without \"]\"");
      where_ = Where::Unknown;
      return;
    }
    const std::string_view name = trim(line.substr(1, line.size() - 2));
    if (core::equalsIgnoreAsciiCase(name, "SKIN")) {
      // A repeated [SKIN] is fatal, but reading goes on, and its keys then meet the duplicate
      // checks left by the first one.
      if (seenSkinSection_) problem(lineNumber_, "section [SKIN] appears twice");
      seenSkinSection_ = true;
      where_ = Where::Skin;
    } else if (const auto section = sectionByName(name)) {
      const auto index = static_cast<size_t>(*section);
      // A repeated section is fatal. Its lines still go into the same values, so a key given in
      // both copies is also reported as given twice, and its first value stays.
      if (seenSection_[index]) {
        problem(lineNumber_, "section [" + std::string(kSectionNames[index]) + "] appears twice");
      }
      seenSection_[index] = true;
      current_ = &values_[index];
      where_ = Where::Section;
    } else {
      problem(lineNumber_, "unknown section [" + std::string(name) + "] (ignored)", false);
      where_ = Where::Unknown;
    }
  }

  void readSkinKey(std::string_view key, std::string_view value) {
    static constexpr std::string_view skinKeys[] = {"Version", "Author", "Description"};
    size_t k = 0;
    while (k < 3 && !core::equalsIgnoreAsciiCase(skinKeys[k], key)) ++k;
    if (k == 3) {
      problem(lineNumber_, "unknown key \"" + std::string(key) + "\" in [SKIN] (ignored)", false);
      return;
    }
    // A repeated key is fatal but still stored, so the last Author or Description wins.
    if (seenSkinKey_[k]) problem(lineNumber_, "\"" + std::string(skinKeys[k]) + "\" is given twice in [SKIN]");
    seenSkinKey_[k] = true;
    if (k == 0) {
      // Version must be exactly "1"; any other text is fatal.
      if (value != "1") {
        problem(lineNumber_, "Version " + std::string(value) + " is not known; this reader reads Version=1");
      }
    } else if (k == 1) {
      result_.Data.Author = std::string(value);
    } else {
      result_.Data.Description = std::string(value);
    }
  }

  void readSectionKey(std::string_view key, std::string_view value) {
    size_t index = 0;
    const KeyInfo* info = findKey(key, index);
    if (info == nullptr) {
      problem(lineNumber_, "unknown key \"" + std::string(key) + "\" (ignored)", false);
      return;
    }
    // Unlike in [SKIN], a repeated section key keeps its first value: the later line is reported
    // and not stored.
    if (current_->given[index]) {
      problem(lineNumber_, "\"" + std::string(info->name) + "\" is given twice in this section");
      return;
    }
    // If the value fails, the key counts as not given, and the section falls back to its parent or
    // the built-in look as if the line were absent.
    if (!storeValue(*info, index, value, current_->look)) return;
    current_->given[index] = true;
    current_->line[index] = lineNumber_;
  }

  // False, with the problem noted, when the value does not suit the key.
  bool storeValue(const KeyInfo& info, size_t index, std::string_view value, SectionLook& look) {
    const std::string keyName(info.name);
    switch (info.kind) {
      case KeyKind::Color:
      case KeyKind::OptionalColor: {
        // For GradientColor, "none" in any case clears the gradient instead of giving a colour.
        const bool none = info.kind == KeyKind::OptionalColor && core::equalsIgnoreAsciiCase(value, "none");
        const auto color = parseSkinColor(value);
        if (!none && !color) {
          problem(lineNumber_, keyName + ": \"" + std::string(value) + "\" is not a colour (write #RRGGBB)");
          return false;
        }
        setColor(look, index, color.value_or(0), none);
        return true;
      }
      case KeyKind::Integer: {
        const auto n = parseInt(value);
        // The ranges come from kKeys. For example, Radius=13 is rejected because Radius takes 0 to
        // 12.
        if (!n || *n < info.min || *n > info.max) {
          problem(lineNumber_, keyName + ": \"" + std::string(value) + "\" is not a whole number from " +
                                   std::to_string(info.min) + " to " + std::to_string(info.max));
          return false;
        }
        // 6, 7 and 14 are the positions of BorderWidth, Radius and FontSize in kKeys.
        if (index == 6) look.BorderWidth = *n;
        if (index == 7) look.Radius = *n;
        if (index == 14) look.FontSize = *n;
        return true;
      }
      case KeyKind::Boolean:
        if (value != "0" && value != "1") {
          problem(lineNumber_, keyName + ": \"" + std::string(value) + "\" is neither 0 nor 1");
          return false;
        }
        look.FontBold = value == "1";
        return true;
      case KeyKind::Text:
        // The 64-byte limit counts UTF-8 bytes, not characters.
        if (value.size() > 64) {
          problem(lineNumber_, keyName + ": a font name of more than 64 bytes");
          return false;
        }
        look.FontName = std::string(value);
        return true;
      case KeyKind::Image:
        // An empty value is accepted and means no picture; readSkinFolder then reads no picture
        // for this section.
        if (!value.empty() && !plainFileName(value)) {
          problem(lineNumber_, keyName + ": \"" + std::string(value) + "\" must be a file name beside Options.dat");
          return false;
        }
        look.Image = std::string(value);
        return true;
    }
    return true;
  }

  const std::string& fileName_;
  SkinReadResult result_;
  std::array<SectionValues, kSkinSectionCount> values_{};
  std::array<bool, kSkinSectionCount> seenSection_{};
  Where where_ = Where::None;
  // Points into values_ while a known section is being read, and is used only while where_ is
  // Section.
  SectionValues* current_ = nullptr;
  bool seenSkinSection_ = false;
  std::array<bool, 3> seenSkinKey_{};
  int lineNumber_ = 0;
};

}  // namespace

SkinReadResult parseSkinOptions(std::string_view bytes, const std::string& fileName) {
  return OptionsParser(fileName).parse(bytes);
}

SkinReadResult readSkinFolder(const fs::path& folder) {
  const fs::path options = folder / std::string(kSkinMarkerFile);
  const std::string shown = options.string();
  std::string error;
  const auto bytes = core::readRegularFile(options, kMaxSkinFileBytes, &error);
  SkinReadResult result;
  if (!bytes) {
    result.Problems.push_back({shown, 0, error.empty() ? "cannot be read" : error.substr(error.rfind(": ") + 2), true});
    return result;
  }
  result = parseSkinOptions(*bytes, shown);
  result.Data.Name = folder.filename().string();
  // A folder given with a trailing separator has an empty last name, so the name comes from the
  // part before it: "skins/Blue/" gives "Blue".
  if (result.Data.Name.empty()) result.Data.Name = folder.parent_path().filename().string();
  result.Data.Folder = folder;
  for (int i = 0; i < kSkinSectionCount; ++i) {
    const std::string& image = result.Data.Sections[i].Image;
    if (image.empty()) continue;
    std::string reason;
    // Picture names are looked up case-insensitively beside Options.dat. Each picture that fails
    // adds a problem naming its section and the reason, and that section is left without a
    // picture.
    if (auto bitmap = readSkinImage(core::resolveCaseInsensitive(folder / image), reason)) {
      result.Images[i] = std::move(bitmap);
    } else {
      result.Problems.push_back({shown, 0, "[" + std::string(kSectionNames[i]) + "] Image " + image + ": " + reason});
    }
  }
  return result;
}

// Resolves a skin folder setting against the executable's folder. Example: the executable folder
// "C:/App/bin" and the value "..\Skins" give the parent "C:/App/" plus "Skins", and then
// "C:/App/Skins\".
std::string resolveSkinDirectory(std::string_view value, std::string_view exeFolder) {
  if (value.empty()) return {};
  std::string folder(exeFolder);
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  std::string resolved;
  // A value starting with ".." goes to the parent of the executable's folder, and its first three
  // characters (".." and a separator) are dropped.
  if (value.substr(0, 2) == "..") {
    // The parent of the executable's folder, with its separator.
    std::string parent = folder.substr(0, folder.empty() ? 0 : folder.size() - 1);
    const size_t cut = parent.find_last_of("/\\");
    parent = cut == std::string::npos ? std::string() : parent.substr(0, cut + 1);
    resolved = parent + std::string(value.size() > 3 ? value.substr(3) : std::string_view());
  } else if (value.substr(0, 2) == ".\\" || value.substr(0, 2) == "./") {
    resolved = folder + std::string(value.substr(2));
  } else if (value.front() != '/' && value.find(':') == std::string_view::npos) {
    // A path from the root is absolute here, as a path with a drive is on Windows.
    resolved = folder + std::string(value);
  } else {
    resolved = std::string(value);
  }
  // The result ends in a backslash. A trailing "/" is replaced by one, and a single character such
  // as "D" becomes a drive root, "D:\".
  if (resolved.back() == '/') {
    resolved.back() = '\\';
  } else if (resolved.size() == 1) {
    resolved += ":\\";
  } else if (resolved.back() != '\\') {
    resolved += '\\';
  }
  return resolved;
}

std::vector<std::string> skinFolderNames(std::string_view folder) {
  std::vector<std::string> names;
  if (folder.empty()) return names;
  const fs::path dir = core::resolveCaseInsensitive(fs::path(core::toLocalSeparators(folder)));
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  // An empty setting lists nothing, and a folder that cannot be opened gives an empty list rather
  // than an error.
  if (ec) return names;
  for (const fs::directory_entry& entry : it) {
    const std::string name = entry.path().filename().string();
    // Names starting with "." are skipped. An entry is listed only if it is a folder holding the
    // marker file, which is looked up case-insensitively. The list keeps the order in which the
    // directory gives its entries.
    if (name.empty() || name.front() == '.') continue;
    std::error_code e;
    if (!entry.is_directory(e)) continue;
    if (fs::exists(core::resolveCaseInsensitive(entry.path() / std::string(kSkinMarkerFile)), e)) names.push_back(name);
  }
  return names;
}

}  // namespace lumora::skin
