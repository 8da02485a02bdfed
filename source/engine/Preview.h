// The preview functions the settings GUI calls: a handle that owns two raw
// image files in the temporary folder, the scan phase that reads the sheet
// into them, and the image information of the processed preview.
#pragma once

#include "platform/twain/Twain.h"
#include "source/core/TwsourceApi.h"

#include <cstdint>

class CTWAINDS_Vondra;

// The GUI treats the handle as opaque.
struct PreviewHandle {
    CTWAINDS_Vondra* ds;
    char rawFile[2][260];            // front and back raw images
    TW_IMAGEINFO rawInfo[2];
    TW_EXTIMAGEINFO* rawExt[2];      // owned; null when the raw image does not exist
    uint32_t rawBytesPerRow[2];
    TW_IMAGEINFO processedInfo;
    TW_EXTIMAGEINFO* processedExt;   // owned; null while there is no processed preview
};

// The job of the linear scan's reader thread.
struct LinearPreviewJob {
    char fileName[2][260];
    TW_IMAGEINFO info[2];
    TW_EXTIMAGEINFO* ext[2];
    uint32_t bytesPerRow[2];
    bool readFailed;
    bool failed;
    class CScanEngine* engine;
};

// What names the camera of a preview scan.
struct PreviewCameraState {
    bool feederEnabled;
    bool duplex;
    int32_t feedSideOrder;  // CAP_EXT_FEEDSIDEORDER
    int32_t mode;           // the GUI's MultiplexImageMode
};
// The camera path a preview selects: 1 with *name set, 0 when the
// feed-side order names none.
TWSOURCE_API int GetPreviewCameraName(const PreviewCameraState& state, const char** name);

// Results are Win32 error codes.
extern "C" {
TWSOURCE_API PreviewHandle* OpenPreview(CTWAINDS_Vondra* ds);
TWSOURCE_API uint32_t GetPreview(PreviewHandle* handle, const char* outputFile, int32_t multiplexImageMode,
                                 int32_t scan, int32_t* readFailed, int32_t* notCounted, int32_t* showError);
TWSOURCE_API uint32_t GetPreviewImageInfo(PreviewHandle* handle, TW_IMAGEINFO* info);
TWSOURCE_API uint32_t GetPreviewExtImageInfo(PreviewHandle* handle, TW_EXTIMAGEINFO** ext);
TWSOURCE_API uint32_t ClosePreview(PreviewHandle* handle);
}
