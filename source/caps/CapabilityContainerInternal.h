// Helpers shared by the container sources (not part of the module's API):
// byte access to packed TWAIN records, reply handles in DSM memory, and an
// application's container locked and bounded by its memory.
#pragma once

#include "source/caps/CapabilityContainerHelpers.h"
#include "source/core/DsmMemory.h"

#include "platform/twain/Twain.h"
#include "platform/base/ByteOrder.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace twsource::caps {

using plat::Get16;
using plat::Get32;
using plat::Put16;
using plat::Put32;
inline void PutFix32(uint8_t* p, float v) {
    const TW_FIX32 f = FloatToFIX32(v);
    std::memcpy(p, &f, 4);
}
inline float GetFix32(const uint8_t* p) {
    TW_FIX32 f;
    std::memcpy(&f, p, 4);
    return FIX32ToFloat(f);
}

// A reply handle being filled: Open allocates, locks and zeroes it (null on
// failure, the handle freed); Close unlocks it and hands it over.
struct NewReply {
    TW_HANDLE handle = nullptr;
    uint8_t* data = nullptr;

    uint8_t* Open(size_t size) {
        handle = _DSM_Alloc(static_cast<TW_UINT32>(size));
        if (!handle) return nullptr;
        data = static_cast<uint8_t*>(_DSM_LockMemory(handle));
        if (!data) {
            _DSM_Free(handle);
            handle = nullptr;
            return nullptr;
        }
        std::memset(data, 0, size);
        return data;
    }
    TW_HANDLE Close() {
        if (handle) _DSM_UnlockMemory(handle);
        return handle;
    }
};

// An application's container, locked for the lifetime of this object. data
// is null when the handle is null or cannot be locked; size is the
// container's byte size (DsmContainerSize: its block's own size, or what its
// header declares when the application's allocator keeps no sizes).
struct AppContainer {
    explicit AppContainer(const TW_CAPABILITY& cap) : handle(cap.hContainer) {
        if (!handle) return;
        data = static_cast<const uint8_t*>(_DSM_LockMemory(handle));
        if (data) size = DsmContainerSize(handle, cap.ConType, data);
    }
    ~AppContainer() {
        if (data) _DSM_UnlockMemory(handle);
    }
    AppContainer(const AppContainer&) = delete;
    AppContainer& operator=(const AppContainer&) = delete;

    // Whether count items of itemBytes from offset lie inside the memory.
    bool Holds(uint64_t offset, uint64_t count, uint64_t itemBytes) const {
        return offset + count * itemBytes <= size;
    }

    TW_HANDLE handle;
    const uint8_t* data = nullptr;
    size_t size = 0;
};

// Writes code to cc (when given) and returns TWRC_FAILURE.
inline TW_UINT16 Refuse(TW_UINT16* cc, TW_UINT16 code) {
    if (cc) *cc = code;
    return TWRC_FAILURE;
}

// How every MSG_SET opens: cc starts as TWCC_SUCCESS; a null capability is a
// bad value, an array a bad operation when refuseArray, and a container
// handle that cannot be locked TWCC_BUMMER. Past that body(conType, app)
// gives the result.
template <class Body>
TW_UINT16 SetThroughApp(TW_CAPABILITY* capability, TW_UINT16* cc, bool refuseArray, Body body) {
    if (cc) *cc = TWCC_SUCCESS;
    if (!capability) return Refuse(cc, TWCC_BADVALUE);
    const TW_UINT16 conType = capability->ConType;
    if (refuseArray && conType == TWON_ARRAY) return Refuse(cc, TWCC_CAPBADOPERATION);
    const AppContainer app(*capability);
    if (!app.data) return Refuse(cc, TWCC_BUMMER);
    return body(conType, app);
}

// Whether the validator of capId stores the value itself, so that the
// message handler ends a set after validation.
bool IsStoredByValidation(TW_UINT16 capId);

}  // namespace twsource::caps
