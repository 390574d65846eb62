/*
 * Shows error, information and confirmation messages under one shared title. An installed answerer
 * replaces the dialogs. runGuarded turns a thrown std::exception into an error message.
 */
#include "skin/ui/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

namespace lumora::skin {

namespace {
// A function-local static is built on first use, so setting an answerer or title works before or
// after startup code in other files.
MessageAnswerer& answerer() {
  static MessageAnswerer instance;
  return instance;
}
QString& title() {
  static QString instance = "Lumora Viewer";
  return instance;
}

bool ask(QWidget* parent, MessageKind kind, const QString& text) {
  const MessageRequest request{kind, title(), text};
  // Errors also go to the terminal a reader may have started the program from, and to scripts.
  if (kind == MessageKind::Error) std::fprintf(stderr, "%s: %s\n", qPrintable(request.title), qPrintable(text));
  // The answerer's return value is the answer, for confirmations too.
  if (answerer()) return answerer()(request);
  switch (kind) {
    case MessageKind::Error: QMessageBox::critical(parent, request.title, text); return true;
    case MessageKind::Information: QMessageBox::information(parent, request.title, text); return true;
    case MessageKind::Confirmation:
      return QMessageBox::question(parent, request.title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  }
  // Reached only for a kind outside the three cases above.
  return false;
}
}  // namespace

MessageAnswerer setMessageAnswerer(MessageAnswerer newAnswerer) {
  // The previous answerer is returned so a caller can put it back afterwards.
  MessageAnswerer previous = std::move(answerer());
  answerer() = std::move(newAnswerer);
  return previous;
}

void setApplicationTitle(const QString& newTitle) { title() = newTitle; }
QString applicationTitle() { return title(); }

void showErrorMessage(QWidget* parent, const QString& text) { ask(parent, MessageKind::Error, text); }
void showInformationMessage(QWidget* parent, const QString& text) { ask(parent, MessageKind::Information, text); }
bool askConfirmation(QWidget* parent, const QString& text) { return ask(parent, MessageKind::Confirmation, text); }

void showException(const std::exception& error) {
  ask(QApplication::activeWindow(), MessageKind::Error, QString::fromUtf8(error.what()));
}

// Only std::exception and its subclasses are caught; any other thrown type passes through.
bool runGuarded(const std::function<void()>& action) {
  try {
    action();
    return true;
  } catch (const std::exception& error) {
    showException(error);
    return false;
  }
}

}  // namespace lumora::skin
