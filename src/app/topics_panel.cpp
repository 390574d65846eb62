/*
 * Lays out a Contents tab with a tree and an Index tab with a filter field over a list. fill turns
 * the two sitemaps into those items and stores each entry's topic in its Qt::UserRole data.
 * Clicking or activating an item, or pressing Enter in the filter, reads that data back and emits
 * topicChosen when it is not empty. selectTopic and the tab methods let the owner follow the page
 * shown.
 */
#include "app/topics_panel.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include "help/help_names.h"
#include "help/help_sitemap.h"
#include "url/url_utils.h"

namespace lumora::app {

namespace {
QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }
std::string utf8(const QString& text) { return text.toStdString(); }
}  // namespace

TTopicsPanel::TTopicsPanel(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Tabs = new QTabWidget(this);
  Tabs->setObjectName("Tabs");
  ContentsTree = new QTreeWidget;
  ContentsTree->setObjectName("ContentsTree");
  ContentsTree->setHeaderHidden(true);
  Tabs->addTab(ContentsTree, "Contents");
  auto* indexPage = new QWidget;
  auto* indexLayout = new QVBoxLayout(indexPage);
  indexLayout->setContentsMargins(2, 2, 2, 2);
  indexLayout->addWidget(new QLabel("Type in the keyword to find:"));
  IndexFilter = new QLineEdit;
  IndexFilter->setObjectName("IndexFilter");
  IndexList = new QListWidget;
  IndexList->setObjectName("IndexList");
  indexLayout->addWidget(IndexFilter);
  indexLayout->addWidget(IndexList, 1);
  Tabs->addTab(indexPage, "Index");
  layout->addWidget(Tabs);

  // Entries whose local name resolves to nothing carry an empty topic, and choosing them does
  // nothing.
  const auto choose = [this](const QString& topic) {
    if (!topic.isEmpty()) emit topicChosen(topic);
  };
  connect(ContentsTree, &QTreeWidget::itemClicked, this,
          [choose](QTreeWidgetItem* item) { choose(item->data(0, Qt::UserRole).toString()); });
  connect(ContentsTree, &QTreeWidget::itemActivated, this,
          [choose](QTreeWidgetItem* item) { choose(item->data(0, Qt::UserRole).toString()); });
  connect(IndexFilter, &QLineEdit::textChanged, this, &TTopicsPanel::filterIndex);
  // Enter takes the list's current item, which filterIndex sets to the first match.
  connect(IndexFilter, &QLineEdit::returnPressed, this, [this, choose] {
    if (QListWidgetItem* item = IndexList->currentItem()) choose(item->data(Qt::UserRole).toString());
  });
  connect(IndexList, &QListWidget::itemActivated, this,
          [choose](QListWidgetItem* item) { choose(item->data(Qt::UserRole).toString()); });
  connect(IndexList, &QListWidget::itemClicked, this,
          [choose](QListWidgetItem* item) { choose(item->data(Qt::UserRole).toString()); });
}

void TTopicsPanel::clear() {
  ContentsTree->clear();
  IndexList->clear();
  IndexFilter->clear();
}

void TTopicsPanel::fill(const std::string& contents, const std::string& index, uint32_t lcid, const QString& prefix) {
  clear();
  // An entry that resolves to an empty name gets an empty topic rather than the prefix alone.
  const auto topicOf = [&](const std::string& local) {
    const std::string inside = help::resolveTopicName(local, "");
    return inside.empty() ? QString() : prefix + fromUtf8(inside);
  };
  std::vector<QTreeWidgetItem*> parents;  // the last item of each level
  for (const help::TSitemapEntry& entry : help::parseSitemap(contents, lcid)) {
    // parents keeps the last item at each depth; clamping the level to its size hangs an entry
    // that skips levels under the deepest item there. Levels 0, 1, 1, 0 give A at the top, B and C
    // under A, and D at the top again.
    const size_t level = std::min(static_cast<size_t>(entry.Level), parents.size());
    parents.resize(level);
    auto* item = parents.empty() ? new QTreeWidgetItem(ContentsTree) : new QTreeWidgetItem(parents.back());
    item->setText(0, fromUtf8(entry.Name.empty() ? entry.Local : entry.Name));
    item->setData(0, Qt::UserRole, topicOf(entry.Local));
    parents.push_back(item);
  }
  ContentsTree->expandAll();
  for (const help::TSitemapEntry& entry : help::parseSitemap(index, lcid)) {
    // Two spaces per level show the index's nesting in a flat list.
    auto* item = new QListWidgetItem(QString(entry.Level * 2, ' ') + fromUtf8(entry.Name), IndexList);
    item->setData(Qt::UserRole, topicOf(entry.Local));
  }
}

void TTopicsPanel::filterIndex(const QString& text) {
  const QString wanted = text.trimmed();
  QListWidgetItem* first = nullptr;
  for (int i = 0; i < IndexList->count(); ++i) {
    QListWidgetItem* item = IndexList->item(i);
    // An empty or blank filter shows every entry; otherwise the match is a case-insensitive
    // substring match.
    const bool shown = wanted.isEmpty() || item->text().trimmed().contains(wanted, Qt::CaseInsensitive);
    item->setHidden(!shown);
    if (shown && first == nullptr) first = item;
  }
  // Becomes null when nothing matches, so Enter then chooses nothing.
  IndexList->setCurrentItem(first);
}

void TTopicsPanel::selectTopic(const QString& topic) {
  // The first contents item in tree order whose topic matches wins.
  const std::string wanted = help::foldedName(url::SplitAtHash(utf8(topic)).Name);
  for (QTreeWidgetItemIterator it(ContentsTree); *it != nullptr; ++it) {
    if (help::foldedName(url::SplitAtHash(utf8((*it)->data(0, Qt::UserRole).toString())).Name) == wanted) {
      ContentsTree->setCurrentItem(*it);
      return;
    }
  }
  ContentsTree->setCurrentItem(nullptr);
}

void TTopicsPanel::showContentsTab() { Tabs->setCurrentIndex(0); }

void TTopicsPanel::showIndexTab(const QString& keyword) {
  Tabs->setCurrentIndex(1);
  // Setting the text runs filterIndex through textChanged; an empty keyword keeps the earlier
  // filter.
  if (!keyword.isEmpty()) IndexFilter->setText(keyword);
}

}  // namespace lumora::app
