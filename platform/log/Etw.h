// Event tracing in place of ETW: providers register by GUID, write events
// with a descriptor and a payload of data descriptors, and the events of an
// enabled provider are appended, one line each, to a file per provider
// under the state root (eventlog/etw/{GUID}.etw). A provider is enabled by
// a control file beside it (EnableTraceProvider), read when the provider
// registers; an in-process change reaches registered providers at once.
#pragma once

#include "platform/base/Api.h"
#include "platform/base/Guid.h"
#include "platform/base/Types.h"

#include <string>
#include <vector>

namespace plat {

using REGHANDLE = ULONGLONG;
using BOOLEAN = BYTE;

struct EVENT_DESCRIPTOR {
    USHORT Id;
    UCHAR Version;
    UCHAR Channel;
    UCHAR Level;
    UCHAR Opcode;
    USHORT Task;
    ULONGLONG Keyword;
};
static_assert(sizeof(EVENT_DESCRIPTOR) == 16);

// One block of an event's payload: address and size of the bytes.
struct EVENT_DATA_DESCRIPTOR {
    ULONGLONG Ptr;
    ULONG Size;
    ULONG Reserved;
};
static_assert(sizeof(EVENT_DATA_DESCRIPTOR) == 16);

inline void EventDataDescCreate(EVENT_DATA_DESCRIPTOR* d, const void* data, ULONG size) {
    d->Ptr = reinterpret_cast<uintptr_t>(data);
    d->Size = size;
    d->Reserved = 0;
}

struct EVENT_FILTER_DESCRIPTOR {
    ULONGLONG Ptr;
    ULONG Size;
    ULONG Type;
};

inline constexpr ULONG EVENT_CONTROL_CODE_DISABLE_PROVIDER = 0;
inline constexpr ULONG EVENT_CONTROL_CODE_ENABLE_PROVIDER = 1;
inline constexpr ULONG MAX_EVENT_DATA_DESCRIPTORS = 128;
// Largest payload of one event; a larger one is refused with ERROR_MORE_DATA.
inline constexpr ULONG kMaxEventPayload = 65000;

// Called when a session enables or disables the provider: isEnabled is an
// EVENT_CONTROL_CODE_ value, level 0 means every level.
using PENABLECALLBACK = void (*)(const GUID* sourceId, ULONG isEnabled, UCHAR level, ULONGLONG matchAnyKeyword,
                                 ULONGLONG matchAllKeyword, EVENT_FILTER_DESCRIPTOR* filterData,
                                 void* callbackContext);

// Registers a provider; *regHandle receives its handle. When the provider
// is enabled already, the callback is called before this returns.
// ERROR_INVALID_PARAMETER for a null GUID or handle pointer.
PLAT_API ULONG EventRegister(const GUID* providerId, PENABLECALLBACK enableCallback, void* callbackContext,
                             REGHANDLE* regHandle);

// Unregisters a provider; ERROR_INVALID_HANDLE when it is not registered.
PLAT_API ULONG EventUnregister(REGHANDLE regHandle);

// Writes an event when the provider is enabled for its level and keyword
// (ERROR_SUCCESS and nothing written otherwise). ERROR_INVALID_HANDLE for an
// unknown handle; ERROR_INVALID_PARAMETER for a null descriptor, more than
// MAX_EVENT_DATA_DESCRIPTORS data descriptors or a missing data pointer;
// ERROR_MORE_DATA for a payload over kMaxEventPayload; or the file error.
PLAT_API ULONG EventWrite(REGHANDLE regHandle, const EVENT_DESCRIPTOR* descriptor, ULONG userDataCount,
                          const EVENT_DATA_DESCRIPTOR* userData);

// Whether an event (or a level and keyword) would be written; 0 for an
// unknown handle.
PLAT_API BOOLEAN EventEnabled(REGHANDLE regHandle, const EVENT_DESCRIPTOR* descriptor);
PLAT_API BOOLEAN EventProviderEnabled(REGHANDLE regHandle, UCHAR level, ULONGLONG keyword);

// The trace controller's side: enables a provider for a level (0 = all) and
// keyword masks (matchAny 0 = all keywords), or disables it. Providers that
// register later in any process see it; those registered in this process
// get their callback now. False when the control file cannot be written.
PLAT_API bool EnableTraceProvider(const GUID& providerId, UCHAR level, ULONGLONG matchAnyKeyword,
                                  ULONGLONG matchAllKeyword);
PLAT_API bool DisableTraceProvider(const GUID& providerId);

// One event as the reader gives it back.
struct TraceEventRecord {
    std::string time;  // UTC, "2024-05-01T12:34:56.789Z"
    DWORD processId = 0;
    DWORD threadId = 0;
    EVENT_DESCRIPTOR descriptor{};
    std::vector<std::vector<uint8_t>> fields;  // one per data descriptor written

    // The payload as one block: the fields one after the other.
    std::vector<uint8_t> Payload() const {
        std::vector<uint8_t> all;
        for (const auto& f : fields) all.insert(all.end(), f.begin(), f.end());
        return all;
    }
};

// The event file of a provider ("" when the state folder cannot be made).
PLAT_API std::string TraceFilePath(const GUID& providerId);

// Every event a provider wrote, oldest first; empty when there are none.
PLAT_API std::vector<TraceEventRecord> ReadTraceEvents(const GUID& providerId);

}  // namespace plat
