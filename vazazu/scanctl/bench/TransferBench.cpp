// Pages per second of A4 300 dpi colour pages through scanctl's memory
// transfer (DS_Entry triplets as twsource sends them: strips of the
// preferred size, image information, end of the page, with scanctl starting
// every sheet itself) against the support library's own rate for the same
// sheets read with its export sequence, simplex and duplex. The difference
// is the cost scanctl adds. scanctl's pages go out as the device delivers
// them (direct mode) or are first read whole into the reader's page buffer
// (processing mode, forced here by the memory-retry setting).
#include <benchmark/benchmark.h>

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/core/PendingParts.h"
#include "vazazu/scanctl/dialogs/Dialogs.h"
#include "vazazu/scanctl/params/FeaturePredicates.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/scan/DeviceScanStart.h"
#include "vazazu/scanctl/transfer/TransferSession.h"

#include "platform/base/GlobalMemory.h"
#include "platform/base/Paths.h"
#include "platform/module/Module.h"
#include "platform/testsupport/PageCosts.h"
#include "platform/twain/Twain.h"
#include "platform/ui/MessageBox.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr WORD kRes = 300;
constexpr DWORD kWidth1200 = 9920, kLength1200 = 14032;  // A4 in 1/1200 inch
constexpr DWORD kChunk = 256 * 1024;

TW_UINT16 Notice(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, TW_MEMREF) { return TWRC_SUCCESS; }

// One side's window record: the A4 colour window from the feeder.
void FillWindow(BYTE* record, BYTE id) {
    std::memset(record, 0, kWindowRecordBytes);
    BYTE* d = record + 8;
    d[0] = id;
    std::memcpy(d + 2, &kRes, 2);
    std::memcpy(d + 4, &kRes, 2);
    std::memcpy(d + 14, &kWidth1200, 4);
    std::memcpy(d + 18, &kLength1200, 4);
    d[25] = 5;
    d[26] = 24;
    const DWORD feeder = 1;
    std::memcpy(record + 134, &feeder, 4);
}

// scanctl opened in this process on the simulated scanner.
struct Session {
    std::string root;
    TW_IDENTITY app{}, ds{};
    bool open = false;

    TW_UINT16 Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) {
        return DsEntryDispatch(data, &app, dg, dat, msg);
    }
    bool Start(bool duplex) {
        root = (std::filesystem::temp_directory_path() / ("scanctl-bench-" + std::to_string(std::random_device{}())))
                   .string();
        setenv("KORVANE_ROOT", root.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        plat::SetMessageBoxHeadless(true);
        plat::HMODULE sim = plat::LoadLibraryA(plat::JoinPath(SCANCTL_BIN_DIR, "../../../platform/simscanner.so").c_str());
        if (sim == nullptr) return false;
        auto control = reinterpret_cast<int (*)(int, const char*)>(plat::GetProcAddress(sim, "SimScannerControl"));
        const bool fed = control != nullptr && control(0, "pages generated 1000000") == 0;
        plat::FreeLibrary(sim);
        if (!fed) return false;
        ScanctlModule().moduleFolder = SCANCTL_BIN_DIR;
        ScanctlModule().modulePath = SCANCTL_MODULE;
        ScanctlModule().helpPath = plat::JoinPath(SCANCTL_BIN_DIR, "kvrtw32.chm");
        app.Id = 1;
        std::strcpy(app.ProductName, "Korvane Vondra");
        TW_UINT16 info[4] = {0, 0, 0, 1};
        Call(DG_CONTROL, 0x8004, MSG_SET, info);
        TW_ENTRYPOINT ep{};
        ep.Size = sizeof ep;
        ep.DSM_Entry = &Notice;
        Call(DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &ep);
        ds.Id = 77;
        open = Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &ds) == TWRC_SUCCESS;
        if (!open) return false;
        WorkingParam.PaperSupply = 0;
        WorkingParam.XResolution = WorkingParam.YResolution = kRes;
        WorkingParam.ImageComposition = 5;
        WorkingParam.RegionLeft = WorkingParam.RegionTop = 0;
        WorkingParam.RegionWidth = kWidth1200 * 10;
        WorkingParam.RegionLength = kLength1200 * 10;
        WorkingParam.DoubleSide = duplex ? 1 : 0;
        TW_CAPABILITY cap{CAP_XFERCOUNT, TWON_ONEVALUE, plat::GlobalAlloc(plat::GHND, sizeof(TW_ONEVALUE))};
        auto* one = static_cast<TW_ONEVALUE*>(plat::GlobalLock(cap.hContainer));
        one->ItemType = TWTY_INT16;
        one->Item = static_cast<TW_UINT16>(-1);
        plat::GlobalUnlock(cap.hContainer);
        Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap);
        plat::GlobalFree(cap.hContainer);
        TW_USERINTERFACE ui{0, 0, nullptr};
        if (Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui) != TWRC_SUCCESS) return false;
        // The window records the sheet start sends (their builder is not
        // part of scanctl yet): both sides the A4 colour window.
        FillWindow(ScanStart().FrontWindow, 0x00);
        FillWindow(ScanStart().BackWindow, 0x80);
        return true;
    }
    ~Session() {
        if (open) {
            TW_USERINTERFACE off{};
            Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
            Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &ds);
        }
        std::error_code ec;
        if (!root.empty()) std::filesystem::remove_all(root, ec);
    }
};

// Pages of an endless batch: each page in strips of the preferred size,
// its image information and MSG_ENDXFER, which starts the next sheet (or
// leaves the back of a duplex sheet to the next page). Arguments: duplex;
// pages read whole first (processing mode) rather than as they come.
void BM_PagesThroughMemoryTransfer(benchmark::State& state) {
    const bool duplex = state.range(0) != 0;
    const bool whole = state.range(1) != 0;
    korvane::bench::PageCosts costs;  // before scanctl makes its threads
    Session s;
    if (!s.Start(duplex)) {
        state.SkipWithError("scanctl could not be opened and enabled");
        return;
    }
    const WORD savedMechanism = TransferMechanism;
    if (whole) {
        TransferMechanism = TWSX_MEMORY;
        MemoryXferRetry = 1;
    }
    TW_SETUPMEMXFER setup{};
    s.Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup);
    std::vector<BYTE> buffer(setup.Preferred);
    uint64_t bytes = 0;
    costs.Start();
    for (auto _ : state) {
        TW_UINT16 rc = TWRC_SUCCESS;
        while (rc == TWRC_SUCCESS) {
            TW_IMAGEMEMXFER x{};
            x.Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, setup.Preferred, buffer.data()};
            rc = s.Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x);
            bytes += x.BytesWritten;
        }
        TW_IMAGEINFO info{};
        TW_PENDINGXFERS pending{};
        if (rc != TWRC_XFERDONE || s.Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info) != TWRC_SUCCESS ||
            s.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending) != TWRC_SUCCESS || pending.Count == 0) {
            state.SkipWithError("the page failed");
            break;
        }
    }
    const uint64_t pages = state.iterations();
    costs.Report(state, pages, pages ? bytes / pages : 0);
    TransferMechanism = savedMechanism;
    MemoryXferRetry = 0;
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["pages_per_s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PagesThroughMemoryTransfer)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Reads one side until its end; false on a failure.
bool ReadSide(std::vector<BYTE>& buffer, uint64_t& bytes) {
    WORD r = 0;
    while (r == 0) {
        DWORD n = 0;
        r = supportlib::SC_ReadImage(DeviceHandle, kChunk, buffer.data(), &n, nullptr);
        bytes += n;
    }
    return r == 8;
}

// The same pages read with the library's own sequence: lock, window, begin,
// the sides, end, unlock. Argument: duplex (two pages per sheet).
void BM_PagesThroughTheLibrary(benchmark::State& state) {
    const bool duplex = state.range(0) != 0;
    korvane::bench::PageCosts costs;
    Session s;
    if (!s.Start(duplex)) {
        state.SkipWithError("scanctl could not be opened and enabled");
        return;
    }
    std::vector<BYTE> buffer(kChunk);
    uint64_t bytes = 0;
    const WORD mode = duplex ? 1 : 0;
    costs.Start();
    for (auto _ : state) {
        supportlib::SC_SetReadPixelType(DeviceHandle, 2);
        bool ok = supportlib::SC_Lock(DeviceHandle) == 0 &&
                  supportlib::SC_SetWindow_SWParam(DeviceHandle, mode, ScanStart().FrontWindow, ScanStart().BackWindow,
                                                   0) == 0 &&
                  supportlib::SC_BeginScan(DeviceHandle, mode, 0, 0) == 0 && ReadSide(buffer, bytes);
        if (ok && duplex) ok = supportlib::SC_EndScan(DeviceHandle, 0) == 0 && ReadSide(buffer, bytes);
        ok = ok && supportlib::SC_EndScan(DeviceHandle, 1) == 0 && supportlib::SC_Unlock(DeviceHandle, 1) == 0;
        if (!ok) {
            state.SkipWithError("the sheet failed");
            break;
        }
    }
    const uint64_t pages = state.iterations() * (duplex ? 2 : 1);
    costs.Report(state, pages, pages ? bytes / pages : 0);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["pages_per_s"] =
        benchmark::Counter(duplex ? 2 : 1, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PagesThroughTheLibrary)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
