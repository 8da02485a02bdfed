// The calls of the setting documents and profiles into the family's common
// library onxDCmn, bound by ordinal while one object lives. Every call
// fails when the library or its entry cannot be found.
#pragma once

#include <cstdint>
#include <string>

class CTWAINDS_Vondra;

namespace twsource::settings {

class CommonLibrary {
public:
    explicit CommonLibrary(CTWAINDS_Vondra* source);
    ~CommonLibrary();
    CommonLibrary(const CommonLibrary&) = delete;
    CommonLibrary& operator=(const CommonLibrary&) = delete;

    // The installation folder (ordinal 7).
    bool InstallFolder(std::string* folder);
    // Whether the language uses the "_0409" default documents (ordinal 2).
    bool UsesDocument0409(uint16_t language);
    // The code page of the language's 8-bit texts (ordinal 8); 0 on failure.
    int CodePage(uint16_t language);
    // Whether the current user is an administrator (ordinal 9).
    bool IsAdministrator();
    // The scanner model key of a product name (ordinal 11).
    bool ModelKey(const char* productName, std::string* key);
    // The working-setting folder of a DS type (ordinal 20).
    bool SettingFolder(int dsType, std::string* folder);

private:
    void* Entry(uint16_t ordinal);
    void* m_Module = nullptr;
};

// The source's CAP_LANGUAGE as a TWAIN language code; fallback when it
// cannot be read.
uint16_t SourceLanguage(CTWAINDS_Vondra* source, uint16_t fallback);

}  // namespace twsource::settings
