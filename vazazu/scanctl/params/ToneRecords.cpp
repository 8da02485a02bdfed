// Tone curves, tone records, the colour matrix and the white-level gains.
#include "vazazu/scanctl/params/ToneRecords.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/params/DeviceEscapes.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/scan/ScanStartRoutines.h"
#include "vazazu/scanctl/settings/ModuleSettings.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"

#include "platform/base/GlobalMemory.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Turns tone settings into curves and channel records, and sends these, a fixed colour matrix and
// white-level gains to the device through escapes. Both gamma senders share SendTone and differ in
// the escape code and in the unit of the gamma. BuildToneCurve keeps its table in one module-wide
// memory handle that the next build or ReleaseToneCurve frees. For the white level,
// SendWhiteLevelCorrection reads the layout and the samples, lets ComputeWhiteLevelGains work out
// the gains and sends them back. Return values differ: the tone senders give 0 on success, the
// matrix and white-level senders give 1.
constexpr double kPi = 3.141592654;
constexpr WORD kEscapeToneRecord = 5;
constexpr WORD kEscapeToneRecordCenti = 22;
constexpr WORD kEscapeColorMatrix = 0x2A83;
constexpr WORD kEscapeWhiteInfo = 0x2860;
constexpr WORD kEscapeWhiteGray = 0x2861;
constexpr WORD kEscapeWhiteColor = 0x2862;
constexpr WORD kEscapeWhiteGains = 0x2A82;

double Clamp01(double f) { return f < 0 ? 0 : f > 1 ? 1 : f; }

// The SEND form of the white-level gains: a plane id, its length, its bytes
// (natural alignment, as the support library reads it).
struct QualifiedBlock {
    // The compiler pads after the id so that the length is aligned; packing this struct would move
    // the fields. The data pointer is borrowed and must stay valid during the escape.
    BYTE id;
    DWORD length;
    void* data;
};

// The module owns this handle. Callers of BuildToneCurve receive the same one, so it becomes
// invalid with the next build or release and must not be freed by them.
void* g_toneCurve = nullptr;

bool PackageDrivesSource() { return DsCaller().PackageCaller != 0; }

// Sends the three channel records with `code`, stopping at the first failure.
WORD SendRecords(DeviceToneRecord (&records)[3], WORD code) {
    // With a package caller, the MNDRGamma option replaces the gamma in all three records,
    // including values given per channel.
    if (PackageDrivesSource()) {
        for (DeviceToneRecord& r : records) r.Gamma = SourceOptions().MNDRGamma;
    }
    for (DeviceToneRecord& r : records) {
        // Channels sent before a failure are not taken back.
        const WORD status = supportlib::SC_Escape(code, &r, DeviceHandle);
        if (status != 0) return status;
    }
    return 0;
}

// The shared body of both senders; `divisor` turns the gamma into a factor.
WORD SendTone(WORD gamma, const char* pattern, WORD shadow, int kind, WORD highlight, WORD brightness, WORD contrast,
              const ToneChannelValues* channels, WORD code, double divisor) {
    DeviceToneRecord records[3];
    switch (kind) {
    case 0:
    case 1:
        for (WORD c = 0; c < 3; ++c) {
            // Kind 1 without channel values falls back to the shared ones and so acts like kind 0.
            const bool own = kind == 1 && channels != nullptr;
            records[c].Channel = c;
            records[c].Brightness = own ? channels->Brightness[c] : brightness;
            // The record holds the contrast reversed: 128 stays 128, while 255 becomes 1.
            records[c].Contrast = static_cast<WORD>(256 - (own ? channels->Contrast[c] : contrast));
            records[c].Highlight = own ? channels->Highlight[c] : highlight;
            records[c].Shadow = own ? channels->Shadow[c] : shadow;
            records[c].Gamma = own ? channels->Gamma[c] : gamma;
        }
        return SendRecords(records, code);
    case 2:
    case 3:
    case 4:
        for (int c = 0; c < 3; ++c) {
            double g = 0;
            // The divisor brings both units to the same factor: 18 with 10.0 gives 1.8, 220 with
            // 100.0 gives 2.2.
            if (kind == 3) g = gamma / divisor;
            if (kind == 4) g = (channels ? channels->Gamma[c] : gamma) / divisor;
            // Kind 2 sends the pattern with a factor of 0; kinds 3 and 4 send a factor and no
            // pattern.
            const WORD status =
                SendGammaPattern(WorkingParamEx, WorkingParam, c, kind == 2 ? pattern : nullptr, 0, g);
            if (status != 0) return status;
        }
        return 0;
    // An unknown kind sends nothing and still reports 0.
    default:
        return 0;
    }
}

WORD Be16(const BYTE* p) { return static_cast<WORD>((p[0] << 8) | p[1]); }
void PutBe16(BYTE* p, WORD v) {
    p[0] = static_cast<BYTE>(v >> 8);
    p[1] = static_cast<BYTE>(v & 0xFF);
}

}  // namespace

int ToneCurveValue(int x, int b, int s, int c, int h, int g) {
    return ToneCurveLevel(ReadSettings().ModelFlag != 0, x, b, s, c, h, g);
}

// The steps run in a fixed order: shadow and highlight, contrast, brightness, gamma. Each is
// skipped at its neutral value, so s 0, h 255, c 50, b 50 and g 10 return x unchanged.
int ToneCurveLevel(bool endpointsFree, int x, int b, int s, int c, int h, int g) {
    // Unless the endpoints are free, 0 and 255 map to themselves whatever the other settings are.
    if (!endpointsFree) {
        if (x == 0) return 0;
        if (x == 255) return 255;
    }
    double f = x / 255.0;
    if (s != 0 || h != 255) {
        double lo, hi;
        // Swapped limits are put in order and equal ones widened by one level, so the division by
        // u - l below never meets a zero. With s 51 and h 204, x = 102 is 0.4 and becomes (0.4 -
        // 0.2) / 0.6, about 0.333, which is level 85.
        if (s != h) {
            lo = std::min(s, h);
            hi = std::max(s, h);
        } else if (s == 0) {
            lo = 0;
            hi = 1;
        } else if (h == 255) {
            lo = 254;
            hi = 255;
        } else {
            lo = s;
            hi = h + 1;
        }
        const double l = lo / 255, u = hi / 255;
        f = f < l ? 0 : f > u ? 1 : (f - l) / (u - l);
    }
    if (c != 50) {
        // t is the slope of the middle part: 1 at c = 50, about 1.73 at 100 and 0.58 at 0. The
        // three lines meet at 0.25 and 0.75 and keep 0, 0.5 and 1 in place, so changing one of
        // them alone would put a jump in the curve.
        const double t = std::tan((1 - (100 - c) / 200.0) * kPi / 3);
        if (f < 0.25) {
            f = f * (2 - t);
        } else if (f > 0.75) {
            f = t + f * (2 - t) - 1;
        } else {
            f = (1 - t) * 0.5 + t * f;
        }
        f = Clamp01(f);
    }
    double m = 0, M = 1;
    if (b != 50) {
        // b = 75 gives d = 0.1875: the curve moves up and its lowest value m becomes 0.1875. b =
        // 25 moves it down and leaves M at 0.8125.
        const double o = (b - 50) / 50.0, d = 0.375 * o;
        f = Clamp01(f + d);
        if (o > 0) m = d;
        if (o < 0) M = 1 + d;
    }
    if (g != 10) {
        // Values above 99 are cut to 99, and 0 gives exponent 1 instead of a division by zero. g =
        // 20 gives exponent 0.5, which lightens the middle. The power works inside m to M, so the
        // ends set by brightness stay put.
        const int gg = g > 99 ? 99 : g;
        const double p = gg == 0 ? 1.0 : 10.0 / gg;
        const double span = M - m;
        if (span > 0) f = Clamp01(std::pow(Clamp01((f - m) / span), p) * span + m);
    }
    const int out = static_cast<int>(f * 255 + 0.5);
    return out < 0 ? 0 : out > 255 ? 255 : out;
}

int BuildToneCurve(WORD brightnessByte, WORD* count1, WORD* count2, void** handle, WORD contrastByte, WORD shadow,
                   WORD highlight, WORD gammaTenths) {
    // Brightness runs backwards, contrast forwards: byte 0 gives b = 100 and 255 gives 0. A byte
    // of 128 gives 50, the neutral value, for both.
    const int b = (256 - brightnessByte) * 100 / 255;
    const int c = contrastByte * 100 / 255;
    // The previous table is freed before anything can fail, so an older handle is invalid even
    // when this call returns 1.
    ReleaseToneCurve();
    g_toneCurve = plat::GlobalAlloc(plat::GHND, 0x10000);
    if (g_toneCurve == nullptr) return 1;
    auto* table = static_cast<BYTE*>(plat::GlobalLock(g_toneCurve));
    if (table == nullptr) return 1;
    // A gamma of 0 is refused before the outputs are written. The new block stays in g_toneCurve
    // until the next release.
    if (gammaTenths == 0) {
        plat::GlobalUnlock(g_toneCurve);
        return 1;
    }
    for (int i = 0; i < 256; ++i) table[i] = static_cast<BYTE>(ToneCurveValue(i, b, shadow, c, highlight, gammaTenths));
    plat::GlobalUnlock(g_toneCurve);
    *count1 = 256;
    *count2 = 256;
    *handle = g_toneCurve;
    return 0;
}

void ReleaseToneCurve() {
    if (g_toneCurve != nullptr) plat::GlobalFree(g_toneCurve);
    // Clearing the handle makes a second release do nothing.
    g_toneCurve = nullptr;
}

WORD SendGammaFromSettings(WORD gamma, const char* pattern, WORD shadow, int kind, WORD highlight, WORD brightness,
                           WORD contrast, const ToneChannelValues* channels) {
    return SendTone(gamma, pattern, shadow, kind, highlight, brightness, contrast, channels, kEscapeToneRecord, 10.0);
}

// The parameter order differs from SendGammaFromSettings, and since most are WORDs the compiler
// will not notice a mix-up. There is no pattern here, so kind 2 passes a null one.
WORD SendGammaFromSettings2(WORD gamma, WORD contrast, WORD highlight, WORD shadow, int kind, WORD brightness,
                            const ToneChannelValues* channels) {
    return SendTone(gamma, nullptr, shadow, kind, highlight, brightness, contrast, channels, kEscapeToneRecordCenti,
                    100.0);
}

void EncodeColorMatrix(BYTE (&out)[kColorMatrixBytes]) {
    static constexpr int kCoefficients[9] = {11087, -1193, 105, -1595, 11714, -119, -109, -787, 10896};
    for (int i = 0; i < 9; ++i) {
        const int value = kCoefficients[i];
        const WORD sign = value < 0 ? 0x1000 : 0;
        const int v = value < 0 ? -value : value;
        const int whole = v / 10000;
        const float fraction = static_cast<float>(v) / 10000.0f - static_cast<float>(whole);
        // The sign is bit 12, the whole part starts at bit 10 and the fraction fills the low ten
        // bits, cut rather than rounded. 11087 is 1.1087, giving 0x400 | 111 = 0x046F; -1193 gives
        // 0x1000 | 122 = 0x107A. A whole part above 3 would run into the sign bit.
        const WORD word = static_cast<WORD>(sign | (whole << 10) | static_cast<int>(fraction * 1024));
        PutBe16(out + 2 * i, word);
    }
}

int BuildColorMatrix() {
    BYTE bytes[kColorMatrixBytes];
    EncodeColorMatrix(bytes);
    EscapeDataBlock block{kColorMatrixBytes, bytes};
    return supportlib::SC_Escape(kEscapeColorMatrix, &block, DeviceHandle) == 0 ? 1 : 0;
}

std::vector<BYTE> ComputeWhiteLevelGains(const BYTE (&info)[32], const BYTE* data, size_t dataBytes, bool colour,
                                         bool keepBigEndian) {
    size_t pixels = Be16(info);
    const size_t width = info[2];
    size_t lines = info[3];
    if (colour) {
        // In colour the three channels lie side by side in one line, so there are a third as many
        // lines, each with three times the samples.
        lines /= 3;
        pixels *= 3;
    }
    if (width != 1 && width != 2) return {};
    // The layout comes from the device, so it is checked against the buffer size before any sample
    // is read. An empty result tells the caller that the layout was refused.
    if (pixels * width * lines > dataBytes) return {};
    const WORD targets[3] = {Be16(info + 9), Be16(info + 11), Be16(info + 13)};

    std::vector<BYTE> gains(pixels * 2);
    std::vector<DWORD> samples(lines);
    for (size_t p = 0; p < pixels; ++p) {
        for (size_t l = 0; l < lines; ++l) {
            const BYTE* at = data + (l * pixels + p) * width;
            if (width == 1) {
                // One-byte samples are scaled to the 16-bit range, 0x80 to 0x8000, so the
                // threshold below fits both widths.
                samples[l] = static_cast<DWORD>(at[0]) * 256;
            } else {
                WORD v;
                // Two-byte samples are taken in the host's byte order, unlike the header numbers,
                // which are read high byte first.
                std::memcpy(&v, at, 2);
                samples[l] = v;
            }
        }
        // The darkest third is left out of the average.
        std::sort(samples.begin(), samples.end());
        // With 8 lines, skip is 2 and the average covers the 6 brightest. This relies on the
        // ascending sort just above.
        const size_t n = lines, skip = n / 3;
        uint64_t sum = 0;
        for (size_t i = skip; i < n; ++i) sum += samples[i];
        const uint64_t average = n - skip > 0 ? sum / (n - skip) : 0;
        WORD target = targets[0];
        // If the first target is 0 in colour, all three channels use 15; otherwise each sample
        // takes the target of its channel.
        if (colour) target = targets[0] == 0 ? 15 : targets[p % 3];
        // A brighter average gives a smaller gain: target 1024 at average 32768 gives 512. At
        // 16384 the factor is exactly 1, so there is no jump at the threshold, and a gain never
        // exceeds its target and fits the WORD.
        const WORD gain = average > 0x3FFF ? static_cast<WORD>(target * 16384.0 / average + 0.5) : target;
        PutBe16(gains.data() + 2 * p, gain);
    }
    // Grey gains leave here high byte first; keepBigEndian affects colour only.
    if (!colour) return gains;

    std::vector<BYTE> planes(gains.size());
    const size_t perPlane = pixels / 3;
    for (size_t p = 0; p < pixels; ++p) {
        // Sorts the interleaved samples into three planes: p = 4 belongs to channel 1, position 1,
        // and lands at entry perPlane + 1.
        BYTE* to = planes.data() + 2 * ((p % 3) * perPlane + p / 3);
        const BYTE* from = gains.data() + 2 * p;
        to[0] = keepBigEndian ? from[0] : from[1];
        to[1] = keepBigEndian ? from[1] : from[0];
    }
    return planes;
}

int SendWhiteLevelCorrection(WORD imageComposition) {
    const bool colour = imageComposition >= 5 && imageComposition <= 7;
    BYTE info[32] = {};
    EscapeDataBlock infoBlock{sizeof info, info};
    // The layout has to be read first, because it determines the size of the sample buffer.
    if (supportlib::SC_Escape(kEscapeWhiteInfo, &infoBlock, DeviceHandle) != 0) return 0;

    size_t pixels = Be16(info);
    size_t lines = info[3];
    if (colour) {
        lines /= 3;
        pixels *= 3;
    }
    const size_t size = pixels * info[2] * lines;
    std::vector<BYTE> data(size + 100);
    // The block announces the computed size without the 100 spare bytes of the buffer.
    EscapeDataBlock dataBlock{static_cast<DWORD>(size), data.data()};
    if (supportlib::SC_Escape(colour ? kEscapeWhiteColor : kEscapeWhiteGray, &dataBlock, DeviceHandle) != 0) return 0;

    std::vector<BYTE> gains =
        ComputeWhiteLevelGains(info, data.data(), data.size(), colour, IsModelCapabilityBit(0x80000038));
    // With no pixels an empty result is expected and goes on to be sent; with pixels it means the
    // layout was refused.
    if (gains.empty() && pixels != 0) return 0;
    if (!colour) {
        QualifiedBlock block{17, static_cast<DWORD>(gains.size()), gains.data()};
        return supportlib::SC_Escape(kEscapeWhiteGains, &block, DeviceHandle) == 0 ? 1 : 0;
    }
    const size_t plane = gains.size() / 3;
    // Each colour plane goes in its own escape, with its channel number as the id. A failure stops
    // the loop with the earlier planes already sent.
    for (BYTE id = 0; id < 3; ++id) {
        QualifiedBlock block{id, static_cast<DWORD>(plane), gains.data() + id * plane};
        if (supportlib::SC_Escape(kEscapeWhiteGains, &block, DeviceHandle) != 0) return 0;
    }
    return 1;
}
