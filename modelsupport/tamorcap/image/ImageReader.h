// The image reader thread of colour scans that need assembly: it reads page
// data from the scanner in whole-line blocks and splits it into the planes
// of the raw colour image, while SC_ReadImage takes assembled pixels out.
//
// CSCImageReader is the reader object of the scan sequence: scanner, colour
// image, line buffer, thread, running flag and a queue of device errors.
// CSCImageReader_Tovren3C replaces the thread bodies with the plane-split
// loops and adds the per-page preparation.
#pragma once

#include <atomic>
#include <mutex>
#include <cstdint>
#include <vector>

#include "modelsupport/tamorcap/command/ScError.h"
#include "modelsupport/tamorcap/scanner/ScanFunc.h"
#include "platform/kernel/Handle.h"

class CRawColorImage;

// Page information of the colour models: the 16-byte reply. Builds that
// read it in full take the colour arrangement from byte 8 and three
// big-endian 16-bit values from bytes 9-10 (the colour line distance),
// 11-12 and 13-14 (the JPEG band value); in the others all four read as 0.
class CSCPixelInfo_Tovren3C : public CSCPixelInfo16 {
public:
    virtual DWORD GetColorOrderCode() const;
    virtual DWORD GetLineGap() const;
    virtual DWORD Reserved7() const;
    virtual DWORD GetLineGapCode() const;
};

class CSCImageReader {
public:
    static constexpr uint32_t kMaxQueued = 255;

    struct QueuedError {
        ScError code;
        BYTE senseByte;
        WORD ascWord;
    };

    // Binds the reader to the scanner, the colour image it then owns and the
    // caller's line buffer (kept by the caller).
    CSCImageReader(CScanFunc* scanner, CRawColorImage* image, BYTE* lineBuffer, uint32_t lineBufferSize);
    // 0: stops and joins the thread, deletes the colour image.
    virtual ~CSCImageReader();
    CSCImageReader(const CSCImageReader&) = delete;
    CSCImageReader& operator=(const CSCImageReader&) = delete;

    // 1: keeps the sense and queues the code (except 0 and 0x8003).
    virtual void RecordError(ScError code);
    // 2: the first queued error other than 0 and 8 (count -1), else bytes
    // from the colour image; *pageEnded when fewer than asked came or the
    // image says the page ended.
    virtual int32_t ReadFromImage(BYTE* destination, uint32_t length, int* pageEnded, ScError* status);
    // 3
    virtual BOOL Reserved3() { return 1; }
    // 4: starts the thread body (two-side body when `twoSide`); 0 when no
    // thread can be made.
    virtual BOOL StartThread(BOOL twoSide);
    // 5, 6: the thread bodies; run until the running flag is cleared.
    virtual void ThreadBody();
    virtual void ThreadBodyTwoSide();
    // 7: one device block under the command mutex; bytes read or -1. A
    // failed or short read records the last command's error.
    virtual int32_t ReadBlock(int side, BYTE* destination, uint32_t length);
    // 8: clears the running flag and waits for the thread to end.
    virtual void RequestStop();

    // True while the thread exists and has not ended.
    bool ThreadRunning() const;
    // The code of the last recorded error (0 when none).
    ScError LastStatus() const { return lastStatus_; }

    CScanFunc* scanner;
    CRawColorImage* image;
    BYTE* lineBuffer;
    uint32_t lineBufferSize;
    plat::HANDLE thread = nullptr;
    DWORD threadId = 0;
    std::atomic<int32_t> running{0};
    std::atomic<int32_t> stopRequested{0};
    // Written by the reader's thread (RecordError) and read by the caller's
    // reads (ReadFromImage): under errorLock.
    std::mutex errorLock;
    DWORD lastSense[5] = {};
    QueuedError queue[kMaxQueued] = {};
    uint32_t queued = 0;
    // Bounds of the loop's idle and busy sleeps (ms); tests shorten them.
    uint32_t idleMs = 100;
    uint32_t busyMs = 10;

protected:
    std::atomic<ScError> lastStatus_{0};

private:
    static DWORD Run(void* self);
    BOOL twoSide_ = 0;
};

class CSCImageReader_Tovren3C : public CSCImageReader {
public:
    CSCImageReader_Tovren3C(CScanFunc* scanner, CRawColorImage* image, BYTE* lineBuffer, uint32_t lineBufferSize);
    ~CSCImageReader_Tovren3C() override;

    // 5: reads whole lines from one side and splits them into slots 0-2.
    void ThreadBody() override;
    // 6: reads front and back in turn into slots 0-2 and 3-5.
    void ThreadBodyTwoSide() override;
    // 9: sets up the colour offsets and the image's line size and count
    // for the page (the front window's Y resolution in `yResolution`).
    virtual void PreparePage(const CSCPixelInfo_Tovren3C* info);

    // The Y resolution of the front window, set by the scan start.
    int32_t yResolution = 0;

private:
    // Brings a block whose lines arrive as three single-colour runs into
    // pixel-interleaved order, where the build's colour format asks so.
    void InterleaveIfRuns(BYTE* block, uint32_t bytes);
    std::vector<BYTE> runLine_;
};

namespace tamorcap {

// The library's current image reader (null outside a colour scan that
// needs assembly). Consumers waiting on a plane check it is still alive.
CSCImageReader* CurrentImageReader();
void SetCurrentImageReader(CSCImageReader* reader);
bool CurrentReaderThreadRunning();

}  // namespace tamorcap
