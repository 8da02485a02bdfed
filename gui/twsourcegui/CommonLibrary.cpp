#include "gui/twsourcegui/CommonLibrary.h"

#include "platform/module/Module.h"

#include <mutex>

namespace twsourcegui::common {
namespace {

void* Entry(uint16_t ordinal) {
    static plat::HMODULE module = nullptr;
    static std::once_flag once;
    std::call_once(once, [] { module = plat::LoadLibraryExA("onxDCmn.dll", nullptr, plat::LOAD_WITH_ALTERED_SEARCH_PATH); });
    if (!module) return nullptr;
    return reinterpret_cast<void*>(plat::GetProcAddress(module, plat::MAKEINTRESOURCEA(ordinal)));
}

bool Folder(uint16_t ordinal, int mode, bool withMode, std::string* folder) {
    char buffer[260] = {};
    int ok = 0;
    if (withMode) {
        if (auto fn = reinterpret_cast<int (*)(int, char*)>(Entry(ordinal))) ok = fn(mode, buffer);
    } else {
        if (auto fn = reinterpret_cast<int (*)(char*)>(Entry(ordinal))) ok = fn(buffer);
    }
    if (!ok) return false;
    *folder = buffer;
    return true;
}

}  // namespace

bool InstallFolder(std::string* folder) { return Folder(7, 0, false, folder); }

uint16_t LanguageNumber(uint16_t twainLanguage) {
    auto fn = reinterpret_cast<uint16_t (*)(int)>(Entry(1));
    return fn ? fn(twainLanguage) : 9;
}

int CodePage(uint16_t twainLanguage) {
    auto fn = reinterpret_cast<int (*)(int)>(Entry(8));
    return fn ? fn(twainLanguage) : 0;
}

int ModelText(const char* productName, int size, bool isis, char* buffer) {
    auto fn = reinterpret_cast<int (*)(const char*, int, int, char*)>(Entry(14));
    return fn ? fn(productName, size, isis ? 1 : 0, buffer) : 0;
}

bool HelpFolder(int mode, std::string* folder) { return Folder(24, mode, true, folder); }

bool Is64BitTwain() {
    auto fn = reinterpret_cast<int (*)()>(Entry(26));
    return fn && fn() == 1;
}

bool RulerUnitsDefault(uint16_t twainLanguage) {
    auto fn = reinterpret_cast<int (*)(int)>(Entry(2));
    return fn && fn(twainLanguage) != 0;
}

void* SharedFolderAcl() {
    auto fn = reinterpret_cast<void* (*)()>(Entry(10));
    return fn ? fn() : nullptr;
}

bool IsAdministrator() {
    auto fn = reinterpret_cast<int (*)()>(Entry(9));
    return fn && fn() != 0;
}

bool ModelKey(const char* productName, char buffer[32]) {
    auto fn = reinterpret_cast<int (*)(const char*, char*)>(Entry(11));
    return fn && fn(productName, buffer) != 0;
}

bool CommonSettingFolder(int dsType, std::string* folder) { return Folder(17, dsType, true, folder); }
bool DataFolder(int dsType, std::string* folder) { return Folder(18, dsType, true, folder); }
bool UserSettingFolder(int dsType, std::string* folder) { return Folder(20, dsType, true, folder); }

}  // namespace twsourcegui::common
