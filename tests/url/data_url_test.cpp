// data: addresses: media types, base64 and percent-encoded bytes, and malformed addresses refused.
#include "url/data_url.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace lumora::url {
namespace {

TEST(DataUrl, MediaTypeAndBytesDecoded) {
  struct Case {
    std::string url;
    std::optional<std::string> type, bytes;
  } cases[] = {
      {"data:image/PNG;base64,QUJD", "image/png", "ABC"},
      {"data:;base64,Q U\nJ D#fragment", "", "ABC"},
      {"DATA:text/plain;charset=utf-8,a%20b%zz", "text/plain", "a b%zz"},
      {"data:x;base64;foo,QUJD", "x", "QUJD"},
      {"data:x;base64,QUJ", "x", "AB"},
      {"data:x;base64,Q", std::nullopt, std::nullopt},
      {"data:no-comma", std::nullopt, std::nullopt},
      {"http://x/data:a,b", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<TDataUrl> decoded = decodeDataUrl(c.url);
    ASSERT_EQ(decoded.has_value(), c.bytes.has_value()) << c.url;
    if (!decoded) continue;
    EXPECT_EQ(decoded->MediaType, *c.type) << c.url;
    EXPECT_EQ(decoded->Bytes, *c.bytes) << c.url;
  }
}

TEST(DataUrl, SchemeInAnyCase) {
  EXPECT_TRUE(isDataUrl("data:,x"));
  EXPECT_TRUE(isDataUrl("DaTa:image/png;base64,"));
  EXPECT_FALSE(isDataUrl("dat:x"));
  EXPECT_FALSE(isDataUrl("file:///data:x"));
}

}  // namespace
}  // namespace lumora::url
