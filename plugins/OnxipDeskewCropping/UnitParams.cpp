/*
 * Reads unit, device and page settings through the pipeline core and returns plain values. The
 * readers start from zeroed storage, and none passes the core's status on to its caller.
 */
#include "plugins/OnxipDeskewCropping/UnitParams.h"

#include "pipeline/include/OnxipCommon.h"

#include <cstring>

namespace onxdc {

int32_t ReadUnitParam(uint32_t pl, uint32_t id, const OnxipIpunitExtInfo* ext) {
    OnxipParamEntry entry{};
    // Bits 12 to 23 of the id select the unit code: 0x12345 gives 0x012.
    OnxipCommonGetIpunitParam(pl, (id >> 12) & 0xFFF, id, &entry, ext);
    return entry.value;
}

void ReadModelText(uint32_t pl, const OnxipIpunitExtInfo* ext, char (&text)[kModelTextSize]) {
    struct {
        uint32_t size;
        char text[36];
    } record{};
    static_assert(sizeof record == 40);
    record.size = sizeof record;
    OnxipParamEntry entry{};
    entry.data = &record;
    OnxipCommonGetIpunitParam(pl, ONXIP_PIPELINE_IP_CODE, ONXIP_PARAM_SCANNER_NAME, &entry, ext);
    std::memcpy(text, record.text, sizeof record.text);
    // The 36 copied bytes may lack a terminator, so one is added at index 36.
    text[sizeof record.text] = '\0';
}

int32_t ReadDevParam(const char* model, int32_t index) {
    int32_t value = 0;
    OnxipCommonGetDevParam(model, index, &value);
    return value;
}

int32_t ReadPageParam(uint32_t page, uint32_t id) {
    int32_t value = 0;
    // A failed read returns 0, which callers cannot tell from a stored 0.
    if (OnxipCommonGetPageParamInt32(page, id, &value) != ONXIP_OK) return 0;
    return value;
}

uint32_t StreamOf(const OnxipIpunitExtInfo* ext) {
    // Streams 1 and 2 pass; a null ext, a negative number or 3 gives 0.
    return ext && ext->stream > 0 && ext->stream <= 2 ? static_cast<uint32_t>(ext->stream) : 0;
}

}  // namespace onxdc
