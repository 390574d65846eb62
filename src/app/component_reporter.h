#pragma once
// For end-to-end scripts that drive the real window with a mouse and a keyboard (LUMORA_REPORT_COMPONENTS):
// where the program's named controls sit on the screen, and what the sliders, lists and edit boxes hold,
// printed on stderr whenever it changes, for every window the program shows:
//   lumora: component NAME X Y WIDTH HEIGHT      a named button, slider, list, edit box or label
//   lumora: value NAME TEXT                      a slider's position, a list's, edit box's or label's text
//   lumora: menuitem X Y WIDTH HEIGHT TEXT       an item of a menu on show
//   lumora: listitem X Y WIDTH HEIGHT TEXT       a row of a list's open popup
//   lumora: row X Y WIDTH HEIGHT TEXT            a row on show of a named list or tree in a window
//   lumora: window TITLE                         a window shown (printed again when its title changes)

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

class QAbstractItemView;

namespace lumora::app {

class ComponentReporter : public QObject {
 public:
  explicit ComponentReporter(QObject* parent);

 private:
  void scan();
  void reportRows(QAbstractItemView* view);
  void report(const QString& key, const QString& line);

  QTimer timer_;
  QHash<QString, QString> printed_;
  QSet<QString> seen_;
};

}  // namespace lumora::app
