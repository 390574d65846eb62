// Links through the parts of the resolver that do not ask the disk: the input is split at its first NUL into
// the link and the base it is resolved against. The disk lookup itself is the case-insensitive search
// that url_utils_test covers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/paths.h"
#include "url/link_resolver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumora::url;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  const std::string_view link = input.substr(0, split);
  const std::string_view base = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

  const LinkParts parts = splitLink(link);
  if (parts.name + parts.query + parts.fragment != link) std::abort();
  isExternalName(parts.name);
  folderOf(base);
  const LinkBase context{std::string(base), "/nonexistent-lumora/pages/page.htm", std::string(base), ""};
  const std::string local = localLinkPath(parts.name, context);
  // Unless the base says names are taken as written, every name lands on an absolute path.
  if (!lumora::core::equalsIgnoreAsciiCase(base, "DosPath") && (local.empty() || local[0] != '/')) std::abort();
  absoluteCleanPath(link);
  return 0;
}
