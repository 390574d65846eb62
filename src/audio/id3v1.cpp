/*
 * Reads the fixed 128-byte ID3v1 tag from the last bytes of a file or byte source into the
 * object's fields, and maps its genre byte to a name from a fixed table. The file overload of
 * ReadTag opens a FileByteSource and passes it to the source overload, which does all the parsing.
 * Both clear the object first, so a failed or tagless read leaves default values. The result says
 * whether the source could be read; TagFound says whether a tag was there.
 */
#include "audio/id3v1.h"

#include <array>
#include <cstring>

namespace lumora::audio {

namespace {

// The ID3v1 genres with the Winamp extensions, in the order and wording of their first publication, but
// for 133, which shows the name current tag libraries and players give it instead of the old list's slur.
// clang-format off
constexpr std::array<const char*, TID3v1::kGenreCount> kGenres = {
    "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz", "Metal",
    "New Age", "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno", "Industrial",
    "Alternative", "Ska", "Death Metal", "Pranks", "Soundtrack", "Euro-Techno", "Ambient", "Trip-Hop",
    "Vocal", "Jazz+Funk", "Fusion", "Trance", "Classical", "Instrumental", "Acid", "House", "Game",
    "Sound Clip", "Gospel", "Noise", "AlternRock", "Bass", "Soul", "Punk", "Space", "Meditative",
    "Instrumental Pop", "Instrumental Rock", "Ethnic", "Gothic", "Darkwave", "Techno-Industrial",
    "Electronic", "Pop-Folk", "Eurodance", "Dream", "Southern Rock", "Comedy", "Cult", "Gangsta", "Top 40",
    "Christian Rap", "Pop/Funk", "Jungle", "Native American", "Cabaret", "New Wave", "Psychadelic", "Rave",
    "Showtunes", "Trailer", "Lo-Fi", "Tribal", "Acid Punk", "Acid Jazz", "Polka", "Retro", "Musical",
    "Rock & Roll", "Hard Rock", "Folk", "Folk-Rock", "National Folk", "Swing", "Fast Fusion", "Bebob",
    "Latin", "Revival", "Celtic", "Bluegrass", "Avantgarde", "Gothic Rock", "Progessive Rock",
    "Psychedelic Rock", "Symphonic Rock", "Slow Rock", "Big Band", "Chorus", "Easy Listening", "Acoustic",
    "Humour", "Speech", "Chanson", "Opera", "Chamber Music", "Sonata", "Symphony", "Booty Bass", "Primus",
    "Porn Groove", "Satire", "Slow Jam", "Club", "Tango", "Samba", "Folklore", "Ballad", "Power Ballad",
    "Rhythmic Soul", "Freestyle", "Duet", "Punk Rock", "Drum Solo", "A capella", "Euro-House", "Dance Hall",
    "Goa", "Drum & Bass", "Club-House", "Hardcore", "Terror", "Indie", "BritPop", "Afro-Punk", "Polsk Punk",
    "Beat", "Christian Gangsta Rap", "Heavy Metal", "Black Metal", "Crossover", "Contemporary Christian",
    "Christian Rock", "Merengue", "Salsa", "Trash Metal", "Anime", "JPop", "Synthpop"};

// A field without its trailing run of codes up to 32 (blanks, zero bytes, control characters).
std::string trimmedField(const unsigned char* bytes, size_t size) {
  while (size > 0 && bytes[size - 1] <= 32) --size;
  // Only trailing bytes are dropped; leading blanks stay. Example: bytes "Abc" followed by two
  // zero bytes, size 5, give "Abc", and a field of only blanks or zeros gives an empty string.
  return std::string(reinterpret_cast<const char*>(bytes), size);
}
// clang-format on

}  // namespace

const char* const* GenreNames() { return kGenres.data(); }

void TID3v1::Clear() { *this = TID3v1(); }

bool TID3v1::ReadTag(const std::string& fileName) {
  Clear();
  // A file that cannot be opened yields a null source, and the read then reports false.
  std::unique_ptr<FileByteSource> source = FileByteSource::open(fileName);
  return source != nullptr && ReadTag(*source);
}

bool TID3v1::ReadTag(ByteSource& source) {
  Clear();
  std::array<unsigned char, 128> tag{};
  // A source shorter than 128 bytes cannot hold the tag, so it counts as a failed read rather than
  // a missing tag.
  if (source.size() < tag.size() || !source.readAt(source.size() - tag.size(), tag.data(), tag.size())) {
    return false;
  }
  // Without the marker there is simply no tag: the read succeeded, so the result is true with
  // fields left cleared.
  if (std::memcmp(tag.data(), "TAG", 3) != 0) return true;
  TagFound = true;
  const unsigned char b125 = tag[125], b126 = tag[126];
  // Byte 125 as filler (zero or blank) and byte 126 not that filler marks a track number in 126.
  // Example: 0 and 7 give revision 2, track 7; 0 and 0 give revision 1 with a 30-byte comment.
  TagRevision = (b125 == 0 && b126 != 0) || (b125 == ' ' && b126 != ' ') ? 2 : 1;
  Title = trimmedField(tag.data() + 3, 30);
  Artist = trimmedField(tag.data() + 33, 30);
  Album = trimmedField(tag.data() + 63, 30);
  Year = trimmedField(tag.data() + 93, 4);
  if (TagRevision == 1) {
    Comment = trimmedField(tag.data() + 97, 30);
  } else {
    // Revision 2 shortens the comment to 28 bytes, leaving byte 125 as the marker and byte 126 as
    // the track.
    Comment = trimmedField(tag.data() + 97, 28);
    TrackNumber = b126;
  }
  // Kept as stored, so it may lie beyond the genre table.
  GenreIndex = tag[127];
  return true;
}

// An index outside the table gives an empty name rather than reading past the array.
std::string TID3v1::GenreName() const { return GenreIndex < kGenreCount ? kGenres[GenreIndex] : std::string(); }

}  // namespace lumora::audio
