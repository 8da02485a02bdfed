// Plug-ins of the pipeline benchmark. BenchPassThrough: three units that
// leave the page as it is, so that the pipeline's own cost per page is what
// is measured. BenchInvert (BENCH_INVERT): the middle unit inverts every
// byte of the colour image, so that the units do work and more workers can
// share it.
#include "pipeline/include/OnxipCommon.h"
#include "pipeline/include/OnxipRecords.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

int32_t PassThrough(uint32_t, uint32_t, const OnxipIpunitEntry*, const OnxipIpunitExtInfo*) { return 0; }

#if defined(BENCH_INVERT)
// Inverts n bytes in place, eight at a time where it can.
void InvertBytes(uint8_t* p, size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        w = ~w;
        std::memcpy(p + i, &w, 8);
    }
    for (; i < n; ++i) p[i] = static_cast<uint8_t>(~p[i]);
}

int32_t Invert(uint32_t, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo* ext) {
    OnxipImageInfo image{};
    image.size = kOnxipImageInfoSize;
    const uint32_t stream = ext && ext->stream > 0 ? static_cast<uint32_t>(ext->stream) : 0;
    if (OnxipCommonGetPageData(page, nullptr, stream, ONXIP_KIND_COLOR, &image) != ONXIP_OK || !image.data)
        return 0;
    for (uint32_t y = 0; y < image.height; ++y)
        InvertBytes(static_cast<uint8_t*>(image.data) + static_cast<size_t>(y) * image.bytesPerLine,
                    static_cast<size_t>(image.width) * 3);
    return 0;
}
#define BENCH_MIDDLE_UNIT &Invert
#else
#define BENCH_MIDDLE_UNIT &PassThrough
#endif

OnxipIpunitEntry g_units[] = {
    {0x0B1, 0x20000, "Pass-1", &PassThrough, 0, 0, 0x1C, 0, 0, {0, 0}},
    {0x0B2, 0x40000, "Unit-2", BENCH_MIDDLE_UNIT, 0, 0, 0x1C, 0, 0, {0, 0}},
    {0x0B3, 0x90000, "Pass-3", &PassThrough, 0, 0, 0x1C, 0, 0, {0, 0}},
};
OnxipParamEntry g_params[] = {{0xB1001, 0, 1, 0, 1, 0, nullptr}};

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
    info->shutdown = nullptr;
    return 0;
}
