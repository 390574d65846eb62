/*
 * Gives fixed answers to image and resource requests for engine tests. Each request is first
 * logged, then looked up by its source or URL with any "?" or "#" part removed, and anything not
 * found gets an empty answer. solidPicture builds the kind of filled bitmap that tests store in
 * Images.
 */
#include "html/support/fixed_host.h"

#include <memory>
#include <stdexcept>

#include "image/image_cache.h"
#include "url/link_resolver.h"

namespace lumora::html::testing {

TImageAnswer TFixedImages::requestImage(const std::string& Source, int) {
  Requested.push_back(Source);
  // Looked up as a file would be: without a "?" or "#" part.
  const std::string key = image::TStringBitmapList::makeKey(url::splitLink(Source).name);
  // Deferred is checked before Images, so a source listed in both is answered later and never from
  // Images.
  if (Deferred.contains(key)) {
    TImageAnswer later;
    later.Deferred = true;
    return later;
  }
  const auto it = Images.find(key);
  // An unknown source gets a default-constructed answer.
  if (it == Images.end()) return {};
  return it->second;
}

std::optional<std::string> TFixedResources::readResource(const std::string& Url, TResourceKind, std::string& Error) {
  Read.push_back(Url);
  // Unlike images, resource names are not passed through makeKey, so a key in Files must match the
  // split name exactly.
  const auto it = Files.find(url::splitLink(Url).name);
  if (it == Files.end()) {
    Error = Url + ": not found";
    return std::nullopt;
  }
  return it->second;
}

TImageAnswer solidPicture(int Width, int Height) {
  TImageAnswer answer;
  // Every pixel gets the same colour, so only the width and height tell two such pictures apart.
  answer.Image.Bitmap = std::make_shared<image::TBitmap>(Width, Height, image::makePixel(10, 20, 30));
  return answer;
}

}  // namespace lumora::html::testing
