/*
 * Converts document bytes to UTF-16 and back by code page number, and maps character-set names and
 * numbers to code pages. UTF-8 is decoded directly. Every other supported code page goes through a
 * CodePageTable, which is built once by probing iconv byte by byte and pair by pair. tableFor
 * caches these tables per process, and also per thread for the last page used. Any code page that
 * yields no table is treated as the system code page, which is UTF-8. The JIS and EUC-JP routines
 * rewrite Japanese text into Shift_JIS bytes arithmetically, without iconv.
 */
#include "html/parse/html_codepage.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "core/codepage.h"

namespace lumora::html {

namespace {

// Also marks undecodable entries inside the tables, so those entries are left out of the encoder.
constexpr char16_t kReplacement = 0xFFFD;

// findCharSet returns the first entry whose Name is a substring, so order decides ties. For
// example, "iso-8859-15" already matches "8859-1", which has the same values.
constexpr CharSetName kCharSetNames[] = {
    {"1252", 0, 0, false},         {"8859-1", 0, 0, false},       {"1253", 161, 0, false},
    {"8859-7", 161, 28597, false}, {"1250", 238, 0, false},       {"8859-2", 31, 0, false},
    {"1251", 204, 0, false},       {"8859-5", 204, 28595, false}, {"koi", 204, 20866, false},
    {"866", 204, 866, false},      {"1254", 162, 0, false},       {"8859-3", 162, 28593, false},
    {"8859-9", 162, 28599, false}, {"1257", 186, 0, false},       {"8859-4", 186, 28594, false},
    {"932", 128, 0, false},        {"949", 129, 0, false},        {"936", 134, 0, false},
    {"950", 136, 0, false},        {"1255", 177, 0, false},       {"1256", 178, 0, false},
    {"1258", 163, 0, false},       {"874", 222, 0, false},        {"ansi", 0, 0, false},
    {"default", 1, 0, false},      {"symbol", 2, 0, false},       {"shiftjis", 128, 0, false},
    {"shift_jis", 128, 0, false},  {"x-sjis", 128, 0, false},     {"hangeul", 129, 0, false},
    {"gb2312", 134, 0, false},     {"big5", 136, 0, false},       {"oem", 255, 0, false},
    {"johab", 130, 0, false},      {"hebrew", 177, 0, false},     {"arabic", 178, 0, false},
    {"greek", 161, 0, false},      {"turkish", 162, 0, false},    {"vietnamese", 163, 0, false},
    {"thai", 222, 0, false},       {"easteurope", 238, 0, false}, {"russian", 204, 0, false},
    {"euc-kr", 129, 0, false},     {"5601", 129, 0, false},       {"euc-jp", 128, 0, true},
    {"8859-15", 0, 0, false},      {"tis-620", 222, 0, false},
};
// Keeps the table in step with the count promised by charSetNames in the header.
static_assert(std::size(kCharSetNames) == 47);

// iconv name of a code page this module can decode byte by byte (stateless, at most two bytes a character).
std::string iconvName(int codePage) {
  // Handled before the generic name lookup, so it never depends on core::codePageName.
  if (codePage == 1361) return "JOHAB";
  const std::string name = core::codePageName(codePage);
  // Rejects UTF-8, UTF-16, the stateful encodings and those with sequences longer than two bytes,
  // because buildTable only probes single bytes and pairs.
  if (name.empty() || name == "UTF-8" || name.rfind("UTF-16", 0) == 0 || name == "ISO-2022-JP" ||
      name == "HZ-GB-2312" || name == "GB18030" || name == "EUC-JP") {
    return {};
  }
  return name;
}

// Decoding and encoding tables of one code page, built once through iconv.
struct CodePageTable {
  std::array<char16_t, 256> single{};
  // True for bytes that iconv reports as an incomplete sequence on their own, that is, lead bytes
  // of a pair.
  std::array<bool, 256> lead{};
  // Holds 65536 entries indexed by (lead << 8 | trail). Pairs with a non-lead first byte or a zero
  // trail stay U+FFFD.
  std::vector<char16_t> pairs;  // (lead << 8 | trail), only when the code page has lead bytes
  bool hasLeads = false;

  std::once_flag reverseOnce;
  // Values above 0xFF are pairs. This works because byte 0 is never a lead, so every pair code has
  // a nonzero high byte.
  std::unordered_map<char16_t, uint16_t> reverse;  // character -> byte or (lead << 8 | trail)

  const std::unordered_map<char16_t, uint16_t>& encoder() {
    // Built lazily under call_once, so concurrent first calls from several threads build it once.
    // emplace keeps the first mapping, so single bytes win over pairs and lower codes win over
    // higher ones. Lead bytes are skipped, because their single entry is only U+FFFD.
    std::call_once(reverseOnce, [this] {
      for (int b = 0; b < 256; ++b) {
        if (!lead[b] && single[b] != kReplacement) reverse.emplace(single[b], static_cast<uint16_t>(b));
      }
      for (size_t i = 0; i < pairs.size(); ++i) {
        if (pairs[i] != kReplacement) reverse.emplace(pairs[i], static_cast<uint16_t>(i));
      }
    });
    return reverse;
  }
};

class Iconv {
 public:
  explicit Iconv(const std::string& from) : cd_(iconv_open("UTF-16LE", from.c_str())) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // One character from exactly these bytes: the character, 0 when the bytes are an incomplete sequence,
  // or U+FFFD when they are invalid or decode to anything but one 16-bit character.
  char16_t convert(const char* bytes, size_t size, bool& incomplete) {
    // Resets the conversion state, so a failed or partial previous call cannot affect this one.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char buffer[16];
    char* in = const_cast<char*>(bytes);
    size_t inLeft = size;
    char* out = buffer;
    size_t outLeft = sizeof buffer;
    incomplete = false;
    const size_t rc = iconv(cd_, &in, &inLeft, &out, &outLeft);
    if (rc == static_cast<size_t>(-1)) {
      // EINVAL means the input ended mid-sequence. Other errors, such as EILSEQ, mean the bytes
      // are invalid.
      incomplete = errno == EINVAL;
      return kReplacement;
    }
    // Flush characters held back for composition (Windows-1258).
    iconv(cd_, nullptr, nullptr, &out, &outLeft);
    // Exactly two output bytes means one UTF-16 unit. A surrogate pair (4 bytes) or several
    // characters gives U+FFFD.
    if (sizeof buffer - outLeft != 2) return kReplacement;
    return static_cast<char16_t>(static_cast<unsigned char>(buffer[0]) | (static_cast<unsigned char>(buffer[1]) << 8));
  }

 private:
  iconv_t cd_;
};

std::unique_ptr<CodePageTable> buildTable(int codePage) {
  const std::string name = iconvName(codePage);
  if (name.empty()) return nullptr;
  Iconv conv(name);
  if (!conv.ok()) return nullptr;
  auto table = std::make_unique<CodePageTable>();
  for (int b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    bool incomplete = false;
    // Byte 0 is set directly to NUL and never probed, so it can never count as a lead byte.
    table->single[b] = b == 0 ? u'\0' : conv.convert(&byte, 1, incomplete);
    table->lead[b] = incomplete;
    table->hasLeads = table->hasLeads || incomplete;
  }
  if (table->hasLeads) {
    table->pairs.assign(65536, kReplacement);
    for (int l = 0; l < 256; ++l) {
      if (!table->lead[l]) continue;
      // Trail byte 0 is not probed. Each lead byte costs 255 iconv calls, which is why tables are
      // built once and cached.
      for (int t = 1; t < 256; ++t) {
        const char pair[2] = {static_cast<char>(l), static_cast<char>(t)};
        bool incomplete = false;
        table->pairs[(l << 8) | t] = conv.convert(pair, 2, incomplete);
      }
    }
  }
  return table;
}

CodePageTable* tableFor(int codePage) {
  // The last table used on this thread, so the hot path takes no lock.
  thread_local int cachedCodePage = -1;
  thread_local CodePageTable* cachedTable = nullptr;
  // The initial -1 never equals a real code page, so the first call on each thread takes the
  // locked path.
  if (codePage == cachedCodePage) return cachedTable;
  static std::mutex mutex;
  static std::map<int, std::unique_ptr<CodePageTable>> tables;
  std::lock_guard lock(mutex);
  auto it = tables.find(codePage);
  // A failed build stores nullptr, so unsupported pages are remembered and not rebuilt. Entries
  // are never erased, so returned pointers stay valid for the life of the program.
  if (it == tables.end()) it = tables.emplace(codePage, buildTable(codePage)).first;
  cachedCodePage = codePage;
  cachedTable = it->second.get();
  return cachedTable;
}

void appendUtf8Wide(std::string_view bytes, std::u16string& out, const int* positions, std::vector<int>* outPositions) {
  size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    const int pos = positions ? positions[i] : 0;
    if (b < 0x80) {
      out += static_cast<char16_t>(b);
      if (positions) outPositions->push_back(pos);
      ++i;
      continue;
    }
    char32_t c = 0;
    const size_t len = core::decodeUtf8Sequence(bytes, i, c);
    // An invalid sequence consumes only its first byte and yields U+FFFD, and decoding resumes at
    // the next byte.
    if (len == 0) {
      out += kReplacement;
      if (positions) outPositions->push_back(pos);
      ++i;
    } else if (c >= 0x10000) {
      // For example, U+1F600 becomes 0xF600, then high 0xD800|0x3D = 0xD83D and low 0xDC00|0x200 =
      // 0xDE00. Both units get the same source position.
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 | (c >> 10));
      out += static_cast<char16_t>(0xDC00 | (c & 0x3FF));
      if (positions) outPositions->insert(outPositions->end(), 2, pos);
      i += len;
    } else {
      out += static_cast<char16_t>(c);
      if (positions) outPositions->push_back(pos);
      i += len;
    }
  }
}

// The JIS X 0208 row/cell pair (both 33..126) as its two Shift_JIS bytes.
void jisPairToShiftJis(unsigned j1, unsigned j2, char& s1, char& s2) {
  // For example, row 48, cell 33 gives first = 24 + 112 = 0x88. The row is even, so second = 33 +
  // 126 = 0x9F. Row 33, cell 33 gives 0x81 and 33 + 31 = 0x40.
  const unsigned first = ((j1 + 1) / 2) + ((j1 >= 33 && j1 <= 94) ? 112 : 176);
  const unsigned second = (j1 & 1) ? j2 + 31 + (j2 >= 96 ? 1 : 0) : j2 + 126;
  s1 = static_cast<char>(first & 0xFF);
  s2 = static_cast<char>(second & 0xFF);
}

}  // namespace

int documentDefaultCodePage(std::string_view bytes) {
  // A document of pure ASCII is valid UTF-8, so it gets code page 65001.
  return core::isValidUtf8(bytes) ? kUtf8CodePage : kLegacyDocumentCodePage;
}

std::span<const CharSetName> charSetNames() { return kCharSetNames; }

std::optional<CharSetName> findCharSet(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (const CharSetName& entry : kCharSetNames) {
    if (lower.find(entry.Name) != std::string::npos) return entry;
  }
  return std::nullopt;
}

CharSetCodePage charSetToCodePage(int charSet, int previousCodePage, int systemCodePage) {
  switch (charSet) {
    // The set number goes in and the Windows code page comes out. Numbers not listed keep the
    // previous code page unchanged.
    case 0: return {0, 1252};
    case 1: return {1, systemCodePage};
    case 2: return {2, systemCodePage};
    // The ISO-8859-2 marker is stored as the East European set (238), but with code page 28592
    // instead of 1250.
    case 31: return {kEastEuropeCharSet, 28592};
    case 77: return {77, kMacCodePage};
    case 128: return {128, 932};
    case 129: return {129, 949};
    case 130: return {130, 1361};
    case 134: return {134, 936};
    case 136: return {136, 950};
    case 161: return {161, 1253};
    case 162: return {162, 1254};
    case 163: return {163, 1258};
    case 177: return {177, 1255};
    case 178: return {178, 1256};
    case 186: return {186, 1257};
    case 204: return {204, 1251};
    case 222: return {222, 874};
    case 238: return {238, 1250};
    case 255: return {255, kOemCodePage};
    default: return {charSet, previousCodePage};
  }
}

CharSetCodePage charSetNameToCodePage(const CharSetName& name, int previousCodePage, int systemCodePage) {
  CharSetCodePage result = charSetToCodePage(name.CharSet, previousCodePage, systemCodePage);
  // For example, "koi8-r" matches "koi": set 204 first gives {204, 1251}, then the entry's 20866
  // replaces the code page.
  if (name.CodePage != 0) result.CodePage = name.CodePage;
  return result;
}

bool isSupportedCodePage(int codePage) { return codePage == kUtf8CodePage || tableFor(codePage) != nullptr; }

void appendWide(std::string_view bytes, int codePage, std::u16string& out, const int* positions,
                std::vector<int>* outPositions) {
  // Positions are tracked only when both arrays are given. A positions array without a destination
  // is ignored.
  if (positions && outPositions == nullptr) positions = nullptr;
  // Unsupported pages fall back to the system code page, which is UTF-8, so the table dereferenced
  // below is never null.
  if (codePage != kUtf8CodePage && tableFor(codePage) == nullptr) codePage = kSystemCodePage;
  if (codePage == kUtf8CodePage) {
    appendUtf8Wide(bytes, out, positions, outPositions);
    return;
  }
  const CodePageTable& table = *tableFor(codePage);
  // Single-byte pages produce exactly one character per byte, so the positions can be copied
  // wholesale.
  if (!table.hasLeads) {
    const size_t start = out.size();
    out.resize(start + bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) out[start + i] = table.single[static_cast<unsigned char>(bytes[i])];
    if (positions) outPositions->insert(outPositions->end(), positions, positions + bytes.size());
    return;
  }
  size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    // Each output character records the position of its first byte, so a pair gets one position
    // for its two bytes.
    if (positions) outPositions->push_back(positions[i]);
    // A lead byte in the last position, or followed by a trail that forms no valid pair, consumes
    // only itself. The next byte is then decoded on its own.
    if (table.lead[b] && i + 1 < bytes.size()) {
      const char16_t c = table.pairs[(b << 8) | static_cast<unsigned char>(bytes[i + 1])];
      if (c != kReplacement) {
        out += c;
        i += 2;
        continue;
      }
    }
    // A single byte, or a lead byte without a valid trail byte (which is then read on its own).
    out += table.lead[b] ? kReplacement : table.single[b];
    ++i;
  }
}

DirectDecoder directDecoderFor(int codePage) {
  // Identity table for pages where only bytes below 0x80 are decoded directly. It is static, so
  // the returned pointer never dangles.
  static constexpr std::array<char16_t, 256> kIdentity = [] {
    std::array<char16_t, 256> t{};
    for (int b = 0; b < 256; ++b) t[b] = static_cast<char16_t>(b);
    return t;
  }();
  if (codePage != kUtf8CodePage) {
    if (const CodePageTable* table = tableFor(codePage)) {
      // Points into the cached table, which is never freed.
      if (!table->hasLeads) return {table->single.data(), false, false};
      return {kIdentity.data(), true, false};
    }
  }
  // UTF-8, and unknown code pages, which are read as UTF-8.
  return {kIdentity.data(), true, true};
}

std::u16string toWide(std::string_view bytes, int codePage) {
  std::u16string out;
  appendWide(bytes, codePage, out);
  return out;
}

std::string wideToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // For example, D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and both
    // units are consumed.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
    }
    core::appendUtf8(out, c);
  }
  return out;
}

std::string wideToMultiByte(std::u16string_view text, int codePage) {
  if (codePage != kUtf8CodePage && tableFor(codePage) == nullptr) codePage = kSystemCodePage;
  if (codePage == kUtf8CodePage) return wideToUtf8(text);
  // The encoder leaves out U+FFFD, so replacement characters from decoding come back out as "?".
  const auto& encoder = tableFor(codePage)->encoder();
  std::string out;
  out.reserve(text.size());
  for (const char16_t c : text) {
    const auto it = encoder.find(c);
    if (it == encoder.end()) {
      out += '?';
    } else if (it->second > 0xFF) {
      out += static_cast<char>(it->second >> 8);
      out += static_cast<char>(it->second & 0xFF);
    } else {
      out += static_cast<char>(it->second);
    }
  }
  return out;
}

size_t charLength(std::string_view bytes, int codePage) {
  if (bytes.empty() || bytes[0] == '\0') return 0;
  const auto b = static_cast<unsigned char>(bytes[0]);
  size_t len = 1;
  if (codePage == kUtf8CodePage) {
    // Continuation bytes, 0x80..0xBF, and bytes 0xF8..0xFF count as one byte each.
    if (b >= 0xC0 && b <= 0xDF) len = 2;
    else if (b >= 0xE0 && b <= 0xEF) len = 3;
    else if (b >= 0xF0 && b <= 0xF7) len = 4;
  } else if (const CodePageTable* table = tableFor(codePage); table && table->lead[b]) {
    len = 2;
  }
  // The length is clamped to the available bytes. For example, "\xE3\x81" gives 3, clamped to 2.
  return std::min(len, bytes.size());
}

bool isJisEncoded(std::string_view text) {
  const size_t a = text.find("\x1b$@");
  const size_t b = text.find("\x1b$B");
  if (a == std::string_view::npos && b == std::string_view::npos) return false;
  // Uses the later of the first ESC $ @ and the first ESC $ B. A switch back to one-byte mode must
  // appear at or after it.
  size_t later = a == std::string_view::npos ? b : (b == std::string_view::npos ? a : std::max(a, b));
  return text.find("\x1b(J", later) != std::string_view::npos || text.find("\x1b(B", later) != std::string_view::npos;
}

std::string jisToShiftJis(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool doubleByte = false;
  int pending = -1;
  for (size_t i = 0; i < text.size(); ++i) {
    // The high bit is stripped, so 8-bit noise is read as 7-bit JIS.
    const unsigned b = static_cast<unsigned char>(text[i]) & 0x7F;
    // An escape needs two following bytes. Otherwise it is copied like any other byte.
    if (b == 0x1B && i + 2 < text.size()) {
      const unsigned b1 = static_cast<unsigned char>(text[i + 1]) & 0x7F;
      const unsigned b2 = static_cast<unsigned char>(text[i + 2]) & 0x7F;
      if (b1 == '(' && (b2 == 'B' || b2 == 'J')) {
        // Any half pair still pending at a mode switch is dropped.
        doubleByte = false, pending = -1, i += 2;
        continue;
      }
      if (b1 == '$' && (b2 == '@' || b2 == 'B')) {
        doubleByte = true, pending = -1, i += 2;
        continue;
      }
    }
    if (!doubleByte) {
      out += static_cast<char>(b);
    } else if (b < 0x21) {
      // Line ends and controls keep their place even where a writer forgot to switch back.
      out += static_cast<char>(b);
      pending = -1;
    } else if (pending < 0) {
      // Holds the row byte until its cell byte arrives.
      pending = static_cast<int>(b);
    } else {
      char s1, s2;
      jisPairToShiftJis(static_cast<unsigned>(pending), b, s1, s2);
      out += s1;
      out += s2;
      pending = -1;
    }
  }
  return out;
}

void eucJpToShiftJis(std::string& text, size_t from) {
  size_t pending = std::string::npos;
  for (size_t i = from; i < text.size(); ++i) {
    const unsigned b = static_cast<unsigned char>(text[i]);
    // Bytes 160 and below, including ASCII and the 0x8E/0x8F prefixes, stay as they are and break
    // any pending pair.
    if (b <= 160) {
      pending = std::string::npos;
    } else if (pending == std::string::npos) {
      pending = i;
    } else {
      // Both bytes are rewritten in place after the high bit is masked. For example, 0xB0 0xA1
      // becomes row 48, cell 33, which gives 0x88 0x9F.
      jisPairToShiftJis(static_cast<unsigned char>(text[pending]) & 0x7F, b & 0x7F, text[pending], text[i]);
      pending = std::string::npos;
    }
  }
}

}  // namespace lumora::html
