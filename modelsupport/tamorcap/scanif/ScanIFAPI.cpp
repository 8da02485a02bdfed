/*
 * Runs the multi-image window codes: constant tables turn a code into window identifiers and image
 * kinds, SCAN is sent for those windows, and reads then follow the image order. Two-window codes
 * read one image at a time, through the colour reader when one runs. Four-window codes read the
 * front from the device and store the back in the temporary buffer, which answers reads once the
 * front is finished. The position is split between the object (code, image index, current window)
 * and the shared ScanState (phases, leftovers, end flags). BeginScan comes first, then reads, with
 * EndPage after each image.
 */
#include "modelsupport/tamorcap/scanif/ScanIFAPI.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "modelsupport/tamorcap/frame/LibrarySettings.h"
#include "modelsupport/tamorcap/frame/Session.h"
#include "modelsupport/tamorcap/image/ColorOffset.h"
#include "modelsupport/tamorcap/image/ImageReader.h"
#include "modelsupport/tamorcap/image/RawColorImage.h"
#include "modelsupport/tamorcap/image/TempBuffer.h"
#include "modelsupport/tamorcap/scanif/ScanOptions.h"
#include "modelsupport/tamorcap/scanif/ScanState.h"
#include "modelsupport/tamorcap/scanner/ScanFunc.h"
#include "platform/base/Time.h"

namespace {

constexpr BYTE N = CScanIFAPI_Ferrul3::kNoWindow;
constexpr int16_t X = CScanIFAPI_Ferrul3::kNoImage;

// Codes first to last, both included, share a row. The two orders differ for codes 11 to 18: SCAN
// gets 00, 80, 01, 81, while the images are read as 00, 01, 80, 81, both front images before the
// back ones.
struct WindowRow {
    int first, last;
    BYTE scan[4];
    BYTE image[4];
};

// Window identifiers per code range: sent with SCAN, and of the images in
// the order they are read.
constexpr WindowRow kWindowRows[] = {
    {0, 0, {0x00, N, N, N}, {0x00, N, N, N}},
    {23, 23, {0x00, N, N, N}, {0x00, N, N, N}},
    {1, 1, {0x00, 0x80, N, N}, {0x00, 0x80, N, N}},
    {22, 22, {0x00, 0x80, N, N}, {0x00, 0x80, N, N}},
    {25, 25, {0x00, 0x80, N, N}, {0x00, 0x80, N, N}},
    {2, 2, {0x80, N, N, N}, {0x80, N, N, N}},
    {24, 24, {0x80, N, N, N}, {0x80, N, N, N}},
    {3, 6, {0x00, 0x01, N, N}, {0x00, 0x01, N, N}},
    {19, 19, {0x00, 0x01, N, N}, {0x00, 0x01, N, N}},
    {7, 10, {0x80, 0x81, N, N}, {0x80, 0x81, N, N}},
    {21, 21, {0x80, 0x81, N, N}, {0x80, 0x81, N, N}},
    {11, 18, {0x00, 0x80, 0x01, 0x81}, {0x00, 0x01, 0x80, 0x81}},
    {20, 20, {0x00, 0x80, 0x01, 0x81}, {0x00, 0x80, 0x01, 0x81}},
    {26, 44, {0x00, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x00, 0x00}},
};

struct KindRow {
    int first, last;
    int16_t kinds[4];
};

// Image kinds of images 1-4 of a sheet (0 line art, 1 grey, 2 colour).
constexpr KindRow kKindRows[] = {
    {0, 2, {X, X, X, X}},       {19, 22, {X, X, X, X}},   {3, 3, {0, 2, X, X}},    {7, 7, {0, 2, X, X}},
    {4, 4, {0, 1, X, X}},       {8, 8, {0, 1, X, X}},     {5, 5, {2, 0, X, X}},    {9, 9, {2, 0, X, X}},
    {6, 6, {1, 0, X, X}},       {10, 10, {1, 0, X, X}},   {11, 11, {0, 2, 0, 2}},  {12, 12, {0, 1, 0, 1}},
    {13, 13, {2, 0, 2, 0}},     {14, 14, {1, 0, 1, 0}},   {15, 15, {0, 2, 0, 1}},  {16, 16, {0, 1, 0, 2}},
    {17, 17, {2, 0, 1, 0}},     {18, 18, {1, 0, 2, 0}},   {23, 44, {0, 0, 0, 0}},
};

bool In(int code, int lo, int hi) { return code >= lo && code <= hi; }

// ReadMultiImage uses this same test to choose the one-side path, so a code added here changes
// both how it starts and how it is read.
bool IsTwoWindowCode(int c) { return In(c, 3, 10) || c == 19 || c == 21 || c == 22 || c == 26 || c == 28; }
bool IsFourWindowCode(int c) { return In(c, 11, 18) || c == 20 || c == 27; }

bool IsJpeg(uint32_t kind) { return kind >= 128 && kind <= 132; }

}  // namespace

CScanIFAPI_Ferrul3::CScanIFAPI_Ferrul3() {
    std::memset(scanTable, N, sizeof scanTable);
    std::memset(imageTable, N, sizeof imageTable);
    std::fill(std::begin(kindTable), std::end(kindTable), X);
    for (const WindowRow& row : kWindowRows) {
        for (int c = row.first; c <= row.last; ++c) {
            std::memcpy(scanTable[c], row.scan, 4);
            std::memcpy(imageTable[c], row.image, 4);
        }
    }
    for (const KindRow& row : kKindRows) {
        for (int c = row.first; c <= row.last; ++c) {
            std::copy(row.kinds, row.kinds + 4, kindTable + 4 * c);
        }
    }
}

BOOL CScanIFAPI_Ferrul3::IsScanModeGroupA() const { return In(Code(), 3, 18); }
BOOL CScanIFAPI_Ferrul3::IsScanModeGroupB() const {
    const int c = Code();
    return c == 19 || c == 20 || c == 21 || c == 26 || c == 27 || c == 28;
}
BOOL CScanIFAPI_Ferrul3::IsScanModeGroupC() const { return In(Code(), 29, 44); }
BOOL CScanIFAPI_Ferrul3::IsCode22() const { return Code() == 22; }

// Codes 3 to 10 and 22 step through two images and codes 11 to 18 through four, then wrap to 0.
// Other codes stay at 0; in group B the current window tells the images apart. Setting newImage
// makes the next read prepare the colour image again.
int32_t CScanIFAPI_Ferrul3::NextImage() {
    const int c = Code();
    ++imageIndex;
    if (In(c, 3, 10) || c == 22) {
        if (imageIndex >= 2) {
            imageIndex = 0;
        }
    } else if (In(c, 11, 18)) {
        if (imageIndex >= 4) {
            imageIndex = 0;
        }
    } else {
        imageIndex = 0;
    }
    newImage = 1;
    return imageIndex;
}

// For codes 3 to 18 and 22 the image index picks the identifier and currentWindowId is ignored.
// For the rest SetCurrentWindowId decides, so it must run before anything that asks for the window
// or the kind.
BYTE CScanIFAPI_Ferrul3::GetCurrentWindowId() const {
    const int c = Code();
    if ((IsScanModeGroupA() || IsCode22()) && c < kCodes && imageIndex >= 0 && imageIndex < 4) {
        return imageTable[c][imageIndex];
    }
    return static_cast<BYTE>(currentWindowId);
}

int CScanIFAPI_Ferrul3::WindowIdToQualifier(BYTE id) const {
    switch (id) {
    case 0x01: return 3;
    case 0x80: return 0;
    case 0x81: return 2;
    default: return 1;
    }
}

int CScanIFAPI_Ferrul3::GetReadQualifier() const { return WindowIdToQualifier(GetCurrentWindowId()); }

int16_t CScanIFAPI_Ferrul3::GetImageKind() const {
    const int c = Code();
    if (c >= kCodes) {
        return 0;
    }
    if (IsScanModeGroupA() || IsCode22()) {
        return imageIndex >= 0 && imageIndex < 4 ? kindTable[4 * c + imageIndex] : X;
    }
    if (IsScanModeGroupB()) {
        const BYTE id = GetCurrentWindowId();
        // Maps identifiers to the four slots: 0x00 and 0x01 stay 0 and 1, 0x80 (128) becomes 2 and
        // 0x81 becomes 3. 0xFF gives 129, which is out of range and yields kNoImage.
        const int p = id < 128 ? id : id - 126;
        return p >= 0 && p < 4 ? kindTable[4 * c + p] : X;
    }
    return 0;
}

void CScanIFAPI_Ferrul3::SetWindowIds(const BYTE ids[4]) {
    const int c = Code();
    if (c < kCodes) {
        imageTable[c][0] = ids[2];
        imageTable[c][1] = ids[3];
    }
}

ScError CScanIFAPI_Ferrul3::BeginScan(CScanFunc* scanner, int code) {
    // Bits 14 and up are dropped before the code is classed: 0x4014 starts as code 20, with four
    // windows.
    SetScanModeCode(code & 0x3FFF);
    const int c = Code();
    if (IsTwoWindowCode(c)) {
        return StartScanTwoWindows(scanner, c);
    }
    if (IsFourWindowCode(c)) {
        return StartScanFourWindows(scanner, c);
    }
    return NotSupported();
}

namespace {

// SCAN with the first `count` identifiers of the code's row.
ScError SendScan(CScanFunc* scanner, const BYTE* ids, BYTE count) {
    if (scanner == nullptr) {
        return sc::kCommunication;
    }
    if (tamorcap::WaitScMutex() != sc::kOk) {
        return sc::kInUse;
    }
    // The error is fetched before the mutex is released, so that another thread's command cannot
    // come between and replace it.
    const ScError result = scanner->Scan(count, 0, 0, ids) ? sc::kOk : tamorcap::GetScErrorOfLastCommand(scanner);
    tamorcap::ReleaseScMutex();
    return result;
}

}  // namespace

ScError CScanIFAPI_Ferrul3::StartScanTwoWindows(CScanFunc* scanner, int code) {
    return SendScan(scanner, scanTable[code], 2);
}

// The shared read state is reset only once SCAN has succeeded; after a failure it keeps its former
// values. frontPhase 1 sends the coming reads to the device. Old leftovers must go, as
// ReadKeptBytes would otherwise answer the first read from them.
ScError CScanIFAPI_Ferrul3::StartScanFourWindows(CScanFunc* scanner, int code) {
    const ScError result = SendScan(scanner, scanTable[code], 4);
    if (result != sc::kOk) {
        return result;
    }
    tamorcap::ScanState& s = tamorcap::CurrentScan();
    CTempBuffer& temp = tamorcap::TempBuffer();
    temp.cursor = 0;
    if (temp.chunkSize == 0) {
        temp.chunkSize = s.readBufferSize;
    }
    s.endReached = 0;
    s.errorFlag = 0;
    s.drainDone = 0;
    s.leftover.clear();
    s.leftoverPos = 0;
    s.frontPhase = 1;
    s.backPhase = 0;
    return sc::kOk;
}

// Returns kOk without doing anything for JPEG kinds, images not of kind 2 and a null scanner.
// Codes 20 and 27 need just the line width and a line buffer, since ReadTwoSideImage converts
// their pixels itself; the other codes start the colour reader.
ScError CScanIFAPI_Ferrul3::PrepareColorImage(CScanFunc* scanner) {
    tamorcap::ScanState& s = tamorcap::CurrentScan();
    if (IsJpeg(s.transferKind) || GetImageKind() != 2 || scanner == nullptr) {
        return sc::kOk;
    }
    const int c = Code();
    if (c == 20 || c == 27) {
        DWORD a = 0, b = 0, third = 0, d = 0;
        BYTE reply[32] = {};
        if (tamorcap::WaitScMutex() != sc::kOk) {
            return sc::kInUse;
        }
        const BOOL ok = scanner->GetReadInfoEx(GetCurrentWindowId(), &a, &b, &third, &d, sizeof reply, reply);
        const ScError err = ok ? sc::kOk : tamorcap::GetScErrorOfLastCommand(scanner);
        tamorcap::ReleaseScMutex();
        if (!ok) {
            return err;
        }
        pixelsPerLine = static_cast<int32_t>(third != 0 ? third : a);
        try {
            s.lineBuffer.assign(3 * static_cast<size_t>(pixelsPerLine), 0);
        } catch (const std::bad_alloc&) {
            return sc::kNoMemory;
        }
        return sc::kOk;
    }

    CSCPixelInfo_Tovren3C info;
    return tamorcap::StartColourReader(scanner, false, &info);
}

int32_t CScanIFAPI_Ferrul3::ReadDevice(CScanFunc* scanner, BYTE id, BYTE* out, DWORD length, BOOL invert,
                                       ScError* status) {
    *status = sc::kOk;
    if (scanner == nullptr) {
        *status = sc::kCommunication;
        return -1;
    }
    if (tamorcap::WaitScMutex() != sc::kOk) {
        *status = sc::kInUse;
        return -1;
    }
    const int32_t n = scanner->ReadImageData(WindowIdToQualifier(id), out, length, invert);
    // A full read counts as success without asking; a short one needs the last command's status to
    // tell busy, end and failure apart. A negative count with no recorded error becomes kIoError,
    // so -1 does not come back with kOk.
    if (n < 0 || static_cast<DWORD>(n) < length) {
        *status = tamorcap::GetScErrorOfLastCommand(scanner);
        if (n < 0 && *status == sc::kOk) {
            *status = sc::kIoError;
        }
    }
    tamorcap::ReleaseScMutex();
    return n;
}

ScError CScanIFAPI_Ferrul3::ReadOneSideImage(CScanFunc* scanner, DWORD length, BYTE* buffer, DWORD* count) {
    *count = 0;
    tamorcap::ScanState& s = tamorcap::CurrentScan();
    ScError prepared = sc::kOk;
    if (newImage != 0) {
        prepared = PrepareColorImage(scanner);
        newImage = 0;
        // Unassembled planes are no image: a colour image that cannot be
        // prepared ends the read with its cause.
        if (prepared != sc::kOk) {
            return prepared;
        }
    }
    if (s.reader == nullptr || IsJpeg(s.transferKind)) {
        ScError status;
        const int32_t n = ReadDevice(scanner, GetCurrentWindowId(), buffer, length, s.invert, &status);
        *count = n > 0 ? static_cast<DWORD>(n) : 0;
        if (status != sc::kOk) {
            return status;
        }
        // A read of 4096 that yields 1000 bytes without an error is kOk; one that yields 0 ends
        // the image. A zero length is not taken as the end.
        return length != 0 && *count == 0 ? sc::kEndOfMedium : sc::kOk;
    }
    int ended = 0;
    ScError status = sc::kOk;
    const int32_t n = s.reader->ReadFromImage(buffer, length, &ended, &status);
    if (n < 0) {
        return status;
    }
    *count = static_cast<DWORD>(n);
    // Final bytes can arrive together with kEndOfMedium, so the caller must use *count even then.
    return ended != 0 ? sc::kEndOfMedium : prepared;
}

ScError CScanIFAPI_Ferrul3::ReadTwoSideImage(CScanFunc* scanner, DWORD length, BYTE* buffer, DWORD* count) {
    const int c = Code();
    tamorcap::ScanState& s = tamorcap::CurrentScan();
    const BYTE frontId = imageTable[c][0];
    const BYTE backId = imageTable[c][1];
    // Must precede PrepareColorImage, which for codes 20 and 27 takes both the image kind and the
    // window to query from the current window.
    SetCurrentWindowId(s.frontPhase != 0 ? frontId : backId);
    if (newImage != 0) {
        const ScError prepared = PrepareColorImage(scanner);
        newImage = 0;
        SetCurrentWindowId(s.frontPhase != 0 ? frontId : backId);
        if (prepared != sc::kOk) {
            *count = 0;
            return prepared;
        }
    }
    if ((c == 20 || c == 27) && GetImageKind() == 2 && !IsJpeg(s.transferKind) && pixelsPerLine > 0) {
        const DWORD line = 3 * static_cast<DWORD>(pixelsPerLine);
        // Only whole lines are asked for: at 1000 pixels a line is 3000 bytes, so a length of
        // 10000 becomes 9000. A length below one line becomes 0 and reads nothing.
        const ScError result = ReadBuffered(scanner, length / line * line, buffer, count);
        // The device sends these pixels with their first and third bytes
        // exchanged.
        for (DWORD i = 0; i + 2 < *count; i += 3) {
            std::swap(buffer[i], buffer[i + 2]);
        }
        return result;
    }
    return ReadBuffered(scanner, length, buffer, count);
}

bool CScanIFAPI_Ferrul3::ReadKeptBytes(DWORD length, BYTE* buffer, DWORD* count, ScError* result) {
    tamorcap::ScanState& s = tamorcap::CurrentScan();
    const BYTE backId = imageTable[Code()][1];
    // Bytes left over from an earlier read first.
    if (s.leftoverPos < s.leftover.size()) {
        const size_t n = std::min<size_t>(length, s.leftover.size() - s.leftoverPos);
        std::memcpy(buffer, s.leftover.data() + s.leftoverPos, n);
        s.leftoverPos += n;
        *count = static_cast<DWORD>(n);
        if (s.leftoverPos >= s.leftover.size()) {
            s.leftover.clear();
            s.leftoverPos = 0;
            // The last leftover bytes carry the end themselves. With endReached set, 5000 bytes
            // kept and reads of 4096, the first read returns 4096 and kOk, the second 904 and
            // kEndOfMedium.
            if (s.endReached != 0 || s.errorFlag != 0) {
                *result = sc::kEndOfMedium;
                return true;
            }
        }
        if (*count == length) {
            *result = sc::kOk;
            return true;
        }
    }

    if (s.frontPhase == 0) {
        // The other side's image was kept in the temporary buffer.
        SetCurrentWindowId(backId);
        const DWORD want = length - *count;
        const uint32_t n = tamorcap::TempBuffer().Read(buffer + *count, want);
        // ReadBuffered stores the back image without inversion, so it is inverted here on its way
        // out. Only the n new bytes are touched, not the leftover bytes in front of them.
        if (s.invert != 0) {
            for (uint32_t i = 0; i < n; ++i) {
                buffer[*count + i] = static_cast<BYTE>(~buffer[*count + i]);
            }
        }
        *count += n;
        *result = n < want ? sc::kEndOfMedium : sc::kOk;
        return true;
    }
    return false;
}

// Fills the buffer from the front image and reads a block of the back after each front block, so
// that both sides advance together. The back block is up to the full length, however little of the
// front is still wanted.
ScError CScanIFAPI_Ferrul3::ReadBuffered(CScanFunc* scanner, DWORD length, BYTE* buffer, DWORD* count) {
    *count = 0;
    if (length == 0) {
        return sc::kOk;
    }
    tamorcap::ScanState& s = tamorcap::CurrentScan();
    const int c = Code();
    const BYTE frontId = imageTable[c][0];
    const BYTE backId = imageTable[c][1];

    ScError kept = sc::kOk;
    if (ReadKeptBytes(length, buffer, count, &kept)) {
        return kept;
    }

    std::vector<BYTE> back;
    while (*count < length) {
        SetCurrentWindowId(frontId);
        const DWORD want = length - *count;
        ScError status;
        const int32_t n = ReadDevice(scanner, frontId, buffer + *count, want, s.invert, &status);
        const DWORD got = n > 0 ? static_cast<DWORD>(n) : 0;
        // A busy device is no failure: the bytes that came are kept, and after 10 ms only the rest
        // is asked for.
        if (status == sc::kDataNotReady) {
            *count += got;
            plat::Sleep(10);
            continue;
        }
        if (status != sc::kOk && status != sc::kEndOfMedium) {
            // errorFlag also keeps FinishImage from draining the back side. Bytes read before the
            // failure stay counted.
            s.errorFlag = 1;
            s.endReached = 1;
            *count += got;
            SetCurrentWindowId(frontId);
            return status;
        }
        *count += got;

        // The back image's pending data goes to the temporary buffer.
        ScError backStatus = sc::kOk;
        for (;;) {
            try {
                back.resize(length);
            } catch (const std::bad_alloc&) {
                s.errorFlag = s.endReached = 1;
                return sc::kNoMemory;
            }
            SetCurrentWindowId(backId);
            const int32_t m = ReadDevice(scanner, backId, back.data(), length, 0, &backStatus);
            if (m > 0 && !tamorcap::TempBuffer().Append(static_cast<uint32_t>(m), back.data())) {
                s.errorFlag = s.endReached = 1;
                SetCurrentWindowId(frontId);
                return sc::kNoMemory;
            }
            if (backStatus == sc::kDataNotReady) {
                plat::Sleep(10);
                continue;
            }
            break;
        }
        SetCurrentWindowId(frontId);
        if (backStatus != sc::kOk && backStatus != sc::kEndOfMedium) {
            s.errorFlag = s.endReached = 1;
            return backStatus;
        }

        if (got < want) {
            // The front image ended: read off the rest of the sheet's other side.
            SetCurrentWindowId(backId);
            const ScError drained = tamorcap::DrainOtherSide(scanner);
            SetCurrentWindowId(frontId);
            // The device was busy during the drain: go round again, asking for the front's missing
            // bytes and then the back.
            if (drained == sc::kDataNotReady) {
                continue;
            }
            s.endReached = 1;
            if (drained != sc::kOk) {
                return drained;
            }
            // Leftovers hold the end back: the result is kOk now, and because endReached is set,
            // ReadKeptBytes reports kEndOfMedium with the last of them.
            return s.leftover.empty() ? sc::kEndOfMedium : sc::kOk;
        }
        if (backStatus == sc::kEndOfMedium) {
            return sc::kOk;
        }
    }
    return sc::kOk;
}

// The end of a two-side sheet takes two calls. The first, with final 0 in the front phase,
// switches to the back phase, whose reads ReadKeptBytes answers from the temporary buffer. The
// second, or any call with final non-zero, clears the phases and flags. Both delete the colour
// reader, which belongs to the image just ended, and move to the next image.
ScError CScanIFAPI_Ferrul3::FinishImage(CScanFunc* scanner, int final) {
    tamorcap::ScanState& s = tamorcap::CurrentScan();
    if (s.reader != nullptr) {
        tamorcap::DeleteScanReader();
    }
    const int c = Code();
    const BYTE frontId = imageTable[c][0];
    const BYTE backId = imageTable[c][1];
    if (final == 0 && s.frontPhase != 0) {
        s.frontPhase = 0;
        s.backPhase = 1;
        // The rest of the back side is fetched now, because with frontPhase 0 ReadBuffered no
        // longer reaches the device. After a read error no drain is tried.
        if ((c == 20 || c == 27) && s.errorFlag == 0 && s.transferKind != 129) {
            SetCurrentWindowId(backId);
            tamorcap::DrainOtherSide(scanner);
            s.endReached = 1;
        }
        SetCurrentWindowId(frontId);
        tamorcap::TempBuffer().cursor = 0;
        NextImage();
        return sc::kOk;
    }
    if (final == 0) {
        SetCurrentWindowId(backId);
        tamorcap::TempBuffer().cursor = 0;
    }
    s.frontPhase = s.backPhase = 0;
    s.endReached = s.errorFlag = 0;
    NextImage();
    return sc::kOk;
}

ScError CScanIFAPI_Ferrul3::ReadMultiImage(CScanFunc* scanner, DWORD length, BYTE* buffer, DWORD* count) {
    DWORD ignored = 0;
    // A null count is allowed: the local takes its place, so the readers below can write through
    // the pointer unchecked.
    if (count == nullptr) {
        count = &ignored;
    }
    *count = 0;
    const int c = Code();
    if (IsTwoWindowCode(c)) {
        return ReadOneSideImage(scanner, length, buffer, count);
    }
    if (In(c, 11, 18) || c == 20) {
        return ReadTwoSideImage(scanner, length, buffer, count);
    }
    return NotSupported();
}

ScError CScanIFAPI_Ferrul3::EndPage(CScanFunc* scanner, int final) {
    // Together these groups take codes 3 to 22 and 26 to 28.
    if (IsScanModeGroupA() || IsScanModeGroupB() || IsCode22()) {
        return FinishImage(scanner, final);
    }
    return NotSupported();
}

namespace tamorcap {

ScanState& CurrentScan() {
    // Built on the first call and shared by all callers until the process ends, so one scan is
    // tracked at a time.
    static ScanState state;
    return state;
}

// Both pointers to the reader are cleared before it is deleted, so that neither leads to an object
// being destroyed. The teardown goes ahead even when the transfer mutex cannot be had, and the
// mutex is released only if it was taken. Without a reader the delete does nothing.
void DeleteScanReader() {
    ScanState& s = CurrentScan();
    const bool locked = WaitXferMutex() == sc::kOk;
    CSCImageReader_Tovren3C* reader = s.reader;
    s.reader = nullptr;
    SetCurrentImageReader(nullptr);
    delete reader;  // stops and joins the thread, deletes the colour image
    s.lineBuffer.clear();
    s.lineBuffer.shrink_to_fit();
    if (locked) {
        ReleaseXferMutex();
    }
}

}  // namespace tamorcap
