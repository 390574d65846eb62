#pragma once
// Readable names of Windows language identifiers, the legacy code page of each language's texts, and its
// locale name.

#include <string>

namespace lumora::i18n {

// "Russian", "German (Germany)", ...; an unknown identifier gives "Language 0x0419"-style text.
std::string languageName(int languageId);

// The Windows code page of the language's 8-bit texts (1251 for Russian, 1252 for German, ...), or
// 1252 for an unknown identifier.
int languageCodePage(int languageId);

// The locale name of the language ("ru_RU", "de_DE", "sr_Cyrl_RS", ...), or empty for an unknown identifier.
std::string languageLocale(int languageId);

}  // namespace lumora::i18n
