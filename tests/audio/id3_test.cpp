// ID3v1 and ID3v2 readers: layout edge cases, tags written by the id3v2 tool, and hostile tags.
#include <gtest/gtest.h>

#include <string>

#include "audio/id3v1.h"
#include "audio/id3v2.h"
#include "audio/track_hint.h"
#include "audio_fixtures.h"

namespace lumora::audio {
namespace {

using lumora::testing::TempDir;
using lumora::testing::writeFile;

// A 128-byte ID3v1 tag with fields placed at their offsets.
std::string v1Tag(const std::string& title, const std::string& comment30, unsigned char b125, unsigned char b126,
                  unsigned char genre) {
  // The tag starts as 128 bytes, "TAG" plus zeros. Each replace overwrites exactly as many bytes
  // as it inserts, so the size stays 128 as long as title and comment are at most 30 bytes. The
  // offsets are: title 3, artist 33, album 63, year 93, comment 97, genre 127.
  std::string tag = "TAG" + std::string(125, '\0');
  tag.replace(3, title.size(), title);
  tag.replace(33, 6, "Artist");
  tag.replace(63, 5, "Album");
  tag.replace(93, 4, "1999");
  tag.replace(97, comment30.size(), comment30);
  // Bytes 125 and 126 are written after the comment, so they overwrite its last two characters.
  // For the 30-character comment the cases pass 'C' and 'D', the same two characters, so the full
  // comment survives.
  tag[125] = static_cast<char>(b125);
  tag[126] = static_cast<char>(b126);
  tag[127] = static_cast<char>(genre);
  return tag;
}

// The cases pin the revision rule by example. With (0, 7) or (' ', '9') in bytes 125 and 126 the
// result is revision 2, with byte 126 as the track. With (' ', ' '), ('C', 'D') or (0, 0) it is
// revision 1 and track 0. The '9' case expects track 57, the raw byte. Genres 200 and 255 have no
// name, so GenreName gives an empty text.
TEST(AudioId3v1, ReadsRevisionsCommentsTrackAndGenre) {
  struct Case {
    const char* name;
    std::string tag;
    uint8_t revision;
    std::string comment;
    uint8_t track;
    std::string genre;
  };
  // It is exactly 30 characters, so it fills bytes 97 to 126. substr(0, 28) leaves room for the
  // two bytes that may mark v1.1.
  const std::string comment30 = "abcdefghijklmnopqrstuvwxyzABCD";
  const std::vector<Case> cases = {
      {"v1.1 track in byte 126", v1Tag("Song", "Note", 0, 7, 17), 2, "Note", 7, "Rock"},
      {"blanks keep a 30-character comment", v1Tag("Song", comment30.substr(0, 28) + "  ", ' ', ' ', 0), 1,
       comment30.substr(0, 28), 0, "Blues"},
      {"full comment, v1.0", v1Tag("Song", comment30, 'C', 'D', 147), 1, comment30, 0, "Synthpop"},
      {"blank then text is v1.1", v1Tag("Song", comment30.substr(0, 28) + " 9", ' ', '9', 200), 2,
       comment30.substr(0, 28), '9', ""},
      {"zero then zero is v1.0", v1Tag("Song", "Hi", 0, 0, 255), 1, "Hi", 0, ""},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same path is rewritten for each case. Its 500 filler bytes come first, so the tag must
    // be found as the file's last 128 bytes, not at its start.
    writeFile(dir / "a.mp3", std::string(500, 'x') + c.tag);
    TID3v1 tag;
    ASSERT_TRUE(tag.ReadTag((dir / "a.mp3").string()));
    EXPECT_TRUE(tag.TagFound);
    EXPECT_EQ(tag.TagRevision, c.revision);
    EXPECT_EQ(tag.Title, "Song");
    EXPECT_EQ(tag.Artist, "Artist");
    EXPECT_EQ(tag.Album, "Album");
    EXPECT_EQ(tag.Year, "1999");
    EXPECT_EQ(tag.Comment, c.comment);
    EXPECT_EQ(tag.TrackNumber, c.track);
    EXPECT_EQ(tag.GenreName(), c.genre);
  }
}

// After the B come only blanks, zero bytes and the control byte 0x01, and all of them go. The zero
// between A and B stays because text follows it.
TEST(AudioId3v1, TrimsTrailingPaddingButKeepsInnerZeros) {
  std::string title = std::string("A\0B  \0\0 \x01", 9);
  title.resize(30, '\0');
  const std::string bytes = v1Tag(title, "", 0, 0, 1);
  // ReadTag also takes a byte source, here a 128-byte buffer that holds only the tag.
  MemoryByteSource source(bytes);
  TID3v1 tag;
  ASSERT_TRUE(tag.ReadTag(source));
  EXPECT_EQ(tag.Title, std::string("A\0B", 3));
  EXPECT_EQ(tag.Comment, "");
}

// A 127-byte file is one byte short of a tag, so the read fails. A missing path and a folder fail
// too. A file long enough but without "TAG" reads successfully and reports no tag.
TEST(AudioId3v1, ShortMissingAndUntaggedFiles) {
  TempDir dir;
  TID3v1 tag;
  writeFile(dir / "short.mp3", "TAG" + std::string(124, 'x'));  // 127 bytes
  EXPECT_FALSE(tag.ReadTag((dir / "short.mp3").string()));
  EXPECT_FALSE(tag.TagFound);
  // 255 is the genre index after a failed read; like index 255 in the first test, it has no name.
  EXPECT_EQ(tag.GenreIndex, 255);
  EXPECT_FALSE(tag.ReadTag((dir / "missing.mp3").string()));
  EXPECT_FALSE(tag.ReadTag(dir.path().string()));               // a folder
  writeFile(dir / "plain.mp3", "tag" + std::string(200, 'x'));  // "TAG" is case-sensitive
  EXPECT_TRUE(tag.ReadTag((dir / "plain.mp3").string()));
  EXPECT_FALSE(tag.TagFound);
  EXPECT_EQ(tag.GenreName(), "");
}

// Names are compared byte for byte, spellings included, so the table's text must stay exactly as
// it is.
TEST(AudioId3v1, GenreTableHasTheFirstPublishedNames) {
  const std::vector<std::pair<int, std::string>> names = {
      {0, "Blues"},       {17, "Rock"},        {40, "AlternRock"},   {62, "Pop/Funk"},        {67, "Psychadelic"},
      {79, "Hard Rock"},  {80, "Folk"},        {85, "Bebob"},        {92, "Progessive Rock"}, {123, "A capella"},
      {133, "Afro-Punk"}, {134, "Polsk Punk"}, {144, "Trash Metal"}, {147, "Synthpop"}};
  for (const auto& [index, name] : names) EXPECT_EQ(GenreNames()[index], name) << index;
}

// --- ID3v2 ---

std::string frame(const std::string& id, const std::string& data) {
  // This is a version 3 frame header: a four-byte identifier, then the size as a plain big-endian
  // number (6 data bytes give 00 00 00 06), then two zero flag bytes.
  std::string out = id;
  const uint32_t size = static_cast<uint32_t>(data.size());
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<char>((size >> (8 * i)) & 0xFF));
  out += std::string(2, '\0');
  return out + data;
}

// A tag of the given major version whose size field covers `frames` plus `padding` zero bytes.
std::string v2Tag(const std::string& frames, int major = 3, size_t padding = 16) {
  // The header size is syncsafe, seven bits per byte, so 200 is written 00 00 01 48. The 0xFF
  // bytes after the padding lie outside that size, so they must never be taken as frames or
  // padding.
  const size_t size = frames.size() + padding;
  std::string out = "ID3";
  out.push_back(static_cast<char>(major));
  out += std::string(2, '\0');
  for (int shift : {21, 14, 7, 0}) out.push_back(static_cast<char>((size >> shift) & 0x7F));
  return out + frames + std::string(padding, '\0') + std::string(64, '\xFF');  // then "audio"
}

// A failed read marks the test failed, but the tag is still returned, so the checks that follow
// still run and report.
TID3v2 readV2(const std::string& bytes) {
  MemoryByteSource source(bytes);
  TID3v2 tag;
  EXPECT_TRUE(tag.ReadTag(source));
  return tag;
}

// Every frame's data starts with its encoding byte, zero here. The expectations show the cleaning:
// blanks are trimmed, the track is cut at the slash and a leading (17) is dropped from the genre.
// The comment's language and "desc" description are skipped, and the link is taken after the "Home
// page" description. TXXX is present, but no field is checked for it.
TEST(AudioId3v2, CleansEachFrameKind) {
  // The data is the language "eng", then the description ended by a zero, then the comment text
  // with blanks to trim: 4 plus 13 bytes.
  const std::string comm = std::string("\0eng", 4) + std::string("desc\0  hello ", 13);
  const std::string wxxx = std::string("\0", 1) + std::string("Home page\0http://x.example/", 27);
  // The literals "\0" and "5/12" are kept apart because "\05" would be read as a single octal
  // escape.
  const TID3v2 tag = readV2(v2Tag(frame("TIT2", std::string("\0 Title ", 8)) +
                                  frame("TPE1", std::string("\0Artist", 7)) + frame("TALB", std::string("\0Album", 6)) +
                                  frame("TRCK", std::string("\0"
                                                            "5/12",
                                                            5)) +
                                  frame("TYER", std::string("\0"
                                                            "2001",
                                                            5)) +
                                  frame("TCON", std::string("\0(17)Rock", 9)) + frame("COMM", comm) +
                                  frame("TCOM", std::string("\0Composer", 9)) + frame("TENC", std::string("\0Enc", 4)) +
                                  frame("TCOP", std::string("\0(c)", 4)) + frame("TLAN", std::string("\0eng", 4)) +
                                  frame("WXXX", wxxx) + frame("TXXX", std::string("\0ignored", 8))));
  EXPECT_TRUE(tag.TagFound);
  EXPECT_EQ(tag.MajorVersion, 3);
  EXPECT_EQ(tag.Title, "Title");
  EXPECT_EQ(tag.Artist, "Artist");
  EXPECT_EQ(tag.Album, "Album");
  EXPECT_EQ(tag.TrackNumber, 5);
  EXPECT_EQ(tag.Year, "2001");
  EXPECT_EQ(tag.Genre, "Rock");
  EXPECT_EQ(tag.Comment, "hello");
  EXPECT_EQ(tag.Composer, "Composer");
  EXPECT_EQ(tag.Encoder, "Enc");
  EXPECT_EQ(tag.Copyright, "(c)");
  EXPECT_EQ(tag.Language, "eng");
  EXPECT_EQ(tag.Link, "http://x.example/");
}

// "-3" gives -3. A number past the int32 range, empty text, nothing before the slash, or letters
// before it all give 0. The genre rows show every leading parenthesised reference dropped, which
// leaves an empty text when only "(17)" is stored.
TEST(AudioId3v2, TrackNumbersAndGenres) {
  const std::vector<std::pair<std::string, int32_t>> tracks = {{"5/12", 5},        {"x", 0}, {"7", 7},  {"-3", -3},
                                                               {"99999999999", 0}, {"", 0},  {"/4", 0}, {"4x/5", 0}};
  for (const auto& [text, number] : tracks) {
    EXPECT_EQ(readV2(v2Tag(frame("TRCK", std::string("\0", 1) + text))).TrackNumber, number) << text;
  }
  const std::vector<std::pair<std::string, std::string>> genres = {
      {"(17)Rock", "Rock"}, {"(17)", ""}, {"Jazz", "Jazz"}, {"(1)(2)Pop", "Pop"}};
  for (const auto& [text, genre] : genres) {
    EXPECT_EQ(readV2(v2Tag(frame("TCON", std::string("\0", 1) + text))).Genre, genre) << text;
  }
}

// The frame data is the encoding byte plus 299 characters. Only the first 250 bytes are kept, and
// the encoding byte is one of them, so 249 characters remain. The second TALB replaces the first.
TEST(AudioId3v2, LongFramesGiveTheirFirst250BytesAndLaterFramesReplaceEarlierOnes) {
  const std::string title(299, 'T');
  const TID3v2 tag = readV2(v2Tag(frame("TIT2", std::string("\0", 1) + title) + frame("TALB", std::string("\0One", 4)) +
                                  frame("TALB", std::string("\0Two", 4))));
  EXPECT_EQ(tag.Title, std::string(249, 'T'));
  EXPECT_EQ(tag.Album, "Two");
}

// frame() builds version 3 frames, but for majors 2 and 5 none are read. The tag is found, its
// version stored and TagSize counts header plus body, yet Title stays empty.
TEST(AudioId3v2, VersionsOtherThan3And4GiveNoFrames) {
  for (int major : {2, 5}) {
    const TID3v2 tag = readV2(v2Tag(frame("TIT2", std::string("\0Title", 6)), major));
    EXPECT_TRUE(tag.TagFound);
    EXPECT_EQ(tag.MajorVersion, major);
    EXPECT_GT(tag.TagSize, 10);
    EXPECT_EQ(tag.Title, "");
  }
}

// UTF-16 bytes of a text, in either byte order.
std::string utf16(const std::u16string& text, bool bigEndian = false) {
  // Each 16-bit unit becomes two bytes. A character outside the basic plane is already two units
  // in the u16string, so it comes out as four bytes.
  std::string out;
  for (char16_t u : text) {
    const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
    out += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return out;
}
// These are the byte order marks: FF FE for little-endian, FE FF for big-endian.
const std::string kLittleMark = "\xFF\xFE", kBigMark = "\xFE\xFF";

// A version 4 frame: syncsafe size, `format` as its second flags byte.
std::string frameV4(const std::string& id, const std::string& data, uint8_t format = 0) {
  // Unlike frame(), the size here is syncsafe. The second flags byte holds the version 4 format
  // flags used below: 0x40 grouping, 0x08 compression, 0x02 unsynchronisation and 0x01 data length
  // indicator.
  std::string out = id;
  const uint32_t size = static_cast<uint32_t>(data.size());
  for (int shift : {21, 14, 7, 0}) out.push_back(static_cast<char>((size >> shift) & 0x7F));
  out += '\0';
  out += static_cast<char>(format);
  return out + data;
}

// A frame of the given major version.
std::string frameOf(int major, const std::string& id, const std::string& data) {
  // Only major 4 gets syncsafe frame sizes; every other major uses frame().
  return major == 4 ? frameV4(id, data) : frame(id, data);
}

// Encoding bytes 0 to 3 mean 8-bit, UTF-16 with a mark, UTF-16BE and UTF-8. 8-bit text that
// already is UTF-8 is kept, and other 8-bit bytes go through the legacy code page. UTF-16 without
// a mark is read little-endian in these cases.
TEST(AudioId3v2, DeclaredTextEncodingsComeOutAsUtf8) {
  const std::string e2 = "\xC3\xA9";  // é in UTF-8
  // e150 is 300 bytes. The 250-byte cut includes the encoding byte, so 249 text bytes remain: 124
  // whole characters plus half of one. The half is dropped, leaving e124's 248 bytes.
  std::string e150;
  for (int i = 0; i < 150; ++i) e150 += e2;
  std::string e124;
  for (int i = 0; i < 124; ++i) e124 += e2;
  struct Case {
    const char* name;
    std::string data;  // of the title frame, from its encoding byte
    std::string title;
  };
  const std::vector<Case> cases = {
      {"8-bit ASCII", std::string("\0Night", 6), "Night"},
      {"8-bit in the legacy code page", std::string("\0\xCF\xF0\xE8\xE2\xE5\xF2", 7), "Привет"},
      {"8-bit that is UTF-8", std::string(1, '\0') + "Grüße", "Grüße"},
      {"UTF-16 with a little-endian mark", "\1" + kLittleMark + utf16(u"Привет"), "Привет"},
      {"UTF-16 with a big-endian mark", "\1" + kBigMark + utf16(u"Привет", true), "Привет"},
      {"UTF-16 without a mark", "\1" + utf16(u"Hi"), "Hi"},
      {"UTF-16 surrogate pair", "\1" + kLittleMark + utf16(u"a\U0001F600"), "a\U0001F600"},
      {"UTF-16BE", "\2" + utf16(u"日本", true), "日本"},
      {"UTF-8", "\3日本語", "日本語"},
      {"UTF-16 value ended by a zero unit",
       "\1" + kLittleMark + utf16(u"One") + std::string(2, '\0') + kLittleMark + utf16(u"Two"), "One"},
      {"8-bit value ended by a zero", std::string("\0One\0Two", 8), "One"},
      {"trimmed once decoded", "\1" + kLittleMark + utf16(u"  x \t"), "x"},
      {"UTF-8 cut at 250 bytes inside a character", "\3" + e150, e124},
      {"8-bit UTF-8 cut at 250 bytes inside a character", std::string(1, '\0') + e150, e124},
  };
  // These frames stay fixed across cases. The comment is UTF-16, and its description ends at a
  // zero unit before the text. The link's description is UTF-16, while the address after the zero
  // unit is plain 8-bit bytes.
  const std::string comm =
      "\1eng" + kLittleMark + utf16(u"desc") + std::string(2, '\0') + kLittleMark + utf16(u"Kommentar ü");
  const std::string wxxx = "\1" + kLittleMark + utf16(u"Home") + std::string(2, '\0') + "http://x.example/";
  // Each case runs with both the version 3 and the version 4 frame layout.
  for (int major : {3, 4}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", version " + std::to_string(major));
      const TID3v2 tag =
          readV2(v2Tag(frameOf(major, "TIT2", c.data) + frameOf(major, "TPE1", "\1" + kLittleMark + utf16(u"Band")) +
                           frameOf(major, "TRCK", "\1" + kLittleMark + utf16(u"5/12")) +
                           frameOf(major, "TCON", "\2" + utf16(u"(17)Rock", true)) + frameOf(major, "COMM", comm) +
                           frameOf(major, "WXXX", wxxx),
                       major));
      EXPECT_EQ(tag.Title, c.title);
      EXPECT_EQ(tag.Artist, "Band");
      EXPECT_EQ(tag.TrackNumber, 5);
      EXPECT_EQ(tag.Genre, "Rock");
      EXPECT_EQ(tag.Comment, "Kommentar ü");
      EXPECT_EQ(tag.Link, "http://x.example/");
      // A value's end never cuts the hint short.
      const std::string hint = composeTrackHint(tag);
      // "<br>Artist: Band<br>" needs the title piece before it and the next piece after it intact,
      // whatever the title case decoded to.
      EXPECT_EQ(hint.find('\0'), std::string::npos);
      EXPECT_NE(hint.find("<br>Artist: Band<br>"), std::string::npos) << hint;
    }
  }
}

// The bytes as unsynchronisation stores them: a zero after every 0xFF.
std::string unsynchronised(const std::string& bytes) {
  // A zero goes after each 0xFF, so the apple bytes 00 FF E1 become 00 FF 00 E1, and the reader
  // must drop the inserted zero.
  std::string out;
  for (char c : bytes) {
    out += c;
    if (static_cast<unsigned char>(c) == 0xFF) out += '\0';
  }
  return out;
}

// A tag whose header carries `flags` and whose size covers `body` (already in its stored form).
std::string v2TagWithFlags(const std::string& body, int major, uint8_t flags) {
  // Zero padding makes the size cover the body exactly. Byte 5 is the header flags byte: 0x80 for
  // unsynchronisation, 0x40 for an extended header.
  std::string tag = v2Tag(body, major, 0);
  tag[5] = static_cast<char>(flags);
  return tag;
}

TEST(AudioId3v2, SyncsafeSizesUnsynchronisationAndExtendedHeaders) {
  const std::string longTitle(200, 'T');  // a size above 127, where syncsafe and plain numbers differ
  const std::string apple("\0\xFF\xE1\xEB\xEE\xEA\xEE", 7);  // "яблоко" in Windows-1251: 0xFF first
  const std::string band("\0Band", 5);
  // This is the same seven-bit encoding as the tag header. 201, the long title frame's size, gives
  // 00 00 01 49, which a plain reading would take as 329.
  auto syncsafe = [](uint32_t n) {
    std::string out;
    for (int shift : {21, 14, 7, 0}) out.push_back(static_cast<char>((n >> shift) & 0x7F));
    return out;
  };
  struct Case {
    const char* name;
    std::string bytes;
    std::string title;
  };
  // In the version 4 tag case only the frame data is unsynchronised, not the frame headers. The
  // data length indicator prepends a syncsafe 6, and the group case one group byte. The version 3
  // extended header is a 4-byte size 6 plus six bytes. The version 4 one is a syncsafe size 6 that
  // counts itself, a flag byte count and one flag byte. The compressed frame is passed over and
  // reading goes on to the artist.
  const std::vector<Case> cases = {
      {"version 4 frame size above 127", v2Tag(frameV4("TIT2", "\0" + longTitle) + frameV4("TPE1", band), 4),
       longTitle},
      {"version 3 tag unsynchronised",
       v2TagWithFlags(unsynchronised(frame("TIT2", apple) + frame("TPE1", band)), 3, 0x80), "яблоко"},
      {"version 4 frame unsynchronised", v2Tag(frameV4("TIT2", unsynchronised(apple), 0x02) + frameV4("TPE1", band), 4),
       "яблоко"},
      {"version 4 tag unsynchronised",
       v2TagWithFlags(frameV4("TIT2", unsynchronised(apple)) + frameV4("TPE1", band), 4, 0x80), "яблоко"},
      {"version 4 data length indicator",
       v2Tag(frameV4("TIT2", syncsafe(6) + std::string("\0Title", 6), 0x01) + frameV4("TPE1", band), 4), "Title"},
      {"version 4 group byte", v2Tag(frameV4("TIT2", "G" + std::string("\0Title", 6), 0x40) + frameV4("TPE1", band), 4),
       "Title"},
      {"version 3 extended header",
       v2TagWithFlags(std::string("\0\0\0\x06", 4) + std::string(6, '\0') + frame("TIT2", std::string("\0Title", 6)) +
                          frame("TPE1", band),
                      3, 0x40),
       "Title"},
      {"version 4 extended header",
       v2TagWithFlags(
           syncsafe(6) + std::string("\x01\0", 2) + frameV4("TIT2", std::string("\0Title", 6)) + frameV4("TPE1", band),
           4, 0x40),
       "Title"},
      {"compressed frame passed over", v2Tag(frameV4("TIT2", "zlib?", 0x08 | 0x01) + frameV4("TPE1", band), 4), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TID3v2 tag = readV2(c.bytes);
    EXPECT_EQ(tag.Title, c.title);
    // Checking the artist that follows shows the reader stepped over the title frame by exactly
    // its size.
    EXPECT_EQ(tag.Artist, "Band");
  }
  // Version 4 keeps the year in the recording time.
  EXPECT_EQ(readV2(v2Tag(frameV4("TDRC", std::string("\0"
                                                     "2004-05",
                                                     8)),
                         4))
                .Year,
            "2004-05");
}

// After damage, reading stops. A title read before it stays, and no later frame is taken, not even
// a valid TALB after a bad identifier. A tag size beyond the file instead drops the body: TagSize
// becomes 0 and the title is empty, though TagFound stays true.
TEST(AudioId3v2, HostileTagsKeepWhatWasReadBeforeTheDamage) {
  const std::string title = frame("TIT2", std::string("\0Title", 6));
  struct Case {
    const char* name;
    std::string bytes;
    std::string album;  // what remains of a TALB frame after the title frame
    bool sizeKept;
  };
  std::string hugeFrame = frame("TALB", std::string("\0Album", 6));
  // Frame bytes 4 to 7 hold the size, and 0x80 in the top one sets bit 31.
  hugeFrame[4] = '\x80';  // size of 2^31 or more
  std::string pastEnd = frame("TALB", std::string("\0Album", 6));
  // The size bytes become 00 00 01 06, that is 65 536 plus the 6 data bytes.
  pastEnd[6] = '\x01';  // 65 542 bytes, far past the end of the file
  std::string sizeLies = v2Tag(title + frame("TALB", std::string("\0Album", 6)));
  // Byte 6 is the first of the four syncsafe size bytes, so 0x7F there adds 127 times 2^21.
  sizeLies[6] = '\x7F';  // tag size larger than the file
  const std::vector<Case> cases = {
      {"frame size of 2^31", v2Tag(title + hugeFrame), "", true},
      {"frame past the end of the file", v2Tag(title + pastEnd), "", true},
      {"identifier starting with a digit", v2Tag(title + frame("1ALB", "x") + frame("TALB", std::string("\0A", 2))), "",
       true},
      {"identifier starting with a zero byte",
       v2Tag(title + std::string(1, '\0') + frame("TALB", std::string("\0A", 2))), "", true},
      {"lower-case identifier", v2Tag(title + frame("tALB", "x") + frame("TALB", std::string("\0A", 2))), "", true},
      {"tag size beyond the file", sizeLies, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TID3v2 tag = readV2(c.bytes);
    EXPECT_TRUE(tag.TagFound);
    EXPECT_EQ(tag.Album, c.album);
    if (c.sizeKept) {
      EXPECT_EQ(tag.Title, "Title");
    } else {
      EXPECT_EQ(tag.TagSize, 0);
      EXPECT_EQ(tag.Title, "");
    }
  }
}

// Nine bytes are one short of the 10-byte header, so the read fails. A lower-case "id3" reads
// successfully but finds no tag. An unopenable path fails.
TEST(AudioId3v2, HeaderFailures) {
  TID3v2 tag;
  const std::string nine("ID3\3\0\0\0\0\0", 9);
  MemoryByteSource shortSource(nine);
  EXPECT_FALSE(tag.ReadTag(shortSource));
  EXPECT_FALSE(tag.TagFound);
  const std::string lowerCase("id3\3\0\0\0\0\0\0xxxx", 14);
  MemoryByteSource plain(lowerCase);
  EXPECT_TRUE(tag.ReadTag(plain));
  EXPECT_FALSE(tag.TagFound);
  EXPECT_FALSE(tag.ReadTag("/nonexistent/file.mp3"));
}

// A missing tool fails the test rather than skipping it. The tool writes both a version 1 and a
// version 3 tag into the zero-filled file, and the two readers must agree.
TEST(AudioId3Tool, TagsWrittenByTheId3v2ToolReadBack) {
  if (!testing::haveTool("id3v2")) GTEST_FAIL() << "the id3v2 tool is needed";
  TempDir dir;
  const auto path = dir / "song.mp3";
  writeFile(path, std::string(4096, '\0'));
  ASSERT_TRUE(testing::run("id3v2 -t 'Night Train' -a 'The Band' -A 'Rails' -y 1984 -T 5/12 -g 17 -c 'hello there' " +
                           testing::quoted(path)));
  TID3v1 v1;
  ASSERT_TRUE(v1.ReadTag(path.string()));
  EXPECT_TRUE(v1.TagFound);
  EXPECT_EQ(v1.Title, "Night Train");
  EXPECT_EQ(v1.Artist, "The Band");
  EXPECT_EQ(v1.Album, "Rails");
  EXPECT_EQ(v1.Year, "1984");
  EXPECT_EQ(v1.Comment, "hello there");
  EXPECT_EQ(v1.TrackNumber, 5);
  EXPECT_EQ(v1.GenreName(), "Rock");
  TID3v2 v2;
  ASSERT_TRUE(v2.ReadTag(path.string()));
  EXPECT_TRUE(v2.TagFound);
  EXPECT_EQ(v2.MajorVersion, 3);
  EXPECT_EQ(v2.Title, "Night Train");
  EXPECT_EQ(v2.Artist, "The Band");
  EXPECT_EQ(v2.Album, "Rails");
  EXPECT_EQ(v2.Year, "1984");
  EXPECT_EQ(v2.TrackNumber, 5);
  EXPECT_EQ(v2.Comment, "hello there");
  EXPECT_EQ(v2.Genre, "");  // the tool writes "(17)", whose name part is empty
}

// lame encodes 0.2 s of 8 kHz mono and writes only a version 3 tag with UTF-16 text, which must
// come back as UTF-8.
TEST(AudioId3Tool, Utf16TagsWrittenByLameReadBack) {
  if (!testing::haveTool("lame")) GTEST_FAIL() << "the lame tool is needed";
  TempDir dir;
  const auto wav = testing::writeWav(dir / "a.wav", 0.2, 8000, 1);
  const auto mp3 = dir / "a.mp3";
  ASSERT_TRUE(
      testing::run("lame -S --id3v2-only --id3v2-utf16 --tt 'Ночной поезд' --ta 'The Band' --tl 'Рельсы' "
                   "--ty 1984 --tn 5/12 --tc 'привет' " +
                   testing::quoted(wav) + " " + testing::quoted(mp3)));
  TID3v2 v2;
  ASSERT_TRUE(v2.ReadTag(mp3.string()));
  EXPECT_EQ(v2.MajorVersion, 3);
  EXPECT_EQ(v2.Title, "Ночной поезд");
  EXPECT_EQ(v2.Artist, "The Band");
  EXPECT_EQ(v2.Album, "Рельсы");
  EXPECT_EQ(v2.Year, "1984");
  EXPECT_EQ(v2.TrackNumber, 5);
  EXPECT_EQ(v2.Comment, "привет");
}

}  // namespace
}  // namespace lumora::audio
