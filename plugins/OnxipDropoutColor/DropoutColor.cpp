/*
 * Makes an 8-bit grey image from a page's 24-bit colour image and stores it on the page. Process
 * reads the mode, fetches the colour pixels, allocates the grey image and hands both as planes to
 * one of the pixel passes. Mode 7 goes through a cache of weight tables shared by the pages and
 * guarded by one mutex, which CreateUnitLock must have made first. The mutex is held while a table
 * is picked, filled or given back but not during the pixel pass, where a use count protects the
 * table instead.
 */
#include "plugins/OnxipDropoutColor/DropoutColor.h"

#include "plugins/OnxipDropoutColor/DropoutKernels.h"
#include "plugins/LeastForm/LeastForm.h"

#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"
#include "pipeline/include/OnxipParamIds.h"

#include <atomic>
#include <cstring>
#include <new>

namespace dropout {

namespace {

constexpr int32_t kNoPixels = 51;
constexpr int32_t kNoSlot = 1793;

std::atomic<std::mutex*> g_lock{nullptr};

// The saturation tables, one per level, the least recently used replaced.
// users counts the pages applying a slot's table: such a table is never
// rebuilt for another level meanwhile.
constexpr int kSlots = 16;
// Guarded by the plug-in lock. Slots start null, get their memory at first need and keep it when
// rebuilt for another level.
struct Cache {
    SaturationTable* slot[kSlots] = {};
    int32_t users[kSlots] = {};
    uint32_t counter = 0;
};
Cache g_cache;

Plane PlaneOf(const OnxipImageInfo& image) {
    return {static_cast<uint8_t*>(image.data), static_cast<int32_t>(image.bytesPerLine),
            static_cast<int32_t>(image.width), static_cast<int32_t>(image.height)};
}

// The key-colour record of ONXIP_PARAM_DROPOUTCOLOR_KEY_COLORS; false when
// it holds none.
bool ReadKeyColors(uint32_t pl, const OnxipIpunitExtInfo* ext, KeyColorRecord* record) {
    constexpr uint32_t id = ONXIP_PARAM_DROPOUTCOLOR_KEY_COLORS;
    OnxipParamEntry entry{};
    // The entry's maximum serves as the record's size in bytes: below 24 it is refused, since the
    // copy would read past the end.
    if (OnxipCommonGetIpunitParam(pl, OnxipParamIpCode(id), id, &entry, ext) != ONXIP_OK || !entry.data ||
        entry.maximum < static_cast<int32_t>(sizeof *record))
        return false;
    std::memcpy(record, entry.data, sizeof *record);
    return true;
}

// Picks and fills the slot of a level under the lock; -1 with the answer.
int32_t TakeTable(int32_t level, int* index) {
    int found = -1, empty = -1, least = -1;
    for (int i = 0; i < kSlots; ++i) {
        SaturationTable* t = g_cache.slot[i];
        if (t && t->level == static_cast<uint32_t>(level)) {
            found = i;
            break;
        }
        if (!t) {
            // The search goes on after an empty slot, as the level may still be found in a later
            // one.
            if (empty < 0) empty = i;
        } else if (g_cache.users[i] == 0 && (least < 0 || t->stamp < g_cache.slot[least]->stamp)) {
            // With stamps 5, 9 and 3 and the last one in use, the slot stamped 5 is taken.
            least = i;
        }
    }
    if (found < 0) {
        const int i = empty >= 0 ? empty : least;
        if (i < 0) {
            OnxLog(ONXLOG_ERROR, "DropoutSaturatedColor idx-error %d %d", empty, least);
            return kNoSlot;
        }
        if (!g_cache.slot[i]) {
            void* block = nullptr;
            const int32_t rc = OnxipCommonAllocMem(&block, sizeof(SaturationTable));
            if (rc != ONXIP_OK) return rc;
            g_cache.slot[i] = static_cast<SaturationTable*>(block);
        }
        SaturationTable* t = g_cache.slot[i];
        std::memset(t, 0, sizeof *t);
        // The cache key is the level as given, though the weights are built from it clamped to
        // 0..100: 100 and 150 take two slots with equal weights.
        t->level = static_cast<uint32_t>(level);
        const int32_t rc = SaturationTableForLevel(t, level);
        if (rc != 0) {
            // The level is already set, so a table left here after a failure would be found as
            // valid by the next search.
            OnxipCommonFreeMem(t);
            g_cache.slot[i] = nullptr;
            return rc;
        }
        found = i;
    }
    // Stamp and use count change before the lock is released, otherwise another page could rebuild
    // the slot ahead of the pixel pass.
    g_cache.slot[found]->stamp = ++g_cache.counter;
    ++g_cache.users[found];
    *index = found;
    return ONXIP_OK;
}

}  // namespace

int32_t CreateUnitLock() {
    if (g_lock.load()) return ONXIP_ERR_ALREADY_STARTED;
    auto* lock = new (std::nothrow) std::mutex;
    if (!lock) return ONXIP_ERR_NO_MEMORY;
    std::mutex* none = nullptr;
    // Two threads can both pass the first test; the exchange lets one store its mutex, and the
    // other deletes its own and reports 39.
    if (!g_lock.compare_exchange_strong(none, lock)) {
        delete lock;
        return ONXIP_ERR_ALREADY_STARTED;
    }
    return ONXIP_OK;
}

std::mutex* UnitLock() { return g_lock.load(); }

// Takes no lock and deletes the mutex itself, so no page may still be in DropoutSaturatedColor.
// Afterwards CreateUnitLock can start afresh.
void ReleasePluginState() {
    for (int i = 0; i < kSlots; ++i) {
        if (g_cache.slot[i]) OnxipCommonFreeMem(g_cache.slot[i]);
        g_cache.slot[i] = nullptr;
        g_cache.users[i] = 0;
    }
    g_cache.counter = 0;
    delete g_lock.exchange(nullptr);
}

int32_t DropoutSaturatedColor(int32_t level, const Plane& colour, const Plane& grey) {
    std::mutex* lock = UnitLock();
    if (!lock) {
        // Without the lock the cache cannot be shared: the page gets its
        // luminance rather than an unconverted image.
        OnxLog(ONXLOG_ERROR, "DropoutSaturatedColor no-lock level=%d", level);
        LuminanceGrey(colour, grey);
        return ONXIP_OK;
    }
    int index = -1;
    {
        std::lock_guard<std::mutex> hold(*lock);
        const int32_t rc = TakeTable(level, &index);
        if (rc != ONXIP_OK) return rc;
    }
    // Runs unlocked so that pages can convert at the same time; the use count taken in TakeTable
    // keeps the slot's pointer and weights unchanged.
    ApplySaturationTable(*g_cache.slot[index], colour, grey);
    std::lock_guard<std::mutex> hold(*lock);
    --g_cache.users[index];
    return ONXIP_OK;
}

}  // namespace dropout

namespace DropoutColor {

using namespace dropout;

int32_t Process(uint32_t pl, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo* ext) {
    static const char* const kFn = "DropoutColor::Process";
    const onxip_plugin::UnitCall call(kFn, pl, page, ext);
    // 1.
    if (call.Value(ONXIP_PARAM_DROPOUTCOLOR_IP_ENABLE, 1) == 0) return onxip_plugin::kNothingDone;
    const int32_t mode = call.Value(ONXIP_PARAM_DROPOUTCOLOR_COLOR, 2);
    if (mode == 0 || mode == 4) return onxip_plugin::kNothingDone;
    // 2.-3.
    const uint32_t stream = ext && ext->stream > 0 && ext->stream <= 2 ? static_cast<uint32_t>(ext->stream) : 0;
    OnxipPageInfo record{};
    record.size = kOnxipPageInfoSize;
    int32_t rc = OnxipCommonGetPageData(page, &record, stream, ONXIP_KIND_NONE, nullptr);
    if (rc != ONXIP_OK) return rc;
    OnxipImageInfo colour{};
    colour.size = kOnxipImageInfoSize;
    rc = OnxipCommonGetPageData(page, nullptr, stream, ONXIP_KIND_SOURCE, &colour);
    if (rc != ONXIP_OK) return rc;
    if (!colour.data) return kNoPixels;
    if (colour.bitsPerPixel == 8) return onxip_plugin::kNothingDone;  // no colour to drop
    if (colour.bitsPerPixel != 24) return ONXIP_ERR_IMAGE_FORMAT;
    // 4.
    OnxipImageInfo grey{};
    // From here the grey pixels belong to this function until the page takes them, so each later
    // failure frees them before returning.
    rc = onxip_plugin::AllocImageLike(colour, 8, &grey);
    if (rc != ONXIP_OK) return rc;
    // 5.
    const Plane src = PlaneOf(colour), dst = PlaneOf(grey);
    switch (mode) {
        case 1:
        case 2:
        case 3: ExtractChannel(src, mode - 1, dst); break;
        case 5: DarkestChannel(src, dst); break;
        case 6: {
            KeyColorRecord keys{};
            if (ReadKeyColors(pl, ext, &keys)) {
                DropoutKeyColors(dst, keys, src);
            } else {
                // No key colour set: nothing is dropped.
                OnxLog(ONXLOG_WARNING, "%s page=0x%08X no key colours", kFn, page);
                LuminanceGrey(src, dst);
            }
            break;
        }
        case 7:
            rc = DropoutSaturatedColor(call.Value(ONXIP_PARAM_DROPOUTCOLOR_LEVEL, 50), src, dst);
            if (rc != ONXIP_OK) {
                OnxipCommonFreeMem(grey.data);
                return rc;
            }
            break;
        // Modes outside 0..7, such as 8 or -1, still give an image.
        default: LuminanceGrey(src, dst); break;
    }
    // 6.
    rc = OnxipCommonSetPageData(page, nullptr, stream, ONXIP_KIND_GRAY, &grey);
    if (rc != ONXIP_OK) {
        OnxipCommonFreeMem(grey.data);
        return rc;
    }
    return ONXIP_OK;
}

}  // namespace DropoutColor
