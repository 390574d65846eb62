#pragma once
// Program entry: the four windows in their order, the command line, and the unattended screenshot mode.

#include <QList>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace lumora::settings {
class TfrmConfig;
}
namespace lumora::archive {
class TForm2;
}

namespace lumora::app {

class TForm1;
class TfrmAbout;

// The windows of one run, created in this order: main window, settings dialog, archiver, splash.
struct ProgramWindows {
  std::unique_ptr<TForm1> Form1;
  std::unique_ptr<settings::TfrmConfig> frmConfig;
  std::unique_ptr<archive::TForm2> Form2;
  std::unique_ptr<TfrmAbout> frmAbout;
  ProgramWindows();
  ~ProgramWindows();
  ProgramWindows(ProgramWindows&&) noexcept;
};

// Creates the windows for the program started as `executable` with `arguments` (without the program name).
ProgramWindows createProgramWindows(const QString& executable, const QStringList& arguments);

// Where a window kept at `saved` opens again, given the available areas of the screens there are now (the
// primary screen's first): on the screen that shows most of it, else (its screen is gone) on the primary
// one; no larger than that screen, and wholly on it.
QRect placeOnScreens(const QRect& saved, const QList<QRect>& areas);

}  // namespace lumora::app
