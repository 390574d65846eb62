#pragma once
// Searching the whole publication: a query box, the ranked results with their place in the contents and a
// snippet with the hits marked, and the index brought up to date on a worker thread while the reader reads
// (and searches what is indexed so far, which the panel says).

#include <QLabel>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class QLineEdit;
class QListWidget;

namespace lumora::publication {
class TPublication;
}
namespace lumora::search {
class TSearchIndex;
struct TSearchHit;
struct TIndexSummary;
}  // namespace lumora::search

namespace lumora::app {

class TSearchPanel : public QWidget {
  Q_OBJECT
 public:
  explicit TSearchPanel(QWidget* parent = nullptr);
  ~TSearchPanel() override;

  // The publication searched from now on; its index is opened (or made) and brought up to date on a worker
  // thread. The same publication again changes nothing.
  void setPublication(std::shared_ptr<const publication::TPublication> publication);
  void focusQuery();
  // What a page shown from the results marks: the query's words, prefixes, phrases and symbols.
  std::vector<std::u16string> markWords() const;
  // Opens the result after (or before) the one open; false at the end of the list.
  bool openNeighbour(bool backward);
  // Waits for the index's worker (tests and the end of the program).
  void waitForIndex();

  QLineEdit* SearchQuery;
  QListWidget* SearchResults;
  QLabel* SearchStatus;

 signals:
  // A result chosen (Enter, a click, F3 past a page's last hit): its page, opened by the window.
  void resultChosen(const QString& page);
  // What the index is doing, for the window's status bar ("" when there is nothing to say).
  void indexMessage(const QString& text);

 private:
  void stopIndexing();
  void runQuery();
  void openResult(int row);
  void indexFinished(const search::TIndexSummary& summary);

  std::shared_ptr<const publication::TPublication> publication_;
  std::unique_ptr<search::TSearchIndex> index_;
  std::thread worker_;
  std::atomic<bool> cancel_{false};
  QTimer queryTimer_;               // a query runs once typing pauses
  std::vector<std::string> pages_;  // the results' pages, by row
  int openRow_ = -1;
};

}  // namespace lumora::app
