/*
 * Maps Windows language identifiers to a display name, a legacy code page and a locale name
 * through one fixed table searched in order. Each lookup has its own fallback for an identifier
 * the table lacks: a hex name, code page 1252, or an empty locale.
 */
#include "i18n/language_names.h"

#include <cstdio>

namespace lumora::i18n {

namespace {

// One row per identifier. A locale may repeat across rows: 1034 and 3082 both give "es_ES".
struct Language {
  int id;
  const char* name;
  int codePage;
  const char* locale;  // the language and country as locale names give them
};

// clang-format off
constexpr Language kLanguages[] = {
    {1025, "Arabic (Saudi Arabia)", 1256, "ar_SA"},
    {1026, "Bulgarian", 1251, "bg_BG"},
    {1027, "Catalan", 1252, "ca_ES"},
    {1028, "Chinese (Taiwan)", 950, "zh_TW"},
    {1029, "Czech", 1250, "cs_CZ"},
    {1030, "Danish", 1252, "da_DK"},
    {1031, "German (Germany)", 1252, "de_DE"},
    {1032, "Greek", 1253, "el_GR"},
    {1033, "English (United States)", 1252, "en_US"},
    {1034, "Spanish (Traditional Sort)", 1252, "es_ES"},
    {1035, "Finnish", 1252, "fi_FI"},
    {1036, "French (France)", 1252, "fr_FR"},
    {1037, "Hebrew", 1255, "he_IL"},
    {1038, "Hungarian", 1250, "hu_HU"},
    {1039, "Icelandic", 1252, "is_IS"},
    {1040, "Italian (Italy)", 1252, "it_IT"},
    {1041, "Japanese", 932, "ja_JP"},
    {1042, "Korean", 949, "ko_KR"},
    {1043, "Dutch (Netherlands)", 1252, "nl_NL"},
    {1044, "Norwegian (Bokmal)", 1252, "nb_NO"},
    {1045, "Polish", 1250, "pl_PL"},
    {1046, "Portuguese (Brazil)", 1252, "pt_BR"},
    {1048, "Romanian", 1250, "ro_RO"},
    {1049, "Russian", 1251, "ru_RU"},
    {1050, "Croatian", 1250, "hr_HR"},
    {1051, "Slovak", 1250, "sk_SK"},
    {1052, "Albanian", 1250, "sq_AL"},
    {1053, "Swedish", 1252, "sv_SE"},
    {1054, "Thai", 874, "th_TH"},
    {1055, "Turkish", 1254, "tr_TR"},
    {1057, "Indonesian", 1252, "id_ID"},
    {1058, "Ukrainian", 1251, "uk_UA"},
    {1059, "Belarusian", 1251, "be_BY"},
    {1060, "Slovenian", 1250, "sl_SI"},
    {1061, "Estonian", 1257, "et_EE"},
    {1062, "Latvian", 1257, "lv_LV"},
    {1063, "Lithuanian", 1257, "lt_LT"},
    {1065, "Persian", 1256, "fa_IR"},
    {1066, "Vietnamese", 1258, "vi_VN"},
    {1069, "Basque", 1252, "eu_ES"},
    {1071, "Macedonian", 1251, "mk_MK"},
    {1087, "Kazakh", 1251, "kk_KZ"},
    {1091, "Uzbek (Latin)", 1254, "uz_Latn_UZ"},
    {2052, "Chinese (PRC)", 936, "zh_CN"},
    {2055, "German (Switzerland)", 1252, "de_CH"},
    {2057, "English (United Kingdom)", 1252, "en_GB"},
    {2058, "Spanish (Mexico)", 1252, "es_MX"},
    {2060, "French (Belgium)", 1252, "fr_BE"},
    {2064, "Italian (Switzerland)", 1252, "it_CH"},
    {2067, "Dutch (Belgium)", 1252, "nl_BE"},
    {2070, "Portuguese (Portugal)", 1252, "pt_PT"},
    {2074, "Serbian (Latin)", 1250, "sr_Latn_RS"},
    {3076, "Chinese (Hong Kong)", 950, "zh_HK"},
    {3079, "German (Austria)", 1252, "de_AT"},
    {3081, "English (Australia)", 1252, "en_AU"},
    {3082, "Spanish (International Sort)", 1252, "es_ES"},
    {3084, "French (Canada)", 1252, "fr_CA"},
    {3098, "Serbian (Cyrillic)", 1251, "sr_Cyrl_RS"},
    {4105, "English (Canada)", 1252, "en_CA"},
};
// clang-format on

const Language* find(int id) {
  // Linear scan of the 59 rows; each ID appears once, so the first match is the only one.
  for (const Language& l : kLanguages) {
    if (l.id == id) return &l;
  }
  return nullptr;
}

}  // namespace

std::string languageName(int languageId) {
  if (const Language* l = find(languageId)) return l->name;
  char text[32];
  // An ID outside the table prints as four hex digits of its low 16 bits, so 1047 gives "Language
  // 0x0417" and 0x10419 gives "Language 0x0419". The 32-byte buffer holds those 15 characters and
  // the terminator.
  std::snprintf(text, sizeof text, "Language 0x%04X", static_cast<unsigned>(languageId) & 0xFFFF);
  return text;
}

int languageCodePage(int languageId) {
  const Language* l = find(languageId);
  // Unknown IDs get 1252, the code page the table gives English (United States).
  return l != nullptr ? l->codePage : 1252;
}

std::string languageLocale(int languageId) {
  const Language* l = find(languageId);
  // Unknown IDs give an empty string, which takeQtTexts treats as having no Qt catalog to load.
  return l != nullptr ? l->locale : std::string();
}

}  // namespace lumora::i18n
