// Command kinds of the device command API as still-image SCSI pass-through
// blocks, and the outcome of each as an HRESULT, a byte count, the driver's
// last error and, for escapes, the sender's result block.
#include "minidriver/zimrasti/CommandBlock.h"
#include "minidriver/zimrasti/ZorqScanAPI.h"

#include "platform/base/Errors.h"
#include "platform/sti/DeviceFile.h"
#include "platform/sti/ScsiScan.h"
#include "platform/sti/StiEscape.h"

#include <cstddef>
#include <cstring>

namespace zimrasti {
namespace {

enum Dir : uint8_t { kNone = 0, kIn = 1, kOut = 2 };

// How a kind fills its block: the opcode and fixed CDB bytes, the CDB
// length, the direction, and where the data come from.
enum DataFrom : uint8_t {
    kNoData,
    kBufferA,        // data in: buffer A, length A
    kBufferB,        // data out: buffer B, length B
    kModeList,       // a 12-byte mode parameter list, value byte B[0]
    kWindowList,     // SCAN's window list from B
    kSendFromB4,     // SEND of B from offset 4
    kVendorC1Data,   // the four vendor bytes
    kRequestOut,     // the escape request's data
    kEscapeOut,      // buffer B / length B of the escape (data in)
};

struct KindRow {
    uint8_t opcode;
    uint8_t byte1, byte2;
    uint8_t cdbLength;
    Dir dir;
    DataFrom from;
    uint8_t page;  // mode page for kModeList
};

// Rows by kind number; opcode 0xFF marks a refused kind.
constexpr KindRow kKinds[40] = {
    {0x00, 0, 0, 6, kNone, kNoData, 0},          // 0 TEST UNIT READY
    {0x12, 0, 0, 6, kIn, kBufferA, 0},           // 1 INQUIRY
    {0x12, 1, 0xF0, 6, kIn, kBufferA, 0},        // 2 INQUIRY page 0xF0
    {0x15, 0x10, 0, 6, kOut, kModeList, 0x3D},   // 3 MODE SELECT 0x3D
    {0x15, 0x10, 0, 6, kOut, kModeList, 0x3E},   // 4 MODE SELECT 0x3E
    {0x16, 0, 0, 6, kNone, kNoData, 0},          // 5 RESERVE UNIT
    {0x17, 0, 0, 6, kNone, kNoData, 0},          // 6 RELEASE UNIT
    {0x31, 1, 0, 10, kNone, kNoData, 0},         // 7 OBJECT POSITION load
    {0x31, 0, 0, 10, kNone, kNoData, 0},         // 8 OBJECT POSITION unload
    {0x1B, 0, 0, 6, kOut, kWindowList, 0},       // 9 SCAN
    {0x28, 0, 0, 10, kIn, kBufferA, 0},          // 10 READ(10)
    {0x28, 0, 0, 10, kIn, kBufferA, 0},          // 11 READ(10), second side
    {0x24, 0, 0, 10, kOut, kBufferB, 0},         // 12 SET WINDOW
    {0x2A, 0, 0x02, 10, kOut, kSendFromB4, 0},   // 13 SEND type 0x02
    {0x2A, 0, 0x03, 10, kOut, kSendFromB4, 0},   // 14 SEND type 0x03
    {0x1D, 0x04, 0, 6, kNone, kNoData, 0},       // 15 SEND DIAGNOSTIC self test
    {0x2A, 0, 0x90, 10, kOut, kBufferB, 0},      // 16 SEND type 0x90
    {0x2A, 0, 0x90, 10, kOut, kBufferB, 0},      // 17 SEND type 0x90, long
    {0x28, 0, 0x81, 10, kIn, kBufferA, 0},       // 18 READ type 0x81
    {0x28, 0, 0x80, 10, kIn, kBufferA, 0},       // 19 READ type 0x80
    {0x03, 0, 0, 6, kIn, kBufferA, 0},           // 20 REQUEST SENSE
    {0xC2, 0, 0, 10, kIn, kBufferA, 0},          // 21 GET HW STATUS
    {0xF1, 0, 0, 10, kNone, kNoData, 0},         // 22 SCANNER CONTROL
    {0x2A, 0, 0x83, 10, kOut, kSendFromB4, 0},   // 23 SEND type 0x83
    {0x15, 0x10, 0, 6, kOut, kModeList, 0x2C},   // 24 MODE SELECT 0x2C
    {0xF1, 0x10, 0x00, 10, kNone, kNoData, 0},   // 25 SCANNER CONTROL 0x10
    {0xF1, 0x10, 0x80, 10, kNone, kNoData, 0},   // 26 SCANNER CONTROL 0x10, 0x80
    {0xFF, 0, 0, 0, kNone, kNoData, 0},          // 27 refused
    {0xFF, 0, 0, 0, kNone, kNoData, 0},          // 28 refused
    {0x15, 0x10, 0, 6, kOut, kModeList, 0x33},   // 29
    {0x15, 0x10, 0, 6, kOut, kModeList, 0x34},   // 30
    {0x15, 0x10, 0, 6, kOut, kModeList, 0x37},   // 31
    {0x15, 0x10, 0, 6, kOut, kModeList, 0x39},   // 32
    {0x15, 0x10, 0, 6, kOut, kModeList, 0x38},   // 33
    {0x15, 0x10, 0, 6, kOut, kModeList, 0x3C},   // 34
    {0xC1, 0, 0, 10, kOut, kVendorC1Data, 0},    // 35 vendor 0xC1
    {0x15, 0x10, 0, 6, kOut, kModeList, 0x3A},   // 36
    {0x00, 0, 0, 0, kOut, kRequestOut, 0},       // 37 pass-through, data out
    {0x00, 0, 0, 0, kIn, kEscapeOut, 0},         // 38 pass-through, data in
    {0x00, 0, 0, 0, kNone, kNoData, 0},          // 39 pass-through, no data
};

struct SenseRow {
    uint8_t key;
    uint16_t ascAscq;
    uint32_t code;
};
constexpr SenseRow kSenseCodes[] = {
    {2, 0x0002, 5010}, {2, 0x8001, 5011}, {3, 0x4300, 5018}, {3, 0x8001, 5012}, {3, 0x8002, 5013},
    {3, 0x8003, 5014}, {3, 0x8004, 5015}, {3, 0x8007, 5036}, {3, 0x8008, 5016}, {3, 0x8010, 5017},
    {3, 0x8013, 5039}, {3, 0x8014, 5026}, {4, 0x4400, 5019}, {4, 0x8001, 5020}, {4, 0x8002, 5021},
    {4, 0x8003, 5022}, {4, 0x8004, 5023}, {4, 0x8005, 5024}, {4, 0x8006, 5025}, {4, 0x8007, 5037},
    {4, 0x8008, 5038}, {4, 0x8014, 5026}, {5, 0x1A00, 5040}, {5, 0x2000, 5027}, {5, 0x2400, 5028},
    {5, 0x2500, 5029}, {5, 0x2600, 5030}, {5, 0x2C02, 5031}, {11, 0x4500, 5041}, {11, 0x4700, 5033},
    {11, 0x8001, 5034}, {11, 0x8003, 5042},
};

void Put24(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 16);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v);
}

constexpr size_t kCdbAt = offsetof(plat::StiEscapeRequest, cdb);

}  // namespace

uint32_t MapSenseToDeviceError(uint8_t key, uint16_t ascAscq) {
    if (key == 6) return 5032;
    for (const SenseRow& r : kSenseCodes)
        if (r.key == key && r.ascAscq == ascAscq) return r.code;
    return 5107;
}

HRESULT BuildCommandBlock(uint32_t kind, void* a, uint32_t lengthA, void* b, uint32_t lengthB, CommandBlock& cb) {
    if (kind >= 40 || kKinds[kind].opcode == 0xFF) return plat::E_INVALIDARG;
    const KindRow& row = kKinds[kind];
    auto* A = static_cast<uint8_t*>(a);
    auto* B = static_cast<uint8_t*>(b);
    plat::SCSISCAN_CMD& block = cb.block;
    block = plat::SCSISCAN_CMD{};
    block.Size = sizeof block;
    block.SrbFlags = row.dir == kIn ? plat::SRB_FLAGS_DATA_IN : row.dir == kOut ? plat::SRB_FLAGS_DATA_OUT : 0;
    block.CdbLength = row.cdbLength;
    block.SenseLength = 18;
    block.pSrbStatus = &cb.status;
    block.pSenseBuffer = cb.sense;
    uint8_t* cdb = block.Cdb;
    cdb[0] = row.opcode;
    cdb[1] = row.byte1;
    cdb[2] = row.byte2;
    uint8_t* data = nullptr;
    uint32_t length = 0;
    switch (row.from) {
    case kNoData: break;
    case kBufferA:
        data = A;
        length = A ? lengthA : 0;
        break;
    case kBufferB:
        data = B;
        length = B ? lengthB : 0;
        break;
    case kModeList: {
        const bool long39 = row.page == 0x39;
        cb.list[4] = row.page;
        cb.list[5] = long39 ? 8 : 6;
        cb.list[row.page == 0x3C ? 7 : 6] = B && lengthB ? B[0] : 0;
        data = cb.list;
        length = long39 ? 14 : 12;
        if (kind != 3 && kind != 4) cdb[4] = static_cast<uint8_t>(length);
        break;
    }
    case kWindowList:
        if (B && lengthB == 2) {
            data = B;
            length = 2;
        } else if (B && lengthB) {
            data = B;
            length = 1;
        } else {
            data = &cb.one;
            length = 1;
        }
        break;
    case kSendFromB4:
        if (!B || lengthB < 4) return plat::E_INVALIDARG;
        data = B + 4;
        length = lengthB - 4;
        break;
    case kVendorC1Data:
        data = cb.vendor;
        length = 4;
        break;
    case kRequestOut:
    case kEscapeOut: break;
    }
    if (kind >= kPassThroughOut) {
        // The escape request: CDB length and bytes, and for data out its data.
        if (!A || lengthA < sizeof(plat::StiEscapeRequest)) return plat::E_INVALIDARG;
        plat::StiEscapeRequest req;
        std::memcpy(&req, A, sizeof req);
        const uint32_t cdbLength = req.cdbLength & 0xFF;
        if (cdbLength == 0 || cdbLength > 16 || kCdbAt + cdbLength > lengthA || !req.result)
            return plat::E_INVALIDARG;
        block.CdbLength = static_cast<uint8_t>(cdbLength);
        std::memcpy(cdb, A + kCdbAt, cdbLength);
        cb.result = req.result;
        if (kind == kPassThroughOut) {
            data = req.data;
            length = req.data ? req.dataLength : 0;
        } else if (kind == kPassThroughIn) {
            data = B;
            length = B ? lengthB : 0;
        }
    } else {
        switch (kind) {
        case 1:
        case 2:
        case 20: cdb[4] = static_cast<uint8_t>(lengthA); break;
        case 9: cdb[4] = static_cast<uint8_t>(length); break;
        case 10:
        case 18:
        case 19: Put24(cdb + 6, lengthA); break;
        case 11:
            cdb[5] = 0x80;
            Put24(cdb + 6, lengthA);
            break;
        case 12: Put24(cdb + 6, lengthB); break;
        case 13:
            cdb[4] = B[0];
            Put24(cdb + 6, length);
            break;
        case 14:
        case 23:
            // Two little-endian words at B[0] and B[2] into big-endian CDB fields.
            cdb[4] = B[1];
            cdb[5] = B[0];
            cdb[7] = B[3];
            cdb[8] = B[2];
            break;
        case 16:
            cdb[7] = static_cast<uint8_t>(lengthB >> 8);
            cdb[8] = static_cast<uint8_t>(lengthB);
            break;
        case 17: Put24(cdb + 6, lengthB); break;
        case 21:
            cdb[7] = static_cast<uint8_t>(lengthA >> 8);
            cdb[8] = static_cast<uint8_t>(lengthA);
            break;
        case 22: cdb[1] = A ? A[0] : 0; break;
        case 25:
        case 26:
            // The transfer length field carries length A; no buffer moves.
            Put24(cdb + 6, lengthA);
            block.TransferLength = lengthA;
            cb.data = nullptr;
            cb.length = 0;
            return plat::S_OK;
        case 35: cdb[8] = 4; break;
        default: break;
        }
    }
    block.TransferLength = length;
    cb.data = data;
    cb.length = length;
    return plat::S_OK;
}

HRESULT CommandOutcome(uint32_t kind, const CommandBlock& cb, uint32_t lengthA, uint32_t* moved, DWORD* lastError) {
    if ((cb.status & 0x3F) == plat::SRB_STATUS_SUCCESS) return plat::S_OK;
    const uint8_t* sense = cb.sense;
    const uint8_t key = sense[2] & 0x0F;
    if (key != 0) {
        if (lastError) *lastError = MapSenseToDeviceError(key, static_cast<uint16_t>(sense[12] << 8 | sense[13]));
        return plat::E_FAIL;
    }
    if (kind == 10 || kind == 11) {
        if ((sense[0] & 0x80) && (sense[2] & 0x20)) {
            const uint32_t info = static_cast<uint32_t>(sense[3]) << 24 | sense[4] << 16 | sense[5] << 8 | sense[6];
            // A residue beyond the asked length would claim bytes never read.
            *moved = info <= lengthA ? lengthA - info : 0;
        }
        return plat::S_OK;
    }
    return kNoSenseFailure;
}

HRESULT CZorqScanAPI::ExecuteCommand(uint32_t kind, void* a, uint32_t lengthA, void* b, uint32_t lengthB,
                                     uint32_t* count) {
    CommandBlock cb;
    if (HRESULT hr = BuildCommandBlock(kind, a, lengthA, b, lengthB, cb); hr != plat::S_OK) return hr;
    DWORD moved = 0;
    converter.Execute(device, plat::IOCTL_SCSISCAN_CMD, &cb.block, sizeof cb.block, cb.data, cb.length, &moved);
    uint32_t m = moved;
    const HRESULT hr = CommandOutcome(kind, cb, lengthA, &m, lastError);
    if (count && (kind == 10 || kind == 11 || kind >= kPassThroughOut)) *count = m;
    if (cb.result) {
        const uint32_t s = cb.status & 0x3F;
        std::memcpy(cb.result, &s, 4);
        std::memcpy(cb.result + 8, cb.sense, 18);
    }
    return hr;
}

}  // namespace zimrasti
