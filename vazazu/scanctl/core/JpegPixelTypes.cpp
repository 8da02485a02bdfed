// The pixel types a JPEG file transfer allows: grey and colour only.
#include "vazazu/scanctl/core/JpegPixelTypes.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/caps/CapabilityApply.h"

#include "platform/base/GlobalMemory.h"
#include "platform/twain/Twain.h"

#include <cstddef>
#include <vector>

namespace {

static_assert(offsetof(TW_ENUMERATION, ItemList) == 14);

// A copy of the library's pixel-type enumeration.
struct PixelTypes {
    TW_UINT16 itemType = TWTY_UINT16;
    TW_UINT32 current = 0, def = 0;
    std::vector<TW_UINT16> items;
    int Find(TW_UINT16 v) const {
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i] == v) return static_cast<int>(i);
        return -1;
    }
    TW_UINT16 At(TW_UINT32 i) const { return i < items.size() ? items[i] : 0xFFFF; }
};

bool GetPixelTypes(PixelTypes& out) {
    TW_CAPABILITY cap{ICAP_PIXELTYPE, TWON_DONTCARE16, nullptr};
    supportlib::CAP_CapsOperation(MSG_GET, &cap);
    if (!cap.hContainer) return false;
    bool ok = false;
    if (cap.ConType == TWON_ENUMERATION) {
        if (const auto* e = static_cast<const TW_ENUMERATION*>(plat::GlobalLock(cap.hContainer))) {
            out.itemType = e->ItemType;
            out.current = e->CurrentIndex;
            out.def = e->DefaultIndex;
            const auto* items = reinterpret_cast<const TW_UINT16*>(e->ItemList);
            out.items.assign(items, items + e->NumItems);
            ok = true;
            plat::GlobalUnlock(cap.hContainer);
        }
    }
    plat::GlobalFree(cap.hContainer);
    return ok;
}

void SetPixelTypes(const PixelTypes& in) {
    const size_t bytes = offsetof(TW_ENUMERATION, ItemList) + in.items.size() * sizeof(TW_UINT16);
    TW_CAPABILITY cap{ICAP_PIXELTYPE, TWON_ENUMERATION, plat::GlobalAlloc(plat::GHND, bytes)};
    if (!cap.hContainer) return;
    if (auto* e = static_cast<TW_ENUMERATION*>(plat::GlobalLock(cap.hContainer))) {
        e->ItemType = in.itemType;
        e->NumItems = static_cast<TW_UINT32>(in.items.size());
        e->CurrentIndex = in.current;
        e->DefaultIndex = in.def;
        auto* items = reinterpret_cast<TW_UINT16*>(e->ItemList);
        for (size_t i = 0; i < in.items.size(); ++i) items[i] = in.items[i];
        plat::GlobalUnlock(cap.hContainer);
        supportlib::CAP_CapsOperation(MSG_SET, &cap);
    }
    plat::GlobalFree(cap.hContainer);
}

void MakeCompressionJpeg() {
    CapabilityValues().Compression = TWCP_JPEG;
    const WORD jpeg = TWCP_JPEG;
    supportlib::CAP_SetUpdatingData(ICAP_COMPRESSION, &jpeg);
}

}  // namespace

void RestrictPixelTypesForJpeg() {
    if (!IsSupportDllBound()) return;
    PixelTypes types;
    if (GetPixelTypes(types) && types.Find(TWPT_GRAY) >= 0 && types.Find(TWPT_RGB) >= 0) {
        const bool grey = types.At(types.current) == TWPT_GRAY || types.At(types.def) == TWPT_GRAY;
        PixelTypes two;
        two.itemType = types.itemType;
        two.items = {TWPT_GRAY, TWPT_RGB};
        two.current = two.def = grey ? 0 : 1;
        SetPixelTypes(two);
    }
    MakeCompressionJpeg();
}

void SelectPixelTypeForJpeg() {
    if (!IsSupportDllBound()) return;
    PixelTypes types;
    if (GetPixelTypes(types)) {
        const TW_UINT16 now = types.At(types.current);
        if (now != TWPT_GRAY && now != TWPT_RGB) {
            int to = types.Find(TWPT_RGB);
            if (to < 0) to = types.Find(TWPT_GRAY);
            if (to >= 0) {
                types.current = types.def = static_cast<TW_UINT32>(to);
                SetPixelTypes(types);
            }
        }
    }
    MakeCompressionJpeg();
}
