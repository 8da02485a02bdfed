// The six exports of Tz4Crppr and its entry point.
#include "imaging/Tz4Crppr/CropDocument.h"
#include "imaging/Tz4Crppr/CropState.h"
#include "imaging/Tz4Crppr/DocPosition.h"
#include "imaging/Tz4Crppr/Tz4Crppr.h"

#include "platform/base/GlobalMemory.h"
#include "platform/base/Paths.h"
#include "platform/module/Module.h"
#include "platform/outside/OnxipShare/ImagePrimitives.h"

#include <new>
#include <string>

// Running out of memory inside the detection is turned into a return code here, so that bad_alloc
// does not cross the C interface.
TZ4CRPPR_API int32_t Tz4GetDocPos(Tz4ImageInfo* image, CropSettings* settings, void*, TZ4CRPINFO* result) {
    if (!image || !settings || !result) return kTz4BadArgument;
    try {
        // The line search reads sines and cosines straight from this table, so it has to exist
        // before any detection starts.
        if (!tz4::EnsureSinCosTable()) return kTz4NoMemory;
        return tz4::GetDocumentPosition(image, *settings, result);
    } catch (const std::bad_alloc&) {
        return kTz4NoMemory;
    }
}

TZ4CRPPR_API int32_t Tz4Cropping(Tz4ImageInfo* source, TZ4CRPINFO* position, Tz4ImageInfo* output, void*) {
    if (!source || !position || !output) return kTz4BadArgument;
    if (!tz4::IsUsableImage(*source)) return kTz4BadArgument;
    return tz4::CropDocument(source, position, output);
}

TZ4CRPPR_API int32_t Tz4FreeCroppedImg(Tz4ImageInfo* image, void*, void*, void*) {
    if (!image) return kTz4BadArgument;
    if (image->data) plat::GlobalFree(image->data);
    // Cleared so that a second call on the same record skips the free.
    image->data = nullptr;
    return kTz4Ok;
}

// Copies the times held in the process-wide state; they are not tied to a particular image.
TZ4CRPPR_API int32_t Tz4GetProcTime(void*, void*, void*, CropTimes* times) {
    if (!times) return kTz4BadArgument;
    *times = tz4::State().times;
    return kTz4Ok;
}

TZ4CRPPR_API int32_t Tz4GetCroppedImg(void* first, void* second, void* third, void*) {
    // Does no work beyond checking that the first three pointers are set.
    return first && second && third ? kTz4Ok : kTz4BadArgument;
}

TZ4CRPPR_API int32_t Tz4GetDocPosTest(void*, void*, void*, void*) { return kTz4Ok; }

// Process attach: sets up the image primitives, remembers the library's
// folder and reads its settings file; detach frees the table.
extern "C" __attribute__((visibility("default"))) plat::BOOL DllMain(plat::HMODULE module, plat::DWORD reason,
                                                                      void*) {
    if (reason == plat::DLL_PROCESS_ATTACH) {
        OnxipShareInit();
        const std::string file = plat::ModuleFileName(module);
        // A path such as /opt/lib/crop.so gives the folder /opt/lib; a name without a slash gives
        // an empty folder.
        const size_t slash = file.rfind('/');
        tz4::State().moduleFolder = slash == std::string::npos ? std::string() : file.substr(0, slash);
        // Has to follow the line above, which stores the folder it reads from.
        tz4::ReadSettings(tz4::State().moduleFolder);
    } else if (reason == plat::DLL_PROCESS_DETACH) {
        tz4::FreeSinCosTable();
    }
    return plat::TRUE;
}
