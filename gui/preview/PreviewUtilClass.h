// The preview fetch of the settings GUI: one preview image taken from the
// data source through its preview functions, on a thread of its own after
// the Preview button or synchronously after a setting changed, and the
// description of the last fetched image.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"
#include "gui/preview/PreviewFunctions.h"
#include "platform/twain/TwainTypes.h"

#include <QThread>

#include <cstdint>

class CTWAINDS_Vondra;
struct PreviewHandle;

// What the preview window shows of the last fetched image.
struct PreviewImageInfo {
    bool valid = false;
    bool incomplete = false;
    float resolution = 300.0f;
    int32_t width = 300;
    int32_t length = 300;
    int32_t samplesPerPixel = 1;
    int32_t bitsPerPixel = 1;
    int32_t pixelType = 0;
    bool blank = false;
    int32_t rotation = 0;
    int32_t streamNumber = 1;
    int32_t pageSide = 0;
    const char* fileName = nullptr;
    bool sourceClosed = false;
};

class TWSOURCEGUI_API PreviewUtilClass : public QThread {
    Q_OBJECT
public:
    explicit PreviewUtilClass(CTWAINDS_Vondra* source);
    // Waits for a fetch that still runs: a thread object must not go while
    // its thread works (the data source's scan has no time limit).
    ~PreviewUtilClass() override;

    // Opens the preview handle when none is held; true when one is held.
    bool EnsureOpen();
    // Runs FetchPreview on the thread; returns at once.
    void Start(char* file, int layout, int rescan);
    // One fetch: the preview into file, then its image information. A Win32
    // code, 0 on success (info.valid tells whether information was read).
    int FetchPreview(char* file, int layout, int rescan);
    int ReadImageInfo();
    void ReadExtImageInfo(TW_EXTIMAGEINFO** ext);
    // Releases the handle; true when none is held or it was released.
    bool Close();

    const PreviewImageInfo& Info() const { return info; }
    int Result() const { return result; }

protected:
    void run() override;

private:
    CTWAINDS_Vondra* source;
    PreviewHandle* handle = nullptr;
    TW_IMAGEINFO imageInfo{};
    TW_EXTIMAGEINFO* extInfo = nullptr;
    PreviewImageInfo info;
    int result = 0;
    char* fileArg = nullptr;
    int layoutArg = 0;
    int rescanArg = 0;
};
