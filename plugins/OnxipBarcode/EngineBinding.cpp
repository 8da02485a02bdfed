// Binding of the barcode engine barreader and of the optional library
// OnxipBarcodePT for two-dimensional codes, under the engine lock that also
// serialises every engine call in the process.
#include "plugins/OnxipBarcode/Barcode.h"

#include "pipeline/OnxipCore/SysDep.h"
#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"
#include "platform/base/Errors.h"
#include "platform/config/Registry.h"
#include "platform/module/Module.h"
#include "plugins/OnxipDeskewCropping/SysDep.h"
#include "plugins/OnxipDeskewCropping/SysDepFolders.h"
#include "recognition/barreader/BarReader.h"

#include <mutex>
#include <string>

namespace Barcode {

namespace {

constexpr const char* kSetupKey = "SOFTWARE\\Korvane\\Vondra\\IpCore\\dirlookup";

// The engine lock and the result-log lock (MonoImages.cpp) are made at
// their first use and live as long as the loaded plug-in, where the locks
// of the process attach are made at the first attach and deleted at the
// last detach: a worker thread still inside a call when another thread ends
// the last attach would otherwise take a deleted lock, and the runtime's
// guard of the first use leaves no thread a lock not made yet.
std::recursive_mutex& EngineLock() {
    static std::recursive_mutex lock;
    return lock;
}

struct EngineState {
    void* engine = nullptr;
    BarRecogProc recog = nullptr;
    BarRecogExProc recogEx = nullptr;
    void* pt = nullptr;
    DetectBarcodePTProc detectPT = nullptr;
    bool ptUnavailable = false;
    uint8_t curve[256] = {};
};
EngineState g_state;

// Frees a library the pipeline core's way (logged) and clears its handle.
void FreeLib(void** handle) {
    onxip::core::SysDep::UnloadLib(*handle);
    *handle = nullptr;
}

}  // namespace

int32_t LoadEnginePatchCode() {
    static const char* const kFn = "Barcode::LoadEnginePatchCode";
    std::lock_guard<std::recursive_mutex> guard(EngineLock());
    if (g_state.engine) return ONXIP_OK;
    // 1. The setup key's presence is the only condition.
    plat::HKEY key = nullptr;
    const plat::LONG rc = plat::RegOpenKeyEx(plat::HKEY_LOCAL_MACHINE, kSetupKey, 0, plat::KEY_READ, &key);
    if (rc != plat::ERROR_SUCCESS) {
        OnxLog(ONXLOG_ERROR, "%s RegOpenKeyEx rc=%d LastError=%d", kFn, static_cast<int>(rc),
               static_cast<int>(plat::GetLastError()));
        return kBarcodeNoSetupKey;
    }
    plat::RegCloseKey(key);
    // 2.
    const std::string path = onxdc::SysDep::GetModuleDir() + "/barreader.dll";
    void* engine = nullptr;
    const int32_t loaded = onxdc::SysDep::LoadLib(path.c_str(), &engine);
    OnxLog(loaded == ONXIP_OK ? ONXLOG_TRACE : ONXLOG_ERROR, "%s gHandlebarreader=0x%08X", kFn,
           static_cast<unsigned>(reinterpret_cast<uintptr_t>(engine)));
    if (loaded != ONXIP_OK) return ONXIP_ERR_LOAD_LIBRARY;
    // 3.
    auto* module = static_cast<plat::HMODULE>(engine);
    auto recog = reinterpret_cast<BarRecogProc>(plat::GetProcAddress(module, "BAR_recog"));
    OnxLog(ONXLOG_TRACE, "%s gPharoxBarRecog=0x%08X", kFn, static_cast<unsigned>(reinterpret_cast<uintptr_t>(recog)));
    auto recogEx = reinterpret_cast<BarRecogExProc>(plat::GetProcAddress(module, "BAR_recogEx"));
    OnxLog(ONXLOG_TRACE, "%s gPharoxBarRecogEx=0x%08X", kFn,
           static_cast<unsigned>(reinterpret_cast<uintptr_t>(recogEx)));
    if (!recog || !recogEx) {
        OnxLog(ONXLOG_ERROR, "%s BAR_recog=0x%08X BAR_recogEx=0x%08X", kFn,
               static_cast<unsigned>(reinterpret_cast<uintptr_t>(recog)),
               static_cast<unsigned>(reinterpret_cast<uintptr_t>(recogEx)));
        FreeLib(&engine);
        return kBarcodeEntryMissing;
    }
    g_state.engine = engine;
    g_state.recog = recog;
    g_state.recogEx = recogEx;
    return ONXIP_OK;
}

int32_t LoadEngineBarcode() {
    static const char* const kFn = "Barcode::LoadEngineBarcode";
    std::lock_guard<std::recursive_mutex> guard(EngineLock());
    const int32_t rc = LoadEnginePatchCode();
    if (rc != ONXIP_OK) return rc;
    if (g_state.pt || g_state.ptUnavailable) return ONXIP_OK;
    const std::string path = onxdc::SysDep::GetModuleDir() + "/OnxipBarcodePT.dll";
    void* pt = nullptr;
    const int32_t loaded = onxdc::SysDep::LoadLib(path.c_str(), &pt);
    if (loaded != ONXIP_OK) {
        OnxLog(ONXLOG_ERROR, "%s LoadLib ec=0x%08X file=\"%s\"", kFn, static_cast<unsigned>(loaded),
               "OnxipBarcodePT.dll");
        g_state.ptUnavailable = true;
        return ONXIP_OK;
    }
    auto detect = reinterpret_cast<DetectBarcodePTProc>(
        plat::GetProcAddress(static_cast<plat::HMODULE>(pt), "OnxipDetectBarcode"));
    OnxLog(ONXLOG_TRACE, "%s gOnxipDetectBarcodePT=0x%08X", kFn,
           static_cast<unsigned>(reinterpret_cast<uintptr_t>(detect)));
    if (!detect) {
        OnxLog(ONXLOG_ERROR, "%s GetProcAddr OnxipDetectBarcodePT", kFn);
        FreeLib(&pt);
        g_state.ptUnavailable = true;
        return ONXIP_OK;
    }
    g_state.pt = pt;
    g_state.detectPT = detect;
    return ONXIP_OK;
}

void UnloadEngine() {
    std::lock_guard<std::recursive_mutex> guard(EngineLock());
    FreeLib(&g_state.engine);
    g_state.recog = nullptr;
    g_state.recogEx = nullptr;
}

void UnloadEnginePT() {
    std::lock_guard<std::recursive_mutex> guard(EngineLock());
    FreeLib(&g_state.pt);
    g_state.detectPT = nullptr;
}

uint32_t CallRecog(const void* param, void* result) {
    std::lock_guard<std::recursive_mutex> guard(EngineLock());
    if (!g_state.recog) return BAR_RC_BAD_ARG;
    return g_state.recog(static_cast<const BAR_RECOG_PARAM*>(param), static_cast<BAR_RECOG_RESULT*>(result));
}

uint32_t CallRecogEx(const void* param, void* result) {
    std::lock_guard<std::recursive_mutex> guard(EngineLock());
    if (!g_state.recogEx) return BAR_RC_BAD_ARG;
    return g_state.recogEx(static_cast<const BAR_RECOG_PARAM*>(param), result);
}

DetectBarcodePTProc DetectBarcodePT() {
    std::lock_guard<std::recursive_mutex> guard(EngineLock());
    return g_state.detectPT;
}

const uint8_t* ToneCurve(uint8_t shadow, uint8_t highlight, uint16_t gamma) {
    std::lock_guard<std::recursive_mutex> guard(EngineLock());
    if (g_state.curve[255] == 0)
        OnxipCommonCreateLUT(g_state.curve, 0, 255, 0, 50, 50, shadow, highlight, gamma);
    return g_state.curve;
}

bool EngineBound() {
    std::lock_guard<std::recursive_mutex> guard(EngineLock());
    return g_state.engine != nullptr;
}

}  // namespace Barcode

namespace OnxipBarcode {

int32_t Shutdown(OnxipIpunitInfo*) {
    Barcode::UnloadEnginePT();
    Barcode::UnloadEngine();
    return ONXIP_OK;
}

}  // namespace OnxipBarcode
