/*
 * Builds the fixed-size splash dialog and, in its constructor, shows it application-modal and runs
 * a local event loop until the dialog finishes, so creating it blocks while the splash is up.
 * Showing starts two timers: a 57 ms one that steps the gauge by one up to 100, and a six-second
 * one that accepts the dialog, shows the main window and stops both timers. Nothing is shown when
 * the first argument is "/NoSplash" or the caller switched the splash off.
 */
#include "app/splash_window.h"

#include <QEventLoop>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>

#include "app/icons.h"
#include "core/program_values.h"
#include "i18n/ui/language_controller.h"
#include "i18n/window_tables.h"
#include "skin/ui/controls.h"

namespace lumora::app {

TfrmAbout::TfrmAbout(QWidget* mainWindow, bool splashSwitchedOff, QWidget* parent)
    : QDialog(parent), mainWindow_(mainWindow) {
  buildWindow();
  LangManager = new i18n::TLanguageController(this, "LangManager", i18n::splashWindowTable());
  LangManager->loaded();
  // FormCreate
  if (core::programValues().firstArgument() != "/NoSplash" && !splashSwitchedOff) {
    // Set before show(), so wasShown() is true even for a splash that closed during show().
    shown_ = true;
    // Modal, and waited for here; a splash that closed while it was being shown is not waited for.
    setWindowModality(Qt::ApplicationModal);
    show();
    if (isVisible()) {
      QEventLoop loop;
      // accept() in Timer1Timer emits finished, which ends this loop and lets the constructor
      // return.
      connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
      loop.exec(QEventLoop::DialogExec);
    }
  }
}

void TfrmAbout::buildWindow() {
  setObjectName("frmAbout");
  setWindowTitle("About");
  setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
  setFixedSize(309, 154);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(209, 209, 209));
  setPalette(pal);
  setAutoFillBackground(true);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // Centred on the primary screen's full geometry; without a primary screen it stays where Qt
    // places it.
    move(screen->geometry().center() - rect().center());
  }

  auto* panel = new QFrame(this);
  panel->setObjectName("sPanel1");
  panel->setFrameShape(QFrame::Box);
  panel->setGeometry(rect());
  sPanel1 = panel;

  Image1 = new QLabel(sPanel1);
  Image1->setObjectName("Image1");
  Image1->setGeometry(8, 8, 32, 32);
  Image1->setPixmap(applicationIcon().pixmap(32, 32));

  sLabelFX1 = new skin::TsLabel("Lumora Studio", sPanel1);
  sLabelFX1->setObjectName("sLabelFX1");
  sLabelFX1->setGeometry(80, 8, 146, 28);
  QFont bold = sLabelFX1->font();
  bold.setBold(true);
  bold.setPixelSize(16);
  sLabelFX1->setFont(bold);

  sLabel2 = new skin::TsLabel("Lumora Viewer reads HTML publications shipped in a folder, together with the reader.",
                              sPanel1);
  sLabel2->setObjectName("sLabel2");
  sLabel2->setGeometry(40, 40, 249, 57);
  sLabel2->setWordWrap(true);

  sWebLabel2 = new skin::TsLabel("Lumora Viewer for Linux", sPanel1);
  sWebLabel2->setObjectName("sWebLabel2");
  sWebLabel2->setGeometry(64, 96, 181, 16);
  sWebLabel2->setAlignment(Qt::AlignCenter);
  sWebLabel1 = new skin::TsLabel("A reader for publications in a folder", sPanel1);
  sWebLabel1->setObjectName("sWebLabel1");
  sWebLabel1->setGeometry(40, 112, 229, 16);
  sWebLabel1->setAlignment(Qt::AlignCenter);

  sGauge1 = new skin::TsGauge(sPanel1);
  sGauge1->setObjectName("sGauge1");
  // Along the bottom, inside the panel's box frame: with the fixed 309 by 154 size this is x 1, y
  // 138, 307 wide and 15 high.
  sGauge1->setGeometry(1, height() - 16, width() - 2, 15);
  sGauge1->setValue(0);
  // The black bar on the splash's own grey: a groove of the style's (white) would stand out as a strip. The
  // figure in the middle is grey, to be read on the bar and beside it alike.
  sGauge1->setStyleSheet(
      "QProgressBar { border: none; background: transparent; text-align: center; color: #707070; }"
      "QProgressBar::chunk { background: black; }");
  sGauge1->setVisible(false);

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(6000);
  Timer2 = new QTimer(this);
  Timer2->setObjectName("Timer2");
  // At 57 ms a step, 100 steps take 5.7 s, so the gauge is full just before Timer1's 6000 ms close
  // the splash.
  Timer2->setInterval(57);
  sSkinProvider1 = new QObject(this);
  sSkinProvider1->setObjectName("sSkinProvider1");
  connect(Timer1, &QTimer::timeout, this, &TfrmAbout::Timer1Timer);
  connect(Timer2, &QTimer::timeout, this, &TfrmAbout::Timer2Timer);
}

void TfrmAbout::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // FormShow
  Timer1->start();
  Timer2->start();
  sGauge1->setVisible(true);
}

// Ticks after 100 leave the gauge full.
void TfrmAbout::Timer2Timer() { sGauge1->setValue(std::min(100, sGauge1->value() + 1)); }

void TfrmAbout::Timer1Timer() {
  // accept() hides the splash and ends the constructor's loop; with no main window given, nothing
  // else is shown.
  accept();
  if (mainWindow_ != nullptr) mainWindow_->show();
  Timer1->stop();
  Timer2->stop();
}

}  // namespace lumora::app
