/*
 * Reads the records of a compiled help file's #SYSTEM object, converts its text to UTF-8 and
 * splits popup-text files into topics. parseSystemFile walks code and length records after a
 * four-byte version. codePageOfLcid maps a locale id's primary language to a Windows code page,
 * which helpTextToUtf8 uses only for bytes that are not already valid UTF-8.
 */
#include "help/chm_system.h"

#include "core/codepage.h"

namespace lumora::help {

namespace {

// Little-endian; the caller keeps at + width within bytes.
uint32_t readLittle(std::string_view bytes, size_t at, size_t width) {
  uint32_t value = 0;
  for (size_t i = 0; i < width; ++i)
    value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return value;
}

std::string zeroTerminated(std::string_view data) {
  const size_t zero = data.find('\0');
  return std::string(zero == std::string_view::npos ? data : data.substr(0, zero));
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

}  // namespace

TChmSystemInfo parseSystemFile(std::string_view bytes) {
  TChmSystemInfo info;
  size_t at = 4;  // the version
  while (at + 4 <= bytes.size()) {
    const uint32_t code = readLittle(bytes, at, 2);
    const size_t length = readLittle(bytes, at + 2, 2);
    at += 4;
    // A record whose length runs past the end is cut to what is there, which ends the loop.
    // Example: 10 bytes, a header at 4 claiming 5 bytes gives 2 bytes of data and at reaches 10.
    const std::string_view data = bytes.substr(at, std::min(length, bytes.size() - at));
    at += data.size();
    switch (code) {
      // A later record of the same code replaces an earlier one.
      case 0: info.ContentsFile = zeroTerminated(data); break;
      case 1: info.IndexFile = zeroTerminated(data); break;
      case 2: info.DefaultTopic = zeroTerminated(data); break;
      case 3: info.Title = zeroTerminated(data); break;
      case 4:
        // A locale id shorter than four bytes is ignored.
        if (data.size() >= 4) info.Lcid = readLittle(data, 0, 4);
        break;
      default: break;
    }
  }
  return info;
}

int codePageOfLcid(uint32_t lcid) {
  // The low ten bits are the primary language; the sublanguage matters only for Chinese, where two
  // of its values choose 950 and all others 936.
  switch (lcid & 0x3FF) {
    case 0x02:
    case 0x19:
    case 0x1C:
    case 0x22:
    case 0x23:
    case 0x2F:
    case 0x44:
    case 0x50: return 1251;  // Bulgarian, Russian, Serbian, Ukrainian, Belarusian, Macedonian, Tatar, Mongolian
    case 0x05:
    case 0x0E:
    case 0x15:
    case 0x18:
    case 0x1A:
    case 0x1B:
    case 0x24: return 1250;  // Czech, Hungarian, Polish, Romanian, Croatian, Slovak, Slovenian
    case 0x08: return 1253;
    case 0x1F: return 1254;
    case 0x0D: return 1255;
    case 0x01: return 1256;
    case 0x25:
    case 0x26:
    case 0x27: return 1257;
    case 0x2A: return 1258;
    case 0x1E: return 874;
    case 0x11: return 932;
    case 0x04: return (lcid & 0xFFFF) == 0x0404 || (lcid & 0xFFFF) == 0x0C04 ? 950 : 936;
    case 0x12: return 949;
    // Any unlisted language, including a locale id of 0, falls back to 1252.
    default: return 1252;
  }
}

std::string helpTextToUtf8(std::string_view bytes, uint32_t lcid) {
  // Text already valid UTF-8, plain ASCII included, is kept as it is.
  if (core::isValidUtf8(bytes)) return std::string(bytes);
  return core::toUtf8(bytes, codePageOfLcid(lcid));
}

std::map<std::string, std::string> parsePopupTexts(std::string_view Text) {
  std::map<std::string, std::string> texts;
  std::string* current = nullptr;
  size_t start = 0;
  while (start < Text.size()) {
    size_t end = Text.find('\n', start);
    if (end == std::string_view::npos) end = Text.size();
    std::string_view line = Text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    start = end + 1;
    const std::string_view t = trimmed(line);
    // A trimmed line that is ".topic" followed by a space or tab starts a topic named by the
    // trimmed rest; a bare ".topic" counts as text.
    if (t.size() > 6 && t.substr(0, 6) == ".topic" && (t[6] == ' ' || t[6] == '\t')) {
      // A repeated name starts that topic over, so the last one wins; the pointer stays valid
      // because map insertions move no element.
      current = &texts[std::string(trimmed(t.substr(7)))];
      current->clear();
      continue;
    }
    // Lines before the first topic belong to none and are dropped.
    if (current == nullptr) continue;
    // Lines keep their own spacing (only "\r" is removed); blank lines at a topic's start add
    // nothing because the text is still empty.
    if (!current->empty()) *current += '\n';
    *current += std::string(line);
  }
  // Whitespace around each topic's whole text is removed after all lines are joined.
  for (auto& [id, text] : texts) text = std::string(trimmed(text));
  return texts;
}

}  // namespace lumora::help
