// Pages per second of A4 300 dpi colour duplex sheets from the simulated
// scanner through the whole stack (data source manager, source, scanctl,
// support library, pipeline core) to an application, by native, memory and
// file transfer (TIFF LZW, JPEG). scanctl's own rate for the same pages is
// scanctl_bench's BM_PagesThroughMemoryTransfer/1 (duplex); the two side by side
// give what the source's engine and transfer add.
//
// Each iteration is one enabled batch of two sheets (four pages). The first
// argument is the pixel type (2 colour, 1 grey beside it); the label gives
// the page size the stack delivered. Wall time: the pages are made on the
// source's and scanctl's threads.
#include "source/core/CTWAINDS_Vondra.h"  // the vendor scanner-info records

#include "platform/base/GlobalMemory.h"
#include "platform/twain/DsmEntry.h"
#include "platform/twain/Twain.h"
#include "platform/ui/MessageBox.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kSheets = 2;
constexpr int kPages = kSheets * 2;

const std::string kSourceDir = std::string(KORVANE_STACK_SOURCES) + "/Kvrvondra";
const std::string kCoreDir = kSourceDir + "/OnxipCore";

TW_UINT16 Notice(TW_IDENTITY*, TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16, void*) { return TWRC_SUCCESS; }

using DsEntryFn = TW_UINT16 (*)(TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16, void*);

// The application: the manager, the source opened for a colour duplex A4 batch.
class Stack {
public:
    bool Open(TW_UINT16 mech, TW_UINT16 pixelType, TW_UINT16 compression, std::string* error) {
        char root[] = "/tmp/korvane-bench-XXXXXX";
        if (!mkdtemp(root)) return Fail(error, "no state root");
        root_ = root;
        setenv("KORVANE_ROOT", root_.c_str(), 1);
        setenv("KORVANE_TWAIN_SOURCES", KORVANE_STACK_SOURCES, 1);
        plat::SetMessageBoxHeadless(true);
        std::ofstream(kCoreDir + "/OnxipDefaultScan.onxs")
            << "IPU|GeometryTestUnits\nIPU|EngineTestUnits\nIPU-END\nSCAN-GRAY-DEVICE|ALL\n";
        // The scanner model the source drives: row 0 of an id file.
        void* ds = dlopen((kSourceDir + "/twsource.so").c_str(), RTLD_NOW);
        auto entry = ds ? reinterpret_cast<DsEntryFn>(dlsym(ds, "DS_Entry")) : nullptr;
        if (!entry) return Fail(error, "no source module");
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
    // One enabled batch of kPages pages by `transfer` (one page each); false
    // on a failure.
    template <class Transfer>
    bool Batch(Transfer transfer, TW_IMAGEINFO* info) {
        SetOne(CAP_XFERCOUNT, TWTY_INT16, kPages);
        TW_USERINTERFACE ui{};
        if (Call(DAT_USERINTERFACE, MSG_ENABLEDS, &ui) != TWRC_SUCCESS) return false;
        bool ok = true;
        for (int page = 0; ok && page < kPages; ++page) {
            ok = Image(DAT_IMAGEINFO, MSG_GET, info) == TWRC_SUCCESS && transfer(*info);
            TW_PENDINGXFERS p{};
            ok = Call(DAT_PENDINGXFERS, MSG_ENDXFER, &p) == TWRC_SUCCESS && ok;
            if (ok && (p.Count == 0) != (page == kPages - 1)) ok = false;
        }
        TW_PENDINGXFERS p{};
        Call(DAT_PENDINGXFERS, MSG_RESET, &p);
        Call(DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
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
    state.SetLabel(name + ", pages " + std::to_string(info.ImageWidth) + "x" + std::to_string(info.ImageLength) + " " +
                   std::to_string(info.BitsPerPixel) + " bpp");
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

void BM_StackMemory(benchmark::State& state) {
    Stack stack;
    std::vector<uint8_t> buffer;
    RunBatches(state, TWSX_MEMORY, TWCP_NONE, [&](const TW_IMAGEINFO&) {
        TW_SETUPMEMXFER setup{};
        if (stack.Call(DAT_SETUPMEMXFER, MSG_GET, &setup) != TWRC_SUCCESS) return false;
        buffer.resize(setup.Preferred);
        for (;;) {
            TW_IMAGEMEMXFER x{};
            x.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
            x.Memory.Length = setup.Preferred;
            x.Memory.TheMem = buffer.data();
            const TW_UINT16 rc = stack.Image(DAT_IMAGEMEMXFER, MSG_GET, &x);
            if (rc == TWRC_XFERDONE) return true;
            if (rc != TWRC_SUCCESS) return false;
        }
    }, &stack, "memory strips");
}
BENCHMARK(BM_StackMemory)->Arg(TWPT_RGB)->Arg(TWPT_GRAY)->UseRealTime()->Unit(benchmark::kMillisecond);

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
