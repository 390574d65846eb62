/*
 * Creates one run's windows and ties them together. The program values are rebuilt from the
 * arguments. Then come the main window, the settings dialog built on it, and the archiver with its
 * own language controller. The splash comes last, and its constructor may block until it ends. The
 * destructor releases them splash first, then archiver, settings and main window. placeOnScreens
 * picks where a saved window geometry reopens.
 */
#include "app/startup.h"

#include <algorithm>

#include "app/main_window.h"
#include "archive/ui/archiver_window.h"
#include "i18n/ui/language_controller.h"
#include "i18n/window_tables.h"
#include "app/splash_window.h"
#include "core/program_values.h"
#include "i18n/language_manager.h"
#include "settings/ui/settings_dialog.h"
#include "skin/ui/controls.h"
#include "skin/ui/screen_fit.h"

namespace lumora::app {

ProgramWindows::ProgramWindows() = default;
ProgramWindows::~ProgramWindows() {
  // The dialog refers to the main window; it goes first.
  frmAbout.reset();
  Form2.reset();
  frmConfig.reset();
  Form1.reset();
}
ProgramWindows::ProgramWindows(ProgramWindows&&) noexcept = default;

ProgramWindows createProgramWindows(const QString& executable, const QStringList& arguments) {
  core::ProgramValues& program = core::programValues();
  // Reset first, so a second run does not keep the earlier arguments.
  program = core::ProgramValues{};
  for (const QString& argument : arguments) program.Arguments.push_back(argument.toStdString());

  skin::keepWindowsOnScreen();
  i18n::LangManager().restart();
  ProgramWindows windows;
  windows.Form1 = std::make_unique<TForm1>(executable);
  windows.frmConfig =
      std::make_unique<settings::TfrmConfig>(*windows.Form1, windows.Form1->settingsFile(), windows.Form1.get());
  windows.Form1->setConfigWindow(windows.frmConfig.get());

  auto archiver = std::make_unique<archive::TForm2>();
  // Parented to the archiver window, so Qt deletes it with that window.
  auto* controller = new i18n::TLanguageController(archiver.get(), "LangManager1", i18n::archiverWindowTable());
  controller->loaded();
  windows.Form2 = std::move(archiver);
  windows.Form1->setArchiverWindow(windows.Form2.get());

  // The splash shows itself (and waits) here unless it is switched off. It is the publisher's: a publication
  // opened by path, or the reader started on its own, shows none.
  const bool splashOff = windows.frmConfig->sCheckBox2->isChecked() || !windows.Form1->startedAsPublicationFolder();
  windows.frmAbout = std::make_unique<TfrmAbout>(windows.Form1.get(), splashOff);
  return windows;
}

QRect placeOnScreens(const QRect& saved, const QList<QRect>& areas) {
  if (areas.isEmpty()) return saved;
  QRect area = areas.front();
  qint64 mostShown = 0;
  for (const QRect& candidate : areas) {
    const QRect shown = candidate.intersected(saved);
    const qint64 pixels = shown.isEmpty() ? 0 : qint64(shown.width()) * shown.height();
    // Strictly greater: a window on no screen at all keeps the first area, the primary one.
    if (pixels > mostShown) {
      mostShown = pixels;
      area = candidate;
    }
  }
  // The size is bounded first, so each clamp's upper limit is never below its lower one. Example:
  // area 0,0 1920x1080 and saved x 1500, width 800 give x = min(1500, 1920 - 800) = 1120.
  const QSize size = saved.size().boundedTo(area.size());
  const int x = std::clamp(saved.x(), area.left(), area.right() + 1 - size.width());
  const int y = std::clamp(saved.y(), area.top(), area.bottom() + 1 - size.height());
  return {QPoint(x, y), size};
}

}  // namespace lumora::app
