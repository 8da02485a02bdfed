// The family's language and region queries, least form (see onxDCmn.h).
#include "platform/outside/onxDCmn/onxDCmn.h"

#include "platform/base/Locale.h"
#include "platform/base/Paths.h"
#include "platform/base/Security.h"
#include "platform/base/Text.h"
#include "platform/base/Types.h"
#include "platform/module/Module.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr std::uint16_t kUserLocale = 0xFFFF;
constexpr std::uint16_t kLangEnglish = 0x09;
constexpr std::uint16_t kLangJapanese = 0x11;

struct Language {
    int twain;             // TWLG_* code
    std::uint16_t langId;  // Windows primary language id
};

// TWAIN language codes and their primary language ids. Arabic is mapped so
// that right-to-left boxes can be asked for.
constexpr Language kLanguages[] = {
    {0, 0x06},   // Danish
    {1, 0x13},   // Dutch
    {2, 0x09},   // English
    {3, 0x0C},   // French (Canada)
    {4, 0x0B},   // Finnish
    {5, 0x0C},   // French
    {6, 0x07},   // German
    {7, 0x0F},   // Icelandic
    {8, 0x10},   // Italian
    {9, 0x14},   // Norwegian
    {10, 0x16},  // Portuguese
    {11, 0x0A},  // Spanish
    {12, 0x1D},  // Swedish
    {13, 0x09},  // English (USA)
    {16, 0x01},  // Arabic
};

constexpr std::uint16_t kSupported[] = {kUserLocale, 0, 1, 2, 4, 5, 6, 8, 9, 10, 11, 12};

// The first set one of the named locale variables.
std::string LocaleOf(const char* const* names) {
    for (; *names; ++names) {
        const char* v = std::getenv(*names);
        if (v && *v) return v;
    }
    return {};
}

// The user's primary language when it is one of the table's, else English.
std::uint16_t UserLanguageId() {
    const std::uint16_t primary = plat::PRIMARYLANGID(plat::GetUserDefaultLangID());
    for (const auto& l : kLanguages)
        if (l.langId == primary) return primary;
    return kLangEnglish;
}

}  // namespace

ONXDCMN_API std::uint16_t onxCmnGetTwLg2LangID(int twainLanguage) {
    if (twainLanguage == -1 || twainLanguage == kUserLocale) return UserLanguageId();
    for (const auto& l : kLanguages)
        if (l.twain == twainLanguage) return l.langId;
    return kLangEnglish;
}

ONXDCMN_API int onxCmnIsUSA(std::uint16_t languageCode) {
    if (languageCode == kUserLocale) {
        static const char* const names[] = {"LC_ALL", "LC_PAPER", "LANG", nullptr};
        std::string locale = LocaleOf(names);
        size_t us = locale.find('_');
        if (us == std::string::npos) return 0;
        return locale.compare(us + 1, 2, "US") == 0 && (locale.size() == us + 3 || locale[us + 3] == '.' ||
                                                         locale[us + 3] == '@')
                   ? 1
                   : 0;
    }
    return languageCode == 13 ? 1 : 0;
}

ONXDCMN_API int onxCmnEnumSupportedLanguageCode(std::uint16_t* codes, int capacity, int* count) {
    if (count) *count = 0;
    if (!codes || capacity < 1) return 0;
    int n = 0;
    for (std::uint16_t code : kSupported) {
        if (n == capacity) break;
        codes[n++] = code;
    }
    if (count) *count = n;
    return 1;
}

ONXDCMN_API int onxCmnGetIPCNameDevice2SrvA(char* nameOut) {
    constexpr std::size_t kNameSize = 260;
    if (!nameOut) return 0;
    // The service and this library both lie in the driver folder.
    const std::string name = "\\\\.\\pipe\\KvrtwMkic_" + plat::BaseName(plat::ThisModuleFolder()) + "_32";
    if (name.size() >= kNameSize) return 0;
    std::memcpy(nameOut, name.c_str(), name.size() + 1);
    return 1;
}

ONXDCMN_API int onxCmnGetInstallFolderW(char16_t* buffer) {
    if (!buffer) return 0;
    const std::u16string folder = plat::Utf8ToUtf16(plat::ThisModuleFolder());
    if (folder.empty() || folder.size() >= plat::MAX_PATH) return 0;
    std::memcpy(buffer, folder.c_str(), (folder.size() + 1) * sizeof(char16_t));
    return 1;
}

namespace {
constexpr int kTwainJapanese = 68;

int CopyOut(const std::string& text, char* buffer, std::size_t room) {
    if (!buffer || text.empty() || text.size() >= room) return 0;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return 1;
}
}  // namespace

ONXDCMN_API int onxCmnGetInstallFolderA(char* buffer) {
    return CopyOut(plat::ThisModuleFolder(), buffer, plat::MAX_PATH);
}

// The program folder of the data sources (where their help files lie): this
// library's folder for both kinds (0 TWAIN, 1 ISIS). 1, or 0 when it does
// not fit the 260-byte buffer.
ONXDCMN_API int onxCmnGetVondraProgramFilesFolderA(char* buffer, int) {
    return CopyOut(plat::ThisModuleFolder(), buffer, plat::MAX_PATH);
}

ONXDCMN_API int onxCmnIsDefaultDocument0409(int twainLanguage) {
    // The user's own language (the source's default CAP_LANGUAGE) is that of
    // the user's locale.
    if (twainLanguage == -1 || twainLanguage == kUserLocale)
        return plat::PRIMARYLANGID(plat::GetUserDefaultLangID()) == kLangJapanese ? 0 : 1;
    return twainLanguage == kTwainJapanese ? 0 : 1;
}

ONXDCMN_API int onxCmnGetCodePage(int twainLanguage) { return twainLanguage == kTwainJapanese ? 932 : 65001; }

ONXDCMN_API int onxCmnIsAdministrator() { return ::geteuid() == 0 ? 1 : 0; }

ONXDCMN_API int onxCmnGetModelKey(const char* productName, char* buffer) {
    if (!productName || !buffer) return 0;
    // The personality the name ends with (" + Vondra") names no model, and it
    // follows an instance suffix (" #2"), which the callers cut off: without
    // it every instance of a model has the key of the first.
    std::string key(productName, ::strnlen(productName, 33));
    key = key.substr(0, key.find(" + "));
    key.resize(std::min<std::size_t>(key.size(), 31));
    std::memcpy(buffer, key.c_str(), key.size() + 1);
    return 1;
}

ONXDCMN_API int onxCmnGetSettingFolderA(int dsType, char* buffer) {
    const std::string folder = plat::JoinPath(plat::GetSpecialFolder(plat::SpecialFolder::RoamingAppData),
                                              dsType == 1 ? "Korvane/VondraISIS" : "Korvane/Vondra");
    return CopyOut(folder, buffer, plat::MAX_PATH);
}

ONXDCMN_API int onxCmnGetCommonSettingFolderA(int dsType, char* buffer) {
    const std::string folder = plat::JoinPath(plat::GetSpecialFolder(plat::SpecialFolder::CommonAppData),
                                              dsType == 1 ? "Korvane/VondraISIS" : "Korvane/Vondra");
    return CopyOut(folder, buffer, plat::MAX_PATH);
}

ONXDCMN_API int onxCmnGetDataFolderA(int dsType, char* buffer) { return onxCmnGetCommonSettingFolderA(dsType, buffer); }

ONXDCMN_API int onxCmnGetModelTextA(const char* productName, int size, int, char* buffer) {
    if (!productName || !buffer || size < 1) return 0;
    const std::size_t n = ::strnlen(productName, static_cast<std::size_t>(size) - 1);
    std::memcpy(buffer, productName, n);
    buffer[n] = '\0';
    return 1;
}

ONXDCMN_API int onxCmnGetHelpFolderA(int, char* buffer) {
    return CopyOut(plat::JoinPath(plat::ThisModuleFolder(), "help"), buffer, 256);
}

ONXDCMN_API int onxCmnIs64BitTwain() { return sizeof(void*) == 8 ? 1 : 0; }

ONXDCMN_API void* onxCmnGetSharedFolderAcl() {
    auto* acl = static_cast<plat::ACL*>(plat::LocalAlloc(plat::LMEM_ZEROINIT, sizeof(plat::ACL)));
    if (acl) acl->mode = 0777;
    return acl;
}

KORVANE_MODULE_ORDINALS({kOnxDCmnOrdinalInstallFolderW, "onxCmnGetInstallFolderW"},
                        {kOnxDCmnOrdinalDefaultDocument0409, "onxCmnIsDefaultDocument0409"},
                        {kOnxDCmnOrdinalInstallFolderA, "onxCmnGetInstallFolderA"},
                        {kOnxDCmnOrdinalCodePage, "onxCmnGetCodePage"},
                        {kOnxDCmnOrdinalIsAdministrator, "onxCmnIsAdministrator"},
                        {kOnxDCmnOrdinalModelKey, "onxCmnGetModelKey"},
                        {kOnxDCmnOrdinalSettingFolderA, "onxCmnGetSettingFolderA"},
                        {kOnxDCmnOrdinalCommonSettingFolderA, "onxCmnGetCommonSettingFolderA"},
                        {kOnxDCmnOrdinalDataFolderA, "onxCmnGetDataFolderA"},
                        {kOnxDCmnOrdinalTwLg2LangID, "onxCmnGetTwLg2LangID"},
                        {kOnxDCmnOrdinalModelText, "onxCmnGetModelTextA"},
                        {kOnxDCmnOrdinalHelpFolderA, "onxCmnGetHelpFolderA"},
                        {kOnxDCmnOrdinalIs64BitTwain, "onxCmnIs64BitTwain"},
                        {kOnxDCmnOrdinalSharedFolderAcl, "onxCmnGetSharedFolderAcl"});
