// The read-window limit check.
#include "vazazu/scanctl/scan/ReadWindowLimits.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/SharedQueries.h"
#include "platform/base/ByteOrder.h"

#include <cstring>

namespace {

using plat::Get32;
using plat::Put16;

}  // namespace

// Turns a slot into a 26-byte request, sends it to the scanner and compares the returned limits
// with the slot's window in pixels. Two capability cases are allowed without asking the device.
// The request buffer also receives the answer, so it is cleared before it is filled.
void BuildReadWindowLimitRequest(const ImageSlotParam& slot, const ImageSlotParamEx& ext, BYTE (&r)[26]) {
    std::memset(r, 0, sizeof r);
    DWORD pair[2] = {};
    if (SendReadDepthEscape(slot, pair, ext)) {
        Put16(r, static_cast<WORD>(pair[0]));
        Put16(r + 2, static_cast<WORD>(pair[1]));
    } else {
        Put16(r, slot.XResolution);
        Put16(r + 2, slot.YResolution);
    }
    // The order decides: paper supply 1 gives 4 even for a duplex slot, and DoubleSide is tested
    // before BackSide.
    r[4] = slot.PaperSupply == 1 ? 4 : slot.DoubleSide ? 3 : slot.BackSide ? 2 : 1;
    BYTE flags = 0;
    if (slot.LongLongPageLength) flags |= 1;  // the slot's extended-length dword
    if (slot.Multistream == 1) flags |= 4;
    if (slot.Multistream == 3) flags |= 8;
    r[5] = flags;
}

int CheckReadWindowLimits(const ImageSlotParam& slot, const ImageSlotParamEx& ext, int* allowed) {
    const ScannerTableEntry& m = CurrentModelRecord;
    if (slot.Multistream == 1 && (m.CapabilityWord1 & 0x2000000) && !IsModelCapabilityBit(0x80000018)) {
        *allowed = 1;
        return 1;
    }
    if (slot.LongLongPageLength && (m.CapabilityWord1 & 0x400) && !IsModelCapabilityBit(0x80000001)) {
        *allowed = 1;
        return 1;
    }
    BYTE request[26];
    BuildReadWindowLimitRequest(slot, ext, request);
    *allowed = 0;
    // The slot's read size in pixels of its resolution.
    const DWORD width = static_cast<DWORD>(static_cast<uint64_t>(slot.RegionWidth) * slot.XResolution / 12000);
    // The product is formed in 64 bits because a long page at high resolution can exceed 32;
    // length 168000 at 600 gives 8400 rows.
    const DWORD length = static_cast<DWORD>(static_cast<uint64_t>(slot.RegionLength) * slot.YResolution / 12000);
    struct {
        DWORD size;
        void* data;
    } d{26, request};
    if (supportlib::SC_Escape(0x1306, &d, DeviceHandle) != 0) return 0;
    // A zero byte 6 leaves *allowed at 0 but still counts as a decision.
    if (request[6]) *allowed = (Get32(request + 10) >= width && Get32(request + 14) >= length) ? 1 : 0;
    return 1;
}
