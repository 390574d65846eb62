/*
 * Indexes the publication on a worker thread when one is set. Queries typed into the box run after
 * a pause and list up to kResultsShown hits, and clicking or activating a hit emits resultChosen
 * with its page. The worker reports back only through queued calls to this object, so progress
 * text and indexFinished run on the panel's thread. pages_ holds each listed row's page in row
 * order, and openRow_ the row last opened, which openNeighbour steps from.
 */
#include "app/search_panel.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include "publication/publication.h"
#include "search/search_index.h"

namespace lumora::app {

namespace {

// QString::fromStdString reads the bytes as UTF-8.
QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }

constexpr int kResultsShown = 50;

}  // namespace

TSearchPanel::TSearchPanel(QWidget* parent) : QWidget(parent) {
  setObjectName("SearchPanel");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  SearchQuery = new QLineEdit(this);
  SearchQuery->setObjectName("SearchQuery");
  SearchQuery->setPlaceholderText("Search the publication");
  SearchQuery->setClearButtonEnabled(true);
  SearchStatus = new QLabel(this);
  SearchStatus->setObjectName("SearchStatus");
  SearchStatus->setWordWrap(true);
  SearchResults = new QListWidget(this);
  SearchResults->setObjectName("SearchResults");
  SearchResults->setWordWrap(true);
  SearchResults->setTextElideMode(Qt::ElideNone);
  layout->addWidget(SearchQuery);
  layout->addWidget(SearchStatus);
  layout->addWidget(SearchResults, 1);

  // Each edit restarts this single-shot timer, so a query runs 250 ms after the last keystroke.
  queryTimer_.setSingleShot(true);
  queryTimer_.setInterval(250);
  connect(&queryTimer_, &QTimer::timeout, this, &TSearchPanel::runQuery);
  connect(SearchQuery, &QLineEdit::textEdited, this, [this] { queryTimer_.start(); });
  // Return skips the wait, runs the query at once and opens the first hit; openResult ignores row
  // 0 when nothing was found.
  connect(SearchQuery, &QLineEdit::returnPressed, this, [this] {
    queryTimer_.stop();
    runQuery();
    openResult(0);
  });
  connect(SearchResults, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* item) { openResult(SearchResults->row(item)); });
  connect(SearchResults, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { openResult(SearchResults->row(item)); });
}

TSearchPanel::~TSearchPanel() { stopIndexing(); }

// cancel_ is the flag handed to update. It is cleared after the join so the next indexing run does
// not start out cancelled.
void TSearchPanel::stopIndexing() {
  cancel_ = true;
  if (worker_.joinable()) worker_.join();
  cancel_ = false;
}

void TSearchPanel::waitForIndex() {
  // After the join, posting events to this object delivers the queued progress and indexFinished
  // calls before returning.
  if (worker_.joinable()) worker_.join();
  QCoreApplication::sendPostedEvents(this);
}

void TSearchPanel::setPublication(std::shared_ptr<const publication::TPublication> publication) {
  // Setting the same publication again keeps the running index. Otherwise the worker is stopped
  // before index_ is reset, so it never uses a freed index.
  if (publication == publication_) return;
  stopIndexing();
  index_.reset();
  publication_ = std::move(publication);
  SearchResults->clear();
  pages_.clear();
  openRow_ = -1;
  if (publication_ == nullptr) return;
  index_ = search::TSearchIndex::open(publication_);
  SearchStatus->setText("Indexing the publication...");
  // Progress and the end come back to this thread as queued calls; a panel gone by then takes none.
  search::TSearchIndex* index = index_.get();
  worker_ = std::thread([this, index] {
    search::TIndexSummary summary;
    try {
      summary = index->update(
          [this](const search::TIndexProgress& p) {
            // Reports only every 50th page and the last: with 120 pages, at 50, 100 and 120.
            if (p.Done % 50 != 0 && p.Done != p.Total) return;
            const QString text = QStringLiteral("Indexing the publication: %1 of %2 pages").arg(p.Done).arg(p.Total);
            QMetaObject::invokeMethod(
                this, [this, text] { emit indexMessage(text); }, Qt::QueuedConnection);
          },
          &cancel_);
    } catch (const std::exception& e) {
      // The exception text becomes the summary's note, and the rest of the summary keeps its
      // defaults.
      summary.Note = e.what();
    }
    QMetaObject::invokeMethod(
        this, [this, summary] { indexFinished(summary); }, Qt::QueuedConnection);
  });
}

void TSearchPanel::indexFinished(const search::TIndexSummary& summary) {
  // A cancelled run shows no count. A full line reads, for example, "120 pages indexed, 3 could
  // not be read. <note>".
  QString text = summary.Cancelled ? QString() : QStringLiteral("%1 pages indexed").arg(summary.Pages);
  if (summary.Skipped > 0) text += QStringLiteral(", %1 could not be read").arg(summary.Skipped);
  if (!summary.Note.empty()) text += (text.isEmpty() ? "" : ". ") + fromUtf8(summary.Note);
  SearchStatus->setText(text);
  emit indexMessage(QString());
  // Reruns any query typed while indexing was still going.
  if (!SearchQuery->text().trimmed().isEmpty()) runQuery();
}

void TSearchPanel::focusQuery() {
  SearchQuery->setFocus();
  SearchQuery->selectAll();
}

void TSearchPanel::runQuery() {
  SearchResults->clear();
  pages_.clear();
  openRow_ = -1;
  const std::string query = SearchQuery->text().trimmed().toStdString();
  if (index_ == nullptr || query.empty()) return;
  search::TSearchResults results;
  try {
    results = index_->search(query, 0, kResultsShown, {"<b style=\"background:#ffff00\">", "</b>", true});
  } catch (const std::exception& e) {
    SearchStatus->setText(QString::fromUtf8(e.what()));
    return;
  }
  for (const search::TSearchHit& hit : results.Hits) {
    // Title and place are escaped; the snippet is inserted as the index returns it, carrying its
    // highlight markup.
    const QString title = fromUtf8(hit.Title).toHtmlEscaped();
    const QString place = fromUtf8(hit.Contents).toHtmlEscaped();
    auto* item = new QListWidgetItem(SearchResults);
    // The row's plain text for the keyboard's type-ahead and for accessibility; the label shows it.
    item->setData(Qt::AccessibleTextRole, fromUtf8(hit.Title));
    auto* label = new QLabel("<b>" + title + "</b>" + (place.isEmpty() ? "" : "<br><small>" + place + "</small>") +
                             "<br>" + fromUtf8(hit.Snippet));
    label->setWordWrap(true);
    label->setTextFormat(Qt::RichText);
    label->setContentsMargins(4, 3, 4, 3);
    // Clicks pass through the label to the list item, so itemClicked fires.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The height is measured at the viewport's width less 8, but never narrower than 120 pixels.
    item->setSizeHint(QSize(0, label->heightForWidth(std::max(120, SearchResults->viewport()->width() - 8)) + 2));
    SearchResults->setItemWidget(item, label);
    pages_.push_back(hit.Page);
  }
  QString text =
      results.Hits.empty() ? QStringLiteral("Nothing found") : QStringLiteral("%1 pages found").arg(results.Matches);
  if (!results.Complete)
    text += QStringLiteral(" (%1 of %2 pages searched so far)").arg(results.PagesIndexed).arg(results.PagesTotal);
  SearchStatus->setText(text);
  if (!pages_.empty()) SearchResults->setCurrentRow(0);
}

void TSearchPanel::openResult(int row) {
  // Rows outside the current results are ignored.
  if (row < 0 || row >= static_cast<int>(pages_.size())) return;
  openRow_ = row;
  SearchResults->setCurrentRow(row);
  emit resultChosen(fromUtf8(pages_[static_cast<size_t>(row)]));
}

bool TSearchPanel::openNeighbour(bool backward) {
  const int row = openRow_ + (backward ? -1 : 1);
  // Gives false when nothing has been opened yet or at either end of the list.
  if (openRow_ < 0 || row < 0 || row >= static_cast<int>(pages_.size())) return false;
  openResult(row);
  return true;
}

std::vector<std::u16string> TSearchPanel::markWords() const {
  std::vector<std::u16string> words;
  if (index_ == nullptr) return words;
  for (std::string term : index_->highlightTerms(SearchQuery->text().trimmed().toStdString())) {
    while (!term.empty() && term.back() == '*') term.pop_back();
    if (!term.empty()) words.push_back(QString::fromStdString(term).toStdU16String());
  }
  return words;
}

}  // namespace lumora::app
