// Pages per second of an A4 300 dpi colour duplex sheet through the export
// sequence (lock, window, begin, read both sides, end, unlock) against the
// simulated scanner, raw (colour assembled by the reader thread) and JPEG
// (split by the JPEG reader); beside it, the simulated scanner's own rate
// for the same sheet read with plain SCAN and READ commands, with what a page
// costs the process (faults, system calls, CPU time in plain copies).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "modelsupport/tamorcap/frame/ScDeviceRecord.h"
#include "modelsupport/tamorcap/frame/ScExports.h"
#include "modelsupport/tamorcap/scanif/ScanState.h"
#include "platform/base/Paths.h"
#include "platform/module/Module.h"
#include "platform/testsupport/PageCosts.h"

namespace {

constexpr uint16_t kRes = 300;
// At 300 dpi this makes 9920 * 300 / 1200 = 2480 pixels by 3508 lines, or 26099520 bytes for a raw
// colour side.
constexpr uint32_t kWidth = 9920, kLength = 14032;  // A4 in 1/1200 inch
constexpr DWORD kChunk = 256 * 1024;

using ExecuteFn = int (*)(int, const uint8_t*, uint32_t, int, void*, uint32_t, uint32_t*, uint8_t*, uint32_t,
                          uint8_t*);
using ControlFn = int (*)(int, const char*);

// Owns the loaded library and a temporary directory. It has to outlive a session that uses the
// scanner, because its destructor unloads the one and deletes the other.
struct Device {
    plat::HMODULE sim = nullptr;
    ExecuteFn execute = nullptr;
    ControlFn control = nullptr;
    std::string root;

    bool Start() {
        root = (std::filesystem::temp_directory_path() /
                ("tamorcap-bench-" + std::to_string(std::random_device{}())))
                   .string();
        // Set before the library is loaded, so that its code finds the new directory from the
        // start. The random part of the name keeps runs at the same time apart.
        setenv("KORVANE_ROOT", root.c_str(), 1);
        sim = plat::LoadLibraryA("simscanner.dll");
        if (sim == nullptr) return false;
        execute = reinterpret_cast<ExecuteFn>(plat::GetProcAddress(sim, "SimScannerExecute"));
        control = reinterpret_cast<ControlFn>(plat::GetProcAddress(sim, "SimScannerControl"));
        // A failure after loading leaves `sim` set, and the destructor frees it.
        if (execute == nullptr || control == nullptr) return false;
        control(0, "reset");
        return control(0, "pages generated 1000000") == 0;
    }
    ~Device() {
        if (sim != nullptr) plat::FreeLibrary(sim);
        // The error code overload keeps a failed removal from throwing out of the destructor. An
        // empty root means Start never ran, and nothing is deleted.
        std::error_code ec;
        if (!root.empty()) std::filesystem::remove_all(root, ec);
    }
    // Direction 2 sends `data` to the device, as SET WINDOW and SCAN need, and 1 receives it, as
    // READ does. The answer is the status byte, 0 for success.
    int Run(std::vector<uint8_t> cdb, int direction, void* data, uint32_t length, uint32_t* moved) {
        uint8_t status = 0, sense[18];
        execute(0, cdb.data(), static_cast<uint32_t>(cdb.size()), direction, data, length, moved, sense, 18,
                &status);
        return status;
    }
};

// A colour window record of one side (entry 1), the feeder as source.
void FillWindow(BYTE* record, BYTE id, BYTE compression) {
    std::memset(record, 0, tamorcap::kWindowRecordBytes);
    // Offsets from `d` count from the window entry behind the header, while the feeder field at
    // 134 counts from the start of the record. The numbers are copied in the machine's own byte
    // order, unlike the big-endian window bytes of the second benchmark.
    BYTE* d = record + tamorcap::kWindowHeaderBytes;
    d[0] = id;
    std::memcpy(d + 2, &kRes, 2);
    std::memcpy(d + 4, &kRes, 2);
    std::memcpy(d + 14, &kWidth, 4);
    std::memcpy(d + 18, &kLength, 4);
    d[25] = 5;
    d[26] = 24;
    d[32] = compression;
    const uint32_t feeder = 1;
    std::memcpy(record + 134, &feeder, 4);
}

// One side until the page ends; the bytes read, 0 on an error.
uint64_t ReadSide(SC_HANDLE h, std::vector<BYTE>& buffer) {
    uint64_t total = 0;
    for (;;) {
        DWORD n = 0;
        const WORD r = SC_ReadImage(h, kChunk, buffer.data(), &n, nullptr);
        // Added before the result is tested, since the answer that reports the page end, 8, may
        // still carry bytes. The data itself is overwritten by each read; only its amount counts.
        total += n;
        if (r == 8) return total;
        if (r != 0) return 0;
    }
}

void BM_DuplexSheetThroughExports(benchmark::State& state) {
    const BYTE compression = static_cast<BYTE>(state.range(0));
    korvane::bench::PageCosts costs;
    Device device;
    if (!device.Start()) {
        state.SkipWithError("no simulated scanner");
        return;
    }
    ScDeviceRecord record{};
    WORD error = 0;
    SC_HANDLE h = SC_Initialize(0, 0, 0, &record, 0, &error);
    if (h == nullptr) {
        state.SkipWithError("no session");
        return;
    }
    SC_SetReadPixelType(h, 2);
    BYTE front[tamorcap::kWindowRecordBytes], back[tamorcap::kWindowRecordBytes];
    FillWindow(front, 0x00, compression);
    FillWindow(back, 0x80, compression);
    std::vector<BYTE> buffer(kChunk);
    uint64_t bytes = 0;
    for (auto _ : state) {
        // The chain stops at the first call that fails, so no later step runs on a sheet that did
        // not start.
        bool ok = SC_Lock(h) == 0 && SC_SetWindow_SWParam(h, 1, front, back, 0) == 0 && SC_BeginScan(h, 1, 0, 0) == 0;
        const uint64_t f = ok ? ReadSide(h, buffer) : 0;
        // EndScan with 0 ends the front and moves on to the back; the 1 further down ends the
        // sheet. A side without bytes counts as a failure, because ReadSide answers 0 for an
        // error.
        ok = ok && f != 0 && SC_EndScan(h, 0) == 0;
        const uint64_t b = ok ? ReadSide(h, buffer) : 0;
        ok = ok && b != 0 && SC_EndScan(h, 1) == 0 && SC_Unlock(h, 0) == 0;
        if (!ok) {
            state.SkipWithError("the sheet failed");
            break;
        }
        bytes += f + b;
    }
    // Ends the session while `device` still exists; the library and its directory go when the
    // function returns.
    SC_Terminate(h);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    // Two pages for each iteration, divided by the time: 50 sheets in 2 seconds give 50 pages per
    // second.
    state.counters["pages_per_s"] = benchmark::Counter(2, benchmark::Counter::kIsIterationInvariantRate);
}
// 0 and 128 go into the window's compression byte, for raw and JPEG. Wall-clock time is used
// because CPU time of this thread alone would miss waiting and work done in a reader thread.
BENCHMARK(BM_DuplexSheetThroughExports)->Arg(0)->Arg(128)->ArgName("jpeg")->Unit(benchmark::kMillisecond)->UseRealTime();

// The simulated scanner alone: SET WINDOW, SCAN of both sides, READ of the
// front to its end, READ of the back to its end.
void BM_DuplexSheetOfTheDevice(benchmark::State& state) {
    const BYTE compression = static_cast<BYTE>(state.range(0));
    korvane::bench::PageCosts costs;
    Device device;
    if (!device.Start()) {
        state.SkipWithError("no simulated scanner");
        return;
    }
    // An 8-byte header and two descriptors of 64 bytes make 136, which still fits the single
    // length byte filled in the SET WINDOW command.
    std::vector<uint8_t> window(8 + 2 * 64, 0);
    window[7] = 64;
    for (int side = 0; side < 2; ++side) {
        uint8_t* w = window.data() + 8 + 64 * side;
        w[0] = side == 0 ? 0x00 : 0x80;
        // SCSI fields are big-endian: 300 is 0x012C and goes out as 0x01, 0x2C; the width 9920 is
        // 0x26C0 and fills its four bytes as 0, 0, 0x26, 0xC0.
        w[2] = kRes >> 8, w[3] = kRes & 0xFF, w[4] = kRes >> 8, w[5] = kRes & 0xFF;
        w[14] = uint8_t(kWidth >> 24), w[15] = uint8_t(kWidth >> 16), w[16] = uint8_t(kWidth >> 8);
        w[17] = uint8_t(kWidth);
        w[18] = uint8_t(kLength >> 24), w[19] = uint8_t(kLength >> 16), w[20] = uint8_t(kLength >> 8);
        w[21] = uint8_t(kLength);
        w[25] = 5;
        w[26] = 24;
        w[32] = compression;
    }
    uint32_t moved = 0;
    device.Run({0x24, 0, 0, 0, 0, 0, 0, 0, uint8_t(window.size()), 0}, 2, window.data(),
               uint32_t(window.size()), &moved);
    std::vector<uint8_t> buffer(kChunk);
    uint64_t bytes = 0;
    // Started after the window and the buffer are set up, so their cost is not charged to the
    // pages.
    costs.Start();
    for (auto _ : state) {
        uint8_t ids[2] = {0x00, 0x80};
        if (device.Run({0x1B, 0, 0, 0, 2, 0}, 2, ids, 2, &moved) != 0) {
            state.SkipWithError("SCAN failed");
            break;
        }
        // The window id picks the side in byte 5 of READ, and the front is read to its end before
        // the back.
        for (uint8_t qualifier : {0x00, 0x80}) {
            for (;;) {
                // The transfer length has three bytes: 262144 is 0x040000 and goes out as 4, 0, 0.
                const int status = device.Run({0x28, 0, 0, 0, 0, qualifier, uint8_t(kChunk >> 16),
                                               uint8_t(kChunk >> 8), uint8_t(kChunk), 0},
                                              1, buffer.data(), kChunk, &moved);
                // Counted before the status is tested, so a last short block is included.
                bytes += moved;
                if (status != 0) break;
            }
        }
    }
    const uint64_t pages = 2 * state.iterations();
    // The guard avoids dividing by zero when no iteration ran.
    costs.Report(state, pages, pages ? bytes / pages : 0);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["pages_per_s"] = benchmark::Counter(2, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DuplexSheetOfTheDevice)->Arg(0)->Arg(128)->ArgName("jpeg")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
