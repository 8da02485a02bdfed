/*
 * Serves the editor's texts from a language library when a matching one is loaded, and the
 * caller's English text otherwise. Loading drops the previous library, looks for a candidate by
 * the user's language, compares its version with that of the program's file, and only then stores
 * the module and its two entry points. Lookups go through those pointers, so a failed load leaves
 * them null and the English applies.
 */
#include "tools/gammaedit/LanguageTexts.h"

#include "platform/base/FindFile.h"
#include "platform/base/Locale.h"
#include "platform/base/Paths.h"
#include "platform/base/Text.h"
#include "platform/module/Module.h"
#include "platform/module/VersionInfo.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace gammaedit {

namespace {

// The major and minor numbers of a module file's version; false without one.
bool MajorMinor(const std::string& path, plat::DWORD& ms) {
    const std::u16string wide = plat::Utf8ToUtf16(path);
    const plat::DWORD size = plat::GetFileVersionInfoSizeW(wide.c_str(), nullptr);
    if (size == 0) return false;
    std::vector<std::uint8_t> block(size);
    void* value = nullptr;
    plat::UINT length = 0;
    if (!plat::GetFileVersionInfoW(wide.c_str(), 0, size, block.data()) ||
        !plat::VerQueryValueW(block.data(), u"\\", &value, &length) || length < sizeof(plat::VS_FIXEDFILEINFO))
        return false;
    plat::VS_FIXEDFILEINFO fixed;
    std::memcpy(&fixed, value, sizeof fixed);
    ms = fixed.dwFileVersionMS;
    return true;
}

std::string Give(int (*load)(unsigned, char*, int), unsigned id, const char* english) {
    char text[1024];
    const int n = load ? load(id, text, sizeof text) : 0;
    // A loader may report more than fits, as snprintf does, so the length is capped at 1023. Zero,
    // a negative count or a null loader gives the English text.
    return n > 0 ? std::string(text, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof text - 1)) : english;
}

}  // namespace

LanguageTexts::~LanguageTexts() { Release(); }

// The function pointers lead into the library's code, so they are cleared together with the
// module.
void LanguageTexts::Release() {
    if (module_) plat::FreeLibrary(static_cast<plat::HMODULE>(module_));
    module_ = nullptr;
    loadString_ = nullptr;
    loadDialogText_ = nullptr;
}

bool LanguageTexts::LoadResourceDllByLocale(const std::string& folder, const std::string& base,
                                            const std::string& versionFile) {
    Release();
    char language[8];
    // Language 0x0407 becomes "0407"; language + 2 below is then "07".
    std::snprintf(language, sizeof language, "%04X", unsigned{plat::GetUserDefaultLangID()});
    std::string path = plat::JoinPath(folder, base + language + ".DLL");
    plat::HMODULE m = plat::LoadLibraryA(path.c_str());
    if (!m) {
        // "<base>*<last two digits>.DLL", as the loader names such files
        // here: the first the directory search lists.
        const std::string pattern = plat::MapModuleName(base + "*" + (language + 2) + ".DLL");
        const std::vector<plat::FoundFile> found = plat::FindFiles(folder, pattern);
        if (!found.empty()) {
            path = plat::JoinPath(folder, found.front().name);
            m = plat::LoadLibraryA(path.c_str());
        }
    }
    if (!m) return false;
    plat::DWORD own = 0, theirs = 0;
    if (!MajorMinor(plat::JoinPath(folder, versionFile), own) || !MajorMinor(plat::ModuleFileName(m), theirs) ||
        own != theirs) {
        plat::FreeLibrary(m);
        return false;
    }
    module_ = m;
    // A library lacking one export still loads: that pointer is null and its lookups return
    // English.
    loadString_ = reinterpret_cast<int (*)(unsigned, char*, int)>(plat::GetProcAddress(m, "GammaEditLoadString"));
    loadDialogText_ =
        reinterpret_cast<int (*)(unsigned, const char*, char*, int)>(plat::GetProcAddress(m, "GammaEditLoadDialogText"));
    return true;
}

std::string LanguageTexts::String(unsigned id, const char* english) const { return Give(loadString_, id, english); }

std::string LanguageTexts::Dialog(unsigned dialog, const char* english) const {
    char text[1024];
    const int n = loadDialogText_ ? loadDialogText_(dialog, english, text, sizeof text) : 0;
    return n > 0 ? std::string(text, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof text - 1)) : english;
}

}  // namespace gammaedit
