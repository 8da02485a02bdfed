// The still-image driver side of the simulated scanner: the escape requests
// the support library sends (SCSI commands in the still-image and WIA forms,
// the vendor escape kinds) and raw reads and writes.
#include "simscanner/SimScanner.h"

#include "simscanner/CommandSet.h"
#include "simscanner/Device.h"

#include "platform/base/Errors.h"

#include <cstring>

using namespace simscanner;

namespace {

// The still-image SCSI request (kind 2). It travels inside the caller's
// process, so its two pointers are this platform's pointers: 32 bytes in a
// 32-bit process, 40 in a 64-bit one; the fields keep their order.
#pragma pack(push, 1)
struct StiEscapeRequest {
    uint32_t size;
    uint32_t kind;
    uint16_t cdbLength;
    uint32_t dataLength;
    void* data;
    uint8_t* result;
    uint8_t cdb[10];
};
// The WIA SCSI request (kind 0x80000002): no pointers, data follows.
struct WiaEscapeRequest {
    uint32_t size;
    uint32_t kind;
    uint16_t cdbLength;
    uint32_t dataLength;
    uint32_t zero1;
    uint32_t zero2;
    uint8_t cdb[10];
    uint8_t zero3[8];
};
#pragma pack(pop)
static_assert(sizeof(StiEscapeRequest) == 24 + 2 * sizeof(void*), "fields in order, packed");
static_assert(sizeof(WiaEscapeRequest) == 40, "WIA SCSI request is 40 bytes");

constexpr uint32_t kResultBlockSize = 26;
constexpr int kErrorBusy = 170;  // the device is held by another process
constexpr uint32_t kKindSti = 2;
constexpr uint32_t kKindWia = 0x80000002u;

struct ExecuteContext {
    Command cmd;
    Reply reply;
};

int ExecuteOnDevice(Device& dev, void* ctx) {
    auto* c = static_cast<ExecuteContext*>(ctx);
    return ExecuteCommand(dev, c->cmd, c->reply);
}

int CheckConnected(Device& dev, void*) { return dev.state.connected ? 0 : 2; }

int CopyButtons(Device& dev, void* out) {
    std::memcpy(out, dev.state.buttons, sizeof dev.state.buttons);
    return 0;
}

// Fills the 26-byte result block: request status (1 done, 4 check
// condition, 5 busy), target status at 4, host adapter status 0 at 6 and
// the sense at 8.
void FillResult(uint8_t* result, const Reply& r) {
    std::memset(result, 0, kResultBlockSize);
    result[0] = r.status == kStatusGood ? 1 : r.status == kStatusBusy ? 5 : 4;
    result[4] = r.status;
    if (r.status == kStatusCheckCondition) std::memcpy(result + 8, r.sense.bytes, 18);
}

// Runs one SCSI command; returns 0 or a Win32 error.
int RunScsi(int index, ExecuteContext& ctx) {
    // The reads of a page's image data leave the settings files to the
    // page's other commands, as the direct entry does.
    int rc = WithDevice(index, ExecuteOnDevice, &ctx, !IsImageDataRead(ctx.cmd.cdb, ctx.cmd.cdbLength));
    switch (rc) {
    case 0: return 0;
    case 1: return static_cast<int>(plat::ERROR_INVALID_HANDLE);
    case 2: return static_cast<int>(plat::ERROR_DEVICE_NOT_CONNECTED);
    case -1: ctx.reply = Reply(); ctx.reply.status = kStatusBusy; return 0;
    default: return static_cast<int>(plat::ERROR_INVALID_PARAMETER);
    }
}

int StiScsi(int index, uint32_t code, const void* in, uint32_t inLength, void* out, uint32_t outLength,
            uint32_t* outUsed) {
    if (inLength < sizeof(StiEscapeRequest)) return static_cast<int>(plat::ERROR_INVALID_PARAMETER);
    StiEscapeRequest req;
    std::memcpy(&req, in, sizeof req);
    if (req.size != sizeof(StiEscapeRequest) || !req.result || req.cdbLength < 6 || req.cdbLength > 10)
        return static_cast<int>(plat::ERROR_INVALID_PARAMETER);
    uint8_t* data = static_cast<uint8_t*>(req.data);
    int direction = code == 1 ? kDirIn : code == 2 ? kDirOut : kDirNone;
    if (code == 1 && out) {  // data from the device also comes as the out-data of the call
        if (outLength < req.dataLength) return static_cast<int>(plat::ERROR_INSUFFICIENT_BUFFER);
        data = static_cast<uint8_t*>(out);
    }
    if (req.dataLength > 0 && !data) return static_cast<int>(plat::ERROR_INVALID_PARAMETER);
    ExecuteContext ctx{{req.cdb, req.cdbLength, direction, data, req.dataLength}, {}};
    int rc = RunScsi(index, ctx);
    if (rc) return rc;
    FillResult(req.result, ctx.reply);
    if (outUsed) *outUsed = code == 1 ? ctx.reply.transferred : 0;
    return 0;
}

int WiaScsi(int index, uint32_t code, const void* in, uint32_t inLength, void* out, uint32_t outLength,
            uint32_t* outUsed) {
    if (inLength < sizeof(WiaEscapeRequest) || !out || outLength < kResultBlockSize)
        return static_cast<int>(plat::ERROR_INVALID_PARAMETER);
    WiaEscapeRequest req;
    std::memcpy(&req, in, sizeof req);
    // The size is the header's; some hosts give the whole input (header and
    // the data to the device) instead.
    const bool sizeOk = req.size == sizeof req || (code == 3 && req.size == sizeof req + req.dataLength);
    if (!sizeOk || req.cdbLength < 6 || req.cdbLength > 10)
        return static_cast<int>(plat::ERROR_INVALID_PARAMETER);
    uint8_t* outBytes = static_cast<uint8_t*>(out);
    ExecuteContext ctx{{req.cdb, req.cdbLength, kDirNone, nullptr, 0}, {}};
    if (code == 3) {  // data to the device follows the header
        if (inLength - sizeof req < req.dataLength) return static_cast<int>(plat::ERROR_INVALID_PARAMETER);
        ctx.cmd.direction = kDirOut;
        ctx.cmd.data = const_cast<uint8_t*>(static_cast<const uint8_t*>(in) + sizeof req);
        ctx.cmd.dataLength = req.dataLength;
    } else if (code == 4) {  // data from the device follows the result block
        if (outLength - kResultBlockSize < req.dataLength) return static_cast<int>(plat::ERROR_INSUFFICIENT_BUFFER);
        ctx.cmd.direction = kDirIn;
        ctx.cmd.data = outBytes + kResultBlockSize;
        ctx.cmd.dataLength = req.dataLength;
    }
    int rc = RunScsi(index, ctx);
    if (rc) return rc;
    FillResult(outBytes, ctx.reply);
    if (outUsed) *outUsed = kResultBlockSize + (code == 4 ? ctx.reply.transferred : 0);
    return 0;
}

uint32_t Le32(const void* p, uint32_t at) {
    uint32_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(p) + at, 4);
    return v;
}

// Vendor escape kinds 1 and 3-9: accepted; kind 1 answers 4 zero bytes and
// kind 9 the two words of the button record (in the out-data when given,
// else in the request).
int VendorEscape(int index, uint32_t code, const void* in, uint32_t inLength, void* out, uint32_t outLength,
                 uint32_t* outUsed) {
    if (inLength < 8) return static_cast<int>(plat::ERROR_INVALID_PARAMETER);
    uint32_t size = Le32(in, 0), kind = Le32(in, 4);
    static const uint32_t kSizes[10] = {0, 8, 0, 16, 16, 16, 16, 12, 12, 20};
    if (kind < 1 || kind > 9 || kSizes[kind] == 0 || size != kSizes[kind] || inLength < size)
        return static_cast<int>(plat::ERROR_INVALID_PARAMETER);
    if (code != 0 && !(kind == 9 && code == 4)) return static_cast<int>(plat::ERROR_INVALID_PARAMETER);
    int rc = WithDevice(index, CheckConnected, nullptr);
    if (rc == 1) return static_cast<int>(plat::ERROR_INVALID_HANDLE);
    if (rc == 2) return static_cast<int>(plat::ERROR_DEVICE_NOT_CONNECTED);
    if (rc != 0) return kErrorBusy;
    uint8_t buttons[8] = {};
    if (kind == 9 && WithDevice(index, CopyButtons, buttons) != 0) return kErrorBusy;
    if (kind == 1) {
        if (!out || outLength < 4) return static_cast<int>(plat::ERROR_INSUFFICIENT_BUFFER);
        std::memset(out, 0, 4);
        if (outUsed) *outUsed = 4;
    } else if (kind == 9) {
        if (out) {
            if (outLength < 20) return static_cast<int>(plat::ERROR_INSUFFICIENT_BUFFER);
            std::memcpy(static_cast<uint8_t*>(out) + 8, buttons, 8);
            if (outUsed) *outUsed = 20;
        } else {
            // The driver answers in the request itself (it runs in the caller's process).
            std::memcpy(const_cast<uint8_t*>(static_cast<const uint8_t*>(in)) + 8, buttons, 8);
        }
    }
    return 0;
}

}  // namespace

extern "C" {

int SimScannerEscape(int index, uint32_t escapeCode, const void* in, uint32_t inLength, void* out,
                     uint32_t outLength, uint32_t* outUsed) {
    if (outUsed) *outUsed = 0;
    if (!in || inLength < 8) return static_cast<int>(plat::ERROR_INVALID_PARAMETER);
    try {
        uint32_t kind = Le32(in, 4);
        if (kind == kKindSti && escapeCode <= 2) return StiScsi(index, escapeCode, in, inLength, out, outLength, outUsed);
        if (kind == kKindWia && escapeCode >= 3 && escapeCode <= 5)
            return WiaScsi(index, escapeCode, in, inLength, out, outLength, outUsed);
        if (kind != kKindSti && kind != kKindWia) return VendorEscape(index, escapeCode, in, inLength, out, outLength, outUsed);
        return static_cast<int>(plat::ERROR_INVALID_PARAMETER);
    } catch (...) {
        return static_cast<int>(plat::ERROR_GEN_FAILURE);
    }
}

// Raw reads and writes carry no format the driver uses: the device refuses
// them (ERROR_NOT_SUPPORTED) after the usual device and argument checks.
int SimScannerRawWrite(int index, const void* data, uint32_t length, uint32_t* written) {
    if (written) *written = 0;
    if (!written || (length > 0 && !data)) return static_cast<int>(plat::ERROR_INVALID_PARAMETER);
    try {
        int rc = WithDevice(index, CheckConnected, nullptr);
        if (rc == 1) return static_cast<int>(plat::ERROR_INVALID_HANDLE);
        if (rc == 2) return static_cast<int>(plat::ERROR_DEVICE_NOT_CONNECTED);
        return static_cast<int>(plat::ERROR_NOT_SUPPORTED);
    } catch (...) {
        return static_cast<int>(plat::ERROR_GEN_FAILURE);
    }
}

int SimScannerRawRead(int index, void* data, uint32_t length, uint32_t* read) {
    if (read) *read = 0;
    if (!read || (length > 0 && !data)) return static_cast<int>(plat::ERROR_INVALID_PARAMETER);
    try {
        int rc = WithDevice(index, CheckConnected, nullptr);
        if (rc == 1) return static_cast<int>(plat::ERROR_INVALID_HANDLE);
        if (rc == 2) return static_cast<int>(plat::ERROR_DEVICE_NOT_CONNECTED);
        return static_cast<int>(plat::ERROR_NOT_SUPPORTED);
    } catch (...) {
        return static_cast<int>(plat::ERROR_GEN_FAILURE);
    }
}

}  // extern "C"
