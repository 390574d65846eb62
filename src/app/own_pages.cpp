/*
 * Serves pages held in memory through a file source mounted under folder() when the object is
 * built, and holds the handle mountFileSource returns for the object's lifetime. put and the
 * source's lookups take the same lock.
 */
#include "app/own_pages.h"

#include <map>
#include <mutex>

#include "core/file_source.h"
#include "core/paths.h"

namespace lumora::app {

struct TOwnPages::TSource : core::IFileSource {
  mutable std::mutex lock;
  std::map<std::string, std::string> pages;

  // An empty name gives an empty string, not nullopt. Otherwise it returns the stored spelling of
  // the first page whose name matches ignoring ASCII case, so "Welcome.HTM" finds "welcome.htm".
  std::optional<std::string> find(std::string_view name) const override {
    const std::lock_guard<std::mutex> guard(lock);
    if (name.empty()) return std::string();
    for (const auto& [stored, html] : pages)
      if (core::equalsIgnoreAsciiCase(stored, name)) return stored;
    return std::nullopt;
  }
  // Any non-empty name counts as a file, even one with no page; read is what reports "not found".
  bool isFile(std::string_view name) const override { return !name.empty(); }
  std::optional<std::string> read(std::string_view name, uint64_t maxBytes, std::string* error) const override {
    const std::lock_guard<std::mutex> guard(lock);
    // The lookup is exact and case-sensitive, so the name needs the spelling find returns.
    const auto it = pages.find(std::string(name));
    if (it == pages.end() || it->second.size() > maxBytes) {
      if (error != nullptr) *error = it == pages.end() ? "not found" : "too large";
      return std::nullopt;
    }
    return it->second;
  }
};

TOwnPages::TOwnPages() : source_(std::make_shared<TSource>()), mount_(core::mountFileSource(folder(), source_)) {}
TOwnPages::~TOwnPages() = default;

const char* TOwnPages::folder() { return "/lumora-own-pages"; }

// Replaces any page of the same name. The result is, for example, "/lumora-own-pages/welcome.htm".
std::string TOwnPages::put(const std::string& name, std::string html) {
  const std::lock_guard<std::mutex> guard(source_->lock);
  source_->pages[name] = std::move(html);
  return std::string(folder()) + "/" + name;
}

}  // namespace lumora::app
