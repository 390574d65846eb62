/*
 * Keeps at most one Qt translator installed for the manager's language, replacing it at each
 * switch the manager reports.
 */
#include "i18n/ui/qt_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

#include "i18n/language_manager.h"
#include "i18n/language_names.h"

namespace lumora::i18n {

namespace {

void takeQtTexts(uint16_t languageId) {
  static QPointer<QTranslator> taken;
  QCoreApplication* application = QCoreApplication::instance();
  // The previous translator is removed and deleted first, so the built-in language, a missing
  // locale or a missing catalog leaves none installed. QPointer reads null if the application
  // already destroyed it.
  if (taken) {
    QCoreApplication::removeTranslator(taken);
    delete taken;
  }
  const std::string locale = languageLocale(languageId);
  if (application == nullptr || languageId == TLanguageManager::kDefaultLanguageId || locale.empty()) return;
  auto* translator = new QTranslator(application);
  // "qtbase_ru_RU.qm", else "qtbase_ru.qm".
  if (translator->load(QLocale(QString::fromStdString(locale)), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(translator);
    taken = translator;
  } else {
    delete translator;
  }
}

}  // namespace

void followLanguageWithQtTexts() {
  static bool following = false;
  // Registers takeQtTexts on the first call only, so every controller's constructor may call this.
  if (following) return;
  following = true;
  LangManager().setLanguageFollower(takeQtTexts);
}

}  // namespace lumora::i18n
