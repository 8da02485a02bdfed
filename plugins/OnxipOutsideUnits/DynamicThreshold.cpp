#include "plugins/OnxipOutsideUnits/DynamicThreshold.h"

#include "imaging/binarizer/Binarizer.h"
#include "pipeline/include/OnxLog.h"
#include "platform/base/Bitmap.h"
#include "platform/module/Module.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

namespace outside_units {

namespace {

// The library's entries this unit calls, bound once per process.
struct Binarizer {
    decltype(&Niblack_DeltaG_NoizeRemove_fast) noiseRemoved = nullptr;
    decltype(&Niblack_DeltaG_NoizeRemove_Tensen_fast) bySize = nullptr;
    decltype(&FreeBinImg) free = nullptr;
};

const Binarizer* Library() {
    static Binarizer lib;
    static std::once_flag once;
    std::call_once(once, [] {
        plat::HMODULE module = plat::LoadLibraryA("binarizer.dll");
        if (!module) {
            OnxLog(ONXLOG_ERROR, "DynamicThreshold binarizer.dll not loaded");
            return;
        }
        lib.noiseRemoved = reinterpret_cast<decltype(lib.noiseRemoved)>(
            plat::GetProcAddress(module, "Niblack_DeltaG_NoizeRemove_fast"));
        lib.bySize = reinterpret_cast<decltype(lib.bySize)>(
            plat::GetProcAddress(module, "Niblack_DeltaG_NoizeRemove_Tensen_fast"));
        lib.free = reinterpret_cast<decltype(lib.free)>(plat::GetProcAddress(module, "FreeBinImg"));
        if (!lib.noiseRemoved || !lib.bySize || !lib.free)
            OnxLog(ONXLOG_ERROR, "DynamicThreshold binarizer.dll lacks an entry");
    });
    return lib.noiseRemoved && lib.bySize && lib.free ? &lib : nullptr;
}

// Copies a library image (set = black) into pipeline bits (set = white).
void InvertBits(const uint8_t* src, size_t srcStride, uint32_t width, uint32_t height, uint8_t* dst,
                size_t dstStride) {
    const size_t bytes = (width + 7) / 8;
    const auto last = static_cast<uint8_t>(width % 8 ? 0xFF00 >> (width % 8) : 0xFF);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* in = src + y * srcStride;
        uint8_t* out = dst + y * dstStride;
        for (size_t b = 0; b < bytes; ++b) out[b] = static_cast<uint8_t>(~in[b]);
        out[bytes - 1] &= last;
    }
}

}  // namespace

NiblackSettings NiblackSettingsFor(const DynamicThresholdValues& v) {
    const int dpi = std::clamp(v.dpi, 50, 1200);
    const int cw = std::clamp(v.characterWidth, -5, 5);
    const int sens = std::clamp(v.sensitivity, -50, 50);
    NiblackSettings s{};
    // A quarter inch at the middle width (0.1 to 0.4 inch across the
    // range): a window holds paper beside any stroke or dot up to half its
    // size, so such marks stay solid.
    int window = dpi * (25 + 3 * cw) / 100;
    if (v.kind == 2) window = dpi * (15 + 10 * std::clamp(v.variance, 0, 2)) / 100;
    s.window = std::max(window, 3) | 1;
    s.k = -0.2f + 0.004f * static_cast<float>(sens);
    s.minDeltaG = v.kind == 2 ? static_cast<float>(std::clamp(v.atvqThreshold, 0, 255)) / 4.0f
                              : std::max(0.0f, 20.0f - 0.3f * static_cast<float>(std::clamp(v.backgroundThreshold, -50, 50)));
    s.minEdge = static_cast<float>(8 - std::clamp(v.fadingCompensation, 0, 5));
    s.minPixels = 2 + std::clamp(v.noiseFilter, 0, 20) * dpi / 300;
    s.minSize = std::max(dpi / 100, 1);
    return s;
}

int32_t DynamicThreshold(const DynamicThresholdValues& values, const uint8_t* grey, size_t greyStride, uint32_t width,
                         uint32_t height, uint8_t* dst, size_t dstStride) {
    const Binarizer* lib = Library();
    if (!lib) return kThresholdNoLibrary;
    if (width == 0 || height == 0) return kThresholdOk;
    // The library reads lines of (width + 3) / 4 x 4 bytes.
    const size_t libStride = (width + 3) / 4 * 4;
    std::unique_ptr<uint8_t[]> packed;
    const uint8_t* bits = grey;
    if (greyStride != libStride) {
        packed.reset(new (std::nothrow) uint8_t[libStride * height]);
        if (!packed) return kThresholdNoMemory;
        for (uint32_t y = 0; y < height; ++y) std::memcpy(&packed[y * libStride], grey + y * greyStride, width);
        bits = packed.get();
    }
    plat::BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = static_cast<int32_t>(width);
    header.biHeight = static_cast<int32_t>(height);
    header.biPlanes = 1;
    header.biBitCount = 8;
    const NiblackSettings s = NiblackSettingsFor(values);
    uint8_t* out = nullptr;
    int outStride = 0;
    const int right = static_cast<int>(width) - 1, bottom = static_cast<int>(height) - 1;
    const int rc = values.kind == 4
                       ? lib->bySize(&header, bits, s.window, s.k, s.minDeltaG, s.minEdge, s.minPixels, s.minSize,
                                       &out, &outStride, 0, 0, right, bottom)
                       : lib->noiseRemoved(&header, bits, s.window, s.k, s.minDeltaG, s.minEdge, s.minPixels, &out,
                                           &outStride, 0, 0, right, bottom);
    if (rc != kBinarizerOk || !out) {
        OnxLog(ONXLOG_ERROR, "DynamicThreshold kind=%d width=%u height=%u rc=%d", values.kind, width, height, rc);
        return rc == kBinarizerNoMemory ? kThresholdNoMemory : kThresholdFailed;
    }
    InvertBits(out, static_cast<size_t>(outStride), width, height, dst, dstStride);
    lib->free(out);
    return kThresholdOk;
}

}  // namespace outside_units
