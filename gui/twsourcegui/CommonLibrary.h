// The GUI's calls into the family's common library onxDCmn, by ordinal. The
// library is loaded from the GUI's own folder on first use and kept; every
// call fails (false, or the stated default) when it or its entry is missing.
#pragma once

#include <cstdint>
#include <string>

namespace twsourcegui::common {

bool InstallFolder(std::string* folder);         // ordinal 7
uint16_t LanguageNumber(uint16_t twainLanguage);  // ordinal 1; 9 (English) when missing
// The model text of a product name for the window title (ordinal 14): 1 on success.
int ModelText(const char* productName, int size, bool isis, char* buffer);
bool HelpFolder(int mode, std::string* folder);  // ordinal 24
bool Is64BitTwain();                             // ordinal 26
bool RulerUnitsDefault(uint32_t languageId);      // ordinal 2; false when missing
bool CommonSettingFolder(int dsType, std::string* folder);  // ordinal 17
bool DataFolder(int dsType, std::string* folder);           // ordinal 18
bool UserSettingFolder(int dsType, std::string* folder);    // ordinal 20

}  // namespace twsourcegui::common
