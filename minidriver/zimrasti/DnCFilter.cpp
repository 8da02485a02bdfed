// The deskew-and-crop filter library, the colour misregistration
// correction and the stage dumps.
#include "minidriver/zimrasti/ImageCorrector.h"

#include "platform/base/Paths.h"
#include "platform/imgprim/Ipp.h"
#include "platform/module/Module.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace zimrasti {
namespace {

using GetPrmFn = int32_t (*)(const uint8_t*, FilterImageInfo, ZebraRecord, DnCCorners*, double*);
using GetImgFn = uint8_t* (*)(const uint8_t*, FilterImageInfo, DnCCorners*, double, FilterImageInfo*);
using SaveTiffFn = int32_t (*)(const uint8_t*, const FilterImageInfo*, const char*);

// Describes a page in the filter library's terms. d.bits counts one channel, so type 5 triples it:
// 8 bits give 24 bits per pixel, while the other types pass their depth unchanged.
FilterImageInfo InfoOf(const ScanImageDesc& d) {
    FilterImageInfo f;
    f.type = d.type;
    f.bitsPerPixel = static_cast<uint16_t>(d.type == 5 ? d.bits * 3 : d.bits);
    f.xres = d.xres;
    f.yres = d.yres;
    f.width = d.width;
    f.height = d.lines;
    f.bits = static_cast<uint8_t>(d.bits);
    return f;
}

// The dump library, loaded on first use for the whole process.
std::once_flag g_dumpOnce;
plat::HMODULE g_dumpLibrary = nullptr;
SaveTiffFn g_saveTiff = nullptr;

}  // namespace

CImageCorrector::~CImageCorrector() {
    // The page is released while the filter library is still loaded; unloading comes last.
    ReleasePage();
    if (dncLibrary) plat::FreeLibrary(static_cast<plat::HMODULE>(dncLibrary));
}

bool CImageCorrector::LoadDnCFilter() {
    // Only a complete load sets dncLibrary, so a success is kept for the life of the object, while
    // a failure leaves it null and the next call tries again.
    if (dncLibrary) return dncLoaded;
    const std::string windows = plat::SystemWindowsFolder();
    if (windows.empty()) return false;
    getPrm = getImg = nullptr;
    dncLoaded = false;
    const std::string path = plat::JoinPath(windows, "twain_32/Kvrscan32/Filters/QuasorDnC.dll");
    plat::HMODULE lib = plat::LoadLibraryExA(path.c_str(), nullptr, 0);
    if (!lib) return false;
    void* prm = reinterpret_cast<void*>(plat::GetProcAddress(lib, "ZktDnC_GetDnCPrm"));
    void* img = reinterpret_cast<void*>(plat::GetProcAddress(lib, "ZktDnC_GetDnCImg"));
    // Both entry points are needed. With one missing, the library is let go and the members stay
    // null, so detection and extraction decline to run.
    if (!prm || !img) {
        plat::FreeLibrary(lib);
        return false;
    }
    dncLibrary = lib;
    getPrm = prm;
    getImg = img;
    dncLoaded = true;
    return true;
}

bool CImageCorrector::DetectDocument(const uint8_t* image, const ScanImageDesc& d, DnCCorners* corners,
                                     double* angle) {
    if (!getPrm) return false;
    // The filter reports success as 0. Corners and angle are meaningful only when this returns
    // true, and LoadDnCFilter must have succeeded before.
    return reinterpret_cast<GetPrmFn>(getPrm)(image, InfoOf(d), zebra, corners, angle) == 0;
}

uint8_t* CImageCorrector::ExtractDocument(const uint8_t* image, const ScanImageDesc& d, DnCCorners* corners,
                                          double angle, ScanImageDesc& out) {
    // Works from corners and an angle in the form DetectDocument fills in. On success the caller
    // owns the returned image and has to give it back through FreeImage, as the size check below
    // does. On failure it returns null and leaves out untouched.
    if (!getImg) return nullptr;
    FilterImageInfo result;
    uint8_t* img = reinterpret_cast<GetImgFn>(getImg)(image, InfoOf(d), corners, angle, &result);
    if (!img) return nullptr;
    // Resolution is pixels per inch, so at 300 by 300 a result 299 pixels wide is rejected even if
    // it is long enough.
    if (result.width < result.xres || result.height < result.yres) {  // smaller than an inch
        FreeImage(img);
        return nullptr;
    }
    out = d;
    out.width = result.width;
    out.lines = result.height;
    // The result's rows are packed: 1000 pixels take 3000 bytes for type 5 and 1000 bytes
    // otherwise, whatever line length the source had.
    out.bytesPerLine = d.type == 5 ? result.width * 3 : result.width;
    return img;
}

void CImageCorrector::DumpImageTiff(const uint8_t* image, const ScanImageDesc& d, const char* stage) {
    if (!dumpMode || !image) return;
    // The load is tried once per process. If the library or its export is missing, g_saveTiff
    // stays null and later dumps return at the check below without trying again. After a success
    // the library stays loaded.
    std::call_once(g_dumpOnce, [] {
        g_dumpLibrary = plat::LoadLibraryExA("Tirpex2.dll", nullptr, 0);
        if (!g_dumpLibrary) return;
        g_saveTiff = reinterpret_cast<SaveTiffFn>(plat::GetProcAddress(g_dumpLibrary, "IP_SaveImageToTiffFile"));
        if (!g_saveTiff) {
            plat::FreeLibrary(g_dumpLibrary);
            g_dumpLibrary = nullptr;
        }
    });
    if (!g_saveTiff) return;
    // With a prefix, page 7 on AC power and stage "ConvYUV2RGB.tif", the name is the prefix
    // followed by "0007-AC-ConvYUV2RGB.tif". Without a prefix the page number is absent, so a
    // stage has the same path for every page. snprintf cuts longer names to the buffer.
    char name[293];
    if (dumpPrefix && dumpPrefix[0])
        std::snprintf(name, sizeof name, "%s%04d-%s-%s", dumpPrefix, pageNumber, busPowered ? "BP" : "AC", stage);
    else
        std::snprintf(name, sizeof name, "C:\\Temp\\%s", stage);
    const FilterImageInfo info = InfoOf(d);
    g_saveTiff(image, &info, name);
}

void CImageCorrector::CorrectColorMisregistration(uint8_t* image, const ScanImageDesc& d) {
    const uint32_t W = d.width, H = d.lines, L = d.bytesPerLine;
    // Three rows are the minimum because the vertical filter below needs a neighbour above and
    // below. L must be at least 3 * W, as the loops step through three bytes per pixel.
    if (!image || d.type != 5 || W == 0 || H < 3) return;
    const size_t plane = static_cast<size_t>(W) * H;
    std::vector<uint8_t> result, planes, shifted, firstLast;
    std::vector<float> xMap, mapA, mapC;
    try {
        // All buffers are obtained before any work. The image itself is written only after the
        // last library call has succeeded, so running out of memory or a failed step leaves the
        // page uncorrected but intact.
        result.resize(static_cast<size_t>(H) * L);
        planes.resize(plane * 3);
        shifted.resize(plane * 2);
        firstLast.resize(static_cast<size_t>(L) * 2);
        xMap.resize(plane);
        mapA.resize(plane);
        mapC.resize(plane);
    } catch (...) {
        return;
    }
    std::memcpy(firstLast.data(), image, L);
    std::memcpy(firstLast.data() + L, image + static_cast<size_t>(H - 1) * L, L);
    if (dumpMode > 1) {
        std::memcpy(result.data(), image, result.size());
        for (size_t i = 0; i + 2 < result.size(); i += 3) std::swap(result[i], result[i + 2]);
        DumpImageTiff(result.data(), d, "ConvBGR2RGB.tif");
    }
    // Planes: A = byte 2, B = byte 1, C = byte 0.
    uint8_t *A = planes.data(), *B = A + plane, *C = B + plane;
    for (uint32_t y = 0; y < H; ++y) {
        const uint8_t* s = image + static_cast<size_t>(y) * L;
        const size_t o = static_cast<size_t>(y) * W;
        for (uint32_t x = 0; x < W; ++x, s += 3) C[o + x] = s[0], B[o + x] = s[1], A[o + x] = s[2];
    }
    // A moves a third of a line down, C a third up; first and last rows stay.
    constexpr float kThird = 0.33333334f;
    for (uint32_t y = 0; y < H; ++y) {
        const float fy = static_cast<float>(y);
        // Remapping reads each output pixel from the position in the maps: output row 10 takes A
        // from row 10.33 and C from row 9.67, with B as the fixed reference. The first and last
        // rows map to themselves, which keeps the positions inside the plane.
        const float ya = y == 0 || y + 1 == H ? fy : fy + kThird;
        const float yc = y == 0 || y + 1 == H ? fy : fy - kThird;
        float *xm = xMap.data() + static_cast<size_t>(y) * W, *ma = mapA.data() + static_cast<size_t>(y) * W,
              *mc = mapC.data() + static_cast<size_t>(y) * W;
        for (uint32_t x = 0; x < W; ++x) xm[x] = static_cast<float>(x), ma[x] = ya, mc[x] = yc;
    }
    const IppiSize size{static_cast<int32_t>(W), static_cast<int32_t>(H)};
    const IppiRect roi{0, 0, size.width, size.height};
    // Steps are in bytes: a map row holds W four-byte floats, a plane row W single bytes.
    const int32_t mapStep = static_cast<int32_t>(W * 4), step = static_cast<int32_t>(W);
    uint8_t *A2 = shifted.data(), *C2 = A2 + plane;
    if (ippiRemap_8u_C1R(A, size, step, roi, xMap.data(), mapStep, mapA.data(), mapStep, A2, step, size, IPPI_INTER_CUBIC) != 0 ||
        ippiRemap_8u_C1R(C, size, step, roi, xMap.data(), mapStep, mapC.data(), mapStep, C2, step, size, IPPI_INTER_CUBIC) != 0)
        return;
    for (uint32_t y = 0; y < H; ++y) {
        uint8_t* r = result.data() + static_cast<size_t>(y) * L;
        const size_t o = static_cast<size_t>(y) * W;
        for (uint32_t x = 0; x < W; ++x, r += 3) r[0] = A2[o + x], r[1] = B[o + x], r[2] = C2[o + x];
    }
    if (dumpMode > 1) DumpImageTiff(result.data(), d, "AdjustRBPos.tif");
    // Chroma smoothed vertically in YUV.
    uint8_t* yuv[3] = {A, B, C};
    if (ippiRGBToYUV_8u_C3P3R(result.data(), static_cast<int32_t>(L), yuv, step, size) != 0) return;
    static const int32_t kOnes[3] = {1, 1, 1};
    // Only rows 1 to H - 2 have both neighbours, hence the height less two and the start one row
    // down in the filter call.
    const IppiSize inner{size.width, size.height - 2};
    for (int p = 1; p <= 2; ++p) {
        uint8_t* filtered = p == 1 ? A2 : C2;
        // The copy supplies the first and last chroma rows, which the filter does not write.
        std::memcpy(filtered, yuv[p], plane);
        // Ones over a divisor of 3 make a plain average of the row and its two neighbours: chroma
        // values 10, 40, 10 give 20 in the middle. Y is left out, so brightness detail stays
        // sharp.
        if (ippiFilter_8u_C1R(yuv[p] + W, step, filtered + W, step, inner, kOnes, IppiSize{1, 3}, IppiPoint{0, 1}, 3) != 0)
            return;
    }
    const uint8_t* back[3] = {A, A2, C2};
    if (ippiYUVToRGB_8u_P3C3R(back, step, result.data(), static_cast<int32_t>(L), size) != 0) return;
    if (dumpMode > 1) DumpImageTiff(result.data(), d, "ConvYUV2RGB.tif");
    // Back to the image's byte order; the first and the last line keep
    // their own values.
    for (uint32_t y = 1; y + 1 < H; ++y) {
        // The result holds A, B, C while the image holds C, B, A, so bytes 0 and 2 change places.
        // Bytes past 3 * W in a line are not touched.
        const uint8_t* r = result.data() + static_cast<size_t>(y) * L;
        uint8_t* o = image + static_cast<size_t>(y) * L;
        for (uint32_t x = 0; x < W; ++x, r += 3, o += 3) o[0] = r[2], o[1] = r[1], o[2] = r[0];
    }
    std::memcpy(image, firstLast.data(), L);
    std::memcpy(image + static_cast<size_t>(H - 1) * L, firstLast.data() + L, L);
}

}  // namespace zimrasti
