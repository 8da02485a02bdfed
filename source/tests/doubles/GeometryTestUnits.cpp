// Test plug-in of the engine's tests: the units and unit parameters that
// the geometry, detection, recognition and endorsing setters address,
// declared with wide ranges so that every value the setters compute is
// accepted and can be read back through the core's API. The units do
// nothing to pages, except that "Deskew-Crop" does what the carrier-sheet
// unit does with every page: it calls the host's page-event callback of the
// 0x2016 block, when one is set; and "Split-Page" fills the page the core
// queued behind a page marked for splitting with a copy of the page's images
// and releases it, so that both halves of the sheet reach the host.
#include "pipeline/include/OnxipCommon.h"
#include "pipeline/include/OnxipRecords.h"

#include <cstring>
#include <initializer_list>

#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

int32_t Process(uint32_t, uint32_t, const OnxipIpunitEntry*, const OnxipIpunitExtInfo*) { return 0; }

int32_t CarrierProcess(uint32_t pl, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo* ext) {
    struct {
        uint32_t size, mode, length, width;
        int32_t (*callback)(uint32_t pl, uint32_t page);
        uint8_t zero[16];
    } block{};
    block.size = sizeof block;
    OnxipParamEntry value{};
    value.data = &block;
    if (OnxipCommonGetIpunitParam(pl, 0x002, 0x2016, &value, ext) == ONXIP_OK && block.callback)
        block.callback(pl, page);
    return 0;
}

int32_t SplitProcess(uint32_t, uint32_t page, const OnxipIpunitEntry* unit, const OnxipIpunitExtInfo* ext) {
    const uint32_t stream = ext && ext->stream > 0 && ext->stream <= 2 ? static_cast<uint32_t>(ext->stream) : 0;
    OnxipPageInfo record{};
    record.size = kOnxipPageInfoSize;
    if (OnxipCommonGetPageData(page, &record, stream, ONXIP_KIND_NONE, nullptr) != ONXIP_OK) return 1;
    const uint32_t next = record.pipelineWord100;
    if (record.morePagesFollow != 1 || next == 0) return 1;
    OnxipPageInfo nextRecord{};
    nextRecord.size = kOnxipPageInfoSize;
    if (OnxipCommonGetPageData(next, &nextRecord, stream, ONXIP_KIND_NONE, nullptr) != ONXIP_OK ||
        nextRecord.phase != ONXIP_PHASE_WAIT_SPLIT)
        return 1;
    for (int32_t kind : {ONXIP_KIND_COLOR, ONXIP_KIND_GRAY, ONXIP_KIND_MONO}) {
        OnxipImageInfo image{};
        image.size = kOnxipImageInfoSize;
        if (OnxipCommonGetPageData(page, nullptr, stream, kind, &image) != ONXIP_OK || !image.data) continue;
        OnxipImageInfo copy = image;
        copy.bytesPerLine = 0;
        copy.dataSize = 0;
        copy.data = nullptr;
        if (OnxipCommonAllocImage(&copy) != ONXIP_OK) return 34;
        std::memcpy(copy.data, image.data, image.dataSize < copy.dataSize ? image.dataSize : copy.dataSize);
        if (OnxipCommonSetPageData(next, nullptr, stream, kind, &copy) != ONXIP_OK) OnxipCommonFreeMem(copy.data);
    }
    OnxipPageInfo released = record;
    released.attachedData = nextRecord.attachedData;
    released.word136 = unit->order + 1;
    released.morePagesFollow = 0;
    released.phase = ONXIP_PHASE_WAIT;
    return OnxipCommonSetPageData(next, &released, stream, ONXIP_KIND_NONE, nullptr);
}

#define UNIT(code, name) {code, 0x20000 + code, name, &Process, 0, 0, 0x1C, 0, 0, {0, 0}}
OnxipIpunitEntry g_units[] = {
    {0x002, 0x20002, "Deskew-Crop", &CarrierProcess, 0, 0, 0x1C, 0, 0, {0, 0}},   UNIT(0x003, "RQMX"),          UNIT(0x005, "Detect-Blank-Page-1"),
    UNIT(0x007, "Detect-Color-1"), UNIT(0x014, "Remove-Punch-Hole"), UNIT(0x015, "PatchCode"),
    UNIT(0x017, "Rotate-Page"),   UNIT(0x018, "Erase-Edge"),    UNIT(0x019, "Trim-Page"),
    {0x01A, 0x2001A, "Split-Page", &SplitProcess, 0, 0, 0x1C, 0, 0, {0, 0}},    UNIT(0x01B, "Digital-Endorser"), UNIT(0x01D, "Barcode-1"),
    UNIT(0x021, "Remove-Streak-Noise"), UNIT(0x022, "Assist-Scan"), UNIT(0x023, "Contents-Deskew"),
    UNIT(0x024, "Switch-Stream"), UNIT(0x025, "Zone-Cropping-1"),
};
#undef UNIT

constexpr int32_t kLow = -0x1000000, kHigh = 0x1000000;
#define NUM(id) {id, 0, 1, kLow, kHigh, 0, nullptr}
#define BLOCK(id, size) {id, 0, -1, 0, size, 0, nullptr}
OnxipParamEntry g_params[] = {
    NUM(0x2001), NUM(0x2003), NUM(0x2004), NUM(0x2005), NUM(0x2006), NUM(0x2015),
    BLOCK(0x2016, static_cast<int32_t>(16 + sizeof(void*) + 16)),
    NUM(0x3001), NUM(0x3002),
    NUM(0x5001), NUM(0x5002), NUM(0x5004), NUM(0x5006),
    NUM(0x7001), NUM(0x7002), NUM(0x7003),
    NUM(0x14001),
    BLOCK(0x15001, 40), BLOCK(0x15003, 40), NUM(0x15008),
    NUM(0x17001),
    NUM(0x18001), NUM(0x18003), NUM(0x18004), NUM(0x18005), NUM(0x18006), NUM(0x18007),
    NUM(0x19001), NUM(0x19004), NUM(0x19005), NUM(0x19006), NUM(0x19007),
    NUM(0x1A001), NUM(0x1A002),
    NUM(0x1B001), NUM(0x1B002), NUM(0x1B003), NUM(0x1B004),
    BLOCK(0x1D001, 40), BLOCK(0x1D003, 40), NUM(0x1D004), NUM(0x1D005), NUM(0x1D006), NUM(0x1D007), NUM(0x1D008),
    NUM(0x21001),
    NUM(0x22001), BLOCK(0x22002, 108), NUM(0x2200B), NUM(0x2200C), NUM(0x2200D), NUM(0x2200E), NUM(0x2200F),
    NUM(0x22010), NUM(0x22011), NUM(0x22015), NUM(0x22016), NUM(0x22017), NUM(0x22018), NUM(0x22019),
    NUM(0x2201A), NUM(0x2201B), NUM(0x2201C),
    NUM(0x23001),
    NUM(0x24001), NUM(0x24002),
    NUM(0x25001), BLOCK(0x25003, 20),
    {0xFFF007, 0, -1, 0, 20, 7, nullptr},
};
#undef NUM
#undef BLOCK

int32_t Shutdown(OnxipIpunitInfo*) { return 0; }

}  // namespace

PLUGIN_EXPORT int32_t OnxipIpunitInit(OnxipIpunitInfo* info) {
    if (!info) return ONXIP_ERR_INVALID_ARG;
    if (info->size != kOnxipIpunitInfoSize) return ONXIP_ERR_RECORD_SIZE;
    info->version = 0x00010000;
    info->build = 1;
    info->interfaceVersion = 1;
    info->unitCount = sizeof(g_units) / sizeof(g_units[0]);
    info->paramCount = sizeof(g_params) / sizeof(g_params[0]);
    info->units = g_units;
    info->params = g_params;
    info->shutdown = &Shutdown;
    return 0;
}
