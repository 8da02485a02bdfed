// The forms a build of the support library takes of the pieces that differ
// between device generations. Compiled once per build; the build chooses its
// forms with KORVANE_SETUP_FORM, KORVANE_DESKEW_FORM, KORVANE_SIZE_FORM and
// KORVANE_WINDOW_FAMILY.
#include <initializer_list>
#include <memory>
#include <new>
#include <utility>

#include "modelsupport/tamorcap/caps/BuildData.h"
#include "modelsupport/tamorcap/caps/CapGroups.h"
#include "modelsupport/tamorcap/caps/CapState.h"
#include "modelsupport/tamorcap/caps/ScannerTable.h"
#include "modelsupport/tamorcap/frame/LibrarySettings.h"
#include "modelsupport/tamorcap/scanner/ScanFuncForms.h"
#include "modelsupport/tamorcap/swparam/SWParamTovren.h"

// Capability-table setup forms.
#define SETUP_MASTER 1
#define SETUP_RESOLUTION_AND_FILTER 2
#define SETUP_FILTER_LIST 3
// Page forms, oldest first.
#define FORM_FIRST 1
#define FORM_SECOND 2
#define FORM_MIDDLE 3
#define FORM_NEWEST 4

// Window-parameter families: the master's Ferrul3 multi-image and Ferrul
// sets; Orbix multi-image and Tovren sets; the Ferrul sets alone (front tone
// tables only); the Tovren sets alone.
#define WINDOWS_FERRUL3 1
#define WINDOWS_ORBIX 2
#define WINDOWS_FERRUL 3
#define WINDOWS_TOVREN 4

// Scan paths and device-command differences: the master's; the Orbix builds';
// the Ferrul builds without multi-image reading (pirnocap, and galetcap and
// heskocap with their exceptions); jorvacap's.
#define SCAN_MASTER 1
#define SCAN_ORBIX 2
#define SCAN_PIRNO 3
#define SCAN_GALET 4
#define SCAN_HESKO 5
#define SCAN_JORVA 6

#if !defined(KORVANE_SCAN_PATH) || !defined(KORVANE_WINDOW_FAMILY) || !defined(KORVANE_SETUP_FORM) || !defined(KORVANE_DESKEW_FORM) || \
    !defined(KORVANE_SIZE_FORM)
#error "a build names its window family and its setup, deskew and size forms"
#endif

namespace tamorcap {

int SetupCapabilityTables() {
    const ScannerTableEntry* m = CurrentModel();
#if KORVANE_SETUP_FORM != SETUP_FILTER_LIST
    SelectResolutionVariants(!ComplianceBit(0x08) && (m->CapabilityWord3 & 0x20) != 0);
#endif
#if KORVANE_SETUP_FORM == SETUP_MASTER
    const bool alternative = (m->CapabilityWord3 & 0x100000) != 0;
    SelectCarrierSheetList(alternative);
    if (alternative) ReloadCarrierSheetList();
#endif
    (void)m;
    BuildFilterList();
    return 1;
}

void BuildAutoDeskewPage(const int a[8], BYTE p[6]) {
    int byte6 = a[0] ? 0x80 : 0;
    int byte9 = (a[3] ? 0xC0 : 0) | (a[4] ? 0x20 : 0);
#if KORVANE_DESKEW_FORM >= FORM_SECOND
    byte6 |= a[5] ? 0x01 : 0;
#endif
#if KORVANE_DESKEW_FORM == FORM_NEWEST
    byte6 |= a[6] ? 0x04 : 0;
    byte9 |= (a[7] == 0 ? 0x08 : 0) | (a[7] == 1 ? 0x0C : 0);
#endif
    p[0] = static_cast<BYTE>(byte6);
    p[1] = static_cast<BYTE>(a[1] ? 0x80 : 0);
    p[2] = static_cast<BYTE>(a[2] ? 0x80 : 0);
    p[3] = static_cast<BYTE>(byte9);
}

void BuildAutoSizePage(const int b[12], const ScannerTableEntry& model, BYTE p[6]) {
    int byte6 = (b[0] ? 0x80 : 0) | (b[4] ? 0x40 : 0);
#if KORVANE_SIZE_FORM >= FORM_SECOND
    byte6 |= (b[7] & 0x01) | ((model.CapabilityWord2 & 0x200000) ? (b[7] & 0x02) : 0);
#else
    (void)model;
#endif
#if KORVANE_SIZE_FORM == FORM_NEWEST
    byte6 |= b[10] ? 0x04 : 0;
#endif
#if KORVANE_SIZE_FORM >= FORM_MIDDLE
    int byte9 = (b[2] == 1 ? 0xC0 : 0x80) | (b[6] ? 0x20 : 0x80) | (b[8] == 1 ? 0x20 : 0) | (b[8] == 2 ? 0x10 : 0);
    p[4] = static_cast<BYTE>(b[9]);
#else
    int byte9 = (b[2] == 1 && b[3] == 0 ? 0xC0 : 0) | (b[6] ? 0x20 : 0);
#endif
#if KORVANE_SIZE_FORM == FORM_NEWEST
    byte9 |= (b[11] == 0 ? 0x08 : 0) | (b[11] == 1 ? 0x0C : 0);
#endif
    p[0] = static_cast<BYTE>(byte6);
    p[1] = static_cast<BYTE>((b[1] ? 0x80 : 0) | (b[5] ? 0x40 : 0));
    p[2] = static_cast<BYTE>(b[3] ? 0x80 : 0);
    p[3] = static_cast<BYTE>(byte9);
}

namespace {

#if KORVANE_WINDOW_FAMILY == WINDOWS_FERRUL3 || KORVANE_WINDOW_FAMILY == WINDOWS_ORBIX
bool InList(int code, std::initializer_list<std::pair<int, int>> ranges) {
    for (auto [lo, hi] : ranges) {
        if (code >= lo && code <= hi) {
            return true;
        }
    }
    return false;
}
#endif

#if KORVANE_WINDOW_FAMILY == WINDOWS_FERRUL3 || KORVANE_WINDOW_FAMILY == WINDOWS_FERRUL
using MonoSet = CSWParam_Ferrul;
using MonoDuplexSet = CSWParam_Ferrul_Duplex;
using ColourSet = CSWParam_Ferrul_Color;
using ColourDuplexSet = CSWParam_Ferrul_Color_Duplex;
#else
using MonoSet = CSWParam_Tovren;
using MonoDuplexSet = CSWParam_Tovren_Duplex;
using ColourSet = CSWParam_Tovren3C_Color;
using ColourDuplexSet = CSWParam_Tovren3C_Color_Duplex;
#endif

}  // namespace

bool WindowSendsBrightnessContrast() { return KORVANE_WINDOW_FAMILY != WINDOWS_FERRUL3; }

BYTE ToneTableQualifier(uint16_t bitDepth) {
    const bool threeTables = KORVANE_WINDOW_FAMILY == WINDOWS_ORBIX || KORVANE_WINDOW_FAMILY == WINDOWS_TOVREN;
    return threeTables && bitDepth > 23 ? 0 : 16;
}

bool ToneTablesFrontOnly() { return KORVANE_WINDOW_FAMILY == WINDOWS_FERRUL; }

BYTE InterlaceModeByte(int mode) {
#if KORVANE_SCAN_PATH == SCAN_MASTER || KORVANE_SCAN_PATH == SCAN_GALET
    (void)mode;
    return 0;
#elif KORVANE_SCAN_PATH == SCAN_HESKO
    return CurrentModel()->ModelId == 0x12 ? 0 : static_cast<BYTE>(mode);
#else
    return static_cast<BYTE>(mode);
#endif
}

bool PerChannelToneTables() { return KORVANE_SCAN_PATH == SCAN_ORBIX || KORVANE_SCAN_PATH == SCAN_JORVA; }

bool PaperJamPollsMotor() {
    return KORVANE_SCAN_PATH != SCAN_ORBIX && KORVANE_SCAN_PATH != SCAN_PIRNO && KORVANE_SCAN_PATH != SCAN_JORVA;
}

bool EscapeKnowsScanInterfaceCodes() {
    return KORVANE_SCAN_PATH == SCAN_MASTER || KORVANE_SCAN_PATH == SCAN_ORBIX;
}

DWORD AfterPageInfoLength() {
    return KORVANE_SCAN_PATH == SCAN_MASTER || KORVANE_SCAN_PATH == SCAN_GALET ? 32 : 20;
}

bool AfterPageSizeStatusFixed() {
    return KORVANE_SCAN_PATH == SCAN_PIRNO || KORVANE_SCAN_PATH == SCAN_HESKO || KORVANE_SCAN_PATH == SCAN_JORVA;
}

DWORD CommandTimeout(BYTE opcode, DWORD master) {
#if KORVANE_SCAN_PATH == SCAN_ORBIX
    switch (opcode) {
    case 0x31:  // OBJECT POSITION
        return 2400000;
    case 0x08:  // the vendor read keeps its time-out
        return master;
    default:
        return 90000;
    }
#elif KORVANE_SCAN_PATH == SCAN_PIRNO || KORVANE_SCAN_PATH == SCAN_HESKO || KORVANE_SCAN_PATH == SCAN_JORVA
    switch (opcode) {
    case 0xF1:  // SCANNER CONTROL
    case 0x1B:  // SCAN
        return 15000;
    case 0x1D:  // SEND DIAGNOSTIC
    case 0x28:  // READ
    case 0x31:  // OBJECT POSITION
        return 30000;
    default:
        return master;
    }
#else
    (void)opcode;
    return master;
#endif
}

WORD BusyRetryWaitMs() { return KORVANE_SCAN_PATH == SCAN_ORBIX ? 100 : 500; }

bool HasScanInterface() {
    return KORVANE_WINDOW_FAMILY == WINDOWS_FERRUL3 || KORVANE_WINDOW_FAMILY == WINDOWS_ORBIX;
}

// The second images of each side are read by the multi-image families only.
std::unique_ptr<CSWParam_KVR_Generic> CreateSWParam(WORD modeCode, const BYTE* front1,
                                                    [[maybe_unused]] const BYTE* front2, const BYTE* back1,
                                                    [[maybe_unused]] const BYTE* back2) {
    const int code = modeCode & 0x3FFF;
    const WORD pixelType = Settings().readPixelType;
    const bool colour = pixelType == 2 || pixelType == 3 ||
                        ((pixelType == 0 || pixelType == 1) && front1 != nullptr && front1[25] == 5);

#if KORVANE_WINDOW_FAMILY == WINDOWS_FERRUL3 || KORVANE_WINDOW_FAMILY == WINDOWS_ORBIX
    // The multi-image codes (the Orbix sets build the same descriptors).
    if (InList(code, {{3, 10}, {19, 19}, {21, 22}, {26, 26}, {28, 36}})) {
        auto set = std::unique_ptr<CSWParam_Ferrul3_Multi>(new (std::nothrow) CSWParam_Ferrul3_Multi(128));
        if (!set || set->windowBuffer == nullptr || set->linkedSet == nullptr) {
            return nullptr;
        }
        set->SetScanModeCode(modeCode);
        set->InitFrontBack(front1, front2);
        set->SetDuplexFlag(0);
        return set;
    }
    if (InList(code, {{11, 18}, {20, 20}, {27, 27}, {37, 44}})) {
        auto set =
            std::unique_ptr<CSWParam_Ferrul3_Duplex_Multi>(new (std::nothrow) CSWParam_Ferrul3_Duplex_Multi);
        if (!set || set->windowBuffer == nullptr || set->backPair == nullptr || set->linkedSet == nullptr ||
            set->backPair->linkedSet == nullptr) {
            return nullptr;
        }
        set->SetScanModeCode(modeCode);
        set->InitAll(front1, front2, back1, back2);
        set->SetDuplexFlag(1);
        return set;
    }
#endif
    std::unique_ptr<CSWParam_KVR_Generic> set;
    if (code == 1) {
        if (colour) {
            set.reset(new (std::nothrow) ColourDuplexSet);
        } else {
            set.reset(new (std::nothrow) MonoDuplexSet);
        }
        if (!set || set->windowBuffer == nullptr || set->linkedSet == nullptr) {
            return nullptr;
        }
        set->InitFrontBack(front1, back1);
        set->SetDuplexFlag(1);
        return set;
    }
    if (colour) {
        set.reset(new (std::nothrow) ColourSet);
    } else {
        set.reset(new (std::nothrow) MonoSet);
    }
    if (!set || set->windowBuffer == nullptr) {
        return nullptr;
    }
    BothSidesFlag() = 0;
    set->Init(front1);
    set->SetDuplexFlag(0);
    return set;
}

}  // namespace tamorcap
