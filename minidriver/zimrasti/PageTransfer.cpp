// The page transfer: SCAN prepares the device and starts a reader thread
// that pulls raw lines in blocks into one page buffer; READ hands them
// through the image correction to the caller as they come in.
#include "minidriver/zimrasti/ScsiConverter.h"

#include "platform/base/Errors.h"
#include "platform/base/GlobalMemory.h"
#include "platform/base/Time.h"
#include "platform/config/Ini.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/Wait.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace zimrasti {
namespace {

constexpr uint32_t kRfidBusy = 0x4440F;
constexpr uint32_t kReadTimeoutCode = 0xB8001;
constexpr uint32_t kRfidQueryBound = 100000;  // the paper path answers far sooner

void PutBe32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

// A wait of 0 ms just polls. The page's events are manual-reset, so looking does not clear them,
// and a thread handle counts as set once the thread has ended.
bool IsSet(HANDLE event) { return plat::WaitForSingleObject(event, 0) == plat::WAIT_OBJECT_0; }

void Append(const char* file, const void* data, size_t n) {
    if (!file[0]) return;
    if (std::FILE* f = std::fopen(file, "ab")) {
        std::fwrite(data, 1, n, f);
        std::fclose(f);
    }
}

void Empty(const char* file) {
    if (std::FILE* f = std::fopen(file, "wb")) std::fclose(f);
}

// Fills n bytes with the pattern 255, 0, 0.
void FillPattern(uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) p[i] = i % 3 == 0 ? 255 : 0;
}

// rawLines is shared by the reader thread and READ, hence the mutex. A line is counted after its
// data is in the buffer, so lines below the returned count can be read.
uint32_t ReadRawLines(PageState& page) {
    plat::WaitForSingleObject(page.mutex, plat::INFINITE);
    const uint32_t n = page.rawLines;
    plat::ReleaseMutex(page.mutex);
    return n;
}

HRESULT AddRawLines(PageState& page, uint32_t n) {
    if (plat::WaitForSingleObject(page.mutex, plat::INFINITE) == plat::WAIT_FAILED) return LastErrorHresult();
    page.rawLines += n;
    plat::ReleaseMutex(page.mutex);
    return 0;
}

// The plane value that names a block dump.
int DumpPlane(const ScanSetup& s, bool busPower) {
    const bool colour = s.firmwareWindow[33] == 5;
    if (!colour) return s.deviceXRes > 300 ? 864 : 432;
    if (busPower) {
        if (s.deviceYRes <= 150) return 1518;
        if (s.deviceYRes <= 200) return 1138;
        return s.deviceYRes > 300 ? 978 : 958;
    }
    return s.deviceXRes > 300 ? 978 : 958;
}

void DeliveredDumpName(CZorqQuasorFirmCommand& f, uint32_t width, uint32_t lines, char* out, size_t size) {
    std::snprintf(out, size, "%s%04ld-%s-X%u-L%u-P%u.raw", f.tuning.dumpPrefix, static_cast<long>(f.tuning.pageNumber),
                  f.busPower ? "BP" : "AC", width, lines, lines);
}

// The tone table of 1B C5: three equal 256-entry tables of 16-bit values.
HRESULT SendToneTable(CZorqQuasorFirmCommand& f) {
    const ScanSetup& s = f.setup;
    const uint8_t* block = f.toneBlock;
    // The entry count is big-endian at bytes 4 and 5 and the values start at byte 10; counts other
    // than 256 and 1024 are refused with 1 and a pending sense code.
    const uint32_t entries = static_cast<uint32_t>(block[4] << 8 | block[5]);
    if (entries != 256 && entries != 1024) {
        f.page.pendingCode = kSenseInvalidParam;
        return 1;
    }
    uint16_t table[256];
    if (s.deskewCrop) {
        // Deskew and crop scans with a straight table and keeps a 256-entry curve in byteMap,
        // which ReadImage applies to the corrected page; document detection therefore works on
        // values the curve has not changed.
        for (uint32_t i = 0; i < 256; ++i) table[i] = static_cast<uint16_t>(i << 8);
        if (entries == 256) {
            for (uint32_t i = 0; i < 256; ++i)
                f.page.byteMap[i] = s.reverse ? block[10 + i] : static_cast<uint8_t>(~block[10 + i]);
            f.page.useByteMap = true;
        }
    } else {
        // A table of 1024 is thinned to every fourth entry. Unless reverse is set, the 16-bit
        // value is inverted as a whole: 0x30 becomes 0x3000 and then 0xCFFF.
        const uint32_t step = entries / 256;
        for (uint32_t i = 0; i < 256; ++i) {
            uint16_t v = static_cast<uint16_t>(block[10 + i * step] << 8);
            if (!s.reverse) v = static_cast<uint16_t>(~v);
            table[i] = v;
        }
    }
    uint8_t out[1536];
    for (uint32_t c = 0; c < 3; ++c)
        for (uint32_t i = 0; i < 256; ++i) {
            out[c * 512 + i * 2] = static_cast<uint8_t>(table[i]);
            out[c * 512 + i * 2 + 1] = static_cast<uint8_t>(table[i] >> 8);
        }
    return f.CommandWithData(0xC5, out, sizeof out);
}

HRESULT ScanUnit(CZorqQuasorFirmCommand& f, uint8_t on) { return f.CommandWithData(0xD0, &on, 1); }

// Ends the reader on a failure: the scan stopped, the unit off, the error event set.
HRESULT Fail(CZorqQuasorFirmCommand& f, HRESULT hr, bool stop) {
    // The results of these two commands are dropped, so the first error stays the thread's exit
    // code, which ReadImage fetches after seeing errorEvent.
    if (stop) f.StopScan();
    ScanUnit(f, 0);
    plat::SetEvent(f.page.errorEvent);
    return hr;
}

DWORD ReaderThread(void* parameter) {
    auto& conv = *static_cast<CScsiConverter*>(parameter);
    CZorqQuasorFirmCommand& f = conv.firm;
    PageState& page = f.page;
    const ScanSetup& s = f.setup;
    TuningValues& t = f.tuning;

    uint8_t window[kFirmwareWindowBytes];
    std::memcpy(window, s.firmwareWindow, sizeof window);
    const std::string tuning = TuningFilePath(f.modelId);
    const int32_t waitMs = static_cast<int32_t>(plat::GetPrivateProfileInt("Debug", "ScanWaitTime", 0, tuning.c_str()));
    const int32_t dmaLines = static_cast<int32_t>(plat::GetPrivateProfileInt("Debug", "ScanDMALine", 0, tuning.c_str()));
    // Lines are merged here just for the line path. Deskew and crop needs them unmerged, because
    // CorrectPageWithDnC reduces the page itself after detection.
    const bool reduce = s.reductionFactor > 0 && !s.deskewCrop;
    const bool dumps = t.dumpPrefix[0] != 0;

    // Block height, low byte first. ScanDMALine can lower it but not raise it: with 128 in the
    // window, 64 is taken and 200 ignored.
    uint32_t blockLines = static_cast<uint32_t>(window[52] | window[53] << 8);
    if (dmaLines > 0 && static_cast<uint32_t>(dmaLines) < blockLines) blockLines = static_cast<uint32_t>(dmaLines);
    const uint32_t B = s.deviceBytesPerLine, lines = s.deviceLines;

    if (dumps) {
        const int f1 = s.reductionFactor;
        const uint32_t namedLines = f1 > 0 ? lines * f1 / (f1 + 1) : lines;
        const char* suffix = f1 == 1 ? "-600~300" : (f1 == 2 ? "-600~400" : "");
        // The block dump holds every raw line; with an even dump value each
        // whole block is followed by one pattern line, which its name counts.
        const uint32_t patternLines = t.dumpValue % 2 == 0 ? lines / blockLines : 0;
        std::snprintf(page.blockDump, sizeof page.blockDump, "%s%04ld-%s-%c%u,%u-L%u-S%d.pno", t.dumpPrefix,
                      static_cast<long>(t.pageNumber), f.busPower ? "BP" : "AC", window[33] == 5 ? 'C' : 'G',
                      s.deviceXRes, s.deviceYRes, lines + patternLines, DumpPlane(s, f.busPower));
        Empty(page.blockDump);
        if (reduce) {
            std::snprintf(page.reducedDump, sizeof page.reducedDump, "%s%04ld-%s-%c%u,%u-L%u-S%d%s.pno", t.dumpPrefix,
                          static_cast<long>(t.pageNumber), f.busPower ? "BP" : "AC", window[33] == 5 ? 'C' : 'G',
                          s.deviceXRes, s.deviceYRes, namedLines, DumpPlane(s, f.busPower), suffix);
            Empty(page.reducedDump);
        }
        DeliveredDumpName(f, s.window.width, s.window.lines, page.deliveredDump, sizeof page.deliveredDump);
        Empty(page.deliveredDump);
    }

    HRESULT hr = 0;
    // A failure before the scan unit is on still reaches the next READ.
    if (f.toneBlockLength && (hr = SendToneTable(f)) != 0) {
        plat::SetEvent(page.errorEvent);
        return static_cast<DWORD>(hr);
    }
    if ((hr = ScanUnit(f, 1)) != 0) {
        plat::SetEvent(page.errorEvent);
        return static_cast<DWORD>(hr);
    }
    if (t.zebra) window[55] = window[56] = 1;
    if (t.motorOff == 1) window[51] = 0;
    if (t.noneLut == 1) window[49] = 0;
    if (t.noneShading == 1) window[50] = 0;
    // The height may have been lowered above, so it goes back into the window; the device and the
    // size computation below must agree on it.
    window[52] = static_cast<uint8_t>(blockLines);
    window[53] = static_cast<uint8_t>(blockLines >> 8);
    if ((hr = f.CommandWithData(0xD1, window, sizeof window)) != 0) {
        plat::SetEvent(page.errorEvent);
        return static_cast<DWORD>(hr);
    }

    // Each reply carries 8 bytes on top of its line data. With 5000 bytes a line, 1000 lines and
    // blocks of 128, the loop reads seven replies of 640008 bytes and 520008 remain, 104 lines and
    // their 8 bytes. A page of 100 lines skips the loop, since 500008 is less than 640000, and
    // arrives as a single short reply.
    uint64_t blockSize = static_cast<uint64_t>(B) * blockLines;
    uint64_t remaining = static_cast<uint64_t>(B) * lines;
    const uint32_t wholeBlocks = lines / blockLines;
    if (wholeBlocks > 0) {
        blockSize += 8;
        remaining += 8ull * wholeBlocks + (lines % blockLines ? 8 : 0);
    } else {
        remaining += 8;
    }
    if (waitMs > 0) FillPattern(page.buffer, static_cast<size_t>(B) * lines);
    if ((hr = f.SimpleCommand(0xD2)) != 0) return static_cast<DWORD>(Fail(f, hr, false));

    std::vector<uint8_t> patternLine;
    if (dumps && t.dumpValue % 2 == 0) {
        patternLine.resize(B);
        FillPattern(patternLine.data(), B);
    }
    // write advances by the kept lines alone, so the next block lands on the 8 extra bytes of the
    // previous one and on lines freed by merging. The buffer thus holds consecutive lines without
    // holes, as CorrectLines expects.
    uint8_t* write = page.buffer;
    auto takeBlock = [&](uint32_t got, bool last) -> HRESULT {
        uint32_t n = got / B;
        if (last) n = std::min(n, lines - static_cast<uint32_t>((write - page.buffer) / B));
        Append(page.blockDump, write, static_cast<size_t>(n) * B);
        if (!last && !patternLine.empty()) Append(page.blockDump, patternLine.data(), B);
        uint32_t kept = n;
        if (reduce) {
            kept = f.corrector.AverageLines(write, n * B, n, B);
            if (kept != n) Append(page.reducedDump, write, static_cast<size_t>(kept) * B);
        }
        write += static_cast<size_t>(kept) * B;
        // The count rises last, when the lines are dumped, merged and in place; READ may use them
        // from this moment on.
        return AddRawLines(page, kept);
    };
    while (remaining >= blockSize) {
        // Cancel is looked at between blocks, so a running transfer is completed first. This exit
        // leaves errorEvent unset, as the page is being closed by EndPage.
        const DWORD w = plat::WaitForSingleObject(page.cancelEvent, 0);
        if (w == plat::WAIT_OBJECT_0) {
            f.StopScan();
            ScanUnit(f, 0);
            return static_cast<DWORD>(hr);
        }
        if (w == plat::WAIT_FAILED) return static_cast<DWORD>(Fail(f, LastErrorHresult(), true));
        if (waitMs > 0) plat::Sleep(static_cast<DWORD>(waitMs));
        uint32_t got = 0;
        if ((hr = f.Transfer(nullptr, kReplyOnly, nullptr, 0, write, static_cast<uint32_t>(blockSize), &got)) != 0)
            return static_cast<DWORD>(Fail(f, hr, true));
        if ((hr = takeBlock(got - 8, false)) != 0) return static_cast<DWORD>(Fail(f, hr, true));
        remaining -= blockSize;
    }
    if (remaining > 0) {
        uint32_t got = 0;
        if ((hr = f.Transfer(nullptr, kReplyOnly, nullptr, 0, write, static_cast<uint32_t>(remaining), &got)) != 0)
            return static_cast<DWORD>(Fail(f, hr, true));
        if ((hr = takeBlock(got >= 8 ? got - 8 : 0, true)) != 0) return static_cast<DWORD>(Fail(f, hr, false));
    }
    const HRESULT off = ScanUnit(f, 0);
    if (off != 0) plat::SetEvent(page.errorEvent);
    return static_cast<DWORD>(off != 0 ? off : hr);
}

HRESULT StartReadThread(CScsiConverter& conv) {
    CZorqQuasorFirmCommand& f = conv.firm;
    PageState& page = f.page;
    const ScanSetup& s = f.setup;
    // 8 bytes beyond the page, because the last reply is read straight into the buffer with its
    // extra bytes.
    const size_t size = static_cast<size_t>(s.deviceBytesPerLine) * s.deviceLines + 8;
    page.bufferHandle = plat::GlobalAlloc(plat::GMEM_MOVEABLE, size);
    if (page.bufferHandle) page.buffer = static_cast<uint8_t*>(plat::GlobalLock(page.bufferHandle));
    // Manual-reset and unset at first: once set, the event stays so until EndPage closes it, and
    // each later READ sees the error again.
    page.errorEvent = plat::CreateEvent(nullptr, TRUE, FALSE, nullptr);
    page.cancelEvent = plat::CreateEvent(nullptr, TRUE, FALSE, nullptr);
    page.mutex = plat::CreateMutex(nullptr, FALSE, nullptr);
    HRESULT hr = 0;
    if (!page.bufferHandle || !page.buffer) hr = plat::E_OUTOFMEMORY;
    else if (!page.errorEvent || !page.cancelEvent || !page.mutex) hr = LastErrorHresult();
    if (hr == 0) {
        page.rawLines = 0;
        if (s.deskewCrop) f.corrector.ResetPage();
        page.thread = plat::CreateThread(nullptr, 0, ReaderThread, &conv, 0, nullptr);
        if (!page.thread) hr = LastErrorHresult();
    }
    if (hr != 0) {
        EndPage(conv);
        return hr;
    }
    plat::Sleep(1);
    return 0;
}

}  // namespace

// Closes the old page, waits for the RFID query if it is used, works out the setup, calibrates,
// and hands the settings to the corrector before the reader starts. Calibration and corrector read
// f.setup, so SetupScanFromWindow has to come before them.
HRESULT StartPage(CScsiConverter& conv) {
    CZorqQuasorFirmCommand& f = conv.firm;
    PageState& page = f.page;
    if (!conv.window.xRes || !conv.window.yRes) {  // SCAN before any window
        conv.SetSense(kSenseSequence);
        return 0;
    }
    CancelPage(conv);  // a page still open is cancelled first
    page.delivered = 0;
    page.pendingCode = 0;
    page.rfid = false;
    page.useByteMap = false;
    page.blockDump[0] = page.reducedDump[0] = page.deliveredDump[0] = 0;

    if (f.tuning.useRfid) {
        const uint8_t cmd[2] = {0x1B, 0xC1};
        const uint8_t query = 0;
        for (uint32_t i = 0;; ++i) {
            uint8_t reply = 0;
            uint32_t got = 0;
            HRESULT hr = f.Transfer(cmd, kCmdDataReply, &query, 1, &reply, 1, &got);
            if (hr == 1) conv.SetDeviceErrorSense(f.lastDeviceError);
            if (hr != 0) return hr;
            // 0 ends the wait. A reply with bit 0 or 1 set, or no 0 within the bound, gives up as
            // busy; another value such as 4 is simply asked again.
            if (reply == 0) break;
            if ((reply & 0x03) || i == kRfidQueryBound) {
                f.lastDeviceError = kRfidBusy;
                conv.SetDeviceErrorSense(f.lastDeviceError);
                return 1;
            }
        }
        // From here EndPage owes the device the release command, even if a step below fails: the
        // next CancelPage then sends it.
        page.rfid = true;
    }
    f.corrector.noColorShift = f.tuning.noneIrozure || f.tuning.motorOff == 1;
    if (HRESULT hr = SetupScanFromWindow(conv); hr != 0) return hr;
    // Calibration: a converter used without the driver object's area gets
    // one of its own, so that every page is calibrated.
    if (!f.calibrationMapping)
        if (HRESULT hr = OpenCalibrationArea(conv); hr != 0) return hr;
    f.tuning.pageNumber = NextPageNumber(f);
    // Each step runs just if the one before gave 0. Result 1 stands for a device error and is
    // turned into sense data; other codes go back unchanged.
    HRESULT cal = CheckCalibrationStatus(conv);
    if (cal == 0) cal = SendAgcForMode(conv, f.setup.firmwareWindow);
    if (cal == 0) cal = ShadingForMode(conv, f.setup.firmwareWindow);
    if (cal != 0) {
        if (cal == 1) conv.SetDeviceErrorSense(f.lastDeviceError);
        return cal;
    }
    // The reader calls AverageLines on this same corrector, so the settings must be in place
    // before StartReadThread. totalRawLines is the unmerged device count; CorrectLines reduces it
    // itself.
    CImageCorrector& c = f.corrector;
    c.modelId = f.modelId;
    c.busPowered = f.busPower;
    c.downConvert = f.setup.reductionFactor;
    c.grayFromColor = f.setup.grayFromColor;
    c.totalRawLines = f.setup.deviceLines;
    c.totalOutputLines = f.setup.output.lines;
    c.pelletMode300 = f.tuning.pellet300;
    c.pelletMode600 = f.tuning.pellet600;
    c.dumpMode = f.tuning.dumpExecImg;
    c.dumpPrefix = f.tuning.dumpPrefix;
    c.pageNumber = f.tuning.pageNumber;
    c.cacheMaps = f.tuning.remapTblCopyMode;
    return StartReadThread(conv);
}

// Each handle is cleared once closed, so a second call finds nothing to close. The thread must end
// first, as it writes to the buffer and uses the events. No cancel is sent here: without one the
// wait lasts until the reader has finished.
void EndPage(CScsiConverter& conv) {
    CZorqQuasorFirmCommand& f = conv.firm;
    PageState& page = f.page;
    if (page.thread) {
        plat::WaitForSingleObject(page.thread, plat::INFINITE);
        plat::CloseHandle(page.thread);
        page.thread = nullptr;
    }
    if (page.bufferHandle) {
        if (page.buffer) plat::GlobalUnlock(page.bufferHandle);
        plat::GlobalFree(page.bufferHandle);
        page.bufferHandle = nullptr;
        page.buffer = nullptr;
    }
    for (HANDLE* h : {&page.errorEvent, &page.cancelEvent, &page.mutex})
        if (*h) {
            plat::CloseHandle(*h);
            *h = nullptr;
        }
    if (f.setup.deskewCrop) f.corrector.ReleasePage();
    f.corrector.FreeMaps();
    if (page.rfid) {
        const uint8_t cmd[2] = {0x1B, 0xC1};
        const uint8_t release = 1;
        uint8_t reply = 0;
        f.Transfer(cmd, kCmdDataReply, &release, 1, &reply, 1, nullptr);
        page.rfid = false;
    }
}

CScsiConverter::~CScsiConverter() {
    CancelPage(*this);
    ReleaseDevice(*this);
}

void CancelPage(CScsiConverter& conv) {
    // Setting the event first shortens the wait in EndPage to the block in transfer. With no page
    // open there is no event, and EndPage has nothing to wait for.
    if (conv.firm.page.cancelEvent) plat::SetEvent(conv.firm.page.cancelEvent);
    EndPage(conv);
}

// Each call turns the caller's buffer length into whole target lines, corrects them from what the
// reader has delivered so far and retries while lines are missing. The last piece is returned with
// its data and kPendingSense together; the page is then closed.
HRESULT ReadImage(CScsiConverter& conv, uint8_t* buffer, uint32_t length, uint32_t* got) {
    CZorqQuasorFirmCommand& f = conv.firm;
    PageState& page = f.page;
    const ScanSetup& s = f.setup;
    *got = 0;
    // READ after the page ended at its last line answers the end of page again.
    if (!page.cancelEvent && page.pendingCode == kSenseEndOfPage) return kPendingSense;
    if (!page.cancelEvent || !page.errorEvent) return plat::E_HANDLE;
    auto threadResult = [&]() -> HRESULT {
        // errorEvent is set before the thread returns, so its exit code is valid only after this
        // wait. The page stays open, and the next READ reports the same failure.
        plat::WaitForSingleObject(page.thread, plat::INFINITE);
        DWORD code = static_cast<DWORD>(plat::E_FAIL);
        plat::GetExitCodeThread(page.thread, &code);
        return static_cast<HRESULT>(code);
    };
    const DWORD w = plat::WaitForSingleObject(page.errorEvent, 0);
    if (w == plat::WAIT_OBJECT_0) return threadResult();
    if (w == plat::WAIT_FAILED) {
        const HRESULT hr = LastErrorHresult();
        plat::SetEvent(page.cancelEvent);
        EndPage(conv);
        return hr;
    }
    if (s.deskewCrop) {
        // The whole page first; a reader that has ended without it leaves the
        // wait to the bounded retries below.
        for (;;) {
            if (IsSet(page.errorEvent)) return threadResult();
            if (ReadRawLines(page) >= s.deviceLines) break;
            if (IsSet(page.thread)) break;
            plat::Sleep(100);
        }
    }

    const uint32_t P = s.window.bytesPerLine;
    const uint32_t windowLines = s.window.lines;
    if (P == 0) return plat::E_INVALIDARG;
    if (page.delivered >= windowLines) {
        page.pendingCode = kSenseEndOfPage;
        EndPage(conv);
        return kPendingSense;
    }
    // The request is counted in whole lines: 100000 bytes at 2550 a line hold 39 lines, 99450
    // bytes. Near the end it is cut to what the window still lacks.
    uint32_t requested = length / P;
    bool last = false;
    if (page.delivered + requested >= windowLines) {
        requested = windowLines - page.delivered;
        last = true;
    }
    *got = s.deskewCrop ? length : requested * P;

    // Copies, because the setup must keep its values for the next READ. raw.lines is the number of
    // lines that have arrived, not the height of the page.
    ScanImageDesc raw = s.raw;
    ScanImageDesc target = s.output;
    target.top = page.delivered;
    target.lines = requested;
    raw.lines = ReadRawLines(page);
    HRESULT hr = 0;
    int r = f.corrector.CorrectLines(page.buffer, &raw, &s.correction, buffer, length, &target);
    // With the default of 100 tries of 100 ms the wait is about ten seconds. raw.lines is read
    // anew each time, as CorrectLines judges by it.
    const int tries = f.tuning.readRetryNum ? f.tuning.readRetryNum : 100;
    for (int i = 0; r == -1 && i < tries; ++i) {
        if (IsSet(page.errorEvent)) return threadResult();
        plat::Sleep(100);
        raw.lines = ReadRawLines(page);
        r = f.corrector.CorrectLines(page.buffer, &raw, &s.correction, buffer, length, &target);
    }
    switch (r) {
    case 0:
        if (last) {
            page.pendingCode = kSenseEndOfPage;
            hr = kPendingSense;
        }
        break;
    case 1:
        // The page path's last piece may be shorter than the request.
        *got = std::min(*got, f.corrector.lastPiece);
        page.pendingCode = kSenseEndOfPage;
        hr = kPendingSense;
        break;
    case -2: *got = 0; return plat::E_OUTOFMEMORY;
    case -1:
        // The raw lines did not come: the reader is stopped and the device
        // counts as gone.
        *got = 0;
        plat::SetEvent(page.cancelEvent);
        EndPage(conv);
        f.connected = 0;
        page.pendingCode = kReadTimeoutCode;
        return kReadTimeout;
    default: *got = 0; return plat::E_INVALIDARG;
    }
    // The curve that SendToneTable held back is applied to the corrected bytes.
    if (s.deskewCrop && f.tuning.noneLut != 1 && page.useByteMap)
        for (uint32_t i = 0; i < *got; ++i) buffer[i] = page.byteMap[buffer[i]];
    page.delivered += requested;
    if (page.deliveredDump[0]) {
        Append(page.deliveredDump, buffer, *got);
        if (((f.tuning.dumpValue - 1) & 2) != 0) {
            std::vector<uint8_t> pattern(P);
            FillPattern(pattern.data(), P);
            Append(page.deliveredDump, pattern.data(), P);
        }
    }
    if (page.delivered >= windowLines || page.pendingCode == kSenseEndOfPage) {
        if (s.deskewCrop && f.corrector.CorrectedPage().width) {
            // The final size is the corrected page's, cut to the window.
            const ScanImageDesc& done = f.corrector.CorrectedPage();
            ScanImageDesc& o = f.setup.output;
            // s refers to f.setup, so the new size shows in s.output right away, for the file name
            // below and for later ReadPixelSize calls.
            o = done;
            o.width = std::min(done.width, s.window.width);
            o.lines = std::min(done.lines, s.window.lines);
            o.bytesPerLine = std::min(done.bytesPerLine, s.window.bytesPerLine);
        }
        if (s.deskewCrop && page.deliveredDump[0]) {
            char final[512];
            DeliveredDumpName(f, s.output.width, s.output.lines, final, sizeof final);
            std::remove(final);
            std::rename(page.deliveredDump, final);
        }
        EndPage(conv);
    }
    return hr;
}

HRESULT ReadPixelSize(CScsiConverter& conv, uint8_t* buffer, uint32_t length, uint32_t* got) {
    const ScanSetup& s = conv.firm.setup;
    // The answer is big-endian: window width and lines at 0 and 4, final width and lines at 8 and
    // 12, the rest zero. A shorter buffer gets the beginning.
    uint8_t answer[25] = {};
    PutBe32(answer, s.window.width);
    PutBe32(answer + 4, s.window.lines);
    const ScanImageDesc& final = s.deskewCrop ? s.output : s.window;
    PutBe32(answer + 8, final.width);
    PutBe32(answer + 12, final.lines);
    const uint32_t n = std::min<uint32_t>(length, sizeof answer);
    std::memcpy(buffer, answer, n);
    *got = n;
    return 0;
}

}  // namespace zimrasti
