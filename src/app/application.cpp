/*
 * A std::exception thrown while Qt delivers an event goes to skin::showException, and the event
 * then counts as not handled.
 */
#include "app/application.h"

#include <exception>

#include "skin/ui/message_box.h"

namespace lumora::app {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    skin::showException(error);
  }
  return false;
}

}  // namespace lumora::app
