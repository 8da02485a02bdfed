// The setters of the tone, binarisation and colour units: each reads
// capabilities of the data source for the scoped stream, side and kind and
// sets unit parameters of the pipeline. Failures fill the error triple:
// class 8 (0x10000 + condition code) for a missing capability, class 1 for a
// refused pipeline call, class 7 code 3 for an unusable pattern or gamma
// file, class 3 for memory, class 4 for a failed device query.
#include "source/engine/ScanEngine.h"

#include "source/caps/CapabilityContainer.h"
#include "source/caps/Refdat.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"
#include "source/core/DsmMemory.h"
#include "source/engine/EngineCaps.h"
#include "source/engine/PipelineBinding.h"
#include "source/engine/ScanctlBridge.h"
#include "source/engine/SetterSupport.h"

#include "pipeline/include/OnxipParamIds.h"
#include "platform/base/GlobalMemory.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace engine_caps;
using namespace setter_support;

// Contrast thresholds: the pipeline value k (1..100) is the largest whose
// threshold is at most the TWAIN value.
constexpr int16_t kContrastThresholds[100] = {
    -127, -124, -121, -119, -116, -113, -111, -108, -106, -103, -101, -98, -96, -93, -91, -88, -85,
    -83,  -80,  -78,  -75,  -73,  -70,  -68,  -65,  -62,  -60,  -57, -55, -52, -50, -47, -45, -42,
    -40,  -37,  -34,  -32,  -29,  -27,  -24,  -22,  -19,  -17,  -14, -11, -9,  -6,  -4,  -1,  1,
    4,    6,    9,    11,   14,   17,   19,   22,   24,   27,   29,  32,  34,  37,  40,  42,  45,
    47,   50,   52,   55,   57,   60,   62,   65,   68,   70,   73,  75,  78,  80,  83,  85,  88,
    91,   93,   96,   98,   101,  103,  106,  108,  111,  113,  116, 119, 121, 124, 126,
};

// The thresholds rise, so the last one not above v decides. The first equals the lower clamp
// bound, so at least one matches: -127 gives 1, 0 gives 50 (threshold -1), 1 gives 51 and 127
// gives 100. Values outside the clamp, such as -1000, end at 1 or 100.
int32_t ContrastValue(int32_t v) {
    v = std::clamp(v, -127, 127);
    int32_t k = 1;
    for (int32_t i = 0; i < 100; ++i)
        if (kContrastThresholds[i] <= v) k = i + 1;
    return k;
}

// The pipeline scale runs the other way, so the sign is turned first: 127 gives 1, 0 gives 50 and
// -127 gives 100.
int32_t BrightnessValue(int32_t v) { return ContrastValue(-std::clamp(v, -127, 127)); }

// The pipeline counts presets from 1 with the custom one first: 4, the preset that needs a gamma
// table, becomes 1, and 0 to 3 become 2 to 5. Unknown presets give 0.
int32_t PresetValue(int32_t preset) {
    switch (preset) {
    case 0: return 2;
    case 1: return 3;
    case 2: return 4;
    case 3: return 5;
    case 4: return 1;
    default: return 0;
    }
}

// The pipeline numbers the fifth setting last: 3 stays 3, 4 becomes 8, and 5 to 8 move down to 4
// to 7. Negative values give 0 as well.
int32_t EmphasisValue(int32_t v) {
    static constexpr int32_t kTable[9] = {0, 1, 2, 3, 8, 4, 5, 6, 7};
    return v >= 0 && v <= 8 ? kTable[v] : 0;  // higher values are not offered
}

// The brightness of the addressed map: ICAP_BRIGHTNESS, negated in mode 1.
bool ReadBrightness(CTWAINDS_Vondra* ds, int32_t& out) {
    float brightness = 0;
    int32_t mode = 0;
    // Both reads must succeed before out is touched; the caller reports a failure of either one
    // under a single location.
    if (!ReadFix32Range(ds, ICAP_BRIGHTNESS, brightness) || !ReadInt(ds, ICAP_EXT_BRIGHTNESSMODE, mode)) return false;
    // BrightnessValue turns the sign again, so in mode 1 the result rises with the brightness. A
    // brightness of 50 gives 31 in mode 0 and 70 in mode 1. The fraction is cut off, not rounded.
    if (mode == 1) brightness = -brightness;
    out = BrightnessValue(static_cast<int32_t>(brightness));
    return true;
}

// Stores an array of 8- or 16-bit items as a capability's value in every
// stream that shares it; false with the source's condition code on refusal.
bool StoreArray(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT16 itemType, const void* items, TW_UINT32 count) {
    CTWAINContainer* c = Find(ds, capId);
    if (!c) return false;
    const TW_UINT32 itemBytes = CTWAINContainer::GetItemSize(itemType);
    // A packed TWAIN array has a 2-byte item type, a 4-byte count and then the items, so 256 bytes
    // of data take 262.
    TW_HANDLE h = _DSM_Alloc(6 + itemBytes * count);
    if (!h) {
        // The callers turn a false into e.Missing, so each failure found here must leave a
        // condition code behind.
        CTWAINDS_Vondra::setConditionCode(TWCC_LOWMEMORY);
        return false;
    }
    auto* p = static_cast<uint8_t*>(_DSM_LockMemory(h));
    if (!p) {
        _DSM_Free(h);
        CTWAINDS_Vondra::setConditionCode(TWCC_LOWMEMORY);
        return false;
    }
    // The count sits at offset 2 and is not aligned, hence memcpy and not an assignment through a
    // pointer.
    std::memcpy(p, &itemType, 2);
    std::memcpy(p + 2, &count, 4);
    std::memcpy(p + 6, items, itemBytes * count);
    _DSM_UnlockMemory(h);
    TW_CAPABILITY cap{};
    cap.Cap = capId;
    cap.ConType = TWON_ARRAY;
    cap.hContainer = h;
    short cc = 0;
    // The source receives the container for the length of this call; the handle stays owned here
    // and is freed for success and refusal alike.
    const TW_UINT16 rc = ds->MultiStreamCapSet(c, &cap, cc, CALLMODE_GUI);
    _DSM_Free(h);
    if ((rc & 0xFFFF) != TWRC_SUCCESS) {
        // The refusal code came back in cc, so it is copied to the source for the caller's error
        // report.
        CTWAINDS_Vondra::setConditionCode(cc);
        return false;
    }
    return true;
}

// Reads a pattern file with the source's reader, the ISIS form as fallback.
bool LoadPattern(CTWAINDS_Vondra* ds, const std::string& path, TW_UINT16& width, TW_UINT16& height, uint8_t* data,
                 TW_UINT16 limit) {
    if (ds->loadPatternFile(path.c_str(), &width, &height, data, limit)) return true;
    // Tried just for an ISIS source and after the first reader has failed; it fills the same
    // outputs under the same byte limit.
    return ds->getDsType() == DS_TYPE_ISIS &&
           ds->loadPatternFileForISIS(path.c_str(), &width, &height, data, limit);
}

// Steps 1 and 2 of the custom gamma: the file (when one is named) becomes
// ICAP_EXT_CUSTGAMMA, and a 256-item table is set as the structure id.
bool SetCustomGammaTable(CTWAINDS_Vondra* ds, const Err& e, uint32_t pl, uint32_t id, uint32_t where) {
    // The locations where to where + 5 belong to this function, so a caller must leave six numbers
    // free. True does not mean that a table was sent: without 256 items in the capability the
    // pipeline is left alone.
    std::string path;
    if (!ReadString(ds, ICAP_EXT_CUSTGAMMAFILE, path)) return e.Missing(where);
    if (!path.empty()) {
        uint8_t table[256];
        // Starts with the identity curve, so entries that the reader leaves untouched map a level
        // to itself.
        for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i);
        TW_UINT16 width = 0, height = 0;
        if (!LoadPattern(ds, path, width, height, table, sizeof table)) return e.Fail(7, 3, where + 1);
        if (width != 256 && height != 256) return e.Fail(7, 3, where + 2);
        if (!StoreArray(ds, ICAP_EXT_CUSTGAMMA, TWTY_UINT8, table, std::min<TW_UINT32>(width, 256)))
            return e.Missing(where + 3);
    }
    std::vector<uint32_t> items;
    // The table is read back from the capability, not taken from the file buffer, so a table that
    // was set directly with no file named is used as well.
    if (!ReadArray(ds, ICAP_EXT_CUSTGAMMA, items)) return e.Missing(where + 4);
    // Any other number of items counts as no custom table; this is not an error.
    if (items.size() != 256) return true;
    struct {
        uint32_t size;
        uint32_t count;
        uint8_t table[256];
    } block{};
    // The structure carries its own size first: 4 + 4 + 256 = 264 bytes, which the assertion below
    // holds fixed.
    block.size = sizeof block;
    block.count = 256;
    for (size_t i = 0; i < 256; ++i) block.table[i] = static_cast<uint8_t>(items[i]);
    static_assert(sizeof block == 264);
    return Struct(e, pl, id, &block, where + 5);
}

// Keeps the feed medium and restores it when the scope ends.
class FeedMediumScope {
public:
    // The initialiser list reads the old medium before the body sets the new one; the reverse
    // would keep the wrong value.
    FeedMediumScope(CTWAINDS_Vondra* ds, FEEDMEDIA_TYPE medium) : ds_(ds), kept_(ds->getFeedmediaType()) {
        ds_->setFeedmediaType(medium);
    }
    // Runs on each return of the using function, so an early error exit cannot leave the source on
    // another medium.
    ~FeedMediumScope() { ds_->setFeedmediaType(kept_); }
    // A copy would restore the medium a second time, at a moment nobody chose.
    FeedMediumScope(const FeedMediumScope&) = delete;
    FeedMediumScope& operator=(const FeedMediumScope&) = delete;

private:
    CTWAINDS_Vondra* ds_;
    FEEDMEDIA_TYPE kept_;
};

}  // namespace

// Builds e from the three error pointers by name, so a function using it must call its parameters
// errClass, errCode and location.
#define ERR const Err e{errClass, errCode, location}

// The pipeline takes 2 for on and 1 for off, not 1 and 0. As in most setters here, the read and
// the pipeline call report different locations, which tells the two failures apart.
bool CScanEngine::SetAutoBrightParam(uint32_t pl, uint32_t* errClass, uint32_t* errCode, uint32_t* location) {
    ERR;
    bool on = false;
    if (!ReadBool(owner, ICAP_AUTOBRIGHT, on)) return e.Missing(0x100);
    return Num(e, pl, ONXIP_PARAM_AUTO_BRIGHT, on ? 2 : 1, 0x101);
}

bool CScanEngine::SetPresetParam(uint32_t pl, uint32_t* errClass, uint32_t* errCode, uint32_t* location) {
    ERR;
    int32_t preset = 0;
    if (!ReadInt(owner, ICAP_EXT_PRESET, preset)) return e.Missing(0x110);
    return Num(e, pl, ONXIP_PARAM_TONE_PRESET, PresetValue(preset), 0x111);
}

// The sign rules are in ReadBrightness, which the carrier tones share, so both tone sets convert
// brightness alike.
bool CScanEngine::SetBrightnessParam(uint32_t pl, uint32_t* errClass, uint32_t* errCode, uint32_t* location) {
    ERR;
    int32_t value = 0;
    if (!ReadBrightness(owner, value)) return e.Missing(0x120);
    return Num(e, pl, ONXIP_PARAM_TONE_BRIGHTNESS, value, 0x121);
}

// The fraction is dropped before the table lookup, so 0.9 counts as 0 and gives 50.
bool CScanEngine::SetContrastParam(uint32_t pl, uint32_t* errClass, uint32_t* errCode, uint32_t* location) {
    ERR;
    float contrast = 0;
    if (!ReadFix32Range(owner, ICAP_CONTRAST, contrast)) return e.Missing(0x130);
    return Num(e, pl, ONXIP_PARAM_TONE_CONTRAST, ContrastValue(static_cast<int32_t>(contrast)), 0x131);
}

bool CScanEngine::SetGammaParam(uint32_t pl, uint32_t* errClass, uint32_t* errCode, uint32_t* location) {
    ERR;
    float gamma = 0;
    if (!ReadFix32(owner, ICAP_GAMMA, gamma)) return e.Missing(0x140);
    // The gamma that follows is a whole number of hundredths, so the divisor is set first and a
    // refusal of it ends the setter.
    if (!Num(e, pl, ONXIP_PARAM_TONE_GAMMA_DIVISOR, 100, 0x141)) return false;
    // The added 0.005 rounds to the nearest hundredth. A gamma of 1.8 is held in fixed point as
    // about 1.79999; cutting that off would give 179, and with the addition it gives 180.
    return Num(e, pl, ONXIP_PARAM_TONE_GAMMA, static_cast<int32_t>((gamma + 0.005f) * 100.0f), 0x142, 100);
}

bool CScanEngine::SetShadowParam(uint32_t pl, uint32_t* errClass, uint32_t* errCode, uint32_t* location) {
    ERR;
    float shadow = 0;
    if (!ReadFix32Range(owner, ICAP_SHADOW, shadow)) return e.Missing(0x150);
    return Num(e, pl, ONXIP_PARAM_TONE_SHADOW, static_cast<int32_t>(shadow), 0x151);
}

// With the scan thread's highlight and shadow mode on, the shadow is fixed at 0 and the capability
// is not read, so a source lacking it does not fail here. SetBinaryHighlightParam is the
// counterpart, and the two together leave the full range 0 to 255 open.
bool CScanEngine::SetBinaryShadowParam(uint32_t pl, uint32_t* errClass, uint32_t* errCode, uint32_t* location) {
    ERR;
    if (GetScanThreadParams().bwHighlightShadowMode != 0) return Num(e, pl, ONXIP_PARAM_TONE_SHADOW, 0, 0x161);
    float shadow = 0;
    if (!ReadFix32Range(owner, ICAP_SHADOW, shadow)) return e.Missing(0x160);
    return Num(e, pl, ONXIP_PARAM_TONE_SHADOW, static_cast<int32_t>(shadow), 0x162);
}

bool CScanEngine::SetHighlightParam(uint32_t pl, uint32_t* errClass, uint32_t* errCode, uint32_t* location) {
    ERR;
    float highlight = 0;
    if (!ReadFix32Range(owner, ICAP_HIGHLIGHT, highlight)) return e.Missing(0x170);
    return Num(e, pl, ONXIP_PARAM_TONE_HIGHLIGHT, static_cast<int32_t>(highlight), 0x171);
}

// Follows the same mode as SetBinaryShadowParam, with 255 as the fixed end; both must test the
// same field or the range would be narrowed on one side.
bool CScanEngine::SetBinaryHighlightParam(uint32_t pl, uint32_t* errClass, uint32_t* errCode, uint32_t* location) {
    ERR;
    if (GetScanThreadParams().bwHighlightShadowMode != 0) return Num(e, pl, ONXIP_PARAM_TONE_HIGHLIGHT, 255, 0x181);
    float highlight = 0;
    if (!ReadFix32Range(owner, ICAP_HIGHLIGHT, highlight)) return e.Missing(0x180);
    return Num(e, pl, ONXIP_PARAM_TONE_HIGHLIGHT, static_cast<int32_t>(highlight), 0x182);
}

bool CScanEngine::SetCustomGammaParam(uint32_t pl, uint32_t* errClass, uint32_t* errCode, uint32_t* location) {
    ERR;
    bool autoBright = false;
    int32_t preset = 0;
    if (!ReadBool(owner, ICAP_AUTOBRIGHT, autoBright)) return e.Missing(0x190);
    if (!ReadInt(owner, ICAP_EXT_PRESET, preset)) return e.Missing(0x191);
    // The table matters for preset 4 with automatic brightness off. In other cases nothing is sent
    // and the setter succeeds.
    if (autoBright || preset != 4) return true;
    return SetCustomGammaTable(owner, e, pl, ONXIP_PARAM_TONE_CUSTOM_GAMMA, 0x192);
}

// Translates the TWAIN reduction into the pipeline's kind; unlisted values get 1. The three dither
// codes share kind 7 and are told apart by a second parameter: 0 for 0x8101 and 0x8102, 1 for
// 0x8103. SetHalftoneParams later separates 0x8101, a named pattern, from 0x8102, a custom one.
bool CScanEngine::SetBitDepthReductionParam(uint32_t pl, uint32_t* errClass, uint32_t* errCode, uint32_t* location) {
    ERR;
    int32_t reduction = 0;
    if (!ReadInt(owner, ICAP_BITDEPTHREDUCTION, reduction)) return e.Missing(0x1A0);
    int32_t kind = 1;
    switch (reduction) {
    case TWBR_THRESHOLD: kind = 3; break;
    case TWBR_HALFTONE: case TWBR_CUSTHALFTONE: kind = 5; break;
    case TWBR_DIFFUSION: kind = 6; break;
    case 0x8001: kind = 4; break;
    case 0x8002: kind = 2; break;
    case 0x8101: case 0x8102: case 0x8103: kind = 7; break;
    default: break;
    }
    // The kind is sent first, and a refusal keeps the diffusion flag from being sent at all.
    if (!Num(e, pl, ONXIP_PARAM_BIN_KIND, kind, 0x1A1)) return false;
    if (reduction == 0x8101 || reduction == 0x8102) return Num(e, pl, ONXIP_PARAM_DITHER_BY_DIFFUSION, 0, 0x1A2);
    if (reduction == 0x8103) return Num(e, pl, ONXIP_PARAM_DITHER_BY_DIFFUSION, 1, 0x1A3);
    return true;
}

// Writes a setter that passes an integer range on unchanged. It takes two locations, where for the
// read and where + 1 for the pipeline call.
#define INT_RANGE_SETTER(Name, capId, paramId, where)                              \
    bool CScanEngine::Name(uint32_t pl, uint32_t* errClass, uint32_t* errCode, uint32_t* location) { \
        ERR;                                                                       \
        int32_t value = 0;                                                         \
        if (!ReadIntRange(owner, capId, value)) return e.Missing(where);           \
        return Num(e, pl, paramId, value, (where) + 1);                            \
    }
// The locations go up in twos because an instance uses two; a new line has to keep that distance.
INT_RANGE_SETTER(SetTvqSensitivityParam, ICAP_EXT_TVQSENSITIVITY, ONXIP_PARAM_BIN_SENSITIVITY, 0x1B0)
INT_RANGE_SETTER(SetBackgroundThresholdParam, ICAP_EXT_BACKGROUNDTHRESHOLD, ONXIP_PARAM_BIN_BACKGROUND_THRESHOLD, 0x1B2)
INT_RANGE_SETTER(SetCharacterWidthParam, ICAP_EXT_CHARACTERWIDTH, ONXIP_PARAM_BIN_CHARACTER_WIDTH, 0x1B4)
INT_RANGE_SETTER(SetFadingCompensationParam, ICAP_EXT_FADINGCOMPENSATION, ONXIP_PARAM_BIN_FADING_COMPENSATION, 0x1B6)
INT_RANGE_SETTER(SetNoiseFilterParam, ICAP_EXT_NOISEFILTERSENSITIVITY, ONXIP_PARAM_BIN_NOISE_FILTER, 0x1B8)
#undef INT_RANGE_SETTER

bool CScanEngine::SetPatternRemovalParam(uint32_t pl, uint32_t* errClass, uint32_t* errCode, uint32_t* location) {
    ERR;
    int32_t value = 0;
    if (!ReadInt(owner, ICAP_EXT_PATTERNREMOVAL, value)) return e.Missing(0x1C0);
    // Values outside 0 to 2 are sent as 0 and are not reported as an error.
    return Num(e, pl, ONXIP_PARAM_BIN_AUTO_ANALYZE_BG, value >= 0 && value <= 2 ? value : 0, 0x1C1);
}

// An ISIS source gets the fixed threshold 128 unless a dither code, 0x8101 to 0x8103, is set. Both
// capabilities are read first in either case, so a missing threshold fails for ISIS too.
bool CScanEngine::SetThresholdParam(uint32_t pl, uint32_t* errClass, uint32_t* errCode, uint32_t* location) {
    ERR;
    float threshold = 0;
    int32_t reduction = 0;
    if (!ReadFix32Range(owner, ICAP_THRESHOLD, threshold)) return e.Missing(0x1D0);
    if (!ReadInt(owner, ICAP_BITDEPTHREDUCTION, reduction)) return e.Missing(0x1D1);
    int32_t value = static_cast<int32_t>(threshold);
    if (owner->getDsType() == DS_TYPE_ISIS && (reduction < 0x8101 || reduction > 0x8103)) value = 128;
    return Num(e, pl, ONXIP_PARAM_THRESHOLD, value, 0x1D2);
}

bool CScanEngine::SetStvqVarianceParam(uint32_t pl, uint32_t* errClass, uint32_t* errCode, uint32_t* location) {
    ERR;
    int32_t value = 0;
    if (!ReadInt(owner, ICAP_EXT_STVQVARIANCE, value)) return e.Missing(0x1E0);
    // The capability counts from one step higher than the pipeline: a setting of 1 is sent as 0.
    return Num(e, pl, ONXIP_PARAM_STVQ_VARIANCE, value - 1, 0x1E1);
}

bool CScanEngine::SetAtvqThresholdParam(uint32_t pl, uint32_t* errClass, uint32_t* errCode, uint32_t* location) {
    ERR;
    // The ISIS form uses a fixed value and does not read the capability, so this path cannot fail
    // with a missing one.
    if (owner->getDsType() == DS_TYPE_ISIS) return Num(e, pl, ONXIP_PARAM_ATVQ_THRESHOLD, 83, 0x1F1);
    float value = 0;
    if (!ReadFix32Range(owner, ICAP_EXT_ATVQTHRESHOLD, value)) return e.Missing(0x1F0);
    return Num(e, pl, ONXIP_PARAM_ATVQ_THRESHOLD, static_cast<int32_t>(value), 0x1F2);
}

// Serves two groups of reductions. Named patterns become a number from 0 to 3. Custom patterns are
// loaded from a file, if one is named, into two capabilities, and then read back from there and
// sent as a structure. Other reductions use no pattern and succeed with no pipeline call.
bool CScanEngine::SetHalftoneParams(uint32_t pl, uint32_t* errClass, uint32_t* errCode, uint32_t* location) {
    ERR;
    int32_t reduction = 0;
    if (!ReadInt(owner, ICAP_BITDEPTHREDUCTION, reduction)) return e.Missing(0x200);
    if (reduction == TWBR_HALFTONE || reduction == 0x8101) {
        std::string name;
        if (!ReadString(owner, ICAP_HALFTONES, name)) return e.Missing(0x201);
        static const char* const kNames[4] = {"Dither Pattern 0", "Dither Pattern 1", "Dither Pattern 2",
                                              "Dither Pattern 3"};
        int32_t pattern = 0;  // other names are not offered
        // The number is the position in kNames: "Dither Pattern 2" gives 2.
        for (int32_t i = 0; i < 4; ++i)
            if (name == kNames[i]) pattern = i;
        return Num(e, pl, ONXIP_PARAM_HALFTONE_PATTERN, pattern, 0x202);
    }
    if (reduction != TWBR_CUSTHALFTONE && reduction != 0x8102) return true;

    std::string path;
    if (!ReadString(owner, ICAP_EXT_CUSTHALFTONEFILE, path)) return e.Missing(0x203);
    if (!path.empty()) {
        // Room for the largest pattern, 32 x 32 bytes; its size is also the limit given to the
        // reader.
        uint8_t pattern[1024] = {};
        TW_UINT16 width = 0, height = 0;
        if (!LoadPattern(owner, path, width, height, pattern, sizeof pattern)) return e.Fail(7, 3, 0x204);
        // Keeps width * height within the 1024 bytes of the buffer, from which StoreArray copies
        // that many.
        if (width < 1 || width > 32 || height < 1 || height > 32) return e.Fail(7, 3, 0x205);
        if (!StoreArray(owner, ICAP_CUSTHALFTONE, TWTY_UINT8, pattern, static_cast<TW_UINT32>(width) * height))
            return e.Missing(0x206);
        // Width comes first; the read-back below relies on this order.
        const TW_UINT16 size[2] = {width, height};
        if (!StoreArray(owner, ICAP_EXT_CUSTHALFTONESIZE, TWTY_UINT16, size, 2)) return e.Missing(0x207);
    }
    std::vector<uint32_t> size, items;
    // Read from the capabilities even straight after a file was stored, so patterns set directly
    // and patterns from a file take one path.
    if (!ReadArray(owner, ICAP_EXT_CUSTHALFTONESIZE, size)) return e.Missing(0x208);
    if (!ReadArray(owner, ICAP_CUSTHALFTONE, items)) return e.Missing(0x209);
    // With no custom pattern present, the built-in pattern 1 is used and the setter succeeds.
    if (items.empty()) return Num(e, pl, ONXIP_PARAM_HALFTONE_PATTERN, 1, 0x20A);
    struct {
        uint32_t size;
        uint32_t length;
        uint32_t width;
        uint32_t height;
        uint8_t pattern[1024];
    } block{};
    // Four 32-bit fields and 1024 pattern bytes make 16 + 1024 = 1040.
    static_assert(sizeof block == 1040);
    block.size = sizeof block;
    // A missing size entry reads as 0. When both are 0 the item count must tell the shape, which
    // works just for the two square sizes accepted below.
    const uint32_t width = size.size() > 0 ? size[0] : 0;
    const uint32_t height = size.size() > 1 ? size[1] : 0;
    const uint32_t count = static_cast<uint32_t>(items.size());
    if (width != 0 || height != 0) {
        block.length = width * height;
        block.width = width;
        block.height = height;
    } else {
        if (count != 64 && count != 256) return e.Fail(7, 3, 0x20B);
        // Width and height stay 0 in the structure here; the length alone describes the pattern.
        block.length = count;  // a square pattern of 8 x 8 or 16 x 16
    }
    // The smallest of the declared length, the items present and the room decides, so neither
    // array is overrun. An 8 x 8 size with 60 items copies 60 and leaves the last 4 bytes zero.
    const uint32_t copied = std::min({block.length, count, static_cast<uint32_t>(sizeof block.pattern)});
    for (uint32_t i = 0; i < copied; ++i) block.pattern[i] = static_cast<uint8_t>(items[i]);
    // A pattern number of -1 stands in place of a built-in one and is sent ahead of the custom
    // bytes.
    if (!Num(e, pl, ONXIP_PARAM_HALFTONE_PATTERN, -1, 0x20C)) return false;
    return Struct(e, pl, ONXIP_PARAM_HALFTONE_CUSTOM_PATTERN, &block, 0x20D);
}

// Sends the key colours of one custom dropout setting; SetDropoutColorParams picks the capability
// and selects colour 6 beforehand.
bool CScanEngine::SetCustomDropoutColorParam(uint32_t pl, TW_UINT16 capId, uint32_t* errClass, uint32_t* errCode,
                                             uint32_t* location) {
    ERR;
    std::vector<uint32_t> items;
    if (!ReadArray(owner, capId, items)) return e.Missing(0x220);
    struct {
        uint32_t size;
        uint8_t colour[18];
        // Explicit filler: 4 + 18 + 2 = 24 bytes, so the padding is named and zeroed.
        uint8_t zero[2];
    } block{};
    static_assert(sizeof block == 24);
    block.size = sizeof block;
    // Item 0 is skipped and items 1 to 18 become the colour bytes. A shorter array is accepted: 4
    // items fill 3 bytes, and the rest stay zero.
    for (size_t i = 0; i < 18 && i + 1 < items.size(); ++i) block.colour[i] = static_cast<uint8_t>(items[i + 1]);
    return Struct(e, pl, ONXIP_PARAM_DROPOUTCOLOR_KEY_COLORS, &block, 0x221);
}

// Turns the dropout unit on and then chooses its colour from ICAP_FILTER. Plain filters map to a
// number, 0x8001 to 0x8004 use stored key colours, 0x8802 uses a sensitivity level, and 0x8801
// goes on below the switch to the device's own colour. Other filters succeed with the unit on and
// no colour sent.
bool CScanEngine::SetDropoutColorParams(uint32_t pl, uint32_t* errClass, uint32_t* errCode, uint32_t* location) {
    ERR;
    if (!Num(e, pl, ONXIP_PARAM_DROPOUTCOLOR_IP_ENABLE, 1, 0x230)) return false;
    int32_t filter = 0;
    if (!ReadInt(owner, ICAP_FILTER, filter)) return e.Missing(0x231);
    switch (filter) {
    case TWFT_RED: return Num(e, pl, ONXIP_PARAM_DROPOUTCOLOR_COLOR, 1, 0x232);
    case TWFT_GREEN: return Num(e, pl, ONXIP_PARAM_DROPOUTCOLOR_COLOR, 2, 0x232);
    case TWFT_BLUE: return Num(e, pl, ONXIP_PARAM_DROPOUTCOLOR_COLOR, 3, 0x232);
    case TWFT_NONE: return Num(e, pl, ONXIP_PARAM_DROPOUTCOLOR_COLOR, 5, 0x232);
    case TWFT_WHITE: return Num(e, pl, ONXIP_PARAM_DROPOUTCOLOR_COLOR, 4, 0x232);
    case 0x8001: case 0x8002: case 0x8003: case 0x8004: {
        static constexpr TW_UINT16 kCustom[4] = {ICAP_EXT_DROPOUTCOLOR1, ICAP_EXT_DROPOUTCOLOR2,
                                                 ICAP_EXT_DROPOUTCOLOR3, ICAP_EXT_DROPOUTCOLOR4};
        if (!Num(e, pl, ONXIP_PARAM_DROPOUTCOLOR_COLOR, 6, 0x233)) return false;
        // The offset picks the capability, so 0x8003 uses ICAP_EXT_DROPOUTCOLOR3. The raw error
        // pointers are handed on because the called setter builds its own error object.
        return SetCustomDropoutColorParam(pl, kCustom[filter - 0x8001], errClass, errCode, location);
    }
    case 0x8802: {
        if (!Num(e, pl, ONXIP_PARAM_DROPOUTCOLOR_COLOR, 7, 0x234)) return false;
        int32_t sensitivity = 0;
        if (!ReadIntRange(owner, ICAP_EXT_SATURATEDCOLORDROPOUTSENSITIVITY, sensitivity)) return e.Missing(0x235);
        // The level goes with colour 7, which has been selected above.
        return Num(e, pl, ONXIP_PARAM_DROPOUTCOLOR_LEVEL, sensitivity, 0x236);
    }
    case 0x8801: break;
    default: return true;
    }

    // The device's own dropout colour, asked from scanctl except for the
    // assisted pipeline, which reuses the byte of the last scan.
    struct DeviceRecord {
        uint32_t size;
        uint32_t offset;
    };
    const TW_UINT16 id = CTWAINDS_Vondra::m_ScannerID;
    // Size of the device record for the scanner and the offset of the colour byte, which is the
    // record's last byte in the three layouts below. Scanners not listed keep size 0, and then no
    // query is made and the stored deviceDropoutColor is used as it stands.
    DeviceRecord layout{0, 0};
    if ((id >= 2 && id <= 9) || id == 19 || (id >= 21 && id <= 23) || id == 46 || id == 47) layout = {323, 322};
    else if ((id >= 12 && id <= 17) || id == 20) layout = {212, 211};
    else if (id >= 36 && id <= 39) layout = {297, 296};
    if (pl != assistPipeline && layout.size != 0) {
        plat::HGLOBAL block = plat::GlobalAlloc(plat::GPTR, layout.size);
        void* data = block ? plat::GlobalLock(block) : nullptr;
        // Null when either the allocation or the lock failed, so the block is freed just if it
        // exists.
        if (!data) {
            if (block) plat::GlobalFree(block);
            // The code has the form used for a failed query below: return code 1 in the high half,
            // condition code 2, low memory, in the low half.
            return e.Fail(3, 0x10002, 0x237);
        }
        struct {
            uint32_t size;
            void* address;
        } request{layout.size, data};
        // The engine's own bridge comes first and the owner's is the fallback. With neither, the
        // query counts as failed with TWCC_BUMMER, which makes the code 0x10001.
        CScanctlBridge* b = bridge ? bridge : owner->getBridge();
        const TW_UINT16 rc = b ? b->CallDSEntry(DG_CONTROL, DAT_EXT_EEPROMDATA, MSG_GET, &request)
                               : TW_UINT16{TWRC_FAILURE};
        // Copied into the member before the block is freed, since the assisted pipeline uses it
        // later without a query. A failed query leaves the earlier byte in place.
        if (rc == TWRC_SUCCESS) deviceDropoutColor = static_cast<const uint8_t*>(data)[layout.offset];
        // Fetched before the cleanup and used in the error report after it, so the block is
        // released on the failure path too.
        const TW_UINT16 cc = b ? b->GetLastConditionCode(nullptr) : TW_UINT16{TWCC_BUMMER};
        plat::GlobalUnlock(block);
        plat::GlobalFree(block);
        if (rc != TWRC_SUCCESS) return e.Fail(4, static_cast<uint32_t>(rc) << 16 | cc, 0x238);
    }
    // Uses the numbers of the filter cases above: 1 red, 2 green, 3 blue, 4 white, 5 none. Unknown
    // bytes give green.
    int32_t colour = 2;
    switch (deviceDropoutColor) {
    case 0x11: colour = 1; break;
    case 0x44: colour = 3; break;
    // The same byte means 4 on one scanner type and 5 on the others; without reference data the
    // result is 5.
    case 0x77: colour = owner->m_Refdat && owner->m_Refdat->getScannerType() == SCANNER_TYPE_1 ? 4 : 5; break;
    default: break;
    }
    return Num(e, pl, ONXIP_PARAM_DROPOUTCOLOR_COLOR, colour, 0x239);
}

bool CScanEngine::SetBackgroundSmoothingParams(uint32_t pl, uint32_t* errClass, uint32_t* errCode, uint32_t* location) {
    ERR;
    int32_t mode = 0;
    if (!ReadInt(owner, ICAP_EXT_BACKGROUNDSMOOTHING, mode)) return e.Missing(0x240);
    // Mode 0 switches the unit off and stops, so neither level capability has to exist.
    if (mode == 0) return Num(e, pl, ONXIP_PARAM_BACKGROUNDSMOOTHING_IP_ENABLE, 0, 0x241);
    if (!Num(e, pl, ONXIP_PARAM_BACKGROUNDSMOOTHING_IP_ENABLE, 1, 0x242)) return false;
    if (!Num(e, pl, ONXIP_PARAM_BACKGROUNDSMOOTHING_MODE, mode == 1 ? 0 : 1, 0x243)) return false;
    int32_t level = 0;
    // The two smoothing modes keep separate levels. Capability mode 1 is pipeline mode 0 and uses
    // the first level; other modes are sent as 1 and use the second.
    const TW_UINT16 levelCap = mode == 1 ? ICAP_EXT_BACKGROUNDSMOOTHINGLEVEL : ICAP_EXT_BACKGROUNDSMOOTHINGLEVEL2;
    if (!ReadIntRange(owner, levelCap, level)) return e.Missing(0x244);
    return Num(e, pl, ONXIP_PARAM_BACKGROUNDSMOOTHING_LEVEL, level, 0x245);
}

// The boolean twin of INT_RANGE_SETTER, again with two locations per instance; the pipeline gets 1
// or 0.
#define BOOL_SETTER(Name, capId, paramId, where)                               \
    bool CScanEngine::Name(uint32_t pl, uint32_t* errClass, uint32_t* errCode, uint32_t* location) { \
        ERR;                                                                   \
        bool on = false;                                                       \
        if (!ReadBool(owner, capId, on)) return e.Missing(where);              \
        return Num(e, pl, paramId, on ? 1 : 0, (where) + 1);                   \
    }
BOOL_SETTER(SetSrgbParam, ICAP_EXT_SRGB, ONXIP_PARAM_SRGB, 0x250)
BOOL_SETTER(SetImageInverseParam, ICAP_EXT_IMAGEINVERSE, ONXIP_PARAM_REVERSE_COLOR, 0x252)
#undef BOOL_SETTER

bool CScanEngine::SetBinaryEmphasisParam(uint32_t pl, uint32_t* errClass, uint32_t* errCode, uint32_t* location) {
    ERR;
    int32_t value = 0;
    if (!ReadInt(owner, ICAP_EXT_BINEMPHASIS, value)) return e.Missing(0x260);
    // Goes to the same pipeline parameter as the colour emphasis, so on one pipeline the setter
    // called last decides.
    return Num(e, pl, ONXIP_PARAM_EMPHASIS, EmphasisValue(value), 0x261);
}

// Differs from the binary setter in the capability read and in the locations; the conversion table
// is shared.
bool CScanEngine::SetColorEmphasisParam(uint32_t pl, uint32_t* errClass, uint32_t* errCode, uint32_t* location) {
    ERR;
    int32_t value = 0;
    if (!ReadInt(owner, ICAP_EXT_COLOREMPHASIS, value)) return e.Missing(0x262);
    return Num(e, pl, ONXIP_PARAM_EMPHASIS, EmphasisValue(value), 0x263);
}

bool CScanEngine::SetWhiteLevelFollowParam(uint32_t pl, uint32_t* errClass, uint32_t* errCode, uint32_t* location) {
    ERR;
    int32_t value = 0;
    if (!ReadInt(owner, ICAP_EXT_WHITELEVELFOLLOW, value)) return e.Missing(0x270);
    // Passed on with no range check, so the pipeline itself has to refuse a value it does not
    // take.
    return Num(e, pl, ONXIP_PARAM_WHITE_LEVEL_FOLLOW, value, 0x271);
}

bool CScanEngine::SetResolutionParam(uint32_t pl, uint32_t* errClass, uint32_t* errCode, uint32_t* location) {
    ERR;
    float dpi = 0;
    if (!ReadFix32Any(owner, ICAP_XRESOLUTION, dpi)) return e.Missing(0x280);
    // The horizontal resolution stands for both directions, and its fraction is dropped.
    return Num(e, pl, ONXIP_PARAM_RESOLUTION_DPI, static_cast<int32_t>(dpi), 0x281);
}

namespace {

// The second tone set, read from the carrier-sheet capability map.
bool CarrierTone(CTWAINDS_Vondra* ds, const Err& e, uint32_t pl, bool binary) {
    // The reads below, including those in SetCustomGammaTable, see the carrier-sheet values until
    // this object goes out of scope, on error returns too.
    FeedMediumScope carrier(ds, FEEDMEDIA_CARRIERSHEET);
    const uint32_t base = binary ? 0x2A0 : 0x290;
    // The binary tone set has no automatic brightness, so its reports start at base + 2.
    if (!binary) {
        bool autoBright = false;
        if (!ReadBool(ds, ICAP_AUTOBRIGHT, autoBright)) return e.Missing(base);
        if (!Num(e, pl, ONXIP_PARAM_CARRIER_AUTO_BRIGHT, autoBright ? 2 : 1, base + 1)) return false;
    }
    int32_t preset = 0, brightness = 0;
    float shadow = 0, highlight = 0, contrast = 0, gamma = 0;
    // From here a read is followed by its pipeline call, with the location going up by one per
    // step, so the location names the step that failed. Parameters sent before a failure stay set
    // in the pipeline.
    if (!ReadInt(ds, ICAP_EXT_PRESET, preset)) return e.Missing(base + 2);
    if (!Num(e, pl, ONXIP_PARAM_TONE_CARRIER_PRESET, PresetValue(preset), base + 3)) return false;
    if (!ReadFix32Range(ds, ICAP_SHADOW, shadow)) return e.Missing(base + 4);
    if (!Num(e, pl, ONXIP_PARAM_TONE_CARRIER_SHADOW, static_cast<int32_t>(shadow), base + 5)) return false;
    if (!ReadFix32Range(ds, ICAP_HIGHLIGHT, highlight)) return e.Missing(base + 6);
    if (!Num(e, pl, ONXIP_PARAM_TONE_CARRIER_HIGHLIGHT, static_cast<int32_t>(highlight), base + 7)) return false;
    // Reads through the carrier scope as well, so both the brightness and its mode are those of
    // the carrier sheet.
    if (!ReadBrightness(ds, brightness)) return e.Missing(base + 8);
    if (!Num(e, pl, ONXIP_PARAM_TONE_CARRIER_BRIGHTNESS, brightness, base + 9)) return false;
    if (!ReadFix32Range(ds, ICAP_CONTRAST, contrast)) return e.Missing(base + 10);
    if (!Num(e, pl, ONXIP_PARAM_TONE_CARRIER_CONTRAST, ContrastValue(static_cast<int32_t>(contrast)), base + 11))
        return false;
    // Precedes the gamma as in SetGammaParam, because the gamma is sent in hundredths.
    if (!Num(e, pl, ONXIP_PARAM_TONE_GAMMA_DIVISOR, 100, base + 12)) return false;
    if (!ReadFix32(ds, ICAP_GAMMA, gamma)) return e.Missing(base + 13);
    if (!Num(e, pl, ONXIP_PARAM_TONE_CARRIER_GAMMA, static_cast<int32_t>(gamma * 100.0f), base + 14)) return false;
    // The other presets need no table, so the custom gamma capabilities are not read for them.
    if (preset != 4) return true;
    const uint32_t table = binary ? ONXIP_PARAM_TONE_CARRIER_CUSTOM_GAMMA : ONXIP_PARAM_TONE_CUSTOM_GAMMA;
    return SetCustomGammaTable(ds, e, pl, table, base + 0x10);
}

}  // namespace

// With no carrier sheet in the snapshot the setter succeeds at once, leaving the feed medium and
// the pipeline alone.
bool CScanEngine::SetCarrierToneParams(uint32_t pl, uint32_t* errClass, uint32_t* errCode, uint32_t* location) {
    ERR;
    return snapshot.carrierSheetType == 0 || CarrierTone(owner, e, pl, false);
}

// The binary form under the same condition: no automatic brightness, and a separate parameter for
// the carrier's custom gamma table.
bool CScanEngine::SetCarrierToneParamsBinary(uint32_t pl, uint32_t* errClass, uint32_t* errCode, uint32_t* location) {
    ERR;
    return snapshot.carrierSheetType == 0 || CarrierTone(owner, e, pl, true);
}
