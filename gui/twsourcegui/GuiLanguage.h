// The settings GUI's language: the four-character code of a language
// number, the three translation catalogues, the English flag, rich text and
// the stored path of the data-source module.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gui/twsourcegui/TwsourceGui.h"
#include <string>

class QString;
class QWidget;

namespace twsourcegui {

// "0409" for English and every number without a catalogue of its own; only
// the low 16 bits are compared.
TWSOURCEGUI_API std::string LanguageCode(uint32_t number);

// Installs the catalogues "qeldriver_", "QtLib_" and "ToolTip_" of the user's
// language from the installation's "trans" folder.
TWSOURCEGUI_API void InitGuiLanguage();
// The same from a given folder for a given language number: each catalogue
// in the language's code, else in "0409", else not installed. Sets the
// English flag. Returns how many catalogues were installed.
TWSOURCEGUI_API int InstallCatalogues(const std::string& folder, uint32_t number);

// True when the user's language is English (number 9).
TWSOURCEGUI_API bool IsEnglish();

// "<qt/>" + text: shown by the toolkit as rich text.
TWSOURCEGUI_API QString ToRichText(const QString& text);
// With the English flag set, the widget shows and reads numbers the English way.
TWSOURCEGUI_API void ApplyEnglishLocale(QWidget* widget);

// The path of the data-source module (installation folder + "/twsource.dll"),
// kept for the version page; empty until stored.
TWSOURCEGUI_API void StoreModuleText(const std::string& installFolder);
TWSOURCEGUI_API void GetStoredModuleText(char* buffer, size_t size);

// The fixed texts of the about page in the ISIS personality: the
// compatibility notice and the five-line legal notice of the standard's
// owner. Made when the library is loaded.
TWSOURCEGUI_API const char* IsisCompatibilityNotice();
TWSOURCEGUI_API const char* IsisLegalNotice();

}  // namespace twsourcegui
