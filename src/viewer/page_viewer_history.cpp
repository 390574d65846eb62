// The page viewer's history and its visited links.
#include "viewer/page_viewer.h"

#include <algorithm>

#include "html/model/html_section.h"
#include "viewer/viewer_names.h"

namespace lumora::viewer {

// --- History ---

void TPageViewer::AddHistoryEntry(const QString& OldFile, const QString& OldTitle, THtmlFileType OldType,
                                  html::TSectionList::TFormValues Forms, int OldPosition) {
  // No entry is made when the history holds fewer than one entry, when nothing is loaded yet, or
  // when the page left is the current page at the same position and type. Scrolling in place and
  // coming back to the same spot therefore adds nothing.
  if (historyMaxCount_ < 1 || currentFile_.isEmpty() ||
      (OldFile == currentFile_ && OldType == fileType_ && OldPosition == DocPosition()))
    return;
  // Index 0 is the newest entry. The slot being viewed is overwritten with the state being left.
  // The entries in front of it are the ones reached by going back, and they are dropped. Example:
  // with [C,B,A] and index 1, the list becomes [B',A] and then [new,B',A].
  if (!history_.isEmpty() && !OldFile.isEmpty()) {
    history_[historyIndex_] = OldFile;
    titleHistory_[historyIndex_] = OldTitle;
    // Form values are kept only when leaving for another file. A jump within the same file stores
    // none.
    positionHistory_[historyIndex_] = {OldPosition, OldType,
                                       OldFile != currentFile_ ? std::move(Forms) : html::TSectionList::TFormValues()};
    history_.erase(history_.begin(), history_.begin() + historyIndex_);
    titleHistory_.erase(titleHistory_.begin(), titleHistory_.begin() + historyIndex_);
    positionHistory_.erase(positionHistory_.begin(), positionHistory_.begin() + historyIndex_);
  }
  // The page now shown goes in front as the current entry. Its form values are empty until
  // setHistoryIndex leaves it.
  historyIndex_ = 0;
  history_.prepend(currentFile_);
  positionHistory_.prepend({DocPosition(), fileType_, {}});
  titleHistory_.prepend(documentTitle_);
  // One entry is added per call, and a shrinking limit clears the lists, so removing the single
  // entry at the limit keeps the size within it.
  if (history_.size() > historyMaxCount_) {
    history_.removeAt(historyMaxCount_);
    titleHistory_.removeAt(historyMaxCount_);
    positionHistory_.removeAt(historyMaxCount_);
  }
  emit OnHistoryChange(this);
}

void TPageViewer::setHistoryIndex(int index) {
  // Indices that are out of range or already current are ignored, as are calls made while
  // processing.
  if (processing_ || index == historyIndex_ || index < 0 || index >= history_.size()) return;
  // The state of the entry being left (position, type, form values, title) is saved first, so
  // coming back to it restores them.
  if (!currentFile_.isEmpty() && historyIndex_ < history_.size()) {
    positionHistory_[historyIndex_] = {DocPosition(), fileType_, document_->SaveFormValues()};
    titleHistory_[historyIndex_] = documentTitle_;
  }
  const PositionObj target = positionHistory_[index];
  // A reload happens only for another file or type, and only then are that entry's form values
  // restored. Otherwise the page just scrolls.
  if (history_[index] != currentFile_ || target.FileType != fileType_) {
    LoadFile(history_[index], target.FileType);
    document_->RestoreFormValues(target.FormValues);
  }
  setDocPosition(target.Position);
  historyIndex_ = index;
  emit OnHistoryChange(this);
}

void TPageViewer::setHistoryMaxCount(int count) {
  // A smaller limit clears the whole history, including the current file. A larger one keeps it.
  if (count < 0 || count == historyMaxCount_) return;
  if (count < historyMaxCount_) ClearHistory();
  historyMaxCount_ = count;
}

void TPageViewer::ClearHistory() {
  const bool had = !history_.isEmpty();
  history_.clear();
  titleHistory_.clear();
  positionHistory_.clear();
  historyIndex_ = 0;
  // With currentFile_ empty, AddHistoryEntry ignores calls until a file is loaded again.
  currentFile_.clear();
  if (had) emit OnHistoryChange(this);
}

// --- Visited links ---

bool TPageViewer::linkTargetMatches(const html::TUrlTarget& url, const QString& link) const {
  if (url.Url.empty()) return false;
  // The run's link is resolved against the current document, and the full result is compared with
  // the remembered link, ignoring case.
  return fromUtf8(resolveLink(url.Url).full()).compare(link, Qt::CaseInsensitive) == 0;
}

void TPageViewer::AddVisitedLink(const QString& Link) {
  // No link is recorded by a frame-owned viewer, or when the limit is zero. A link already at the
  // front changes nothing.
  if (frameOwned_ || visitedMaxCount_ <= 0) return;
  if (!visitedLinks_.isEmpty() && visitedLinks_.front() == Link) return;
  const qsizetype at = visitedLinks_.indexOf(Link);
  // A link remembered further back only moves to the front, because its runs were already marked.
  // A new link marks every matching run and repaints.
  if (at > 0) {
    visitedLinks_.move(at, 0);
  } else {
    for (html::TFontObj* run : document_->LinkList)
      if (run->UrlTarget && linkTargetMatches(*run->UrlTarget, Link)) run->Visited = true;
    visitedLinks_.prepend(Link);
    panel_->update();
  }
  while (visitedLinks_.size() > visitedMaxCount_) visitedLinks_.removeLast();
}

// Every link run whose target matches any remembered link is marked visited. Runs are only ever
// set here, never cleared.
void TPageViewer::MarkVisitedLinks() {
  if (visitedLinks_.isEmpty()) return;
  for (html::TFontObj* run : document_->LinkList) {
    if (!run->UrlTarget) continue;
    for (const QString& link : visitedLinks_) {
      if (linkTargetMatches(*run->UrlTarget, link)) {
        run->Visited = true;
        break;
      }
    }
  }
}

void TPageViewer::setVisitedMaxCount(int count) {
  // A negative count counts as zero. A positive count drops the oldest links beyond it. Zero
  // forgets all of them and unmarks every run.
  count = std::max(0, count);
  visitedMaxCount_ = count;
  if (count > 0) {
    while (visitedLinks_.size() > count) visitedLinks_.removeLast();
    return;
  }
  visitedLinks_.clear();
  for (html::TFontObj* run : document_->LinkList) run->Visited = false;
  panel_->update();
}

}  // namespace lumora::viewer
