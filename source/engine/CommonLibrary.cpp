// Calls into onxDCmn by ordinal.
#include "source/engine/CommonLibrary.h"

#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/ConditionCode.h"

#include "platform/base/Types.h"
#include "platform/module/Module.h"

namespace twsource::settings {

namespace {
constexpr uint16_t kDocument0409 = 2;
constexpr uint16_t kInstallFolderA = 7;
constexpr uint16_t kCodePage = 8;
constexpr uint16_t kIsAdministrator = 9;
constexpr uint16_t kModelKey = 11;
constexpr uint16_t kSettingFolderA = 20;
constexpr size_t kPathRoom = 260;
}  // namespace

CommonLibrary::CommonLibrary(CTWAINDS_Vondra* source) {
    // A failed load puts the handle back to null, and a null source leaves it at its initial null.
    // Either way the object stays usable: Entry then finds nothing and every call reports failure.
    if (source && !source->loadCommonDll(&m_Module)) m_Module = nullptr;
}

CommonLibrary::~CommonLibrary() {
    // The module is held from construction to here. Entry pointers are looked up anew in each call
    // and not kept, so none is used after this release. Copying is deleted because two objects
    // would free the same handle.
    if (m_Module) plat::FreeLibrary(static_cast<plat::HMODULE>(m_Module));
}

void* CommonLibrary::Entry(uint16_t ordinal) {
    if (!m_Module) return nullptr;
    // MAKEINTRESOURCEA packs the ordinal into the pointer argument, which GetProcAddress then
    // takes as a number instead of a name. The result has no type: each caller casts it to the
    // signature of its own ordinal, and the compiler cannot check that the two agree.
    return reinterpret_cast<void*>(
        plat::GetProcAddress(static_cast<plat::HMODULE>(m_Module), plat::MAKEINTRESOURCEA(ordinal)));
}

bool CommonLibrary::InstallFolder(std::string* folder) {
    auto fn = reinterpret_cast<int (*)(char*)>(Entry(kInstallFolderA));
    char buffer[kPathRoom] = {};
    // On failure the caller's string keeps its old content, as in ModelKey and SettingFolder.
    if (!fn || !fn(buffer)) return false;
    *folder = buffer;
    return true;
}

bool CommonLibrary::UsesDocument0409(uint16_t language) {
    auto fn = reinterpret_cast<int (*)(int)>(Entry(kDocument0409));
    return fn && fn(language) != 0;
}

int CommonLibrary::CodePage(uint16_t language) {
    auto fn = reinterpret_cast<int (*)(int)>(Entry(kCodePage));
    return fn ? fn(language) : 0;
}

bool CommonLibrary::IsAdministrator() {
    auto fn = reinterpret_cast<int (*)()>(Entry(kIsAdministrator));
    return fn && fn() != 0;
}

bool CommonLibrary::ModelKey(const char* productName, std::string* key) {
    auto fn = reinterpret_cast<int (*)(const char*, char*)>(Entry(kModelKey));
    char buffer[32] = {};
    if (!fn || !fn(productName, buffer)) return false;
    *key = buffer;
    return true;
}

bool CommonLibrary::SettingFolder(int dsType, std::string* folder) {
    auto fn = reinterpret_cast<int (*)(int, char*)>(Entry(kSettingFolderA));
    char buffer[kPathRoom] = {};
    if (!fn || !fn(dsType, buffer)) return false;
    *folder = buffer;
    return true;
}

uint16_t SourceLanguage(CTWAINDS_Vondra* source, uint16_t fallback) {
    // The read below may change the condition code, so the code is saved here and put back
    // afterwards. A caller's pending code survives even when the language cannot be read.
    const short saved = twsource::getConditionCode();
    uint32_t value = fallback;
    if (!source || !source->getCurrentCapValue(CAP_LANGUAGE, CALLMODE_GUI, &value)) value = fallback;
    twsource::setConditionCode(saved);
    return static_cast<uint16_t>(value);
}

}  // namespace twsource::settings
