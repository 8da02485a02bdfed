// The editor's texts: its own English ones, or those of a language resource
// library chosen by the user's locale. A library exports
//   int GammaEditLoadString(unsigned id, char* buffer, int size)
//   int GammaEditLoadDialogText(unsigned dialog, const char* english, char* buffer, int size)
// which copy a UTF-8 text and return its length (0: the library has none).
#pragma once

#include <string>

namespace gammaedit {

class LanguageTexts {
public:
    LanguageTexts() = default;
    ~LanguageTexts();
    LanguageTexts(const LanguageTexts&) = delete;
    LanguageTexts& operator=(const LanguageTexts&) = delete;

    // LoadResourceDllByLocale: "<base><language>.DLL" from the folder (the
    // language as four hexadecimal digits, e.g. 0411), else the first
    // "<base>*<its last two digits>.DLL" there; kept only when its file
    // version has the major and minor numbers of the version file's. False
    // when none is kept (the program's own texts apply).
    bool LoadResourceDllByLocale(const std::string& folder, const std::string& base, const std::string& versionFile);
    bool Loaded() const { return module_ != nullptr; }

    // A string of the string table, or a text of a dialog, in the library's
    // words when it has them.
    std::string String(unsigned id, const char* english) const;
    std::string Dialog(unsigned dialog, const char* english) const;

private:
    void Release();
    void* module_ = nullptr;
    int (*loadString_)(unsigned, char*, int) = nullptr;
    int (*loadDialogText_)(unsigned, const char*, char*, int) = nullptr;
};

}  // namespace gammaedit
