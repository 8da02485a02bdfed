// Shared pieces of the capability-to-parameter setters: the error triple of
// one setter call and the unit-parameter writes through the bound core.
#pragma once

#include "source/caps/CapabilityContainerHelpers.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/engine/PipelineBinding.h"

#include <cstdint>

namespace setter_support {

// The error triple of one setter call; locations are 0x70000 + a site number.
struct Err {
    uint32_t* cls;
    uint32_t* code;
    uint32_t* loc;
    bool Fail(uint32_t c, uint32_t k, uint32_t where) const {
        if (cls) *cls = c;
        if (code) *code = k;
        if (loc) *loc = 0x70000 + where;
        return false;
    }
    // Class 8 with the source's condition code (a missing capability).
    bool Missing(uint32_t where) const {
        return Fail(8, 0x10000u | static_cast<uint16_t>(CTWAINDS_Vondra::getConditionCode()), where);
    }
};

// One numeric unit parameter (ip code = id >> 12); class 1 on refusal.
inline bool Num(const Err& e, uint32_t pl, uint32_t id, int32_t value, uint32_t where, int32_t count = 0) {
    OnxipParamNum p{};
    p.size = sizeof p;
    p.value = value;
    p.kind = count;
    const OnxipEntryTable& api = OnxipEntries();
    const int32_t rc = api.SetParamNum ? api.SetParamNum(pl, id >> 12, id, &p) : ONXIP_ERR_NOT_STARTED;
    return rc == ONXIP_OK || e.Fail(1, static_cast<uint32_t>(rc), where);
}

// One structure unit parameter; the result code (0 success).
inline int32_t StructRc(uint32_t pl, uint32_t id, const void* block) {
    const OnxipEntryTable& api = OnxipEntries();
    return api.SetParamStruct ? api.SetParamStruct(pl, id >> 12, id, block) : ONXIP_ERR_NOT_STARTED;
}

inline bool Struct(const Err& e, uint32_t pl, uint32_t id, const void* block, uint32_t where) {
    const int32_t rc = StructRc(pl, id, block);
    return rc == ONXIP_OK || e.Fail(1, static_cast<uint32_t>(rc), where);
}

// A length of the source (1/1200 inch) in thousandths of a centimetre:
// centimetres + 0.0005, times 1000, truncated.
inline int32_t LengthToPipeline(float length1200) {
    return static_cast<int32_t>((ConvertUnits(length1200, UNITS_1200DPI, TWUN_CENTIMETERS, 1200.0f) + 0.0005f) * 1000.0f);
}

}  // namespace setter_support
