/*
 * Mounts a CHM file as a TTreeSource. The constructor files each object of chm_.names() under its
 * safe name, with its index as the payload, and readFile() turns that index back into the object
 * name. The size, read and text calls into chm_ below run while mutex_ is held.
 */
#include "publication/chm_source.h"

#include "core/file_read.h"
#include "url/url_utils.h"

namespace lumora::publication {

TChmSource::TChmSource(const std::string& path) : chm_(path) {
  const std::vector<std::string>& names = chm_.names();
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string name = safeEntryName(names[i]);
    // Names that reduce to nothing are skipped. Once add() reports the table full, the remaining
    // objects are left out.
    if (!name.empty() && !tree_.add(name, false, static_cast<uint32_t>(i))) break;
  }
  tree_.finish();
}

std::optional<std::string> TChmSource::readFile(uint32_t payload, uint64_t maxBytes, bool startOnly,
                                                std::string* error) const {
  const auto fail = [&](const std::string& reason) {
    if (error) *error = reason;
    return std::nullopt;
  };
  const std::string& object = chm_.names()[payload];
  const std::lock_guard lock(mutex_);
  const std::optional<uint64_t> size = chm_.size(object);
  if (!size) return fail("not found");
  if (*size > maxBytes && !startOnly) return fail(core::sizeLimitReason(maxBytes));
  // With startOnly, an object above maxBytes gets past the check before this one. This cap still
  // bounds what is read whole and then cut to maxBytes below.
  if (*size > help::kMaxChmObjectBytes) return fail(core::sizeLimitReason(help::kMaxChmObjectBytes));
  std::optional<std::string> bytes = chm_.read(object);
  if (!bytes) return fail("damaged");
  if (bytes->size() > maxBytes) bytes->resize(static_cast<size_t>(maxBytes));
  return bytes;
}

std::string TChmSource::defaultTopic() const {
  const std::lock_guard lock(mutex_);
  // The "#part" is dropped before the lookup. A topic that is not in the tree gives "".
  const std::string topic = url::SplitAtHash(chm_.defaultTopic()).Name;
  return find(safeEntryName(topic)).value_or(std::string());
}

std::string TChmSource::contentsText() const {
  const std::lock_guard lock(mutex_);
  return chm_.contentsText();
}

std::string TChmSource::indexText() const {
  const std::lock_guard lock(mutex_);
  return chm_.indexText();
}

}  // namespace lumora::publication
