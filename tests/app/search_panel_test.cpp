// The search panel: the number of pages it says it found is every page that holds the words, however few
// results its list shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/search_panel.h"
#include "publication/publication.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"

namespace lumora::app {
namespace {

namespace fs = std::filesystem;

class SearchPanelTest : public ::testing::Test, public testing::QtApplicationFirst {
 protected:
  testing::TempDir dir;
};

// Xapian stops looking once the best pages are found (the short ones that hold nothing else) and guesses
// how many more there are from the words' frequencies, which count the old texts of changed pages too.
TEST_F(SearchPanelTest, TheCountIsEveryPageThatHoldsTheWords) {
  ::setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
  constexpr int kStrong = 70, kPages = 300;
  const auto page = [&](int i) { return dir / ("book/p" + std::to_string(1000 + i) + ".html"); };
  const auto hasBoth = [](int i, bool changed) {
    return i < kStrong || (i % 2 == 0 && i % 3 == (changed && i % 5 == 0 ? 1 : 0));
  };
  const auto text = [&](int i, bool changed) {
    std::string html = i < kStrong ? "<p>alpha beta" : "<p>";
    if (i >= kStrong && i % 2 == 0) html += " alpha";
    if (i >= kStrong && i % 3 == (changed && i % 5 == 0 ? 1 : 0)) html += " beta";
    for (int k = 0; i >= kStrong && k < 5 + i % 17; ++k) html += " filler" + std::to_string(k);
    return html + "</p>";
  };
  for (int i = 0; i < kPages; ++i) testing::writeFile(page(i), text(i, false));
  TSearchPanel panel;
  panel.setPublication(publication::TPublication::open((dir / "book").string()));
  panel.waitForIndex();
  for (int i = kStrong; i < kPages; i += 5) {
    testing::writeFile(page(i), text(i, true));
    fs::last_write_time(page(i), fs::last_write_time(page(i)) + std::chrono::seconds(5));
  }
  panel.setPublication(publication::TPublication::open((dir / "book").string()));
  panel.waitForIndex();

  int expected = 0;
  for (int i = 0; i < kPages; ++i) expected += hasBoth(i, true) ? 1 : 0;
  panel.SearchQuery->setText("alpha beta");
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(panel.SearchQuery, &enter);
  EXPECT_EQ(panel.SearchStatus->text().toStdString(), std::to_string(expected) + " pages found");
  EXPECT_EQ(panel.SearchResults->count(), 50);
}

}  // namespace
}  // namespace lumora::app
