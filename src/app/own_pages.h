#pragma once
// The pages the reader writes itself (its welcome page, a publication's list of pages) are served from
// memory under a folder of their own, so the viewer shows them, follows their links and keeps them in its
// history like any page, and nothing is written to disk for them.

#include <memory>
#include <string>

namespace lumora::app {

class TOwnPages {
 public:
  TOwnPages();
  ~TOwnPages();
  TOwnPages(const TOwnPages&) = delete;
  TOwnPages& operator=(const TOwnPages&) = delete;

  // Keeps `html` as the page `name` ("welcome.htm") and returns the path the viewer loads it by.
  std::string put(const std::string& name, std::string html);
  // The folder the pages are served under.
  static const char* folder();

 private:
  struct TSource;
  std::shared_ptr<TSource> source_;
  std::shared_ptr<void> mount_;
};

}  // namespace lumora::app
