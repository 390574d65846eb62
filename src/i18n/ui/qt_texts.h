#pragma once
// Qt's own texts (message boxes' buttons, the print dialog and its preview, file dialogs) in the program's
// language: Qt's catalog of the language ("qtbase_ru.qm" in Qt's translations folder), where the system
// has one, is taken at every switch of the language and let go for the built-in one.

namespace lumora::i18n {

// From now on (calling it again changes nothing). The language controllers call it.
void followLanguageWithQtTexts();

}  // namespace lumora::i18n
