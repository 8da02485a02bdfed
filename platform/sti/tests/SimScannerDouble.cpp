// Test double of the simulated scanner (see SimScannerDouble.h). Devices
// answer INQUIRY with "KORVANE SIMSCAN", data in with the byte pattern
// i & 0xFF, escape kind 9 with the words 0x11111111 and 0x22222222; the
// SCSI escapes follow the layouts of platform/sti/StiEscape.h.
#include "platform/sti/tests/SimScannerDouble.h"
#include "platform/sti/StiEscape.h"
#include "simscanner/SimScanner.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
// Answers the scanner's C API from one block of state, g_state, which tests reach by address: they
// set fields before a call and read the recorded ones after it. Both SCSI escape layouts are
// unpacked here and end in SimScannerExecute, so the one-shot overrides, the busy count and the
// disconnect flag act on escapes as they do on direct commands. Raw reads and writes bypass that
// path and look at just the device count and the disconnect flag. One state serves every device
// index, and nothing locks it.
SimDoubleState g_state;

// Reads deviceCount at the time of the call, so a test can add or remove devices between two
// calls.
bool Valid(int index) { return index >= 0 && index < g_state.deviceCount; }
}  // namespace

// C linkage keeps the name unmangled, which lets the tests find it with GetProcAddress.
extern "C" SimDoubleState* SimDoubleControl() { return &g_state; }

extern "C" int SimScannerDeviceCount(void) { return g_state.deviceCount; }

extern "C" int SimScannerGetDeviceInfo(int index, SimScannerDeviceInfo* info) {
    if (!info) return 3;
    if (!Valid(index)) return 1;
    // Clears everything behind the size field, so the caller's size survives. This relies on size
    // being the first member.
    std::memset(reinterpret_cast<char*>(info) + sizeof info->size, 0, sizeof *info - sizeof info->size);
    if (g_state.oneName)
        std::snprintf(info->deviceName, sizeof info->deviceName, "Korvane SimScan");
    else
        std::snprintf(info->deviceName, sizeof info->deviceName, "Korvane SimScan %d", index);
    std::snprintf(info->vendor, sizeof info->vendor, "KORVANE");
    std::snprintf(info->product, sizeof info->product, "SIMSCAN");
    std::snprintf(info->revision, sizeof info->revision, "1.00");
    // The index becomes four digits: device 1 ends in \0001. The tests look devices up by this
    // string, and it stays distinct even when oneName gives all devices the same name.
    std::snprintf(info->internalName, sizeof info->internalName, "{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\%04d", index);
    std::snprintf(info->portName, sizeof info->portName, "\\\\.\\Usbscan%d", index);
    return 0;
}

// Simulates one SCSI command. The return value tells whether the call reached a device (0 yes, 1
// bad index, 2 disconnected, 3 bad arguments), while scsiStatus carries the target's own answer,
// so a busy device still returns 0. The checks run in a fixed order: a scripted return wins over
// disconnect, and disconnect wins over busy.
extern "C" int SimScannerExecute(int index, const uint8_t* cdb, uint32_t cdbLength, int direction, void* data,
                                 uint32_t dataLength, uint32_t* transferred, uint8_t* sense, uint32_t senseLength,
                                 uint8_t* scsiStatus) {
    SimDoubleState& s = g_state;
    ++s.executeCount;
    if (!cdb || !transferred || !scsiStatus || cdbLength == 0 || cdbLength > 16) return 3;
    // Copies cdbLength bytes and leaves the rest of lastCdb as it was, so read it together with
    // lastCdbLength. The recording comes before the index check, so a call for an unknown device
    // is recorded too.
    std::memcpy(s.lastCdb, cdb, cdbLength);
    s.lastCdbLength = cdbLength;
    s.lastDirection = direction;
    s.lastDataLength = dataLength;
    *transferred = 0;
    *scsiStatus = 0;
    if (!Valid(index)) return 1;
    // Consumed before the other overrides: nextStatus and nextTransferred stay set for the
    // following call.
    if (s.nextReturn >= 0) {
        int rc = s.nextReturn;
        s.nextReturn = -1;
        return rc;
    }
    if (s.disconnected) return 2;
    // Status 8 is SCSI BUSY. With busyCount 2, two calls answer busy and the third runs normally;
    // the busy ones move no data and leave lastOut alone.
    if (s.busyCount > 0) {
        --s.busyCount;
        *scsiStatus = 8;
        return 0;
    }
    // Keeps at most the first 256 bytes sent; lastDataLength still holds the full length.
    if (direction == 2 && data) std::memcpy(s.lastOut, data, std::min<uint32_t>(dataLength, sizeof s.lastOut));
    if (direction == 1 && data) {
        auto* p = static_cast<uint8_t*>(data);
        for (uint32_t i = 0; i < dataLength; ++i) p[i] = static_cast<uint8_t>(i);
        // A standard INQUIRY answer is 36 bytes long; a shorter buffer keeps the counting pattern
        // instead.
        if (cdb[0] == 0x12 && dataLength >= 36) {
            std::memset(p, 0, 36);
            p[0] = 0x06;
            // Fills bytes 8 to 35: vendor in 8, product in 16 and revision in 4, padded with
            // spaces and without a terminator.
            std::memcpy(p + 8, "KORVANE SIMSCAN         1.00", 28);
        }
    }
    *transferred = direction ? dataLength : 0;
    // Replaces just the reported count; the data written above keeps its real length. This lets a
    // test claim 100 bytes for a 36-byte read.
    if (s.nextTransferred >= 0) {
        *transferred = static_cast<uint32_t>(s.nextTransferred);
        s.nextTransferred = -1;
    }
    if (s.nextStatus >= 0) {
        *scsiStatus = static_cast<uint8_t>(s.nextStatus);
        s.nextStatus = -1;
        // Sense is handed over only together with a scripted status, cut to the shorter of the two
        // lengths.
        if (sense) std::memcpy(sense, s.nextSense, std::min(senseLength, s.nextSenseLength));
    }
    return 0;
}

namespace {

// The result block of a SCSI escape: request status 1 done, 5 busy, 4
// otherwise; target status at 4; sense at 8 for check condition.
void FillResult(uint8_t* result, uint8_t status, const uint8_t* sense) {
    // The block is 26 bytes: 8 of header and 18 of sense, which is why the copy below ends exactly
    // at its end.
    std::memset(result, 0, 26);
    result[0] = status == 0 ? 1 : status == 8 ? 5 : 4;
    result[4] = status;
    if (status == 2) std::memcpy(result + 8, sense, 18);
}

// Turns the return values of SimScannerExecute into Win32 codes: 1 becomes 6 (invalid handle), 2
// becomes 1167 (device not connected), the rest 87 (invalid parameter).
int ErrorOf(int rc) { return rc == 1 ? 6 : rc == 2 ? 1167 : 87; }

// Kind 2: pointers to the data and the result block inside the request.
int StiScsi(int index, uint32_t code, const uint8_t* in, uint32_t inLength, uint32_t* outUsed) {
    plat::StiEscapeRequest req;
    if (inLength < sizeof req) return 87;
    // Copied out because the caller's bytes need not be aligned for the struct.
    std::memcpy(&req, in, sizeof req);
    if (req.size != sizeof req || !req.result || req.cdbLength < 6 || req.cdbLength > 10) return 87;
    // Any code other than 1 and 2 runs as a command without data, whatever data pointer and length
    // the request holds.
    const int direction = code == 1 ? 1 : code == 2 ? 2 : 0;
    uint32_t transferred = 0;
    uint8_t sense[32] = {}, status = 0;
    const int rc = SimScannerExecute(index, req.cdb, req.cdbLength, direction, direction ? req.data : nullptr,
                                     direction ? req.dataLength : 0, &transferred, sense, sizeof sense, &status);
    // On a failed call the result block stays untouched; a check condition or busy status is a
    // success here and shows in the block.
    if (rc) return ErrorOf(rc);
    FillResult(req.result, status, sense);
    if (outUsed) *outUsed = code == 1 ? transferred : 0;
    return 0;
}

// Kind 0x80000002: data after the header in, after the result block out.
int WiaScsi(int index, uint32_t code, const uint8_t* in, uint32_t inLength, uint8_t* out, uint32_t outLength,
            uint32_t* outUsed) {
    plat::WiaScsiRequest req;
    if (inLength < sizeof req || !out || outLength < 26) return 87;
    std::memcpy(&req, in, sizeof req);
    uint32_t length = 0;
    std::memcpy(&length, req.dataLength, 4);
    if (req.size != sizeof req || req.cdbLength < 6 || req.cdbLength > 10) return 87;
    int direction = 0;
    uint8_t* data = nullptr;
    if (code == 3) {
        // inLength was checked against the header above, so the subtraction cannot wrap, as adding
        // a huge length could.
        if (inLength - sizeof req < length) return 87;
        direction = 2;
        data = const_cast<uint8_t*>(in) + sizeof req;
    } else if (code == 4) {
        if (outLength - 26 < length) return 122;  // ERROR_INSUFFICIENT_BUFFER
        direction = 1;
        data = out + 26;
    }
    uint32_t transferred = 0;
    uint8_t sense[32] = {}, status = 0;
    const int rc = SimScannerExecute(index, req.cdb, req.cdbLength, direction, data, direction ? length : 0,
                                     &transferred, sense, sizeof sense, &status);
    if (rc) return ErrorOf(rc);
    FillResult(out, status, sense);
    // Counts the result block as well: a 36-byte read gives 62. With nextTransferred at 100 it
    // gives 126, more than a 62-byte buffer holds.
    if (outUsed) *outUsed = 26 + (code == 4 ? transferred : 0);
    return 0;
}

}  // namespace

// Records the request first, even one it then refuses, and hands it on by the kind stored at
// offset 4. A kind with no branch here succeeds with outUsed 0.
extern "C" int SimScannerEscape(int index, uint32_t escapeCode, const void* in, uint32_t inLength, void* out,
                                uint32_t outLength, uint32_t* outUsed) {
    SimDoubleState& s = g_state;
    ++s.escapeCount;
    s.lastEscapeCode = escapeCode;
    s.lastEscapeInLength = inLength;
    s.lastEscapeOutLength = outLength;
    if (in) std::memcpy(s.lastEscapeIn, in, std::min<uint32_t>(inLength, sizeof s.lastEscapeIn));
    if (outUsed) *outUsed = 0;
    // Eight bytes cover the size and the kind, the least needed to choose a branch.
    if (!in || inLength < 8) return 87;
    if (!Valid(index)) return 6;
    if (s.escapeReturn) return s.escapeReturn;
    uint32_t kind = 0;
    std::memcpy(&kind, static_cast<const uint8_t*>(in) + 4, 4);
    const auto* bytes = static_cast<const uint8_t*>(in);
    if (kind == plat::kStiEscapeKindScsi) return StiScsi(index, escapeCode, bytes, inLength, outUsed);
    if (kind == plat::kWiaEscapeKindScsi)
        return WiaScsi(index, escapeCode, bytes, inLength, static_cast<uint8_t*>(out), outLength, outUsed);
    if (kind == 9) {
        const uint32_t words[2] = {0x11111111u, 0x22222222u};
        // The words fill bytes 8 to 15, yet 20 bytes are reported as used. An output buffer below
        // 20 bytes gets nothing, and the call still returns 0.
        if (out && outLength >= 20) {
            std::memcpy(static_cast<uint8_t*>(out) + 8, words, 8);
            if (outUsed) *outUsed = 20;
        } else if (!out && inLength >= 16) {
            std::memcpy(const_cast<uint8_t*>(bytes) + 8, words, 8);  // the answer inside the request
        }
    }
    if (kind == 1 && out && outLength >= 4) {
        const uint32_t v = 0x01020304u;
        std::memcpy(out, &v, 4);
        if (outUsed) *outUsed = 4;
    }
    return 0;
}

// Returns Win32 codes directly, so 2 means a bad index here, while from SimScannerExecute it means
// disconnected.
extern "C" int SimScannerRawWrite(int index, const void*, uint32_t length, uint32_t* written) {
    ++g_state.rawWrites;
    if (!Valid(index)) return 2;
    if (g_state.disconnected) return 1167;  // ERROR_DEVICE_NOT_CONNECTED
    if (written) *written = length;
    return 0;
}

extern "C" int SimScannerRawRead(int index, void* data, uint32_t length, uint32_t* read) {
    ++g_state.rawReads;
    if (!Valid(index)) return 2;
    if (g_state.disconnected) return 1167;
    auto* p = static_cast<uint8_t*>(data);
    // Starts at 0xA0 to differ from the pattern of SimScannerExecute, and wraps to 0 at i = 96.
    for (uint32_t i = 0; i < length; ++i) p[i] = static_cast<uint8_t>(0xA0 + i);
    if (read) *read = length;
    return 0;
}

extern "C" int SimScannerOpen(int index) {
    if (!Valid(index)) return 1;
    // Counted after the check, so an open of an unknown index leaves opens unchanged.
    ++g_state.opens;
    return 0;
}

// The index is only validated: disconnecting one device disconnects them all. A bad index and an
// unknown command both return 1.
extern "C" int SimScannerControl(int index, const char* command) {
    if (!Valid(index) || !command) return 1;
    if (std::strcmp(command, "disconnect") == 0) g_state.disconnected = true;
    else if (std::strcmp(command, "reconnect") == 0) g_state.disconnected = false;
    else return 1;
    return 0;
}
