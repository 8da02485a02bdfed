// The profile store of the source (scan-setting profiles).
//
// Minimal form: the store of XML setting files arrives with the profile
// work; until then every operation answers ERROR_CALL_NOT_IMPLEMENTED (120)
// and writes nothing, so callers keep their own defaults.
#pragma once

#include "source/core/TwsourceApi.h"

#include <cstdint>

class CTWAINDS_Vondra;

class TWSOURCE_API CScanSetting {
public:
    CScanSetting(CTWAINDS_Vondra* source, uint16_t language, uint32_t flags);
    ~CScanSetting();
    CScanSetting(const CScanSetting&) = delete;
    CScanSetting& operator=(const CScanSetting&) = delete;

    uint32_t GetCurrentID(uint32_t* id);
    uint32_t SetCurrentID(uint32_t id);
    uint32_t Load(uint32_t id);
    uint32_t GetMaxID(uint32_t* id);

private:
    CTWAINDS_Vondra* m_Source;
    uint32_t m_OpenError;
};
