#include "plugins/LeastForm/LeastForm.h"

#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"

#include <atomic>
#include <cstring>

namespace onxip_plugin {

int32_t FillDescriptor(OnxipIpunitInfo* info, const char* name, uint32_t version, uint32_t build,
                       OnxipIpunitEntry* units, size_t unitCount, OnxipParamEntry* params, size_t paramCount,
                       OnxipIpunitShutdown shutdown) {
    if (!info) return ONXIP_ERR_INVALID_ARG;
    if (info->size != kOnxipIpunitInfoSize) return ONXIP_ERR_RECORD_SIZE;
    info->version = version;
    info->build = build;
    info->interfaceVersion = 1;
    info->unitCount = static_cast<uint16_t>(unitCount);
    info->paramCount = static_cast<uint16_t>(paramCount);
    info->units = units;
    info->params = params;
    info->shutdown = shutdown;
    // This library is linked into each plug-in, so the flag is the module's.
    static std::atomic<bool> logged{false};
    if (!logged.exchange(true))
        OnxLog(ONXLOG_TRACE, "%s initialized %u.%u.%u.%u", name, version & 0xFFFFu, version >> 16, build & 0xFFFFu,
               build >> 16);
    return ONXIP_OK;
}

int32_t AllocImageLike(const OnxipImageInfo& model, uint8_t bitsPerPixel, OnxipImageInfo* image) {
    *image = model;
    image->format = 0;
    image->bitsPerPixel = bitsPerPixel;
    if (bitsPerPixel == 8) image->margin = 3;
    image->bytesPerLine = 0;
    image->dataSize = 0;
    image->data = nullptr;
    const int32_t rc = OnxipCommonAllocImage(image);
    if (rc != ONXIP_OK) image->data = nullptr;
    return rc;
}

bool UnitCall::Read(uint32_t id, int32_t* value) const {
    OnxipParamEntry entry{};
    if (OnxipCommonGetIpunitParam(pl_, (id >> 12) & 0xFFF, id, &entry, ext_) != ONXIP_OK || entry.kind <= 0)
        return false;
    *value = entry.value;
    return true;
}

bool UnitCall::In(uint32_t id, int32_t low, int32_t high) const {
    int32_t v = 0;
    return Read(id, &v) && v >= low && v <= high;
}

int32_t UnitCall::Value(uint32_t id, int32_t fallback) const {
    int32_t v = 0;
    return Read(id, &v) ? v : fallback;
}

int32_t UnitCall::ListCount(uint32_t id, uint32_t blockSize) const {
    // Lists are at most 40 bytes; a larger block is not a list.
    uint8_t block[64] = {};
    if (blockSize < 8 || blockSize > sizeof block) return -1;
    std::memcpy(block, &blockSize, sizeof blockSize);
    OnxipParamEntry entry{};
    entry.data = block;
    if (OnxipCommonGetIpunitParam(pl_, (id >> 12) & 0xFFF, id, &entry, ext_) != ONXIP_OK) return -1;
    int32_t count = 0;
    std::memcpy(&count, block + 4, sizeof count);
    return count;
}

int32_t UnitCall::Refuse(uint32_t id) const {
    int32_t v = 0;
    const bool read = Read(id, &v);
    OnxLog(ONXLOG_ERROR, "%s page=0x%08X param=0x%06X value=%d%s: no processing for this value ec=0x%08X", name_, page_, id,
           v, read ? "" : " (unreadable)", static_cast<uint32_t>(kNoProcessing));
    return kNoProcessing;
}

int32_t UnitCall::Refuse(const char* what) const {
    OnxLog(ONXLOG_ERROR, "%s page=0x%08X %s: no processing for this value ec=0x%08X", name_, page_, what,
           static_cast<uint32_t>(kNoProcessing));
    return kNoProcessing;
}

}  // namespace onxip_plugin
