/*
 * Builds the HTML tooltip that describes an audio file from its ID3 tag. trackHintFor reads a
 * version 1 or version 2 tag, and composeTrackHint lays its fields out as labelled lines with
 * every value HTML-escaped. trackHintForDisplay turns the result into UTF-8 before it is shown.
 */
#include "audio/track_hint.h"

#include "core/codepage.h"
#include "core/html_escape.h"

namespace lumora::audio {

// Escaping keeps a tag value such as "a<b" as visible text instead of letting it open markup in
// the tooltip.
std::string hintText(std::string_view text) { return core::escapeHtml(text); }

std::string composeTrackHint(const TID3v1& tag) {
  return "<b>About file:</b><br>" + ("<br>Title: " + hintText(tag.Title)) + ("<br>Artist: " + hintText(tag.Artist)) +
         ("<br>Album: " + hintText(tag.Album)) + ("<br>Year: " + hintText(tag.Year)) +
         ("<br>Comment: " + hintText(tag.Comment)) + ("<br>Genre: " + hintText(tag.GenreName()));
}

std::string composeTrackHint(const TID3v2& tag) {
  // Escaped once because it is used twice, as the link target and as the link text.
  const std::string link = hintText(tag.Link);
  return "<b>About file:</b><br>" + ("<br>Title: " + hintText(tag.Title)) + ("<br>Artist: " + hintText(tag.Artist)) +
         ("<br>Album: " + hintText(tag.Album)) + ("<br>Year: " + hintText(tag.Year)) +
         ("<br>Comment: " + hintText(tag.Comment)) + ("<br>Genre: " + hintText(tag.Genre)) +
         ("<br>Composer: " + hintText(tag.Composer)) + ("<br>Encoder: " + hintText(tag.Encoder)) +
         ("<br>Copyright: " + hintText(tag.Copyright)) + ("<br>Language: " + hintText(tag.Language)) +
         ("<br>Link: <a href=" + link + ">" + link + "</a>");
}

std::optional<std::string> trackHintFor(const std::string& fileName, int tagVersion) {
  const std::string ext = ".mp3";
  // The comparison is case-sensitive: "song.mp3" gets a hint, while "song.MP3" and any name
  // shorter than four characters get nullopt.
  if (fileName.size() < ext.size() || fileName.compare(fileName.size() - ext.size(), ext.size(), ext) != 0) {
    return std::nullopt;
  }
  // Version 0 selects the version 1 reader; every other value reads a version 2 tag.
  if (tagVersion == 0) {
    TID3v1 tag;
    tag.ReadTag(fileName);  // a missing tag gives the same text with empty values
    return composeTrackHint(tag);
  }
  TID3v2 tag;
  tag.ReadTag(fileName);
  return composeTrackHint(tag);
}

std::string trackHintForDisplay(const std::string& rawHint) {
  // Text that already decodes as UTF-8 is kept unchanged; any other bytes are taken as the default
  // legacy code page and converted.
  return core::isValidUtf8(rawHint) ? rawHint : core::toUtf8(rawHint, core::kDefaultLegacyCodePage);
}

}  // namespace lumora::audio
