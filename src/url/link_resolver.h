#pragma once
// One way from a link as a page writes it (an HREF, a SRC, a frame's source, a refresh target) to the file it
// names: "\" or "/", file: prefixes, "|" for the drive colon, %XX escapes, names in any letter case. The
// disk is asked once per link.

#include <string>
#include <string_view>

namespace lumora::url {

// A link cut at its first "#", its name then cut at the first "?": "a.htm?x=1#top" gives "a.htm", "?x=1"
// and "#top". The separators stay with their parts, so the three put together give the link back.
struct LinkParts {
  std::string name;
  std::string query;     // "?" included; empty without one
  std::string fragment;  // "#" included; empty without one
};
LinkParts splitLink(std::string_view link);

// What a link is resolved against.
struct LinkBase {
  std::string base;             // the BASE HREF in force; "DosPath" takes names as they are written
  std::string currentFile;      // local path of the document the link is in; its folder serves without a base
  std::string serverRoot;       // folder a rooted name ("/x", "\x") is placed under; empty: the disk's root
  std::string publicationRoot;  // a file outside this folder is external; empty: no such limit
};

struct ResolvedLink {
  std::string path;           // the local file, found without regard to case; the name as written when external
  std::string query;          // as in LinkParts
  std::string fragment;       // as in LinkParts, "#" included
  bool sameDocument = false;  // no name, only "?" or "#" parts: path is the current file
  bool external = false;      // a full URL or mailto address, or a file outside the publication root
  bool exists = false;        // path is a regular file

  // The link with its name resolved, as history and visited links keep it.
  std::string full() const { return path + query + fragment; }
  // The fragment without its "#", as anchors are named.
  std::string anchor() const { return fragment.empty() ? std::string() : fragment.substr(1); }
};

ResolvedLink resolveLink(std::string_view link, const LinkBase& base);

// A name that is no local file: a full URL with its own protocol (not file:) or a mailto address.
bool isExternalName(std::string_view name);

// The local path a (non-external) name stands for, before the disk is asked: relative names are placed in
// the base's or the current file's folder (the working folder without either) with "." and ".." folded.
std::string localLinkPath(std::string_view name, const LinkBase& base);

// Path made absolute against the working folder, "." and ".." folded and "/" doubled once; a final "/" stays.
std::string absoluteCleanPath(std::string_view path);

// The folder part of a path: up to its last "/", "/" for a file at the root, "." without a "/".
std::string folderOf(std::string_view path);

}  // namespace lumora::url
