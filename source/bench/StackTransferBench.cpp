// Pages per second of A4 300 dpi colour duplex sheets from the simulated
// scanner through the whole stack (data source manager, source, scanctl,
// support library, pipeline core) to an application, by native, memory and
// file transfer (TIFF LZW, JPEG), and the peak memory of the process over a
// long memory-transfer batch.
//
// BM_StackMemoryPages is the figure to set beside the layers below it: one
// page per iteration of an open-ended duplex batch, as scanctl_bench's
// BM_PagesThroughMemoryTransfer/1 (scanctl alone) and tamorcap_bench's
// BM_DuplexSheetOfTheDevice/jpeg:0 (the simulated scanner read alone) count
// them; source/bench/layer_rates.sh runs the three side by side. The
// simulated scanner answers at once (it has no mechanical delay to turn off).
//
// Beside the rate it gives what a page costs the whole process in a running
// batch (the first pages, which fill the stages, left out): page faults,
// system calls (where the process may trace them) and CPU time of all
// threads in plain copies of the page (faults_per_page, syscalls_per_page,
// copies_per_page).
//
// BM_StackNative/Memory/File: each iteration is one enabled batch of two
// sheets (four pages), so the start and end of a batch are in the figure.
// The first argument is the pixel type (2 colour, 1 grey beside it); the
// label gives the page size the stack delivered. Wall time: the pages are
// made on the source's and scanctl's threads.
//
// BM_DefaultPipelinePages/P: BM_StackMemoryPages with the product's own
// pipeline and the source's image defaults (automatic border detection:
// each page straightened and cut to the document, black and white left
// aside for colour): P 0 is the test units' pipeline, which does no image
// work, beside it; P 1 the product's pipeline on the plain generated
// sheets; P 2 on sheets with lines of text fed at a skew of 2 degrees; P 3
// and 4 the product's pipeline on the plain sheets in black and white (the
// source's default pixel type: the dynamic threshold) and in grey; P 5 and
// 6 on A4 sheets of words fed upside down ("text turn 180"), which the
// orientation unit reads and the rotation unit turns back, in colour and in
// black and white; P 7 and 8 the same with automatic rotation off (the
// orientation unit does not run).
//
// BM_StackPeakMemory/N: one batch of N duplex sheets by memory transfer; the
// counters give the process's resident size before the batch (base_MB), its
// peak during the batch (peak_MB, VmHWM after a reset of the high-water mark)
// and the difference (batch_MB), which must not grow with N. The resident
// size is also read after every page delivered, so that a level reached
// early is told from memory kept per page: the peak above before by the 20th
// page (at20_MB) and by the batch's half (half_MB), the peak's rise over the
// second half of the batch (rise_MB, and per page of that half,
// rise_KB_per_page), the first page by which the peak was within 10 MB of
// the batch's (level_page), and at the largest sample its shared-memory share
// (scanctl's page mappings, peak_shmem_MB) and its anonymous share (heap,
// page buffers, peak_anon_MB). After the batch: the live heap
// (heap_after_MB), what the C library's arenas hold from the system
// (heap_arenas_MB, live and free blocks) and its blocks mapped on their own
// (heap_mmapped_MB). KORVANE_BENCH_RSS_SERIES=FILE
// adds the samples to FILE, a line a page: pages, page, resident size and
// peak above before, anonymous and shared MB, the page buffers' blocks
// mapped so far, the arenas' bytes and the heap's own mapped blocks (MB).
// BM_StackPeakMemoryModes/sheets:N/mode:M: the same in the other modes
// (grey, black and white, the product's defaults, native and file transfer).
// source/bench/peak_rounds.sh runs the table, one process a run, in rounds.
#include "source/core/CTWAINDS_Vondra.h"  // the vendor scanner-info records

#include "platform/base/GlobalMemory.h"
#include "platform/testsupport/PageCosts.h"
#include "platform/twain/DsmEntry.h"
#include "platform/twain/Twain.h"
#include "platform/ui/MessageBox.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kSheets = 2;
constexpr int kPages = kSheets * 2;
// Pages of an open-ended batch read before its figures are taken: the
// engine reads up to ten pages ahead into the pipeline and scanctl keeps its
// ring, list and spare mappings, so the page buffers a batch cycles through
// are all made only after a few dozen pages.
constexpr int kWarmPages = 32;

const std::string kSourceDir = std::string(KORVANE_STACK_SOURCES) + "/Kvrvondra";
const std::string kCoreDir = kSourceDir + "/OnxipCore";
const std::string kSimScanner = std::string(KORVANE_STACK_SOURCES) + "/../platform/simscanner.so";

// A command to the simulated scanner; false when it is not reached or refuses.
bool SimControl(const char* command) {
    void* sim = dlopen(kSimScanner.c_str(), RTLD_NOW);
    auto control = sim ? reinterpret_cast<int (*)(int, const char*)>(dlsym(sim, "SimScannerControl")) : nullptr;
    const bool ok = control && control(0, command) == 0;
    if (sim) dlclose(sim);
    return ok;
}

// A size line of /proc/self/status ("VmHWM", "VmRSS") in megabytes; -1 when
// it cannot be read.
double StatusMegabytes(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line)) {
        if (line.compare(0, prefix.size(), prefix) == 0) return std::strtod(line.c_str() + prefix.size(), nullptr) / 1024.0;
    }
    return -1;
}

// The bytes the allocator holds for live blocks, in megabytes.
double LiveHeapMegabytes() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

// Starts a new high-water mark of the resident size; false when the kernel
// refuses.
bool ResetPeakMemory() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

// The sizes of /proc/self/status a batch's memory is followed by, in
// megabytes (-1 where not given).
struct ResidentNow {
    double hwm = -1, rss = -1, anon = -1, shmem = -1;
    // Only for the series: the page buffers' blocks mapped so far and what
    // the C library's arenas hold from the system, in megabytes.
    double poolMapped = -1, arenas = -1, mmapped = -1;
    static ResidentNow Take() {
        ResidentNow r;
        char text[4096];
        FILE* f = std::fopen("/proc/self/status", "r");
        if (!f) return r;
        const size_t n = std::fread(text, 1, sizeof text - 1, f);
        std::fclose(f);
        text[n] = 0;
        const auto field = [&](const char* key) {
            const char* at = std::strstr(text, key);
            return at ? std::strtod(at + std::strlen(key), nullptr) / 1024.0 : -1.0;
        };
        r.hwm = field("\nVmHWM:");
        r.rss = field("\nVmRSS:");
        r.anon = field("\nRssAnon:");
        r.shmem = field("\nRssShmem:");
        return r;
    }
};

// The process's resident size over one batch, read after every page.
class BatchMemory {
public:
    // Before the batch: its base and a new high-water mark; false when the
    // kernel refuses the reset.
    bool Start(int pages) {
        pages_ = pages;
        const char* series = std::getenv("KORVANE_BENCH_RSS_SERIES");
        series_ = series ? series : "";
        heapBefore_ = LiveHeapMegabytes();
        base_ = ResidentNow::Take().rss;
        samples_.assign(static_cast<size_t>(pages), ResidentNow{});
        largest_ = ResidentNow{};
        return ResetPeakMemory();
    }
    // After page `page` (1 on) was delivered.
    void AfterPage(int page) {
        ResidentNow now = ResidentNow::Take();
        if (!series_.empty()) {
            uint64_t bytes = 0;
            if (KorvanePageBuffersMapped) KorvanePageBuffersMapped(&bytes);
            now.poolMapped = static_cast<double>(bytes) / (1024.0 * 1024.0);
            const struct mallinfo2 m = mallinfo2();
            now.arenas = static_cast<double>(m.arena) / (1024.0 * 1024.0);
            now.mmapped = static_cast<double>(m.hblkhd) / (1024.0 * 1024.0);
        }
        if (page >= 1 && page <= pages_) samples_[static_cast<size_t>(page - 1)] = now;
        if (now.rss > largest_.rss) largest_ = now;
        if (page == std::min(20, pages_)) hwm20_ = now.hwm;
        if (page == pages_ / 2) hwmHalf_ = now.hwm;
    }
    // After the batch: the counters.
    void Report(benchmark::State& state) const {
        const double peak = StatusMegabytes("VmHWM");
        state.counters["base_MB"] = base_;
        state.counters["peak_MB"] = peak;
        state.counters["batch_MB"] = peak - base_;
        state.counters["at20_MB"] = hwm20_ - base_;
        state.counters["half_MB"] = hwmHalf_ - base_;
        // The peak's rise over the second half: a level reached early gives
        // none, memory kept per page a rise with the batch.
        const double rise = peak - hwmHalf_;
        const int secondHalf = pages_ - pages_ / 2;
        state.counters["rise_MB"] = rise;
        state.counters["rise_KB_per_page"] = secondHalf > 0 ? rise * 1024.0 / secondHalf : 0.0;
        // The first page by which the peak was within 10 MB of the batch's.
        int levelPage = pages_;
        for (int i = 0; i < pages_; ++i) {
            if (samples_[static_cast<size_t>(i)].hwm >= peak - 10.0) {
                levelPage = i + 1;
                break;
            }
        }
        state.counters["level_page"] = levelPage;
        state.counters["peak_shmem_MB"] = largest_.shmem;
        state.counters["peak_anon_MB"] = largest_.anon;
        state.counters["pages"] = pages_;
        state.counters["heap_before_MB"] = heapBefore_;
        const struct mallinfo2 m = mallinfo2();
        state.counters["heap_after_MB"] = static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
        state.counters["heap_arenas_MB"] = static_cast<double>(m.arena) / (1024.0 * 1024.0);
        state.counters["heap_mmapped_MB"] = static_cast<double>(m.hblkhd) / (1024.0 * 1024.0);
        // The samples themselves, one line a page, where asked for.
        if (!series_.empty()) {
            std::ofstream out(series_, std::ios::app);
            for (size_t i = 0; i < samples_.size(); ++i)
                out << pages_ << ' ' << i + 1 << ' ' << samples_[i].rss - base_ << ' ' << samples_[i].hwm - base_ << ' '
                    << samples_[i].anon << ' ' << samples_[i].shmem << ' ' << samples_[i].poolMapped << ' '
                    << samples_[i].arenas << ' ' << samples_[i].mmapped << '\n';
        }
    }

private:
    int pages_ = 0;
    double base_ = 0, hwm20_ = 0, hwmHalf_ = 0, heapBefore_ = 0;
    std::vector<ResidentNow> samples_;
    std::string series_;
    ResidentNow largest_;
};

TW_UINT16 Notice(TW_IDENTITY*, TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16, void*) { return TWRC_SUCCESS; }

using DsEntryFn = TW_UINT16 (*)(TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16, void*);

// The application: the manager, the source opened for a colour duplex A4 batch.
class Stack {
public:
    // `product`: the installation's pipeline settings (the product's
    // plug-ins) in place of the test units'.
    bool Open(TW_UINT16 mech, TW_UINT16 pixelType, TW_UINT16 compression, std::string* error, bool product = false) {
        // The state root in TMPDIR (/tmp by default): its file system holds
        // the named objects and the page mappings.
        const char* tmp = std::getenv("TMPDIR");
        std::string root = std::string(tmp && *tmp ? tmp : "/tmp") + "/korvane-bench-XXXXXX";
        if (!mkdtemp(root.data())) return Fail(error, "no state root");
        root_ = root;
        setenv("KORVANE_ROOT", root_.c_str(), 1);
        setenv("KORVANE_TWAIN_SOURCES", KORVANE_STACK_SOURCES, 1);
        plat::SetMessageBoxHeadless(true);
        if (product) {
            std::ifstream settings(KORVANE_PRODUCT_PIPELINE);
            std::ofstream(kCoreDir + "/OnxipDefaultScan.onxs") << settings.rdbuf();
        } else {
            std::ofstream(kCoreDir + "/OnxipDefaultScan.onxs")
                << "IPU|GeometryTestUnits\nIPU|EngineTestUnits\nIPU-END\nSCAN-GRAY-DEVICE|ALL\n";
        }
        // The scanner model the source drives: row 0 of an id file.
        void* ds = dlopen((kSourceDir + "/twsource.so").c_str(), RTLD_NOW);
        auto entry = ds ? reinterpret_cast<DsEntryFn>(dlsym(ds, "DS_Entry")) : nullptr;
        if (!entry) return Fail(error, "no source module");
        if (!SimControl("pages generated 1000000")) return Fail(error, "no simulated scanner");
        const std::string idFile = root_ + "/models.id";
        std::ofstream(idFile) << "0,Model Under Test\n";
        std::vector<char> rec(sizeof(tagTW_EXT_SCANNERINFO) + idFile.size() + 1, 0);
        const tagTW_EXT_SCANNERINFO info{0, 0, 0, 1};
        std::memcpy(rec.data(), &info, sizeof info);
        std::memcpy(rec.data() + sizeof info, idFile.c_str(), idFile.size() + 1);
        TW_IDENTITY loader{};
        entry(&loader, DG_CONTROL, DAT_EXT_SCANNERINFOFILE_ID, MSG_SET, rec.data());
        app_.ProtocolMajor = 2;
        app_.ProtocolMinor = 4;
        app_.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
        std::strcpy(app_.ProductName, "Bench App");
        if (Dsm(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, nullptr) != TWRC_SUCCESS) return Fail(error, "no manager");
        dsmOpen_ = true;
        if (Dsm(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &src_) != TWRC_SUCCESS ||
            Dsm(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &src_) != TWRC_SUCCESS)
            return Fail(error, "source not opened");
        srcOpen_ = true;
        TW_CALLBACK cb{};
        cb.CallBackProc = reinterpret_cast<TW_MEMREF>(&Notice);
        Dsm(&src_, DG_CONTROL, DAT_CALLBACK, MSG_REGISTER_CALLBACK, &cb);
        SetOne(CAP_FEEDERENABLED, TWTY_BOOL, 1);
        SetOne(CAP_DUPLEXENABLED, TWTY_BOOL, 1);
        SetOne(ICAP_SUPPORTEDSIZES, TWTY_UINT16, TWSS_A4);
        if (SetOne(ICAP_PIXELTYPE, TWTY_UINT16, pixelType) != TWRC_SUCCESS) return Fail(error, "pixel type refused");
        if (SetOne(ICAP_XFERMECH, TWTY_UINT16, mech) != TWRC_SUCCESS) return Fail(error, "mechanism refused");
        if (compression != TWCP_NONE && SetOne(ICAP_COMPRESSION, TWTY_UINT16, compression) != TWRC_SUCCESS)
            return Fail(error, "compression refused");
        return true;
    }
    void Close() {
        if (srcOpen_) Dsm(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &src_);
        if (dsmOpen_) Dsm(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, nullptr);
        std::remove((kCoreDir + "/OnxipDefaultScan.onxs").c_str());
        std::error_code ec;
        if (!root_.empty()) fs::remove_all(root_, ec);
        unsetenv("KORVANE_ROOT");
    }
    TW_UINT16 Dsm(TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) {
        return DSM_Entry(&app_, dest, dg, dat, msg, data);
    }
    TW_UINT16 Call(TW_UINT16 dat, TW_UINT16 msg, void* data) { return Dsm(&src_, DG_CONTROL, dat, msg, data); }
    TW_UINT16 Image(TW_UINT16 dat, TW_UINT16 msg, void* data) { return Dsm(&src_, DG_IMAGE, dat, msg, data); }
    TW_UINT16 SetOne(TW_UINT16 capId, TW_UINT16 type, uint32_t value) {
        TW_CAPABILITY cap{};
        cap.Cap = capId;
        cap.ConType = TWON_ONEVALUE;
        cap.hContainer = plat::GlobalAlloc(plat::GPTR, sizeof(TW_ONEVALUE));
        auto* one = static_cast<TW_ONEVALUE*>(plat::GlobalLock(cap.hContainer));
        one->ItemType = type;
        one->Item = value;
        plat::GlobalUnlock(cap.hContainer);
        const TW_UINT16 rc = Call(DAT_CAPABILITY, MSG_SET, &cap);
        plat::GlobalFree(cap.hContainer);
        return rc;
    }
    // Enables the source for a batch of `pages` pages (-1: open-ended).
    bool Enable(int pages) {
        SetOne(CAP_XFERCOUNT, TWTY_INT16, static_cast<uint16_t>(pages));
        TW_USERINTERFACE ui{};
        return Call(DAT_USERINTERFACE, MSG_ENABLEDS, &ui) == TWRC_SUCCESS;
    }
    // Ends the batch: the pending pages dropped, the source disabled.
    void Disable() {
        TW_PENDINGXFERS p{};
        Call(DAT_PENDINGXFERS, MSG_RESET, &p);
        TW_USERINTERFACE ui{};
        Call(DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
    }
    // The next page by `transfer`, then MSG_ENDXFER; false on a failure or
    // when the count of pending pages is not the one `last` expects (none
    // after the last page, some before it).
    template <class Transfer>
    bool Page(Transfer transfer, TW_IMAGEINFO* info, bool last) {
        bool ok = Image(DAT_IMAGEINFO, MSG_GET, info) == TWRC_SUCCESS && transfer(*info);
        TW_PENDINGXFERS p{};
        ok = Call(DAT_PENDINGXFERS, MSG_ENDXFER, &p) == TWRC_SUCCESS && ok;
        return ok && (p.Count == 0) == last;
    }
    // One enabled batch of `pages` pages by `transfer`; false on a failure.
    template <class Transfer>
    bool Batch(Transfer transfer, TW_IMAGEINFO* info, int pages = kPages) {
        if (!Enable(pages)) return false;
        bool ok = true;
        for (int page = 0; ok && page < pages; ++page) ok = Page(transfer, info, page == pages - 1);
        Disable();
        return ok;
    }
    // Batch() with the process's memory read after each page.
    template <class Transfer>
    bool MeasuredBatch(Transfer transfer, TW_IMAGEINFO* info, int pages, BatchMemory* memory) {
        if (!Enable(pages)) return false;
        bool ok = true;
        for (int page = 0; ok && page < pages; ++page) {
            ok = Page(transfer, info, page == pages - 1);
            memory->AfterPage(page + 1);
        }
        Disable();
        return ok;
    }
    TW_UINT16 Condition() {
        TW_STATUS st{};
        Call(DAT_STATUS, MSG_GET, &st);
        return st.ConditionCode;
    }
    std::string root_;

private:
    bool Fail(std::string* error, const char* what) {
        *error = what;
        return false;
    }
    TW_IDENTITY app_{};
    TW_IDENTITY src_{};
    bool dsmOpen_ = false, srcOpen_ = false;
};

// The label of a run: its name and the size of the pages the stack delivered.
std::string PagesLabel(const std::string& name, const TW_IMAGEINFO& info) {
    return name + ", pages " + std::to_string(info.ImageWidth) + "x" + std::to_string(info.ImageLength) + " " +
           std::to_string(info.BitsPerPixel) + " bpp";
}

template <class Transfer>
void RunBatches(benchmark::State& state, TW_UINT16 mech, TW_UINT16 compression, Transfer transfer, Stack* stack,
                const std::string& name) {
    std::string error;
    const auto pixelType = static_cast<TW_UINT16>(state.range(0));
    if (!stack->Open(mech, pixelType, compression, &error)) {
        state.SkipWithError(error.c_str());
        stack->Close();
        return;
    }
    TW_IMAGEINFO info{};
    for (auto _ : state) {
        if (!stack->Batch(transfer, &info)) {
            state.SkipWithError(("batch failed, condition " + std::to_string(stack->Condition())).c_str());
            break;
        }
    }
    stack->Close();
    state.SetItemsProcessed(state.iterations() * kPages);
    state.SetLabel(PagesLabel(name, info));
}

void BM_StackNative(benchmark::State& state) {
    Stack stack;
    RunBatches(state, TWSX_NATIVE, TWCP_NONE, [&](const TW_IMAGEINFO&) {
        TW_HANDLE dib = nullptr;
        const bool ok = stack.Image(DAT_IMAGENATIVEXFER, MSG_GET, &dib) == TWRC_XFERDONE;
        if (dib) plat::GlobalFree(dib);
        return ok;
    }, &stack, "native DIB");
}
BENCHMARK(BM_StackNative)->Arg(TWPT_RGB)->Arg(TWPT_GRAY)->UseRealTime()->Unit(benchmark::kMillisecond);

// A page by memory transfer, in strips of the preferred size into one
// application buffer.
class MemoryPages {
public:
    explicit MemoryPages(Stack* stack) : stack_(stack) {}
    bool operator()(const TW_IMAGEINFO&) {
        TW_SETUPMEMXFER setup{};
        if (stack_->Call(DAT_SETUPMEMXFER, MSG_GET, &setup) != TWRC_SUCCESS) return false;
        buffer_.resize(setup.Preferred);
        for (;;) {
            TW_IMAGEMEMXFER x{};
            x.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
            x.Memory.Length = setup.Preferred;
            x.Memory.TheMem = buffer_.data();
            const TW_UINT16 rc = stack_->Image(DAT_IMAGEMEMXFER, MSG_GET, &x);
            bytes_ += x.BytesWritten;
            if (rc == TWRC_XFERDONE) return true;
            if (rc != TWRC_SUCCESS) return false;
        }
    }
    uint64_t bytes() const { return bytes_; }

private:
    Stack* stack_;
    std::vector<uint8_t> buffer_;
    uint64_t bytes_ = 0;
};

void BM_StackMemory(benchmark::State& state) {
    Stack stack;
    MemoryPages pages(&stack);
    RunBatches(state, TWSX_MEMORY, TWCP_NONE, std::ref(pages), &stack, "memory strips");
}
BENCHMARK(BM_StackMemory)->Arg(TWPT_RGB)->Arg(TWPT_GRAY)->UseRealTime()->Unit(benchmark::kMillisecond);

// One page per iteration of an open-ended colour duplex batch by memory
// transfer: the whole stack's page rate.
// One page per iteration of the stack's enabled open-ended batch by memory
// transfer; ends the batch (the source disabled). The batch's first pages
// fill the stages and their buffers: outside the figures, which are those of
// a running batch. The last page's info in `info`; false when a page of the
// warm-up failed (the run skipped, no figures).
bool RunningBatchPages(benchmark::State& state, Stack& stack, korvane::bench::PageCosts& costs, TW_IMAGEINFO* info) {
    MemoryPages pages(&stack);
    for (int page = 0; page < kWarmPages; ++page) {
        if (!stack.Page(std::ref(pages), info, false)) {
            state.SkipWithError(("page failed, condition " + std::to_string(stack.Condition())).c_str());
            stack.Disable();
            return false;
        }
    }
    const uint64_t warmBytes = pages.bytes();
    costs.Start();
    for (auto _ : state) {
        if (!stack.Page(std::ref(pages), info, false)) {
            state.SkipWithError(("page failed, condition " + std::to_string(stack.Condition())).c_str());
            break;
        }
    }
    const uint64_t bytes = pages.bytes() - warmBytes;
    const uint64_t done = state.iterations();
    costs.Report(state, done, done ? bytes / done : 0);
    stack.Disable();
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["pages_per_s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
    return true;
}

void BM_StackMemoryPages(benchmark::State& state) {
    korvane::bench::PageCosts costs;  // before the stack makes its threads
    Stack stack;
    std::string error;
    if (!stack.Open(TWSX_MEMORY, TWPT_RGB, TWCP_NONE, &error) || !stack.Enable(-1)) {
        state.SkipWithError(error.empty() ? "not enabled" : error.c_str());
        stack.Close();
        return;
    }
    TW_IMAGEINFO info{};
    RunningBatchPages(state, stack, costs, &info);
    stack.Close();
}
BENCHMARK(BM_StackMemoryPages)->UseRealTime()->Unit(benchmark::kMillisecond);

// The whole stack's page rate with the product's pipeline (argument 1, 2)
// beside the test units' pipeline (0), colour A4 300 dpi duplex by memory
// transfer.
void BM_DefaultPipelinePages(benchmark::State& state) {
    const int64_t kind = state.range(0);
    korvane::bench::PageCosts costs;
    Stack stack;
    std::string error;
    const TW_UINT16 pixelType = kind == 3 || kind == 6 || kind == 8 ? TWPT_BW : kind == 4 ? TWPT_GRAY : TWPT_RGB;
    const bool opened = stack.Open(TWSX_MEMORY, pixelType, TWCP_NONE, &error, kind != 0);
    if (opened && kind == 2 && !SimControl("sheets size 7.5 10.5 skew 2 text")) error = "sheets refused";
    if (opened && kind >= 5 && !SimControl("sheets text turn 180")) error = "sheets refused";
    if (opened && kind >= 7 && stack.SetOne(ICAP_AUTOMATICROTATE, TWTY_BOOL, 0) != TWRC_SUCCESS)
        error = "automatic rotation refused";
    if (!opened || !error.empty() || !stack.Enable(-1)) {
        state.SkipWithError(error.empty() ? "not enabled" : error.c_str());
        stack.Close();
        return;
    }
    TW_IMAGEINFO info{};
    const bool ran = RunningBatchPages(state, stack, costs, &info);
    // Plain sheets again for the runs after this one, also after a failure.
    SimControl("sheets plain");
    stack.Close();
    const char* name = kind == 0   ? "no image work"
                       : kind == 1 ? "default pipeline"
                       : kind == 2 ? "default pipeline, skewed"
                       : kind == 3 ? "default pipeline, black and white"
                       : kind == 4 ? "default pipeline, grey"
                       : kind == 5 ? "default pipeline, words upside down"
                       : kind == 6 ? "default pipeline, words upside down, black and white"
                       : kind == 7 ? "default pipeline, words upside down, automatic rotation off"
                                   : "default pipeline, words upside down, black and white, automatic rotation off";
    if (ran) state.SetLabel(PagesLabel(name, info));
}
BENCHMARK(BM_DefaultPipelinePages)->DenseRange(0, 8)->UseRealTime()->Unit(benchmark::kMillisecond);

// The process's memory over one batch of N colour duplex sheets by memory
// transfer (argument N).
void BM_StackPeakMemory(benchmark::State& state) {
    const int sheets = static_cast<int>(state.range(0));
    Stack stack;
    std::string error;
    if (!stack.Open(TWSX_MEMORY, TWPT_RGB, TWCP_NONE, &error)) {
        state.SkipWithError(error.c_str());
        stack.Close();
        return;
    }
    MemoryPages pages(&stack);
    TW_IMAGEINFO info{};
    // A first sheet outside the figure: what the first scan sets up once
    // (threads, buffers, the pipeline's units) stays for the next batch.
    if (!stack.Batch(std::ref(pages), &info, 2)) {
        state.SkipWithError("first batch failed");
        stack.Close();
        return;
    }
    BatchMemory memory;
    for (auto _ : state) {
        if (!memory.Start(2 * sheets)) {
            state.SkipWithError("the peak resident size cannot be reset");
            break;
        }
        if (!stack.MeasuredBatch(std::ref(pages), &info, 2 * sheets, &memory)) {
            state.SkipWithError(("batch failed, condition " + std::to_string(stack.Condition())).c_str());
            break;
        }
        memory.Report(state);
    }
    stack.Close();
}
BENCHMARK(BM_StackPeakMemory)->Arg(10)->Arg(100)->Arg(300)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The process's memory over one batch of N duplex sheets (first argument)
// in each mode (second): 0 colour, 1 grey by memory transfer with the test
// units' pipeline (which makes no black-and-white image); 3 the product's pipeline with the
// source's defaults (black and white by the dynamic threshold, each page
// straightened and cut to the document), 4 the same in colour; 5 colour by
// native transfer, 6 colour by file transfer (TIFF LZW). Counters as
// BM_StackPeakMemory's; batch_MB must not grow with N.
void BM_StackPeakMemoryModes(benchmark::State& state) {
    const int sheets = static_cast<int>(state.range(0));
    const int64_t mode = state.range(1);
    const TW_UINT16 pixelType = mode == 1 ? TWPT_GRAY : mode == 3 ? TWPT_BW : TWPT_RGB;
    const TW_UINT16 mech = mode == 5 ? TWSX_NATIVE : mode == 6 ? TWSX_FILE : TWSX_MEMORY;
    Stack stack;
    std::string error;
    if (!stack.Open(mech, pixelType, mode == 6 ? TWCP_LZW : TWCP_NONE, &error, mode == 3 || mode == 4)) {
        state.SkipWithError(error.c_str());
        stack.Close();
        return;
    }
    MemoryPages memory(&stack);
    const auto page = [&](const TW_IMAGEINFO& info) {
        if (mech == TWSX_MEMORY) return memory(info);
        if (mech == TWSX_NATIVE) {
            TW_HANDLE dib = nullptr;
            const bool ok = stack.Image(DAT_IMAGENATIVEXFER, MSG_GET, &dib) == TWRC_XFERDONE;
            if (dib) plat::GlobalFree(dib);
            return ok;
        }
        TW_SETUPFILEXFER setup{};
        std::snprintf(setup.FileName, sizeof setup.FileName, "%s/page.tif", stack.root_.c_str());
        setup.Format = TWFF_TIFF;
        if (stack.Call(DAT_SETUPFILEXFER, MSG_SET, &setup) != TWRC_SUCCESS) return false;
        return stack.Image(DAT_IMAGEFILEXFER, MSG_GET, nullptr) == TWRC_XFERDONE;
    };
    TW_IMAGEINFO info{};
    if (!stack.Batch(page, &info, 2)) {
        state.SkipWithError("first batch failed");
        stack.Close();
        return;
    }
    BatchMemory batchMemory;
    for (auto _ : state) {
        if (!batchMemory.Start(2 * sheets)) {
            state.SkipWithError("the peak resident size cannot be reset");
            break;
        }
        if (!stack.MeasuredBatch(page, &info, 2 * sheets, &batchMemory)) {
            state.SkipWithError(("batch failed, condition " + std::to_string(stack.Condition())).c_str());
            break;
        }
        batchMemory.Report(state);
    }
    stack.Close();
    state.SetLabel(PagesLabel("mode " + std::to_string(mode), info));
}
BENCHMARK(BM_StackPeakMemoryModes)
    ->ArgsProduct({{10, 100, 300}, {0, 1, 3, 4, 5, 6}})
    ->ArgNames({"sheets", "mode"})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// File transfer: second arg 0 TIFF LZW, 1 JPEG.
void BM_StackFile(benchmark::State& state) {
    Stack stack;
    const bool jpeg = state.range(1) == 1;
    RunBatches(state, TWSX_FILE, jpeg ? TWCP_JPEG : TWCP_LZW, [&](const TW_IMAGEINFO&) {
        TW_SETUPFILEXFER setup{};
        std::snprintf(setup.FileName, sizeof setup.FileName, "%s/page.%s", stack.root_.c_str(), jpeg ? "jpg" : "tif");
        setup.Format = jpeg ? TWFF_JFIF : TWFF_TIFF;
        if (stack.Call(DAT_SETUPFILEXFER, MSG_SET, &setup) != TWRC_SUCCESS) return false;
        return stack.Image(DAT_IMAGEFILEXFER, MSG_GET, nullptr) == TWRC_XFERDONE;
    }, &stack, jpeg ? "JPEG file" : "TIFF LZW file");
}
BENCHMARK(BM_StackFile)
    ->Args({TWPT_RGB, 0})
    ->Args({TWPT_RGB, 1})
    ->Args({TWPT_GRAY, 0})
    ->Args({TWPT_GRAY, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
