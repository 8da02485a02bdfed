// The data source's preview functions as the GUI library calls them. The
// source hands them over when it is loaded: the GUI library is linked by the
// source and cannot link it in turn.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"
#include "platform/twain/TwainTypes.h"

#include <cstdint>

class CTWAINDS_Vondra;
struct PreviewHandle;

struct PreviewFunctions {
    PreviewHandle* (*open)(CTWAINDS_Vondra* ds);
    uint32_t (*get)(PreviewHandle* handle, const char* outputFile, int32_t mode, int32_t scan, int32_t* readFailed,
                    int32_t* notCounted, int32_t* showError);
    uint32_t (*imageInfo)(PreviewHandle* handle, TW_IMAGEINFO* info);
    uint32_t (*extImageInfo)(PreviewHandle* handle, TW_EXTIMAGEINFO** ext);
    uint32_t (*close)(PreviewHandle* handle);
    void (*clearExt)(TW_EXTIMAGEINFO** ext);
};
TWSOURCEGUI_API void SetPreviewFunctions(const PreviewFunctions& functions);
