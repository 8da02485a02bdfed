/*
 * Runs the thread that pulls image blocks from the scanner into the colour image, while the
 * caller's thread takes pixels out through ReadFromImage. Once a page has ended the loop only
 * idles until RequestStop clears the running flag. Device errors go from ReadBlock through
 * RecordError into a queue that ReadFromImage checks before it touches the image. The Tovren3C
 * loops work out their request size once, from the image's line size, so PreparePage has to come
 * before StartThread.
 */
#include "modelsupport/tamorcap/image/ImageReader.h"

#include <cstring>

#include "modelsupport/tamorcap/caps/ScannerTable.h"
#include "modelsupport/tamorcap/frame/Session.h"
#include "modelsupport/tamorcap/image/ColorKernels.h"
#include "modelsupport/tamorcap/image/ColorOffset.h"
#include "modelsupport/tamorcap/image/RawColorImage.h"
#include "modelsupport/tamorcap/scanif/ReadPathForms.h"
#include "modelsupport/tamorcap/scanif/ScanIFAPI.h"
#include "modelsupport/tamorcap/swparam/ModelFields.h"
#include "platform/base/Time.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/Wait.h"

namespace tamorcap {
namespace {
// Atomic because a waiting consumer looks the reader up while another thread may set or clear it.
// The pointer carries no ownership.
std::atomic<CSCImageReader*> g_currentReader{nullptr};
}  // namespace

CSCImageReader* CurrentImageReader() { return g_currentReader.load(); }
void SetCurrentImageReader(CSCImageReader* reader) { g_currentReader.store(reader); }
// CImageBuffer::Read asks this before each poll and gives up on false. A reader therefore has to
// be registered with SetCurrentImageReader before a consumer waits for its data.
bool CurrentReaderThreadRunning() {
    CSCImageReader* reader = g_currentReader.load();
    return reader != nullptr && reader->ThreadRunning();
}

}  // namespace tamorcap

CSCImageReader::CSCImageReader(CScanFunc* s, CRawColorImage* img, BYTE* buffer, uint32_t size)
    : scanner(s), image(img), lineBuffer(buffer), lineBufferSize(size) {}

CSCImageReader::~CSCImageReader() {
    // The thread is joined first because it still uses the image and the line buffer.
    RequestStop();
    if (thread != nullptr) {
        plat::CloseHandle(thread);
        thread = nullptr;
    }
    CSCImageReader* self = this;
    // Clears the registration only when it still names this object, so another reader registered
    // meanwhile keeps its place. The exchange writes to its first argument, hence the local copy
    // of this.
    tamorcap::g_currentReader.compare_exchange_strong(self, nullptr);
    delete image;
    image = nullptr;
}

// The sense comes from the scanner's last command, so this has to run before another command
// replaces it. Without a scanner the previously kept sense is used.
void CSCImageReader::RecordError(ScError code) {
    std::lock_guard<std::mutex> hold(errorLock);
    if (scanner != nullptr) {
        BYTE senseByte = 0;
        WORD ascWord = 0;
        scanner->LastSense(&senseByte, &ascWord);
        lastSense[0] = senseByte;
        lastSense[1] = ascWord;
    }
    lastStatus_ = code;
    // Data-not-ready updates the status but is not queued, because a queued code would make
    // ReadFromImage fail. When the queue is full, later errors are dropped and the earliest stay.
    if (code != sc::kOk && code != sc::kDataNotReady && queued < kMaxQueued) {
        queue[queued++] = {code, static_cast<BYTE>(lastSense[0]), static_cast<WORD>(lastSense[1])};
    }
}

int32_t CSCImageReader::ReadFromImage(BYTE* destination, uint32_t length, int* pageEnded, ScError* status) {
    *pageEnded = 0;
    *status = sc::kOk;
    {
        std::lock_guard<std::mutex> hold(errorLock);
        // Entries stay in the queue, so a repeated call reports the same first error, even when
        // the image still holds bytes. End of medium is passed over as a normal page end.
        for (uint32_t i = 0; i < queued; ++i) {
            if (queue[i].code != sc::kOk && queue[i].code != sc::kEndOfMedium) {
                *status = queue[i].code;
                return -1;
            }
        }
    }
    if (image == nullptr) {
        *status = sc::kIoError;
        return -1;
    }
    uint32_t end = 0;
    const int32_t n = image->ReadImage(destination, length, &end);
    if (n < 0) {
        // The image can also fail without a recorded device error, for instance when a wait runs
        // out; such a failure is reported as an I/O error.
        const ScError last = lastStatus_;
        *status = last != sc::kOk && last != sc::kEndOfMedium ? last : sc::kIoError;
        return -1;
    }
    // Only whole pixels are assembled: a request that is no multiple of a
    // pixel is full when its whole pixels came.
    const uint32_t bpp = image->bitsPerPixel != 0 ? image->bitsPerPixel : 24;
    // At 24 bits per pixel a request of 100 bytes is 800 bits, or 33 whole pixels, so 99 bytes
    // already count as full. The product is 64 bits wide so that length * 8 cannot overflow.
    const uint32_t whole = static_cast<uint32_t>(static_cast<uint64_t>(length) * 8 / bpp * bpp / 8);
    if (static_cast<uint32_t>(n) < whole || end != 0) {
        *pageEnded = 1;
    }
    return n;
}

DWORD CSCImageReader::Run(void* self) {
    auto* reader = static_cast<CSCImageReader*>(self);
    if (reader->twoSide_) {
        reader->ThreadBodyTwoSide();
    } else {
        reader->ThreadBody();
    }
    return 0;
}

BOOL CSCImageReader::StartThread(BOOL twoSide) {
    // The handle stays set after RequestStop, so a reader object can be started only once.
    if (thread != nullptr) {
        return 0;
    }
    twoSide_ = twoSide;
    // Has to be set before the thread runs, since the body leaves its loop as soon as it reads 0.
    running = 1;
    // Starting suspended ensures that the handle is stored in the object before the body executes.
    thread = plat::CreateThread(nullptr, 0, &CSCImageReader::Run, this, plat::CREATE_SUSPENDED, &threadId);
    if (thread == nullptr) {
        running = 0;
        return 0;
    }
    plat::ResumeThread(thread);
    plat::Sleep(0);
    return 1;
}

void CSCImageReader::ThreadBody() {
    bool ended = false;
    while (running.load()) {
        if (ended) {
            plat::Sleep(idleMs);
            continue;
        }
        const int32_t n = ReadBlock(1, lineBuffer, lineBufferSize);
        if (n > 0 && image != nullptr) {
            image->Append(lineBuffer, static_cast<uint32_t>(n));
        }
        // A short or failed read ends the page but not the thread, so ThreadRunning stays true
        // while the consumer drains what was stored.
        ended = n != static_cast<int32_t>(lineBufferSize);
    }
}

void CSCImageReader::ThreadBodyTwoSide() { ThreadBody(); }

// The command mutex is held until the error has been recorded, so another holder's command cannot
// replace the sense in between. A short read is no failure in itself: the code of the last command
// tells whether it was an error.
int32_t CSCImageReader::ReadBlock(int side, BYTE* destination, uint32_t length) {
    if (scanner == nullptr) {
        RecordError(sc::kCommunication);
        return -1;
    }
    if (tamorcap::WaitScMutex() != sc::kOk) {
        RecordError(sc::kInUse);
        return -1;
    }
    // Clears old sense, so that what is found after a short read belongs to this read.
    scanner->SetLastSense(0, 0);
    const int32_t n = scanner->ReadImageData(side, destination, length, 0);
    if (n < 0 || static_cast<uint32_t>(n) < length) {
        ScError code = tamorcap::GetScErrorOfLastCommand(scanner);
        // A failed read that left no sense is still a failure.
        if (n < 0 && code == sc::kOk) {
            code = sc::kIoError;
        }
        RecordError(code);
    }
    tamorcap::ReleaseScMutex();
    return n;
}

void CSCImageReader::RequestStop() {
    running = 0;
    stopRequested = 1;
    // A thread that waited for its own end would never return, hence the comparison of ids.
    // Repeated calls are harmless, as a wait on an ended thread returns at once.
    if (thread != nullptr && plat::GetThreadId(thread) != plat::GetCurrentThreadId()) {
        // The loop polls the flag between device reads, each bounded by its
        // command time-out, so the thread ends within one read.
        plat::WaitForSingleObject(thread, plat::INFINITE);
    }
}

bool CSCImageReader::ThreadRunning() const {
    if (thread == nullptr) {
        return false;
    }
    DWORD code = 0;
    return plat::GetExitCodeThread(thread, &code) && code == plat::STILL_ACTIVE;
}

// ---- Page information

namespace {
// The high byte comes first: bytes 0x01 and 0x2C give 300.
DWORD PageInfoWord(const BYTE* data, int at) {
    return tamorcap::PageInfoReadInFull() ? (DWORD(data[at]) << 8) | data[at + 1] : 0;
}
}  // namespace

DWORD CSCPixelInfo_Tovren3C::GetColorOrderCode() const { return tamorcap::PageInfoReadInFull() ? data[8] : 0; }
DWORD CSCPixelInfo_Tovren3C::GetLineGap() const { return PageInfoWord(data, 9); }
DWORD CSCPixelInfo_Tovren3C::Reserved7() const { return PageInfoWord(data, 11); }
DWORD CSCPixelInfo_Tovren3C::GetLineGapCode() const { return PageInfoWord(data, 13); }

// ---- The colour reader

CSCImageReader_Tovren3C::CSCImageReader_Tovren3C(CScanFunc* s, CRawColorImage* img, BYTE* buffer, uint32_t size)
    : CSCImageReader(s, img, buffer, size) {}

// The base destructor would stop the thread too late: by then runLine_ is destroyed and virtual
// calls no longer reach this class, while the loop may still need both.
CSCImageReader_Tovren3C::~CSCImageReader_Tovren3C() { RequestStop(); }

namespace {

// Bytes of whole device lines that fit the line buffer (0: not one line).
uint32_t WholeLineRequest(const CRawColorImage* image, uint32_t bufferSize) {
    // lineBytes covers one colour, so a device line is three times as long. With lineBytes 2550
    // and a buffer of 65536, a line takes 7650 bytes, 8 lines fit and the request is 61200.
    const uint64_t lineDevice = 3ull * static_cast<uint32_t>(image->lineBytes > 0 ? image->lineBytes : 0);
    if (lineDevice == 0 || lineDevice > bufferSize) {
        return 0;
    }
    return static_cast<uint32_t>(bufferSize / lineDevice * lineDevice);
}

// Side selector of the simplex read: the multi-image codes read the image
// of the scan interface's current window, others the front unless only the
// back is scanned.
int SimplexSide(const CScanFunc* scanner) {
    CScanIFAPI_Ferrul3& scanIf = tamorcap::ScanInterface();
    // The mask removes the bits above the low 14 before the range test, so 0x4003 is treated as
    // code 3.
    const int code = scanIf.GetScanModeCode() & 0x3FFF;
    if (code >= 3 && code <= 44) {
        return scanIf.GetReadQualifier();
    }
    return scanner != nullptr && scanner->backOnly != 0 ? 0 : 1;
}

}  // namespace

void CSCImageReader_Tovren3C::InterleaveIfRuns(BYTE* block, uint32_t bytes) {
    if (tamorcap::ColourBlocksAlwaysInterleaved() || tamorcap::ReadPath().colourFormat == 1 || image == nullptr ||
        image->lineBytes <= 0) {
        return;
    }
    const uint32_t width = static_cast<uint32_t>(image->lineBytes);
    // The scratch line is resized only when the width changes, which avoids an allocation for each
    // block.
    if (runLine_.size() != 3 * size_t(width)) {
        runLine_.assign(3 * size_t(width), 0);
    }
    // A partial line at the page end stays as it came.
    tamorcap::kernels::InterleaveLineRuns(block, width, bytes / (3 * width), runLine_.data());
}

void CSCImageReader_Tovren3C::ThreadBody() {
    CRawColorImage* img = image;
    const uint32_t request = img != nullptr ? WholeLineRequest(img, lineBufferSize) : 0;
    bool ended = false;
    if (img != nullptr && request == 0) {
        // A line longer than the read buffer cannot be split: fail the page
        // rather than spin on empty reads.
        RecordError(sc::kMemoryTooSmall);
        img->MarkAllEnded(true);
        ended = true;
    }
    while (running.load()) {
        if (ended || img == nullptr) {
            if (img != nullptr) {
                img->SignalAllWaiters();
            }
            plat::Sleep(idleMs);
            continue;
        }
        const int32_t n = ReadBlock(SimplexSide(scanner), lineBuffer, request);
        // The bytes of a short last block are stored before the page is marked ended, so the
        // consumer still gets them. Interleaving works in place and has to precede the split into
        // planes.
        if (n > 0) {
            InterleaveIfRuns(lineBuffer, static_cast<uint32_t>(n));
            img->StoreChunk(lineBuffer, static_cast<uint32_t>(n), 0);
        }
        // For family code 16 this sense bit ends the page even when the block came back full.
        const bool endOfMedium = tamorcap::model::FamilyCode() == 16 && scanner != nullptr &&
                                 (scanner->LastSenseByte() & 0x40) != 0;
        if (n != static_cast<int32_t>(request) || endOfMedium) {
            ended = true;
            // A short read with no error or with end of medium is a normal end. Any other code
            // fails the page, including data-not-ready, which the two-sided loop retries instead.
            const ScError status = lastStatus_;
            img->MarkAllEnded(status != sc::kOk && status != sc::kEndOfMedium);
        }
    }
}

// Each side has its own end flag, and the page is marked ended only when both are set. One failed
// read on either side fails the whole page.
void CSCImageReader_Tovren3C::ThreadBodyTwoSide() {
    CRawColorImage* img = image;
    const uint32_t request = img != nullptr ? WholeLineRequest(img, lineBufferSize) : 0;
    bool frontEnded = false;
    bool backEnded = false;
    bool stopped = false;
    bool frontTurn = true;
    // Sides read block by block in turn, or the whole front and then the
    // back, as the build reads a duplex page.
    const bool inTurn = tamorcap::ReaderAlternatesSides();
    // In turn mode the side flips after each block; otherwise the front is read until it ends and
    // the back follows.
    auto nextTurn = [&] { frontTurn = inTurn ? !frontTurn : !frontEnded; };
    if (img != nullptr && request == 0) {
        RecordError(sc::kMemoryTooSmall);
        img->MarkAllEnded(true);
        stopped = true;
    }
    while (running.load()) {
        if (stopped || img == nullptr || (frontEnded && backEnded)) {
            if (img != nullptr) {
                img->SignalAllWaiters();
            }
            plat::Sleep(idleMs);
            continue;
        }
        // A full read leaves lastStatus_ untouched, so without this reset the code of an earlier
        // block would remain visible to LastStatus and ReadFromImage.
        lastStatus_ = sc::kOk;
        const int32_t n = ReadBlock(frontTurn ? 1 : 0, lineBuffer, request);
        if (n != static_cast<int32_t>(request)) {
            const ScError status = lastStatus_;
            // The device has nothing yet, so neither side is ended. In turn mode the other side is
            // tried next; otherwise the same side is asked again.
            if (status == sc::kDataNotReady) {
                plat::Sleep(busyMs);
                if (inTurn) frontTurn = !frontTurn;
                continue;
            }
            // Ends only the side just read, and bytes that came with it are still stored below. A
            // short block without an error sets neither flag, so reading goes on.
            if (status == sc::kEndOfMedium) {
                (frontTurn ? frontEnded : backEnded) = true;
            } else if (status != sc::kOk || n < 0) {
                img->MarkAllEnded(true);
                stopped = true;
                continue;
            }
        }
        if (n > 0) {
            InterleaveIfRuns(lineBuffer, static_cast<uint32_t>(n));
            if (frontTurn) {
                img->SelectFrontSide();
            } else {
                img->SelectBackSide();
            }
            img->StoreChunk(lineBuffer, static_cast<uint32_t>(n), frontTurn ? 0 : 3);
        }
        nextTurn();
        if (frontEnded && backEnded) {
            img->MarkAllEnded(false);
        }
    }
}

void CSCImageReader_Tovren3C::PreparePage(const CSCPixelInfo_Tovren3C* info) {
    if (image == nullptr || info == nullptr) {
        return;
    }
    const DWORD orderCode = info->GetColorOrderCode();
    // Codes 1 and 5 become orders 2 and 6. Any other code becomes 1, including the 0 reported when
    // the page information is not read in full.
    const uint32_t order = orderCode == 1 ? 2 : orderCode == 5 ? 6 : 1;
    image->Reset();
    int32_t base = 0;
    if (image->colourOffset != nullptr) {
        image->colourOffset->Setup(order, yResolution, static_cast<int32_t>(info->GetLineGap()),
                                   static_cast<int32_t>(info->GetLineGapCode()));
        int32_t a = 0, b = 0, c = 0;
        image->colourOffset->GetReadOffsets(&base, &a, &b, &c, nullptr);
    }
    image->SetLineBytes(static_cast<int32_t>(info->GetPixelWidth()));
    const DWORD height = info->GetPixelHeight();
    // The base offset is taken off the page height: 3300 lines with a base of 24 leave 3276. A
    // height not above the base gives 0, where the unsigned subtraction could otherwise wrap to a
    // huge count.
    image->SetLineCount(height > static_cast<DWORD>(base) ? height - static_cast<DWORD>(base) : 0);
}
