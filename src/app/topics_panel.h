#pragma once
// A compiled help file's table of contents as a tree and its index as a list to filter: the help window's
// left side, and the main window's side panel for a CHM publication. Choosing an entry reports its topic.

#include <QString>
#include <QWidget>

#include <cstdint>
#include <string>

class QLineEdit;
class QListWidget;
class QTabWidget;
class QTreeWidget;

namespace lumora::app {

class TTopicsPanel : public QWidget {
  Q_OBJECT
 public:
  explicit TTopicsPanel(QWidget* parent = nullptr);

  // Fills both lists from the file's sitemaps (`lcid`: the file's language, for its code page). Each entry's
  // topic is its name inside the file ("/topic.htm") with `prefix` in front.
  void fill(const std::string& contents, const std::string& index, uint32_t lcid, const QString& prefix = {});
  void clear();
  // Marks the contents entry of `topic` (without its "#" part; letter case ignored), or none.
  void selectTopic(const QString& topic);
  void showContentsTab();
  // The index, filtered by `keyword` when it is given.
  void showIndexTab(const QString& keyword);

  QTabWidget* Tabs;
  QTreeWidget* ContentsTree;
  QLineEdit* IndexFilter;
  QListWidget* IndexList;

 signals:
  void topicChosen(const QString& topic);

 private:
  void filterIndex(const QString& text);
};

}  // namespace lumora::app
