#pragma once
// data: addresses (RFC 2397): a picture or style sheet carried inside the address itself.

#include <optional>
#include <string>
#include <string_view>

namespace lumora::url {

struct TDataUrl {
  std::string MediaType;  // lower-cased, without parameters; empty when none is given
  std::string Bytes;
};

// Whether the address is a data: address (the scheme in any letter case).
bool isDataUrl(std::string_view url);

// The media type and bytes of a data: address (base64 or percent-encoded; a #fragment is left out);
// nothing when it is malformed.
std::optional<TDataUrl> decodeDataUrl(std::string_view url);

}  // namespace lumora::url
