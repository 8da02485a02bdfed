/*
 * Turns a scan area in 1/1200 inch units into line bytes, pixels and line counts, and sends scan
 * windows with their tone tables. Both compute exports translate their arguments into a
 * GeometryOptions and share one routine, which fills the caller's record and keeps a copy for
 * LastImageInfo. The window export holds the command mutex while it sends an adjusted copy of the
 * window and then the tone table. Results depend on library state such as the compression setting,
 * the fixed width option and noClip, so these must be set before the call.
 */
#include "modelsupport/tamorcap/frame/ImageGeometry.h"

#include <cmath>
#include <cstring>

#include "modelsupport/tamorcap/caps/Capability.h"
#include "platform/twain/TwainCapabilities.h"
#include "modelsupport/tamorcap/caps/ScannerTable.h"
#include "modelsupport/tamorcap/frame/LibrarySettings.h"
#include "modelsupport/tamorcap/frame/ScDeviceRecord.h"
#include "modelsupport/tamorcap/frame/ScExports.h"
#include "modelsupport/tamorcap/frame/Session.h"
#include "modelsupport/tamorcap/scanif/ReadAhead.h"
#include "modelsupport/tamorcap/scanif/ScanOptions.h"
#include "modelsupport/tamorcap/scanif/ScanState.h"
#include "modelsupport/tamorcap/scanner/ScanFunc.h"
#include "modelsupport/tamorcap/scanner/ScanFuncForms.h"
#include "modelsupport/tamorcap/swparam/ToneTable.h"
#include "platform/base/ByteOrder.h"

namespace tamorcap {
namespace {

using plat::Put32;

constexpr WORD kTwainJpeg = 6;
// A bound of the JPEG width and length steps: far more than any step needs.
constexpr int kMaxSteps = 1 << 16;

// Zero until a computation succeeds; calls rejected for bad arguments leave the previous result in
// place.
BYTE g_lastInfo[kImageInfoCopyBytes] = {};

struct GeometryOptions {
    bool v2 = false;
    bool limitWidth = false;  // flag 0 of the second form
    bool roundLines = false;
    bool jpegRules = false;
    DWORD centringWidth = 0;
};

// The JPEG type when the current compression is JPEG, else 0.
BYTE JpegTypeInForce() {
    CCapability* compression = FindCapabilityObject(ICAP_COMPRESSION);
    if (compression == nullptr) {
        return 0;
    }
    WORD current = 0;
    compression->GetSettingData(&current);
    return current == kTwainJpeg ? Settings().jpegType : 0;
}

int32_t Le32s(const BYTE* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Returns 1 when the area was kept within the limits as it stood, and 0 when it was adjusted or
// the input was rejected; rejected input leaves the info record untouched. 24-bit scans return 0
// even if the length comes out unchanged.
WORD Compute(WORD xRes, WORD yRes, WORD bits, WORD alignMode, DWORD right, DWORD bottom, const void* areaRecord,
             void* infoRecord, GeometryOptions o) {
    if (areaRecord == nullptr || infoRecord == nullptr || xRes == 0 || yRes == 0 || bits == 0) {
        return 0;
    }
    const auto* area = static_cast<const BYTE*>(areaRecord);
    auto* info = static_cast<BYTE*>(infoRecord);
    const uint64_t X = xRes, Y = yRes, B = bits;
    const uint64_t x = static_cast<uint32_t>(Le32s(area)), y = static_cast<uint32_t>(Le32s(area + 4));
    const uint64_t W = static_cast<uint32_t>(Le32s(area + 8)), L = static_cast<uint32_t>(Le32s(area + 12));
    std::memcpy(info, area, 16);

    const BYTE jpegType = o.jpegRules ? JpegTypeInForce() : 0;
    // Line lengths are multiples of 4 bytes; for 24-bit pixels 12 or 24 also keeps whole 3-byte
    // pixels.
    const uint64_t unit = bits == 24 ? (alignMode == 4 ? 24 : 12) : 4;
    const double exact = static_cast<double>(W) * static_cast<double>(X) / 1200.0 * static_cast<double>(B) / 8.0;
    const uint64_t down = static_cast<uint64_t>(std::floor(exact)) / unit * unit;
    const uint64_t up = (static_cast<uint64_t>(std::ceil(exact)) + unit - 1) / unit * unit;
    // A mere fraction of a byte does not force the next unit. Width 10200 at 300 dpi and 8 bits is
    // 2550 bytes, between 2548 and 2552, so 2552 is taken; 2548.5 would stay at 2548.
    uint64_t line = static_cast<uint64_t>(exact) == down ? down : up;

    const DWORD modelMax = CurrentModel()->FixedMaxWidth;
    const bool fixed = o.v2 && tamorcap::Options().fixedWidth != 0 && modelMax != 0;
    if (o.limitWidth) {
        const uint64_t w0 = (line * 8 / B) * 1200 / X;
        // Without a fixed width the page is taken as centred: half the spare room plus the width
        // must fit. With right and centring width both 10200, a width of 10208 fails and the line
        // drops to the lower multiple.
        const bool fits = fixed ? w0 <= modelMax : (right >= o.centringWidth ? (right - o.centringWidth) / 2 : 0) + w0 <= right;
        if (!fits) {
            line = down;
        }
    }
    // Converts line bytes back to 1/1200 units. Four 8-bit pixels at 1000 dpi are 4.8 units,
    // giving 5 rounded up or 4 rounded down.
    auto widthOf = [&](uint64_t size, bool roundUp) {
        const uint64_t n = (size * 8 / B) * 1200;
        return n / X + ((roundUp && n % X != 0) ? 1 : 0);
    };
    const uint64_t limit = fixed ? modelMax : right;
    const uint64_t w = widthOf(line, true);
    const uint64_t wd = widthOf(down, false);
    const uint64_t room = limit > x ? limit - x : 0;
    const uint64_t atLimit = X * room * B / 9600 / (jpegType == 0x82 ? 16 : unit) * (jpegType == 0x82 ? 16 : unit);
    bool adjusted = false;
    if (x + w > limit) {
        adjusted = true;
        // Takes the lower multiple if it fits, else the whole units in the room left of the limit.
        // With x = 0 and a limit of 10200, 2552 bytes need 10208 units, so the line becomes 2548
        // bytes and 10192 units.
        line = x + wd <= limit ? down : atLimit;
    }
    uint64_t width = widthOf(line, true);

    const uint64_t pixelStep = jpegType == 0x81 ? 8 : jpegType == 0x82 ? 16 : jpegType == 0x83 ? 32 : 0;
    if (pixelStep != 0) {
        int dir = 1;
        // Moves the width one unit at a time until the pixel count is a multiple of the step. It
        // grows first; on reaching the right edge it turns for good, so it cannot swing back and
        // forth. At 300 dpi, step 8, width 10192 (2548 pixels) grows to 10208 (2552) if there is
        // room.
        for (int i = 0; i < kMaxSteps && (X * width / 1200) % pixelStep != 0; ++i) {
            if (x + width >= right) {
                dir = -1;
            }
            if (dir < 0 && width == 0) {
                break;
            }
            width += dir;
        }
        line = X * width * B / 9600;
    }

    uint64_t length = L;
    if (bits == 24) {
        // Snaps the length to whole lines, rounding up from a remainder of 534: at 300 dpi, 13998
        // becomes 3500 lines and 14000 units, while 13997 becomes 3499 lines and 13996 units.
        length = ((L * Y + 666) / 1200) * 1200 / Y;
        adjusted = true;
    }
    bool cut = false;
    if (y + length > bottom) {
        length = bottom > y ? bottom - y : 0;
        adjusted = true;
        cut = true;
    }
    uint64_t lines = Y * length / 1200;
    // A length cut at the bottom is no longer a whole number of lines, so it may be rounded again:
    // 13999 at 300 dpi gives 3500 instead of 3499.
    if (bits == 24 && cut && o.roundLines) {
        lines = (Y * length + 666) / 1200;
    }
    if (pixelStep != 0) {
        int dir = 1;
        // The line count goes to a multiple of 8 for each of the three JPEG types, whatever their
        // pixel step, growing first and turning at the bottom edge.
        for (int i = 0; i < kMaxSteps && (Y * length / 1200) % 8 != 0; ++i) {
            if (y + length >= bottom) {
                dir = -1;
            }
            if (dir < 0 && length == 0) {
                break;
            }
            length += dir;
        }
        lines = Y * length / 1200;
    }

    Put32(info + 8, static_cast<uint32_t>(width));
    Put32(info + 12, static_cast<uint32_t>(length));
    Put32(info + 16, static_cast<uint32_t>(line));
    // Derived from the padded line, so it can exceed the pixels asked for: 2552 for the 2550
    // above.
    Put32(info + 20, static_cast<uint32_t>(line * 8 / B));
    Put32(info + 24, static_cast<uint32_t>(lines));
    Put32(info + 28, ReadChunkForDepth(bits));
    std::memcpy(g_lastInfo, info, kImageInfoCopyBytes);
    return adjusted ? 0 : 1;
}

}  // namespace

const BYTE* LastImageInfo() { return g_lastInfo; }

int CalcToneValue(BYTE level, int brightness, BYTE shadow, int contrast, BYTE highlight, BYTE gamma) {
    // Gamma 1-99 gives the exponent 10 / gamma, which the shared formula
    // takes as 100 / (gamma * 10); anything else is neutral.
    const auto g = static_cast<int8_t>(gamma);
    // Gamma 18 becomes 180. Bytes from 128 up are negative as int8_t and so take the neutral 100.
    const int shared = (g >= 1 && g <= 99) ? g * 10 : 100;
    const bool clip = DeviceRecordCopy().noClip == 0;
    return ToneValue(clip, level, 255, 0, brightness, contrast, shadow, highlight, shared);
}

}  // namespace tamorcap

using namespace tamorcap;

WORD SC_ComputeImageInfo(WORD xRes, WORD yRes, WORD bits, WORD alignMode, DWORD right, DWORD bottom,
                         const void* area, void* info, const int* roundLines) {
    GeometryOptions o;
    o.roundLines = roundLines != nullptr && *roundLines != 0;
    o.jpegRules = true;
    return Compute(xRes, yRes, bits, alignMode, right, bottom, area, info, o);
}

WORD SC_ComputeImageInfo2(WORD xRes, WORD yRes, WORD bits, WORD alignMode, DWORD right, DWORD bottom,
                          DWORD centringWidth, int, const void* area, void* info, const int* flags) {
    GeometryOptions o;
    o.v2 = true;
    // flags[0] turns on both the width limit and the line rounding; flags[2] is read too, so a
    // non-null array needs at least three entries.
    o.limitWidth = flags != nullptr && flags[0] != 0;
    o.roundLines = o.limitWidth;
    o.jpegRules = flags != nullptr && flags[2] != 0;
    o.centringWidth = centringWidth;
    return Compute(xRes, yRes, bits, alignMode, right, bottom, area, info, o);
}

WORD SC_SetWindow(SC_HANDLE h, int duplex, const void* window, int, int) {
    if (h == nullptr) {
        return sc::kCommunication;
    }
    if (window == nullptr) {
        return sc::kIllegalValue;
    }
    auto* scanner = static_cast<CScanFunc*>(h);
    const auto* record = static_cast<const BYTE*>(window);
    const BYTE* given = record + kWindowHeaderBytes;
    ScanState& s = CurrentScan();

    if (const ScError wait = WaitScMutex(); wait != sc::kOk) {
        return wait;
    }
    BYTE* copy = s.windowCopy;
    std::memset(copy, 0, kWindowRecordBytes);
    std::memcpy(copy, record, kWindowEntryBytes);
    copy[0] = copy[1] = 0;  // the header's first word
    copy[6] = 0;
    copy[7] = 100;  // descriptor length
    BYTE* d = copy + kWindowHeaderBytes;
    d[0] = 0;
    d[22] = d[24] = d[41] = 0;
    const WORD waste = Settings().wasteReadMode;
    if (duplex != 0) {
        BYTE* back = d + 96;
        // The back descriptor is copied after the front's fields are cleared, so it inherits the
        // zeros and then gets its own id 0x80.
        std::memcpy(back, d, 96);
        back[0] = 0x80;
        BYTE* target = waste == 1 ? d : (waste == 2 ? back : nullptr);
        if (target != nullptr) {
            target[22] = 0x01;  // the 16-bit value 256
            target[23] = 0x00;
        }
    }
    d[32] = static_cast<BYTE>(s.transferKind);
    ScError result = sc::kOk;
    if (!scanner->SetWindowEx(duplex, copy, duplex != 0 ? 204 : 108)) {
        // Read before SendLut runs, since that command could replace the last error. The return
        // value reports on the window command only.
        result = GetScErrorOfLastCommand(scanner);
        if (result == sc::kOk) {
            result = sc::kCommunication;
        }
    }
    // Big-endian in the descriptor: bytes 01 2C give 300.
    s.yResolution = (given[4] << 8) | given[5];
    s.bitsPerPixel = given[26];

    // The tone values of the record as the caller gave it (host order): one
    // table from the first channel's values, or, where the build sends them
    // per channel, one table per channel for a window of more than 8 bits.
    const int tables = PerChannelToneTables() && given[26] > 8 ? 3 : 1;
    BYTE table[3 * 256];
    for (int ch = 0; ch < tables; ++ch) {
        // Channel values lie 2 bytes apart, so channel 2 finds its brightness at 120 and its
        // contrast at 126.
        const BYTE* v = record + 2 * ch;
        const int brightness = 100 - (v[116] | (v[117] << 8)) * 100 / 255;
        const int contrast = 100 - (v[122] | (v[123] << 8)) * 100 / 255;
        for (int i = 0; i < 256; ++i) {
            table[256 * ch + i] = static_cast<BYTE>(
                CalcToneValue(static_cast<BYTE>(i), brightness, v[104], contrast, v[110], v[128]));
        }
    }
    scanner->SendLut(table, 8, tables == 3 ? 0 : 16);
    ReleaseScMutex();
    return result;
}
