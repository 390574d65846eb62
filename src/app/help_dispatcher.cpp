/*
 * Routes WinHelp-style help commands, each a code plus a data word, to an HTML help viewer. The
 * dispatcher installs itself as applicationHelp().OnHelp, keeps the hook that was there before,
 * and puts it back when destroyed; only one may exist at a time. A command goes first to the
 * dispatcher's own OnHelp, then to the saved hook. Only a command neither handles is sorted by
 * ShowType and HelpType, either to winHelp, which succeeds only for command 0, or to the viewer.
 * The loader builds the viewer once, on first need; if it gives null, HTML commands stay
 * unhandled.
 */
#include "app/help_dispatcher.h"

#include <QApplication>
#include <QCursor>
#include <QVariant>
#include <QWidget>

#include <stdexcept>

#include "app/help_window.h"

namespace lumora::app {

namespace {
THelpDispatcher* instance = nullptr;
}

// A function-local static, so the shared help state is built on first use.
TApplicationHelp& applicationHelp() {
  static TApplicationHelp help;
  return help;
}

// Returns false when no hook is set or the hook leaves handled false, whatever the hook returned.
bool HelpCommand(int Command, quintptr Data) {
  bool handled = false;
  if (const THelpEvent hook = applicationHelp().OnHelp) {
    const bool result = hook(Command, Data, handled);
    if (handled) return result;
  }
  return false;
}

// The extension is replaced only when the last dot comes after the last slash or backslash:
// "dir.v2/help" becomes "dir.v2/help.chm", and "a/b.hlp" becomes "a/b.chm".
QString withExtension(const QString& file, const QString& extension) {
  const qsizetype slash = std::max(file.lastIndexOf('/'), file.lastIndexOf('\\'));
  const qsizetype dot = file.lastIndexOf('.');
  return (dot > slash ? file.left(dot) : file) + extension;
}

// Drops characters not allowed in file names and every control character below 32; for example,
// "a/b:c" gives "abc".
QString cleanTopicName(const QString& topic) {
  QString out;
  for (const QChar c : topic)
    if (!QStringLiteral("\\/:*?\"<>|").contains(c) && c.unicode() >= 32) out += c;
  return out;
}

THelpDispatcher::THelpDispatcher(QObject* parent, TLoader Loader) : QObject(parent), loader_(std::move(Loader)) {
  // The check comes before any state changes, so a rejected second instance leaves the first one's
  // hook in place.
  if (instance != nullptr) throw std::logic_error("Multiple instances of THelpDispatcher are not allowed");
  instance = this;
  setObjectName("HelpDispatcher1");
  if (!loader_) loader_ = [] { return makeHelpWindowViewer(); };
  previousHook_ = applicationHelp().OnHelp;
  // The lambda captures this; the destructor puts the saved hook back.
  applicationHelp().OnHelp = [this](int command, quintptr data, bool& handled) { return hook(command, data, handled); };
}

THelpDispatcher::~THelpDispatcher() {
  applicationHelp().OnHelp = previousHook_;
  instance = nullptr;
}

// The order is the Helpfile field, then the active window's HelpFile property, then the
// application-wide file; the result can still be empty.
QString THelpDispatcher::HelpFileName() const {
  if (!Helpfile.isEmpty()) return Helpfile;
  if (const QWidget* active = QApplication::activeWindow()) {
    const QString own = active->property("HelpFile").toString();
    if (!own.isEmpty()) return own;
  }
  return applicationHelp().HelpFile;
}

// Goes through the installed hook, so the handlers ahead of this object get the command first.
// HELP_TAB with data 0 shows the contents.
bool THelpDispatcher::ShowHelpContents() { return HelpCommand(HELP_TAB, 0); }

bool THelpDispatcher::loadViewer() {
  if (!viewerTried_) {
    viewerTried_ = true;
    // The loader runs at most once; a null viewer is remembered, not retried.
    viewer_ = loader_();
  }
  return viewer_ != nullptr;
}

bool THelpDispatcher::hook(int Command, quintptr data, bool& Handled) {
  // The application's handler first, then the hook that was installed before this one.
  for (const THelpEvent* handler : {&OnHelp, &previousHook_}) {
    if (!*handler) continue;
    bool handled = false;
    const bool result = (*handler)(Command, data, handled);
    if (handled) {
      Handled = true;
      return result;
    }
  }
  const QString file = HelpFileName();
  int command = Command;
  // In stMain mode a popup request becomes an ordinary context topic, and popup positioning
  // becomes command 0.
  if (ShowType == stMain && command == HELP_CONTEXTPOPUP) command = HELP_CONTEXT;
  if (ShowType == stMain && command == HELP_SETPOPUP_POS) command = 0;
  // In htMixedMode only the two popup commands go the WinHelp way.
  const bool html = HelpType == htHTMLhelp ||
                    (HelpType == htMixedMode && command != HELP_CONTEXTPOPUP && command != HELP_SETPOPUP_POS);
  if (!html) {
    Handled = true;
    // winHelp succeeds only for command 0, so a position request remapped under stMain returns
    // true here.
    return winHelp(file, command, data);
  }
  // Quitting before any viewer exists is answered without creating one.
  if (viewer_ == nullptr && command == HELP_QUIT) {
    Handled = true;
    return true;
  }
  if (!loadViewer()) return false;  // unhandled: the application's own help gets it
  Handled = true;
  return htmlCommand(withExtension(file, ".chm"), command, data);
}

bool THelpDispatcher::htmlCommand(const QString& file, int command, quintptr data) {
  switch (command) {
    case HELP_CONTEXT: return viewer_->HtmlHelp(nullptr, file, HH_HELP_CONTEXT, data);
    case HELP_QUIT: return viewer_->HtmlHelp(nullptr, QString(), HH_CLOSE_ALL, 0);
    case HELP_CONTENTS:
    case HELP_FINDER: return viewer_->HtmlHelp(nullptr, file, HH_DISPLAY_TOC, 0);
    case HELP_CONTEXTPOPUP: return popup(file, data);
    case HELP_SETPOPUP_POS:
      // The low 16 bits are x and the next 16 are y, so 0x00C80064 gives (100, 200). The position
      // is used by the next popup only.
      popupPosition_ = QPoint(static_cast<int>(data & 0xFFFF), static_cast<int>((data >> 16) & 0xFFFF));
      return true;
    case HELP_TAB: return viewer_->HtmlHelp(nullptr, file, data != 0 ? HH_DISPLAY_INDEX : HH_DISPLAY_TOC, 0);
    case HELP_KEY:
    case HELP_PARTIALKEY: return viewer_->HtmlHelp(nullptr, file, HH_DISPLAY_INDEX, data);
    default: return false;
  }
}

bool THelpDispatcher::popup(const QString& file, quintptr data) {
  // A point of (0, 0) counts as unset, and the cursor position is used instead.
  const QPoint position = popupPosition_.isNull() ? QCursor::pos() : popupPosition_;
  THHPopup record;
  record.idString = static_cast<unsigned>(data);
  record.pt = position;
  record.pszFont = "MS Sans Serif, 8";
  // The default topics file name is stored back into the field, so later popups keep it.
  if (CHMPopupTopics.isEmpty()) CHMPopupTopics = "CSHelp.txt";
  // Data 0 passes an empty file name; any other value names the topics file inside the .chm, as
  // "help.chm::/CSHelp.txt".
  const QString popupFile = data == 0 ? QString() : file + "::/" + CHMPopupTopics;
  // The record is passed by address and lives only for this call.
  const bool result = viewer_->HtmlHelp(QApplication::activeWindow(), popupFile, HH_DISPLAY_TEXT_POPUP,
                                        reinterpret_cast<quintptr>(&record));
  popupPosition_ = QPoint();
  return result;
}

bool THelpDispatcher::winHelp(const QString&, int Command, quintptr) { return Command == 0; }

bool THelpDispatcher::ShowHelpTopic(const QString& File, const QString& Topic) {
  QString file = File.isEmpty() ? HelpFileName() : File;
  if (HelpType == htWinhelp) {
    // The contents first, then the jump to the topic; with no older help engine the first step fails.
    return winHelp(withExtension(file, ".hlp"), HELP_CONTENTS, 0) &&
           winHelp(withExtension(file, ".hlp"), HELP_COMMAND, 0);
  }
  if (!loadViewer()) return false;
  file = withExtension(file, ".chm");
  QString topic = Topic;
  if (!topic.isEmpty()) {
    const qsizetype dot = topic.lastIndexOf('.');
    // The suffix after the last dot is lowercased and cut to four characters, so "x.HTML" and
    // "x.htm" stay as they are. "intro" becomes "intro.htm", and "a.txt" becomes "a.txt.htm".
    const QString extension = dot >= 0 ? topic.mid(dot).toLower().left(4) : QString();
    if (extension != ".htm") topic = (ValidateID ? cleanTopicName(topic) : topic) + ".htm";
  }
  return viewer_->HtmlHelp(nullptr, file + "::/" + topic, HH_DISPLAY_TOPIC, 0);
}

}  // namespace lumora::app
