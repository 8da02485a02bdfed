// The GUI's calls into the family's common library onxDCmn, by ordinal. The
// library is loaded from the GUI's own folder on first use and kept; every
// call fails (false, or the stated default) when it or its entry is missing.
#pragma once

#include <cstdint>
#include <string>

namespace twsourcegui::common {

bool InstallFolder(std::string* folder);         // ordinal 7
uint16_t LanguageNumber(uint16_t twainLanguage);  // ordinal 1; 9 (English) when missing
// The code page of the 8-bit texts of a TWAIN language (ordinal 8); 0 when missing.
int CodePage(uint16_t twainLanguage);
// The model text of a product name for the window title (ordinal 14): 1 on success.
int ModelText(const char* productName, int size, bool isis, char* buffer);
bool HelpFolder(int mode, std::string* folder);  // ordinal 24
bool Is64BitTwain();                             // ordinal 26
// True when the TWAIN language takes the English ("_0409") defaults
// (ordinal 2); false when missing.
bool RulerUnitsDefault(uint16_t twainLanguage);
// Whether the user has administrator rights (ordinal 9); false when missing.
bool IsAdministrator();
// The model key of a product name (ordinal 11); false when missing.
bool ModelKey(const char* productName, char buffer[32]);
bool CommonSettingFolder(int dsType, std::string* folder);  // ordinal 17
bool DataFolder(int dsType, std::string* folder);           // ordinal 18
bool UserSettingFolder(int dsType, std::string* folder);    // ordinal 20
// The access-control list for folders every user shares (ordinal 10): the
// caller frees it with plat::LocalFree; null when missing.
void* SharedFolderAcl();

}  // namespace twsourcegui::common
