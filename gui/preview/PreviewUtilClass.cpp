// The preview fetch through the data source's preview functions.
#include "gui/preview/PreviewUtilClass.h"

#include "gui/twsourcegui/SourceAccess.h"

namespace {

// One table for all fetchers. Its pointers are null until SetPreviewFunctions fills it, and a
// fetch then ends with kNotSupported.
PreviewFunctions g_functions{};
constexpr uint32_t kNotSupported = 50;  // ERROR_NOT_SUPPORTED: the source gave no preview functions

float Fix32ToFloat(const TW_FIX32& f) {
    const auto& s = twsourcegui::Source();
    if (s.fix32ToFloat) return s.fix32ToFloat(f);
    // Frac counts 65536ths: Whole 300 with Frac 32768 gives 300.5.
    return static_cast<float>(f.Whole) + static_cast<float>(f.Frac) / 65536.0f;
}

}  // namespace

void SetPreviewFunctions(const PreviewFunctions& functions) { g_functions = functions; }

PreviewUtilClass::PreviewUtilClass(CTWAINDS_Vondra* source) : QThread(nullptr), source(source) {}

PreviewUtilClass::~PreviewUtilClass() { wait(); }

bool PreviewUtilClass::EnsureOpen() {
    // FetchPreview uses the handle without opening it, so this call has to come first.
    if (!handle && g_functions.open) handle = g_functions.open(source);
    return handle != nullptr;
}

void PreviewUtilClass::Start(char* file, int layout, int rescan) {
    // run() takes no arguments, so they wait in members. The file name is kept as a pointer, later
    // also in info.fileName, so the buffer must outlive both the fetch and the use of Info().
    fileArg = file;
    layoutArg = layout;
    rescanArg = rescan;
    start(QThread::InheritPriority);
}

void PreviewUtilClass::run() { result = FetchPreview(fileArg, layoutArg, rescanArg); }

int PreviewUtilClass::FetchPreview(char* file, int layout, int rescan) {
    // incomplete starts at 1, so a page counts as complete only when the source has changed the
    // value.
    int32_t incomplete = 1, blank = 0, closed = 0;
    const int r = g_functions.get
                      ? static_cast<int>(g_functions.get(handle, file, layout, rescan, &incomplete, &blank, &closed))
                      : static_cast<int>(kNotSupported);
    result = r;
    info.incomplete = incomplete == 1;
    info.valid = false;
    if (r != 0) {
        if (closed != 0) info.sourceClosed = true;
        return r;
    }
    if (incomplete == 1) return 0;
    if (const int r2 = ReadImageInfo(); r2 != 0) return r2;
    const uint32_t r3 = g_functions.extImageInfo ? g_functions.extImageInfo(handle, &extInfo) : kNotSupported;
    if (r3 == 0) ReadExtImageInfo(&extInfo);
    // Runs after a failed read too; the values needed were copied into info before it.
    if (g_functions.clearExt) g_functions.clearExt(&extInfo);
    extInfo = nullptr;
    // Without the extended information the fetch still returns 0 but info.valid stays false, so a
    // caller has to look at both.
    if (r3 != 0) return 0;
    info.fileName = file;
    info.valid = true;
    return 0;
}

int PreviewUtilClass::ReadImageInfo() {
    const int r = g_functions.imageInfo ? static_cast<int>(g_functions.imageInfo(handle, &imageInfo))
                                        : static_cast<int>(kNotSupported);
    // The fields are copied even when the call fails; the returned code then makes FetchPreview
    // stop before it sets info.valid.
    info.resolution = Fix32ToFloat(imageInfo.XResolution);
    info.width = imageInfo.ImageWidth;
    info.length = imageInfo.ImageLength;
    info.samplesPerPixel = imageInfo.SamplesPerPixel;
    info.bitsPerPixel = imageInfo.BitsPerPixel;
    info.pixelType = imageInfo.PixelType;
    return r;
}

void PreviewUtilClass::ReadExtImageInfo(TW_EXTIMAGEINFO** ext) {
    if (!ext || !*ext) return;
    const TW_EXTIMAGEINFO* e = *ext;
    for (TW_UINT32 i = 0; i < e->NumInfos; ++i) {
        const TW_INFO& item = e->Info[i];
        const auto value = static_cast<int32_t>(item.Item);
        switch (item.InfoID) {
        case 0x1245: info.pageSide = value; break;
        case 0x8801: info.blank = value == 1; break;
        case 0x8802: info.rotation = value; break;
        case 0x8808: info.streamNumber = value; break;
        default: break;
        }
    }
}

bool PreviewUtilClass::Close() {
    if (!handle) return true;
    const bool ok = g_functions.close && g_functions.close(handle) == 0;
    // The handle is dropped even when closing fails, so the next EnsureOpen opens a new one.
    handle = nullptr;
    return ok;
}
