/*
 * Reaches the scanner through the still-image service and tells whether a TWAIN data source
 * already holds it. A StiDeviceContext is built up in order: the instance, then the device
 * information, then the device, which is created from the name in that information. Status
 * requests and escapes go out between a lock and an unlock, and closing takes the parts down with
 * the device before the instance. The request and reply buffers are shared by the whole module, so
 * two requests must not run at once.
 */
#include "panel/shellext/StiDeviceContext.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/base/Text.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/sti/Sti.h"
#include "platform/sti/StiEscape.h"

#include <dirent.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace shellext {
namespace {

// Module-wide buffers: one device request at a time.
BYTE g_passThrough[40 + kMaxWriteData];
// A reply starts with the 26-byte status block and the data follows it, hence the sum of both
// sizes.
BYTE g_reply[kStatusBlockSize + kMaxReplyData];
BYTE g_flagRequest[16];
BYTE g_valueRequest[16];

void Put32(BYTE* p, DWORD v) { std::memcpy(p, &v, 4); }
void Put16(BYTE* p, WORD v) { std::memcpy(p, &v, 2); }

// Sends one 16-byte request (escape code 0) without lock or trace.
int SendSmallRequest(StiDeviceContext* c, BYTE* req, DWORD type, DWORD value) {
    if (!c || !c->device) return 0;
    // The buffer is reused, so it is cleared first. The request holds its own length at offset 0,
    // the type at 4 and the value at 8; the last four bytes stay zero.
    std::memset(req, 0, 16);
    Put32(req, 16);
    Put32(req + 4, type);
    Put32(req + 8, value);
    DWORD used = 0;
    return c->device->Escape(0, req, 16, nullptr, 0, &used) >= 0 ? 1 : 0;
}

}  // namespace

StiDeviceContext::StiDeviceContext() : instance(nullptr), device(nullptr), deviceInfo(nullptr), lockDepth(0) {}

void TraceToStiErrorLog(StiDeviceContext* c, int kind, const char* text) {
    // Without an instance there is no log to write to, so tracing does nothing and callers need no
    // test of their own.
    if (!c || !c->instance) return;
    const char* prefix = kind == kTraceError ? "[   ERROR   ] " : kind == kTraceWarning ? "[  WARNING  ] " : "[INFORMATION] ";
    // The whole line, cut to 512 characters.
    std::u16string wide = plat::Utf8ToUtf16(std::string(prefix) + (text ? text : ""));
    if (wide.size() > 512) wide.resize(512);
    c->instance->WriteToErrorLog(static_cast<DWORD>(kind), wide.c_str());
}

int CreateStiInstance(StiDeviceContext* c) {
    if (!c) return 0;
    plat::IStillImage* sti = nullptr;
    const HRESULT hr = StiCreateInstanceW(nullptr, plat::STI_VERSION, &sti, nullptr);
    // Only S_OK counts; another success code is treated as a failure and the context keeps no
    // instance.
    if (hr != plat::S_OK) return 0;
    c->instance = sti;
    // The instance exists now, so the line can be written.
    TraceToStiErrorLog(c, kTraceInformation, "StiCreateInstance");
    return 1;
}

int QueryStiDeviceInfo(StiDeviceContext* c, const WCHAR* deviceName) {
    if (!c) return 0;
    if (!c->instance && !CreateStiInstance(c)) return 0;
    // The old information is freed before the new is asked for, so a pointer got earlier from
    // GetStiDeviceInfo is dead after this call, even if the query fails.
    if (c->deviceInfo) c->deviceInfo = static_cast<plat::STI_DEVICE_INFORMATIONW*>(plat::StiFreeBuffer(c->deviceInfo));
    void* info = nullptr;
    const HRESULT hr = c->instance->GetDeviceInfo(deviceName, &info);
    c->deviceInfo = static_cast<plat::STI_DEVICE_INFORMATIONW*>(info);
    return hr >= 0 ? 1 : 0;
}

int GetStiDeviceInfo(StiDeviceContext* c, plat::STI_DEVICE_INFORMATIONW** info) {
    // The caller borrows the context's buffer. A result of 1 says only that an instance exists;
    // the pointer handed out is null if no information was read.
    if (!c || !c->instance || !info) return 0;
    *info = c->deviceInfo;
    return 1;
}

int CreateStiDevice(StiDeviceContext* c) {
    if (!c) return 0;
    // A device that is already open is kept, so repeated calls do not create a second one.
    if (c->device) return 1;
    TraceToStiErrorLog(c, kTraceInformation, "CreateDevice");
    // Starting from E_FAIL sends a missing instance or missing information down the same path as a
    // failed creation.
    HRESULT hr = plat::E_FAIL;
    if (c->instance && c->deviceInfo)
        hr = c->instance->CreateDevice(c->deviceInfo->szDeviceInternalName, plat::STI_DEVICE_CREATE_BOTH, &c->device,
                                       nullptr);
    if (hr != plat::S_OK) {
        c->device = nullptr;
        TraceToStiErrorLog(c, kTraceError, "CreateDevice");
        return 0;
    }
    return 1;
}

int LockStiDevice(StiDeviceContext* c) {
    // A result of 1 also covers a missing device and a depth already at 2, where no lock call is
    // made.
    if (!c || !c->device || c->lockDepth >= 2) return 1;
    TraceToStiErrorLog(c, kTraceInformation, "LockDevice");
    // The wait for the lock is limited to 2000 milliseconds.
    const HRESULT hr = c->device->LockDevice(2000);
    if (hr != plat::S_OK) {
        TraceToStiErrorLog(c, kTraceError, "LockDevice");
        return 0;
    }
    // Counted only after success, because UnlockStiDevice relies on the depth to know whether
    // there is a lock to give back.
    ++c->lockDepth;
    return 1;
}

int UnlockStiDevice(StiDeviceContext* c) {
    if (!c || !c->device || c->lockDepth <= 0) return 1;
    TraceToStiErrorLog(c, kTraceInformation, "UnLockDevice");
    const HRESULT hr = c->device->UnLockDevice();
    if (hr != plat::S_OK) {
        TraceToStiErrorLog(c, kTraceError, "UnLockDevice");
        // The depth stays as it was, so a later call tries the unlock again.
        return 0;
    }
    --c->lockDepth;
    return 1;
}

int GetStiDeviceStatus(StiDeviceContext* c, plat::STI_DEVICE_STATUS* status) {
    if (!c || !c->device || !status) return 0;
    TraceToStiErrorLog(c, kTraceInformation, "GetStatus");
    LockStiDevice(c);
    const HRESULT hr = c->device->GetStatus(status);
    // Unlocked before the result is tested, so that a failed GetStatus does not leave its lock
    // behind.
    UnlockStiDevice(c);
    if (hr < 0) {
        TraceToStiErrorLog(c, kTraceError, "GetStatus");
        return 0;
    }
    return 1;
}

// Types 1, 5 and 6 pass through with the caller's own buffers. Type 2 is repacked into
// g_passThrough and answered in g_reply, and the status and data are then copied out to the
// caller.
int SendStiEscapeCommand(StiDeviceContext* c, int direction, void* request, DWORD requestSize, void* data,
                         DWORD dataSize, DWORD* returned) {
    TraceToStiErrorLog(c, kTraceInformation, "Escape");
    DWORD dummy = 0;
    // With the stand-by variable the code below can write the count without testing the pointer.
    if (!returned) returned = &dummy;
    *returned = 0;
    if (!c || !c->device || !request || requestSize < 8) {
        TraceToStiErrorLog(c, kTraceError, "Escape");
        return 0;
    }
    DWORD type = 0;
    // The type lies at offset 4 and takes four bytes, which is why a request under 8 bytes is
    // refused above.
    std::memcpy(&type, static_cast<BYTE*>(request) + 4, 4);
    void* input = request;
    DWORD inputSize = requestSize;
    void* output = data;
    DWORD outputSize = dataSize;
    ScsiRequest req{};
    if (type == 2) {
        if (requestSize < sizeof req) {
            TraceToStiErrorLog(c, kTraceError, "Escape");
            return 0;
        }
        // Copied to a local, so the caller's block needs no particular alignment.
        std::memcpy(&req, request, sizeof req);
        std::memset(g_passThrough, 0, 40);
        Put32(g_passThrough, 40);
        Put32(g_passThrough + 4, plat::kWiaEscapeKindScsi);
        // No more than the ten bytes of req.cdb are copied; from offset 22 they end at 32, inside
        // the 40-byte header.
        const WORD cdbLength = req.cdbLength > 10 ? 10 : req.cdbLength;
        Put16(g_passThrough + 8, req.cdbLength);
        std::memcpy(g_passThrough + 22, req.cdb, cdbLength);
        inputSize = 40;
        // A write, or a command without data, is answered by the status block alone; a read
        // enlarges this below.
        outputSize = kStatusBlockSize;
        if (direction == kDirectionIn) {
            // The reply carries the status block and at most the buffer's room.
            if (dataSize > kMaxReplyData) {
                TraceToStiErrorLog(c, kTraceError, "Escape");
                return 0;
            }
            Put32(g_passThrough + 10, dataSize);
            // For a read of 96 bytes, 96 goes into the header and the reply has room for 96 + 26 =
            // 122.
            outputSize = dataSize + kStatusBlockSize;
        } else if (direction == kDirectionOut) {
            if (req.dataLength > kMaxWriteData || (req.dataLength && !req.data)) {
                TraceToStiErrorLog(c, kTraceError, "Escape");
                return 0;
            }
            Put32(g_passThrough + 10, req.dataLength);
            // The length at offset 0 covers header and data: writing 512 bytes makes it 552, the
            // same as the input size.
            Put32(g_passThrough, 40 + req.dataLength);
            if (req.dataLength) std::memcpy(g_passThrough + 40, req.data, req.dataLength);
            inputSize = 40 + req.dataLength;
        }
        input = g_passThrough;
        output = g_reply;
    } else if (type != 1 && type != 5 && type != 6) {
        TraceToStiErrorLog(c, kTraceError, "Escape");
        return 0;
    }
    // Reads use code 4 and writes code 3; any other direction uses 5.
    const DWORD code = direction == kDirectionIn ? 4 : direction == kDirectionOut ? 3 : 5;
    LockStiDevice(c);
    const HRESULT hr = c->device->Escape(code, input, inputSize, output, outputSize, returned);
    UnlockStiDevice(c);
    if (hr < 0) {
        TraceToStiErrorLog(c, kTraceError, "Escape");
        return 0;
    }
    if (type != 2) return 1;
    if (req.status) std::memcpy(req.status, g_reply, kStatusBlockSize);
    // The driver's count includes the status block: 122 returned bytes mean 96 of data, and 26 or
    // fewer mean none.
    const DWORD got = *returned > kStatusBlockSize ? *returned - kStatusBlockSize : 0;
    if (code == 4 && got) {
        // The `data` argument wins over the pointer inside the request.
        BYTE* target = data ? static_cast<BYTE*>(data) : req.data;
        if (target) std::memcpy(target, g_reply + kStatusBlockSize, got);
    }
    *returned = got;
    return 1;
}

int SetDeviceEscapeFlag(StiDeviceContext* c, int flag) {
    // The value sent is the reverse of the argument: flag 0 sends 1, any other flag sends 0.
    return SendSmallRequest(c, g_flagRequest, 5, flag == 0 ? 1 : 0);
}

int SetDeviceEscapeValue(StiDeviceContext* c, DWORD value) { return SendSmallRequest(c, g_valueRequest, 6, value); }

void ReleaseStiDeviceObject(StiDeviceContext* c) {
    if (!c || !c->device) return;
    TraceToStiErrorLog(c, kTraceInformation, "Release (Device)");
    c->device->Release();
    c->device = nullptr;
    // The depth counted locks on the device just released; a device created later must start from
    // 0.
    c->lockDepth = 0;
}

void ReleaseStiInstance(StiDeviceContext* c) {
    if (!c || !c->instance) return;
    // Traced first, since the log is written through the instance that is about to go.
    TraceToStiErrorLog(c, kTraceInformation, "Release (Instance)");
    c->instance->Release();
    c->instance = nullptr;
}

void CloseStiInstance(StiDeviceContext* c) {
    if (!c) return;
    if (c->instance) ReleaseStiInstance(c);
    if (c->deviceInfo) c->deviceInfo = static_cast<plat::STI_DEVICE_INFORMATIONW*>(plat::StiFreeBuffer(c->deviceInfo));
}

void CloseStiContext(StiDeviceContext* c) {
    if (!c) return;
    // Sent while the device is still there, and only if a lock is held. The device goes next,
    // ahead of the instance its trace line needs.
    if (c->lockDepth > 0 && c->device) SetDeviceEscapeFlag(c, 1);
    if (c->device) ReleaseStiDeviceObject(c);
    CloseStiInstance(c);
}

std::string GetTwainFolderPath() {
    const std::string windows = plat::SystemWindowsFolder();
    if (windows.empty()) return {};
    return plat::JoinPath(windows, "twain_32/Kvrscan32/");
}

namespace {

bool MutexExists(const char* name) {
    plat::HANDLE h = plat::OpenMutex(plat::MUTEX_ALL_ACCESS, plat::FALSE, name);
    if (!h) return false;
    // Only the existence matters; closing the handle at once keeps this test from holding the
    // mutex alive.
    plat::CloseHandle(h);
    return true;
}

// "<prefix>NNMM.ds" with two two-digit numbers, the prefix compared exactly.
bool ParseCopyName(const std::string& file, const char* prefix, unsigned* a, unsigned* b) {
    const size_t n = std::strlen(prefix);
    // The length must be exact: five letters, four digits and ".ds" make 12. "Kvrtw0102.ds" gives
    // 1 and 2, which the caller prints back as 0102.
    if (file.size() != n + 7 || file.compare(0, n, prefix) != 0 || file.compare(n + 4, 3, ".ds") != 0) return false;
    for (size_t i = n; i < n + 4; ++i)
        if (file[i] < '0' || file[i] > '9') return false;
    *a = static_cast<unsigned>((file[n] - '0') * 10 + (file[n + 1] - '0'));
    *b = static_cast<unsigned>((file[n + 2] - '0') * 10 + (file[n + 3] - '0'));
    return true;
}

}  // namespace

int IsScannerHeldByDriver() {
    if (MutexExists("KvrtwainMutexObeject")) return 1;
    return IsScannerHeldByCopiesIn(GetTwainFolderPath());
}

int IsScannerHeldByCopiesIn(const std::string& folder) {
    // An empty or unreadable folder counts as not held.
    if (folder.empty()) return 0;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return 0;
    int held = 0;
    while (dirent* e = readdir(dir)) {
        const std::string file = e->d_name;
        unsigned a = 0, b = 0;
        char name[64];
        // The case of the prefix chooses the mutex: "Kvrtw0102.ds" leads to "KvrtwStiMutex0102",
        // "KVRTW0102.ds" to "KvrtwainMutex0102".
        if (ParseCopyName(file, "Kvrtw", &a, &b))
            std::snprintf(name, sizeof name, "KvrtwStiMutex%02u%02u", a, b);
        else if (ParseCopyName(file, "KVRTW", &a, &b))
            std::snprintf(name, sizeof name, "KvrtwainMutex%02u%02u", a, b);
        else
            continue;
        if (MutexExists(name)) {
            held = 1;
            // One held copy settles the answer; leaving by break still passes closedir.
            break;
        }
    }
    closedir(dir);
    return held;
}

}  // namespace shellext
