/*
 * Starts the scan of a sheet by its window code and hands the caller the bytes of its images, one
 * side after the other. BeginScan sends two or four window ids, ReadMultiImage picks the one-side
 * or two-side read, and EndPage steps to the next image, so the calls have to come in that order.
 * While the front is read from the device, ReadBuffered also collects the back's bytes in the
 * shared read-ahead store, and FinishImage rewinds that store when the back's turn comes. The
 * phases and end flags live in the shared scan state, while interlacedPage and backEnded belong to
 * this object and are reset for each page.
 */
#include "modelsupport/builds/raskocap/ScanIFAPI_Orbix.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "modelsupport/tamorcap/caps/ScannerTable.h"
#include "modelsupport/tamorcap/frame/LibrarySettings.h"
#include "modelsupport/tamorcap/frame/Session.h"
#include "modelsupport/tamorcap/image/ImageReader.h"
#include "modelsupport/tamorcap/image/TempBuffer.h"
#include "modelsupport/tamorcap/scanif/ReadAhead.h"
#include "modelsupport/tamorcap/scanif/ReadPathForms.h"
#include "modelsupport/tamorcap/scanif/ScanOptions.h"
#include "modelsupport/tamorcap/scanif/ScanState.h"
#include "modelsupport/tamorcap/scanner/ScanFunc.h"
#include "platform/base/Time.h"

namespace {

// A side that keeps answering "data not ready" is given the READ time-out
// (10 ms per try) before the read ends as a time-out.
constexpr DWORD kNotReadyWaitMs = 10;
// 90000 / 10 gives 9000 tries. ReadBuffered counts the waits of both sides together, from 0 in
// each call, and gives up on the 9000th without sleeping again, so one call sleeps for about 90
// seconds at most.
constexpr DWORD kNotReadyTries = 90000 / kNotReadyWaitMs;

bool In(int c, int lo, int hi) { return c >= lo && c <= hi; }
// JPEG data has no fixed line length or pixel layout, so the code below neither cuts it to whole
// lines nor reorders its components.
bool IsJpeg(uint32_t kind) { return kind >= 128 && kind <= 132; }

// Code 22 starts as simplex here although it may be read as two sides. Together with StartsDuplex
// this covers 3-22 and 26-44 without overlap; BeginScan refuses the rest, such as 23.
bool StartsSimplex(int c) {
    return In(c, 3, 10) || c == 19 || c == 21 || c == 22 || c == 26 || In(c, 28, 36);
}
bool StartsDuplex(int c) { return In(c, 11, 18) || c == 20 || c == 27 || In(c, 37, 44); }
// 22 is left out because ReadMultiImage decides it earlier, by the model and the interlace
// setting.
bool ReadsSimplex(int c) { return StartsSimplex(c) && c != 22; }

// SCAN of the code's first `count` window identifiers under the command mutex.
ScError SendScan(CScanFunc* scanner, const BYTE* ids, BYTE count) {
    // Checked before the mutex is taken, so this way out has nothing to release.
    if (scanner == nullptr) {
        return sc::kCommunication;
    }
    if (tamorcap::WaitScMutex() != sc::kOk) {
        return sc::kInUse;
    }
    // The error is fetched while the mutex is still held; after the release another command could
    // replace the last command's error.
    const ScError result = scanner->Scan(count, 0, 0, ids) ? sc::kOk : tamorcap::GetScErrorOfLastCommand(scanner);
    tamorcap::ReleaseScMutex();
    return result;
}

// A sheet whose reading starts with the front: read-ahead store and the
// end flags cleared.
void MarkFrontInProgress() {
    tamorcap::ScanState& s = tamorcap::CurrentScan();
    CTempBuffer& temp = tamorcap::TempBuffer();
    temp.cursor = 0;
    temp.end = 0;
    // A chunk size that is already set is kept; only 0 is replaced by the read buffer size.
    if (temp.chunkSize == 0) {
        temp.chunkSize = s.readBufferSize;
    }
    s.endReached = s.errorFlag = s.drainDone = 0;
    s.leftover.clear();
    s.leftoverPos = 0;
    // ReadTwoSideImage chooses the window by frontPhase, and FinishImage uses it to tell the end
    // of the front from the end of the back.
    s.frontPhase = 1;
    s.backPhase = 0;
}

}  // namespace

CScanIFAPI_Orbix::CScanIFAPI_Orbix() {
    // The extended multi-image codes: two images of the front (29-36), or
    // the first image of each side then the second ones (37-44).
    const BYTE simplex[4] = {0x00, 0x01, kNoWindow, kNoWindow};
    // The two-side reads take entry 0 as the front and entry 1 as the back, so the first images,
    // 0x00 and 0x80, have to precede the second ones, 0x01 and 0x81.
    const BYTE duplex[4] = {0x00, 0x80, 0x01, 0x81};
    // Rows below 29 stay as the base constructor left them. For 29-36 the scan is sent with a
    // count of 2, which leaves the two kNoWindow places out.
    for (int c = 29; c <= 44; ++c) {
        std::memcpy(scanTable[c], c <= 36 ? simplex : duplex, 4);
        std::memcpy(imageTable[c], c <= 36 ? simplex : duplex, 4);
    }
}

// Depends on the model and the code alone. The interlace setting is a separate condition, which
// ReadTwoSideImage and the paths for code 22 test for themselves.
bool CScanIFAPI_Orbix::InterlaceCode() const {
    const int c = Code();
    return tamorcap::InterlaceModel() && (c == 20 || c == 22 || In(c, 37, 44));
}

BOOL CScanIFAPI_Orbix::IsScanModeGroupB() const {
    const int c = Code();
    return c == 19 || c == 20 || c == 21 || c == 27;
}

BYTE CScanIFAPI_Orbix::GetCurrentWindowId() const {
    const int c = Code();
    // The bound is 2 because the other two places of these rows hold kNoWindow. With code 30 and
    // index 1 the answer is 0x01, the second image of the front; an index outside 0-1 falls back
    // to the base class.
    if (In(c, 29, 36) && imageIndex >= 0 && imageIndex < 2) {
        return imageTable[c][imageIndex];
    }
    return CScanIFAPI_Ferrul3::GetCurrentWindowId();
}

int32_t CScanIFAPI_Orbix::NextImage() {
    if (In(Code(), 29, 36)) {
        // Alternates between 0 and 1, and any other value leads to 0, so the index stays inside
        // the two filled places of the row.
        imageIndex = imageIndex == 0 ? 1 : 0;
        newImage = 1;
        return imageIndex;
    }
    return CScanIFAPI_Ferrul3::NextImage();
}

ScError CScanIFAPI_Orbix::BeginScan(CScanFunc* scanner, int code) {
    SetScanModeCode(code);
    const int c = Code();
    // Cleared before the scan is sent: a backEnded left over from a page given up halfway would
    // make ReadBuffered skip the back side of the new one.
    interlacedPage = false;
    backEnded = false;
    if (StartsSimplex(c)) {
        return StartScanTwoWindows(scanner, c);
    }
    if (StartsDuplex(c)) {
        return StartScanFourWindows(scanner, c);
    }
    return sc::kIoError;
}

ScError CScanIFAPI_Orbix::StartScanTwoWindows(CScanFunc* scanner, int code) {
    const ScError result = SendScan(scanner, scanTable[code], 2);
    // Only an interlaced code 22 needs the two-side state. Every other code started here leaves
    // the phases alone, and a failed SCAN changes nothing.
    if (result == sc::kOk && code == 22 && tamorcap::InterlaceModel() && tamorcap::ReadPath().interlace != 0) {
        MarkFrontInProgress();
        interlacedPage = true;
    }
    return result;
}

ScError CScanIFAPI_Orbix::StartScanFourWindows(CScanFunc* scanner, int code) {
    const ScError result = SendScan(scanner, scanTable[code], 4);
    // The state is marked only after SCAN succeeded, so a refused scan leaves the store and the
    // phases as they were.
    if (result != sc::kOk) {
        return result;
    }
    MarkFrontInProgress();
    interlacedPage = InterlaceCode();
    return sc::kOk;
}

ScError CScanIFAPI_Orbix::ReadMultiImage(CScanFunc* scanner, DWORD length, BYTE* buffer, DWORD* count) {
    DWORD ignored = 0;
    // Gives the reads below a valid count to write through, since they dereference it without a
    // check.
    if (count == nullptr) {
        count = &ignored;
    }
    *count = 0;
    const int c = Code();
    if (c == 22) {
        return tamorcap::InterlaceModel() && tamorcap::ReadPath().interlace != 0
                   ? ReadTwoSideImage(scanner, length, buffer, count)
                   : ReadOneSideImage(scanner, length, buffer, count);
    }
    if (ReadsSimplex(c)) {
        return ReadOneSideImage(scanner, length, buffer, count);
    }
    if (StartsDuplex(c)) {
        return ReadTwoSideImage(scanner, length, buffer, count);
    }
    return sc::kIoError;
}

ScError CScanIFAPI_Orbix::EndPage(CScanFunc* scanner, int final) {
    if (IsScanModeGroupA() || IsScanModeGroupB() || IsScanModeGroupC() || IsCode22()) {
        return FinishImage(scanner, final);
    }
    return sc::kIoError;
}

ScError CScanIFAPI_Orbix::PrepareColorImage(CScanFunc* scanner) {
    tamorcap::ScanState& s = tamorcap::CurrentScan();
    // These cases need no preparation and count as success, including a null scanner; the read
    // that follows has to deal with that.
    if (IsJpeg(s.transferKind) || GetImageKind() != 2 || scanner == nullptr) {
        return sc::kOk;
    }
    if (InterlaceCode()) {
        // Interlaced colour comes in whole lines: only the line width is kept.
        DWORD a = 0, b = 0, third = 0, d = 0;
        BYTE reply[32] = {};
        if (tamorcap::WaitScMutex() != sc::kOk) {
            return sc::kInUse;
        }
        // The width is asked for the current window, which is why ReadTwoSideImage selects the
        // side before it calls this method.
        const BOOL ok = scanner->GetReadInfoEx(GetCurrentWindowId(), &a, &b, &third, &d, sizeof reply, reply);
        const ScError err = ok ? sc::kOk : tamorcap::GetScErrorOfLastCommand(scanner);
        tamorcap::ReleaseScMutex();
        if (!ok) {
            return err;
        }
        // The second value stands in when the first is 0. If both are 0, the width is 0 and
        // ReadTwoSideImage does not round its reads to lines.
        pixelsPerLine = static_cast<int32_t>(a != 0 ? a : b);
        return sc::kOk;
    }
    if (tamorcap::CurrentModelHasFunction(0x80000024) || tamorcap::CurrentModelHasFunction(0x8000002D)) {
        return sc::kOk;  // the device sends finished pixels
    }
    CSCPixelInfo_Tovren3C info;
    return tamorcap::StartColourReader(scanner, false, &info);
}

ScError CScanIFAPI_Orbix::ReadOneSideImage(CScanFunc* scanner, DWORD length, BYTE* buffer, DWORD* count) {
    tamorcap::ScanState& s = tamorcap::CurrentScan();
    const ScError result = CScanIFAPI_Ferrul3::ReadOneSideImage(scanner, length, buffer, count);
    // Reordered in place over the bytes just read, whatever the result, so data that arrives
    // together with an end status is converted too. With a reader present this step is left out.
    if (s.reader == nullptr && tamorcap::ColorReorderApplies()) {
        tamorcap::ReorderColorComponents(buffer, *count, s.deviceColorOrder, tamorcap::Settings().colorXferOrder);
    }
    return result;
}

ScError CScanIFAPI_Orbix::ReadTwoSideImage(CScanFunc* scanner, DWORD length, BYTE* buffer, DWORD* count) {
    const int c = Code();
    tamorcap::ScanState& s = tamorcap::CurrentScan();
    const BYTE frontId = imageTable[c][0];
    const BYTE backId = imageTable[c][1];
    SetCurrentWindowId(s.frontPhase != 0 ? frontId : backId);
    if (newImage != 0) {
        const ScError prepared = PrepareColorImage(scanner);
        // Cleared even when preparing failed, so a repeated read does not prepare the same image
        // again. The window is then chosen anew, and the read does not depend on which one
        // preparing left selected.
        newImage = 0;
        SetCurrentWindowId(s.frontPhase != 0 ? frontId : backId);
        if (prepared != sc::kOk) {
            *count = 0;
            return prepared;
        }
    }
    if (!InterlaceCode() || tamorcap::ReadPath().interlace == 0) {
        return ReadBuffered(scanner, length, buffer, count);
    }
    DWORD want = length;
    if (!IsJpeg(s.transferKind) && GetImageKind() == 2 && pixelsPerLine > 0) {
        const DWORD line = 3 * static_cast<DWORD>(pixelsPerLine);
        // Rounds down to whole lines of three bytes a pixel: 2480 pixels make 7440 bytes, so a
        // length of 262144 becomes 35 lines or 260400 bytes. A length below one line becomes 0,
        // for which ReadBuffered answers kOk without data, so the caller's buffer has to hold at
        // least a line.
        want = length / line * line;
    }
    const ScError result = ReadBuffered(scanner, want, buffer, count);
    // Component order 6 with function 0x80000024, and order 1 with 0x8000002D, are passed on as
    // read; other orders are converted in place. The function lists of raskocap and vemorcap hold
    // just one of the two functions per model.
    if (c == 22 && !IsJpeg(s.transferKind)) {
        const int order = tamorcap::Settings().colorXferOrder;
        if ((tamorcap::CurrentModelHasFunction(0x80000024) && order != 6) ||
            (tamorcap::CurrentModelHasFunction(0x8000002D) && order != 1)) {
            tamorcap::ReorderColorComponents(buffer, *count, s.deviceColorOrder, order);
        }
    }
    return result;
}

ScError CScanIFAPI_Orbix::ReadBuffered(CScanFunc* scanner, DWORD length, BYTE* buffer, DWORD* count) {
    *count = 0;
    if (length == 0) {
        return sc::kOk;
    }
    tamorcap::ScanState& s = tamorcap::CurrentScan();
    const int c = Code();
    const BYTE frontId = imageTable[c][0];
    const BYTE backId = imageTable[c][1];

    ScError kept = sc::kOk;
    // Bytes kept from earlier reads come before new ones, so when there is an answer from them the
    // device is not asked in this call.
    if (ReadKeptBytes(length, buffer, count, &kept)) {
        return kept;
    }

    std::vector<BYTE> back;
    DWORD notReady = 0;
    while (*count < length) {
        SetCurrentWindowId(frontId);
        const DWORD want = length - *count;
        ScError status;
        // Writes behind what this call already has, because a try that ended as not ready may have
        // delivered some bytes. `want` shrinks by the same amount in the next round.
        const int32_t n = ReadDevice(scanner, frontId, buffer + *count, want, s.invert, &status);
        const DWORD got = n > 0 ? static_cast<DWORD>(n) : 0;
        if (status == sc::kDataNotReady) {
            *count += got;
            if (++notReady >= kNotReadyTries) {
                s.errorFlag = s.endReached = 1;
                return sc::kScannerTimeout;
            }
            plat::Sleep(kNotReadyWaitMs);
            continue;
        }
        // End of medium is no error here: the bytes that came with it are counted, and the short
        // read is dealt with further down.
        if (status != sc::kOk && status != sc::kEndOfMedium) {
            s.errorFlag = s.endReached = 1;
            *count += got;
            return status;
        }
        *count += got;

        // The back side's pending data goes to the read-ahead store, until
        // the back side has ended.
        bool stored = false;
        ScError backStatus = sc::kOk;
        // Normally one pass: the loop repeats only while the back answers not ready, and the break
        // at its end leaves it after any other status. Reading the back in step with the front
        // spreads its transfer over the calls.
        while (!backEnded) {
            try {
                // The length comes from the caller, so a failed allocation is turned into an error
                // code here. Later passes of the same call reuse the memory.
                back.resize(length);
            } catch (const std::bad_alloc&) {
                s.errorFlag = s.endReached = 1;
                return sc::kNoMemory;
            }
            SetCurrentWindowId(backId);
            const int32_t m = ReadDevice(scanner, backId, back.data(), length, 0, &backStatus);
            SetCurrentWindowId(frontId);
            if (m > 0) {
                if (!tamorcap::TempBuffer().Append(static_cast<uint32_t>(m), back.data())) {
                    s.errorFlag = s.endReached = 1;
                    return sc::kNoMemory;
                }
                stored = true;
            }
            if (backStatus == sc::kDataNotReady) {
                if (++notReady >= kNotReadyTries) {
                    s.errorFlag = s.endReached = 1;
                    return sc::kScannerTimeout;
                }
                plat::Sleep(kNotReadyWaitMs);
                continue;
            }
            // A read that succeeds but falls short also ends the back: 100000 bytes for a length
            // of 262144 set backEnded, while a full 262144 leave it open for the next call.
            if (backStatus == sc::kEndOfMedium || (backStatus == sc::kOk && m >= 0 && DWORD(m) < length)) {
                backEnded = true;
            }
            break;
        }
        if (backStatus != sc::kOk && backStatus != sc::kEndOfMedium && backStatus != sc::kDataNotReady) {
            s.errorFlag = s.endReached = 1;
            return backStatus;
        }

        // The front gave less than was asked for, which is its end. What the back still holds is
        // drained now, before endReached is set.
        if (got < want) {
            // The front side ended in this round.
            if (!backEnded) {
                SetCurrentWindowId(backId);
                const ScError drained = tamorcap::DrainOtherSide(scanner);
                SetCurrentWindowId(frontId);
                if (drained == sc::kDataNotReady) {
                    continue;
                }
                if (drained != sc::kOk && drained != sc::kEndOfMedium) {
                    backEnded = true;
                    s.endReached = 1;
                    return drained;
                }
            }
            backEnded = true;
            s.endReached = 1;
            // End of medium is reported only if the call has no front bytes and this round stored
            // none of the back; otherwise the data goes out first, with kOk.
            return *count == 0 && !stored ? sc::kEndOfMedium : sc::kOk;
        }
        if (stored || backEnded) {
            return sc::kOk;
        }
    }
    return sc::kOk;
}

ScError CScanIFAPI_Orbix::FinishImage(CScanFunc* scanner, int final) {
    tamorcap::ScanState& s = tamorcap::CurrentScan();
    // The reader belongs to the image that ends here, so it goes before the phases or the window
    // change.
    if (s.reader != nullptr) {
        tamorcap::DeleteScanReader();
    }
    const int c = Code();
    const BYTE frontId = imageTable[c][0];
    const BYTE backId = imageTable[c][1];
    if (interlacedPage && final == 0) {
        // The front of an interlaced page has ended. The phases change before the drain, so even
        // if the drain fails the next call is taken as the end of the back. This is the one way
        // out that does not call NextImage.
        if (s.frontPhase != 0) {
            s.frontPhase = 0;
            s.backPhase = 1;
            ScError read = sc::kOk;
            if (!backEnded && s.transferKind != 129 && s.errorFlag == 0 && s.drainDone == 0) {
                SetCurrentWindowId(backId);
                read = tamorcap::DrainOtherSide(scanner);
                s.endReached = 1;
            }
            SetCurrentWindowId(frontId);
            // Rewinds the store, so that the back is taken from its first byte.
            tamorcap::TempBuffer().cursor = 0;
            return read == sc::kOk || read == sc::kEndOfMedium ? sc::kOk : read;
        }
        SetCurrentWindowId(backId);
        tamorcap::TempBuffer().cursor = 0;
        s.frontPhase = s.backPhase = 0;
        s.endReached = s.errorFlag = 0;
        interlacedPage = backEnded = false;
        NextImage();
        return sc::kOk;
    }
    // Without interlacing the front's end only switches the phase and steps to the next image; the
    // back is not drained here.
    if (final == 0 && s.frontPhase != 0) {
        s.frontPhase = 0;
        s.backPhase = 1;
        SetCurrentWindowId(frontId);
        tamorcap::TempBuffer().cursor = 0;
        NextImage();
        return sc::kOk;
    }
    if (final == 0) {
        SetCurrentWindowId(backId);
        tamorcap::TempBuffer().cursor = 0;
    }
    // Reached at the end of the back, on a simplex page whose phases were never set, and for any
    // non-zero `final`, which drops both sides at once. Resetting backEnded lets the next page
    // read its back side again.
    s.frontPhase = s.backPhase = 0;
    s.endReached = s.errorFlag = 0;
    interlacedPage = backEnded = false;
    NextImage();
    return sc::kOk;
}
