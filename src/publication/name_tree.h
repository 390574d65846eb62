#pragma once
// The names of an archive's files as one sorted table: exact and case-insensitive lookups, the folders the
// names imply, and the safe form every stored name is kept in. A mounted archive answers from it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_source.h"

namespace lumora::publication {

// A stored name in the form it is looked up by: "\" counts as "/", empty parts and "." are dropped and ".."
// never climbs above the top, so no entry can be reached outside its tree ("../../x" is "x", "/etc/y" is
// "etc/y"). Empty when nothing is left.
std::string safeEntryName(std::string_view stored);

class TNameTree {
 public:
  struct TNode {
    static constexpr uint32_t kFolder = UINT32_MAX;  // the payload of a folder: twelve bytes a name
    uint32_t offset = 0;                             // of the name in the table's one block of names
    uint32_t length = 0;
    uint32_t payload = 0;  // the caller's number for a file
    bool isFolder() const { return payload == kFolder; }
  };

  // Adds a file or folder by its safe name with a number of the caller's; of a name given twice the first
  // stays. Returns false when the table is full (names beyond 4 GB in all).
  bool add(std::string_view name, bool folder, uint32_t payload);
  // Sorts the names and adds the folders they imply (a file "a/b/c" makes "a" and "a/b" folders); called
  // once, after the last add() and before the first lookup.
  void finish();

  // The node of the name exactly as stored.
  const TNode* exact(std::string_view name) const;
  // The stored name `name` stands for: itself when stored, else the stored name equal to it without regard
  // to ASCII case (of several, the one that agrees with it exactly for longest). "" is the top folder.
  std::optional<std::string> find(std::string_view name) const;
  std::string_view name(const TNode& node) const { return std::string_view(names_).substr(node.offset, node.length); }
  // Every file and folder, in name order without regard to case.
  const std::vector<TNode>& nodes() const { return nodes_; }
  // The folder every other name lies in, when there is one, else "".
  std::string topFolder() const;

 private:
  std::string names_;
  std::vector<TNode> nodes_;
};

// A mounted archive answering from its table of names; the kinds of archive add how a file is read.
class TTreeSource : public core::IFileSource {
 public:
  std::optional<std::string> find(std::string_view name) const override { return tree_.find(name); }
  bool isFile(std::string_view name) const override;
  // Both look the stored file up and hand its number to readFile(); "not found" or "a folder" otherwise.
  std::optional<std::string> read(std::string_view name, uint64_t maxBytes, std::string* error) const override;
  std::optional<std::string> readStart(std::string_view name, uint64_t maxBytes, std::string* error) const override;
  const TNameTree& tree() const { return tree_; }

 protected:
  // The content of the file the tree numbered `payload`: all of it within `maxBytes`, or (`startOnly`) its
  // first `maxBytes`; nothing with `error` set to the reason.
  virtual std::optional<std::string> readFile(uint32_t payload, uint64_t maxBytes, bool startOnly,
                                              std::string* error) const = 0;
  TNameTree tree_;

 private:
  std::optional<std::string> readNamed(std::string_view name, uint64_t maxBytes, bool startOnly,
                                       std::string* error) const;
};

}  // namespace lumora::publication
