// onxDCmn: the family's common language and region queries, least form. The
// source loads it by name from its own folder ("onxDCmn.dll" -> onxDCmn.so).
//
// onxCmnGetTwLg2LangID (twainLanguage) -> the Windows primary language id of
//   a TWAIN language code (TWLG_*): English 9 for English and for any code
//   not in the table; -1 or 0xFFFF (the user's locale) is decided from the
//   locale environment (LC_ALL, LC_MESSAGES, LANG: "de_DE.UTF-8" -> German 7),
//   English when it is unset, "C" or "POSIX".
// onxCmnIsUSA (languageCode) -> 1 for the US variant, else 0. 0xFFFF asks
//   about the user: 1 when the territory of LC_ALL, LC_PAPER or LANG (the
//   first one set) is "US". TWLG_USA (13) answers 1; any other code 0.
// onxCmnEnumSupportedLanguageCode (codes, capacity, count) -> 1 on success:
//   writes the supported TWAIN language codes, the user's locale (0xFFFF)
//   first, then Danish 0, Dutch 1, English 2, Finnish 4, French 5, German 6,
//   Italian 8, Norwegian 9, Portuguese 10, Spanish 11, Swedish 12, at most
//   capacity of them, and stores how many it wrote in *count. Returns 0
//   (count 0 when count is not null) for a null buffer or a capacity below 1.
// onxCmnGetIPCNameDevice2SrvA (nameOut) -> 1 with the registration
//   service's pipe name in nameOut (room for 260 characters): the default
//   "\\.\pipe\KvrtwMkic_" + the name of the folder that holds this library
//   (the driver folder, which also holds the service program) + "_32", the
//   name the service serves ("\\.\pipe\KvrtwMkic_Kvrvondra_32" when
//   installed). 0 for a null buffer or when the name would not fit.
// onxCmnGetInstallFolderW (buffer) -> 1 with the installation folder of the
//   package in buffer (room for MAX_PATH, 260, wide characters): the folder
//   that holds this library, without a trailing separator; the device-control
//   source lies in its "scanctl" folder. 0 for a null buffer or when the
//   folder would not fit. Ordinal 6.
// onxCmnGetInstallFolderA (buffer) -> as onxCmnGetInstallFolderW in 8-bit
//   characters (UTF-8, room for 260). Ordinal 7.
// onxCmnIsDefaultDocument0409 (twainLanguage) -> 1 when the language uses
//   the English default setting documents ("_0409"): every language but
//   Japanese (TWLG 68); 0 for Japanese. The user's own language (0xFFFF,
//   TWLG_USERLOCALE, or -1) is the language of the user's locale. Ordinal 2.
// onxCmnGetCodePage (twainLanguage) -> the code page of the language's
//   8-bit texts: 932 for Japanese, else 65001 (UTF-8, the system's 8-bit
//   code page here). Ordinal 8.
// onxCmnIsAdministrator () -> 1 when the calling process runs as root. Ordinal 9.
// onxCmnGetModelKey (productName, buffer) -> 1 with the scanner model key
//   in buffer (room for 32): the product name up to the personality that
//   follows " + " ("Korvane SIMSCAN DX110 #2" of "Korvane SIMSCAN DX110 #2
//   + Vondra"), cut to 31 characters. 0 for a null argument. Ordinal 11.
// onxCmnGetSettingFolderA (dsType, buffer) -> 1 with the working-setting
//   folder of the DS type in buffer (room for 260): the user's roaming
//   application-data folder + "/Korvane/Vondra" (TWAIN) or
//   "/Korvane/VondraISIS" (dsType 1, ISIS); 0 for a null buffer or when the
//   folder would not fit. Ordinal 20.
// onxCmnGetCommonSettingFolderA (dsType, buffer) -> 1 with the settings
//   folder shared by every user in buffer (room for 260): the common
//   application-data folder + "/Korvane/Vondra" (TWAIN) or
//   "/Korvane/VondraISIS" (dsType 1); 0 for a null buffer or when the folder
//   would not fit. Ordinal 17.
// onxCmnGetDataFolderA (dsType, buffer) -> 1 with the data folder of the DS
//   type in buffer (room for 260), where the settings GUI keeps the profile
//   operation settings: the same folder as ordinal 17. Ordinal 18.
// onxCmnGetModelTextA (productName, size, isIsis, buffer) -> 1 with the
//   model text shown in window titles in buffer (room for size): the
//   product name, cut to size - 1 characters, for either personality. 0 for
//   a null argument or a size below 1. Ordinal 14.
// onxCmnGetHelpFolderA (mode, buffer) -> 1 with the folder of the help
//   files in buffer (room for 256): the installation folder + "/help" for
//   every mode (bit 0 ISIS personality, bit 1 scanner family 5). 0 for a
//   null buffer or when the folder would not fit. Ordinal 24.
// onxCmnIs64BitTwain () -> 1 in the 64-bit build of the package. Ordinal 26.
// onxCmnGetSharedFolderAcl () -> the access-control list for folders that
//   every user shares (read, write and enter for all), in local memory the
//   caller frees with LocalFree; null when out of memory. Ordinal 10.
#pragma once

#include <cstdint>

#define ONXDCMN_API extern "C" __attribute__((visibility("default")))

ONXDCMN_API std::uint16_t onxCmnGetTwLg2LangID(int twainLanguage);
ONXDCMN_API int onxCmnIsUSA(std::uint16_t languageCode);
ONXDCMN_API int onxCmnEnumSupportedLanguageCode(std::uint16_t* codes, int capacity, int* count);
ONXDCMN_API int onxCmnGetIPCNameDevice2SrvA(char* nameOut);
ONXDCMN_API int onxCmnGetInstallFolderW(char16_t* buffer);
ONXDCMN_API int onxCmnGetInstallFolderA(char* buffer);
ONXDCMN_API int onxCmnIsDefaultDocument0409(int twainLanguage);
ONXDCMN_API int onxCmnGetCodePage(int twainLanguage);
ONXDCMN_API int onxCmnIsAdministrator();
ONXDCMN_API int onxCmnGetModelKey(const char* productName, char* buffer);
ONXDCMN_API int onxCmnGetSettingFolderA(int dsType, char* buffer);
ONXDCMN_API int onxCmnGetCommonSettingFolderA(int dsType, char* buffer);
ONXDCMN_API int onxCmnGetDataFolderA(int dsType, char* buffer);
ONXDCMN_API int onxCmnGetModelTextA(const char* productName, int size, int isIsis, char* buffer);
ONXDCMN_API int onxCmnGetHelpFolderA(int mode, char* buffer);
ONXDCMN_API int onxCmnIs64BitTwain();
ONXDCMN_API void* onxCmnGetSharedFolderAcl();

// The ordinals callers bind by number.
inline constexpr std::uint16_t kOnxDCmnOrdinalInstallFolderW = 6;
inline constexpr std::uint16_t kOnxDCmnOrdinalDefaultDocument0409 = 2;
inline constexpr std::uint16_t kOnxDCmnOrdinalInstallFolderA = 7;
inline constexpr std::uint16_t kOnxDCmnOrdinalCodePage = 8;
inline constexpr std::uint16_t kOnxDCmnOrdinalIsAdministrator = 9;
inline constexpr std::uint16_t kOnxDCmnOrdinalModelKey = 11;
inline constexpr std::uint16_t kOnxDCmnOrdinalSettingFolderA = 20;
inline constexpr std::uint16_t kOnxDCmnOrdinalCommonSettingFolderA = 17;
inline constexpr std::uint16_t kOnxDCmnOrdinalDataFolderA = 18;
inline constexpr std::uint16_t kOnxDCmnOrdinalTwLg2LangID = 1;
inline constexpr std::uint16_t kOnxDCmnOrdinalModelText = 14;
inline constexpr std::uint16_t kOnxDCmnOrdinalHelpFolderA = 24;
inline constexpr std::uint16_t kOnxDCmnOrdinalIs64BitTwain = 26;
inline constexpr std::uint16_t kOnxDCmnOrdinalSharedFolderAcl = 10;

using PFN_onxCmnGetTwLg2LangID = std::uint16_t (*)(int);
using PFN_onxCmnIsUSA = int (*)(std::uint16_t);
using PFN_onxCmnEnumSupportedLanguageCode = int (*)(std::uint16_t*, int, int*);
using PFN_onxCmnGetIPCNameDevice2SrvA = int (*)(char*);
using PFN_onxCmnGetInstallFolderW = int (*)(char16_t*);
using PFN_onxCmnGetInstallFolderA = int (*)(char*);
using PFN_onxCmnIsDefaultDocument0409 = int (*)(int);
using PFN_onxCmnGetCodePage = int (*)(int);
using PFN_onxCmnIsAdministrator = int (*)();
using PFN_onxCmnGetModelKey = int (*)(const char*, char*);
using PFN_onxCmnGetSettingFolderA = int (*)(int, char*);
using PFN_onxCmnGetModelTextA = int (*)(const char*, int, int, char*);
using PFN_onxCmnGetHelpFolderA = int (*)(int, char*);
using PFN_onxCmnIs64BitTwain = int (*)();
using PFN_onxCmnGetSharedFolderAcl = void* (*)();
