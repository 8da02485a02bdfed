/*
 * Runs a page crop through a separately loaded library in two passes, one that only yields the
 * output size and one that draws into a buffer the caller's call-back allocates. All entries live
 * in one table, which LoadTz4Crppr fills, GorbCrpWB_CropAll reads and FreeTz4Crppr clears, so
 * loading has to come first. Images cross the border as library records converted from the
 * engine's work form, and library result codes are translated on the way back.
 */
#include "plugins/OnxipDeskewCropping/gorbcrop/CroppingLibrary.h"

#include "imaging/Tz4Crppr/Tz4Crppr.h"
#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"
#include "platform/module/Module.h"
#include "plugins/OnxipDeskewCropping/SysDep.h"
#include "plugins/OnxipDeskewCropping/SysDepFolders.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/RecordChecks.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/Settings.h"

#include <cmath>
#include <cstring>
#include <string>

namespace gorbcrop {

namespace {

// The library and its six entries, bound by name.
struct CroppingLibrary {
    void* module = nullptr;
    PFN_Tz4GetCroppedImg getCroppedImg = nullptr;
    PFN_Tz4GetDocPos getDocPos = nullptr;
    PFN_Tz4Cropping cropping = nullptr;
    PFN_Tz4FreeCroppedImg freeCroppedImg = nullptr;
    PFN_Tz4GetProcTime getProcTime = nullptr;
    PFN_Tz4GetDocPosTest getDocPosTest = nullptr;
};

// Loading and freeing rewrite this table while a crop calls through it, so neither may overlap a
// crop.
CroppingLibrary g_library;

// Needs g_library.module set. The pointer is overwritten even when the lookup fails, so a missing
// entry reads as null afterwards.
template <typename Fn>
bool Bind(Fn* fn, const char* name) {
    *fn = reinterpret_cast<Fn>(plat::GetProcAddress(static_cast<plat::HMODULE>(g_library.module), name));
    return *fn != nullptr;
}

// The pixels are not copied: the library record points at the same buffer as the work image, which
// must stay allocated while the record is in use. The values are positional, so their order must
// follow the field order of Tz4ImageInfo.
Tz4ImageInfo ToLibraryImage(const WorkImage& w) {
    return Tz4ImageInfo{w.data,          w.bitsPerPixel, w.colorOrder, w.width,    w.height,
                        w.stride,        static_cast<int32_t>(w.dataSize), w.xResolution, w.yResolution,
                        w.clipLeft,      w.clipTop,      w.clipRight,  w.clipBottom};
}

// The reverse of ToLibraryImage, by field name; it shares the pixel pointer in the same way.
WorkImage FromLibraryImage(const Tz4ImageInfo& t) {
    WorkImage w{};
    w.data = t.data;
    w.bitsPerPixel = t.bitsPerPixel;
    w.colorOrder = t.kind;
    w.width = t.width;
    w.height = t.height;
    w.stride = t.stride;
    w.dataSize = static_cast<uint32_t>(t.size);
    w.xResolution = t.resX;
    w.yResolution = t.resY;
    w.clipLeft = t.left;
    w.clipTop = t.top;
    w.clipRight = t.right;
    w.clipBottom = t.bottom;
    return w;
}

// A library entry missing.
constexpr int32_t kEntryMissing = 60;

// Results of Tz4Cropping as the entry's: -2 no memory, -1 a parameter.
int32_t CroppingResult(int32_t rc) {
    // The two numberings are crossed: the library's -2 becomes the entry's -1 and the library's -1
    // the entry's -2. Passing a raw code through would therefore report the wrong failure.
    if (rc == kTz4NoMemory) return kGorbNoMemory;
    if (rc == kTz4BadArgument) return kGorbBadRecord;
    return rc == 0 ? kGorbOk : kGorbNotCropped;
}

}  // namespace

int32_t LoadTz4Crppr() {
    static const char* const kFn = "LoadTz4Crppr";
    CroppingLibrary& lib = g_library;
    // A table with even one null entry does not count as loaded, so a call after a partial failure
    // tries the binding again.
    if (lib.getCroppedImg && lib.getDocPos && lib.cropping && lib.freeCroppedImg && lib.getProcTime &&
        lib.getDocPosTest)
        return 0;
    // The module handle survives a failed binding; the retry then reuses it instead of loading the
    // file a second time.
    if (!lib.module) {
        const std::string path = onxdc::SysDep::GetModuleDir() + "/Tz4Crppr.dll";
        if (int32_t rc = onxdc::SysDep::LoadLib(path.c_str(), &lib.module)) return rc;
    }
    // All six lookups run while this array is being built, before the loop looks at a result. The
    // loop then logs and reports just the first missing name, and the entries that did bind stay
    // set.
    const struct {
        bool bound;
        const char* name;
    } entries[] = {{Bind(&lib.getCroppedImg, "Tz4GetCroppedImg"), "Tz4GetCroppedImg"},
                   {Bind(&lib.getDocPos, "Tz4GetDocPos"), "Tz4GetDocPos"},
                   {Bind(&lib.cropping, "Tz4Cropping"), "Tz4Cropping"},
                   {Bind(&lib.freeCroppedImg, "Tz4FreeCroppedImg"), "Tz4FreeCroppedImg"},
                   {Bind(&lib.getProcTime, "Tz4GetProcTime"), "Tz4GetProcTime"},
                   {Bind(&lib.getDocPosTest, "Tz4GetDocPosTest"), "Tz4GetDocPosTest"}};
    for (const auto& e : entries) {
        if (e.bound) continue;
        OnxLog(ONXLOG_ERROR, "%s %s=NULL", kFn, e.name);
        return kEntryMissing;
    }
    return 0;
}

int32_t GorbCrpWB_CropAll(GorbImageInfo* output, const GorbImageInfo* input, const GorbCropWBParam* param) {
    const CroppingLibrary& lib = g_library;
    // Four of the six entries are enough here; the timing and test entries are not called by the
    // crop.
    if (!lib.getCroppedImg || !lib.getDocPos || !lib.cropping || !lib.freeCroppedImg) return kGorbFunctionMissing;
    if (int32_t rc = CheckLibraryCall(input, param, output)) return rc;
    // One byte longer than the record's field, so the name is terminated even when it fills the
    // whole field.
    char model[sizeof param->head.model + 1] = {};
    std::memcpy(model, param->head.model, sizeof param->head.model);
    if (!TrimTrailingSpaces(model, sizeof param->head.model)) return kGorbBadRecord;
    EnsureEngineIniPath();
    WorkImage source;
    ToWorkForm(&source, *input);
    Tz4ImageInfo in = ToLibraryImage(source);

    int32_t devParam6 = 0;
    OnxipCommonGetDevParam(model, 6, &devParam6);
    CropSettings settings{};
    // Offsets are in tenths of a millimetre, and -1 selects 16.0 mm: 85 gives 8.5 mm.
    const double sensorMm = param->sensorOffset == -1 ? 16.0 : param->sensorOffset / 10.0;
    // Half the page width in millimetres plus the second offset: 2550 pixels at 300 dpi give
    // 107.95, and an offset of 20 makes it 109.95.
    settings.topRefXmm = input->width * 25.4 / input->xResolution * 0.5 + param->secondOffset / 10.0;
    settings.topRefYmm = sensorMm;
    settings.applyToneTable = devParam6;
    settings.strictCorners = param->side == 2 ? 1 : 0;
    TZ4CRPINFO position{};
    const int32_t flags = devParam6 == 3 ? 1 : 0;
    position.cropMode = flags;

    Tz4ImageInfo out{};
    if (lib.getCroppedImg(&in, &settings, &out, nullptr) != 0) return kGorbBadRecord;
    if (lib.getDocPos(&in, &settings, nullptr, &position) != 0) return kGorbNotCropped;
    // A skew of exactly 45 degrees either way still passes; anything beyond is refused.
    if (45.0 - std::fabs(position.skew) < 0) return kGorbNotCropped;
    if (lib.getCroppedImg(&in, &position, &out, nullptr) != 0) return kGorbBadRecord;

    // The sizing pass gets the record through a writable pointer and with another mode. Restoring
    // this copy makes the drawing pass start from the position that was found.
    const TZ4CRPINFO before = position;
    position.cropMode = flags | kTz4CropSizeOnly;
    int32_t rc = CroppingResult(lib.cropping(&in, &position, &out, nullptr));
    position = before;
    if (rc != kGorbOk) return rc;
    // The document must be about 47 mm wide: at 300 dpi the limit is 555 pixels, so 554 is
    // refused.
    if (out.width < static_cast<int32_t>(input->xResolution * 47.0 / 25.4 + 0.5)) return kGorbNotCropped;

    FromWorkForm(output, FromLibraryImage(out));
    // The call-back has to supply the buffer, so it receives the final dimensions and byte size
    // with a null data pointer. The target record below can be built only after it has returned.
    output->data = nullptr;
    output->dataSize = static_cast<uint32_t>(output->stride) * static_cast<uint32_t>(output->height);
    if (int32_t cb = param->head.notify(output, nullptr)) return cb;
    if (int32_t check = CheckImageRecord(output)) return check;
    std::memset(output->data, 255, output->dataSize);

    WorkImage target;
    ToWorkForm(&target, *output);
    Tz4ImageInfo targetImage = ToLibraryImage(target);
    position.cropMode = flags | kTz4CropCallerBuffer;
    return CroppingResult(lib.cropping(&in, &position, &targetImage, nullptr));
}

// Clearing the whole table, not just the handle, keeps stale entry pointers from being called: a
// later crop returns kGorbFunctionMissing until the library is loaded again.
void FreeTz4Crppr() {
    CroppingLibrary& lib = g_library;
    if (lib.module) plat::FreeLibrary(static_cast<plat::HMODULE>(lib.module));
    lib = CroppingLibrary{};
}

}  // namespace gorbcrop
