#pragma once
// A compiled help file (CHM) as a mounted tree: its topics, pictures and style sheets by their object names
// without the leading "/", read through help::TChmFile, which tries a damaged file in a child first.

#include <mutex>
#include <string>

#include "help/chm_file.h"
#include "publication/name_tree.h"

namespace lumora::publication {

class TChmSource : public TTreeSource {
 public:
  // Throws help::EChmError, with a message that names the file, for one that cannot be read.
  explicit TChmSource(const std::string& path);

  // The default topic's stored name ("" without one), the table of contents and the index.
  std::string defaultTopic() const;
  std::string contentsText() const;
  std::string indexText() const;
  // What the file says about itself (its title, its language).
  const help::TChmSystemInfo& info() const { return chm_.info(); }

 protected:
  std::optional<std::string> readFile(uint32_t payload, uint64_t maxBytes, bool startOnly,
                                      std::string* error) const override;

 private:
  // chmlib keeps caches in its file handle: one reader at a time.
  mutable std::mutex mutex_;
  help::TChmFile chm_;
};

}  // namespace lumora::publication
