// CScanSetting: the numbered scan-setting profiles of the source, exported
// to the settings GUI. Each profile is a setting document in the settings
// folder of the DS type; the id map "Id.bin" beside them records which ids
// are in use and which one was made current last, "SettingInfo.ini" the
// profile names. Id 0 is the working setting ("Current Setting") of the
// connected scanner, kept in a file of its own per model and instance.
// Every member returns a Win32 error code (0 success); a store that could
// not be opened answers every call with the error construction met.
#pragma once

#include "source/core/TwsourceApi.h"

#include <cstdint>
#include <string>

#include <vector>

class CTWAINDS_Vondra;

// One record of an enumeration buffer; the names follow the records in the
// same block (char16_t for EnumW, 8-bit text of the language for EnumA).
struct SettingEnumRecord {
    char head[4];      // "SEH1"
    uint32_t id;
    uint32_t current;  // 1 for the object's current id
    const void* name;
    char tail[4];      // "SET1"
};

class TWSOURCE_API CScanSetting {
public:
    // flags bit 0: the caller may change shared data even without
    // administrator rights.
    CScanSetting(CTWAINDS_Vondra* source, uint16_t language, uint32_t flags);
    ~CScanSetting();
    CScanSetting(const CScanSetting&) = delete;
    CScanSetting& operator=(const CScanSetting&) = delete;

    // Saves the source's settings under id (0, an id, or 0xFFFFFFFF for the
    // lowest free one) with a name (not stored for id 0).
    uint32_t SaveW(uint32_t id, const char16_t* name, uint32_t reserved);
    uint32_t SaveA(uint32_t id, const char* name, uint32_t reserved);
    // The profiles, id 0 first: a block of SettingEnumRecord and names that
    // the caller frees with plat::GlobalFree (LocalFree); level must be 1.
    uint32_t EnumW(uint32_t level, void** buffer, uint32_t* count);
    uint32_t EnumA(uint32_t level, void** buffer, uint32_t* count);
    uint32_t GetCurrentID(uint32_t* id);
    // Makes an id in use current (shared with other processes when permitted).
    uint32_t SetCurrentID(uint32_t id);
    // The highest id the id map can hold; a null pointer returns 0.
    uint32_t GetMaxID(uint32_t* id);
    // Applies the profile's document; the working setting falls back to the
    // default document before its first save.
    uint32_t Load(uint32_t id);
    uint32_t Delete(uint32_t id);

    struct IdMap;

private:
    uint32_t EnumWide(void** buffer, uint32_t* count);
    uint32_t LoadDefault();
    std::string DocumentPath(uint32_t id) const;

    uint16_t m_Language;
    CTWAINDS_Vondra* m_Source;
    IdMap* m_IdMap;
    uint32_t m_Permitted;
    uint32_t m_OpenError;
    std::string m_SettingsFolder;
    std::string m_WorkingFolder;
};

// The profile ids of the source's store in enumeration order, profile 0
// first; {0} alone when the store cannot be read.
std::vector<uint32_t> ScanSettingProfileIds(CTWAINDS_Vondra* source);
