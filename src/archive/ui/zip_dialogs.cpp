/*
 * Implements the archive component's three questions with Qt. Each question builds its message box
 * or input dialog over the stored parent window and turns the pressed button into the component's
 * answer. run() is the one place a box is shown, so AnswerProvider can return a button without any
 * box appearing. The password question uses PasswordProvider instead, and shared() returns one
 * instance that has no parent.
 */
#include "archive/ui/zip_dialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>

#include "skin/ui/message_box.h"

namespace lumora::archive {

QMessageBox::StandardButton TZipQtDialogs::run(QMessageBox& box) {
  // The box is fully built before the provider sees it, so the provider can read its text and
  // buttons.
  if (AnswerProvider) return AnswerProvider(box);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

TZipAction TZipQtDialogs::failureDialog(const std::string& message) {
  QMessageBox box(QMessageBox::Question, skin::applicationTitle(), QString::fromStdString(message),
                  QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, parent_);
  switch (run(box)) {
    case QMessageBox::Retry: return TZipAction::fxaRetry;
    case QMessageBox::Ignore: return TZipAction::fxaIgnore;
    // Any other result, such as a provider returning a button that was not offered, becomes Abort,
    // so an unexpected answer stops the operation.
    default: return TZipAction::fxaAbort;
  }
}

std::optional<std::string> TZipQtDialogs::passwordDialog(const std::string& title, const std::string& prompt) {
  const QString qTitle = QString::fromStdString(title), qPrompt = QString::fromStdString(prompt);
  std::optional<QString> answer;
  if (PasswordProvider) {
    answer = PasswordProvider(qTitle, qPrompt);
  } else {
    bool ok = false;
    const QString text = QInputDialog::getText(parent_, qTitle, qPrompt, QLineEdit::Password, QString(), &ok);
    // A cancelled input dialog leaves answer empty, the same as a provider that returns nullopt.
    if (ok) answer = text;
  }
  if (!answer) return std::nullopt;
  return answer->toStdString();
}

TZipOverwriteAnswer TZipQtDialogs::overwriteDialog(const std::string& message) {
  QMessageBox box(QMessageBox::Question, skin::applicationTitle(), QString::fromStdString(message),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::NoToAll | QMessageBox::YesToAll, parent_);
  switch (run(box)) {
    case QMessageBox::Yes: return TZipOverwriteAnswer::Yes;
    case QMessageBox::YesToAll: return TZipOverwriteAnswer::YesToAll;
    case QMessageBox::NoToAll: return TZipOverwriteAnswer::NoToAll;
    // Any other result falls to No, so an unexpected answer never overwrites.
    default: return TZipOverwriteAnswer::No;
  }
}

TZipQtDialogs& TZipQtDialogs::shared() {
  // A function-local static: it is built on the first call and lives until the program exits.
  static TZipQtDialogs dialogs;
  return dialogs;
}

}  // namespace lumora::archive
