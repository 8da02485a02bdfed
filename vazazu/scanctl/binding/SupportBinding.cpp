// Loading the support library of the selected model and resolving its
// SC_* and CAP_* entry points.
#include "vazazu/scanctl/binding/SupportBinding.h"

#include "platform/base/Paths.h"
#include "platform/module/Module.h"
#include "vazazu/scanctl/binding/DeviceOpening.h"
#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/trace/TwainTrace.h"

#include <string>

ScEntryRow ScEntryTable[kScEntryCount + 1] = {};
EntryProc CapEntryPoints[kCapEntryCount] = {};
void* DeviceHandle = nullptr;
ScannerTableEntry CurrentModelRecord{};
DWORD SupportLibraryVersion = 0;
WORD SelectedModelId = 0xFFFF;
std::atomic<WORD> TransferPhase{0};

namespace {

plat::HMODULE g_supportLibrary = nullptr;
// The optional entry that lends the library a buffer for the side it keeps.
EntryProc g_lendSideBuffer = nullptr;

// Fills the names of the SC_* table once (the pointers stay null until bound).
struct ScEntryNamesInit {
    ScEntryNamesInit() {
        for (int i = 0; i < kScEntryCount; ++i) {
            ScEntryTable[i] = {kScEntryNames[i], nullptr};
        }
        ScEntryTable[kScEntryCount] = {nullptr, nullptr};
    }
} g_scEntryNamesInit;

void ClearScEntryPointers() {
    for (ScEntryRow* row = ScEntryTable; row->name != nullptr; ++row) {
        row->proc = nullptr;
    }
    g_lendSideBuffer = nullptr;
}

constexpr char kMaster[] = "tamorcap.dll";
constexpr char kDulva[] = "dulvacap.dll";
constexpr char kRasko[] = "raskocap.dll";
constexpr char kVemor[] = "vemorcap.dll";
constexpr char kPirno[] = "pirnocap.dll";
constexpr char kGalet[] = "galetcap.dll";
constexpr char kHesko[] = "heskocap.dll";
constexpr char kJorva[] = "jorvacap.dll";

}  // namespace

// Which build serves which row of the module's model table, and the model id
// that build knows the device by. Row 0 is the simulated scanner, served by
// the master build as its first model. The rows of models this package does
// not list name the master build with the model id 0xFFFF, which it answers
// with its generic row.
const SupportModelRow SupportModelTable[kSupportModelRowCount] = {
    {0, kMaster, 0x24},   {1, kMaster, 0x25},   {2, kMaster, 0x26},   {3, kMaster, 0x27},
    {4, kDulva, 0x02},    {5, kDulva, 0x03},    {6, kDulva, 0x04},    {7, kDulva, 0x05},
    {8, kDulva, 0x06},    {9, kDulva, 0x07},    {10, kDulva, 0x08},   {11, kDulva, 0x09},
    {12, kDulva, 0x0A},   {13, kDulva, 0x0B},   {14, kDulva, 0x2E},   {15, kDulva, 0x2F},
    {16, kRasko, 0x1D},   {17, kRasko, 0x1B},   {18, kRasko, 0x14},   {19, kVemor, 0x11},
    {20, kMaster, 0xFFFF},   {21, kPirno, 0x41},   {22, kGalet, 0x13},   {23, kHesko, 0x18},
    {24, kHesko, 0x12},   {25, kJorva, 0x23},   {26, kJorva, 0x1E},   {27, kJorva, 0x0C},
    {28, kJorva, 0x0D},   {29, kJorva, 0x0E},   {30, kJorva, 0x0F},   {31, kJorva, 0x10},
    {32, kMaster, 0xFFFF}, {33, kMaster, 0xFFFF}, {34, kMaster, 0xFFFF}, {35, kMaster, 0xFFFF},
    {36, kMaster, 0xFFFF}, {37, kMaster, 0xFFFF}, {38, kMaster, 0xFFFF}, {39, kMaster, 0xFFFF},
    {40, kMaster, 0xFFFF}, {41, kMaster, 0xFFFF}, {42, kMaster, 0xFFFF}, {43, kMaster, 0xFFFF},
    {44, kMaster, 0xFFFF}, {45, kMaster, 0xFFFF}, {46, kMaster, 0xFFFF}, {47, kMaster, 0xFFFF},
    {48, kMaster, 0xFFFF}, {49, kMaster, 0xFFFF}, {50, kMaster, 0xFFFF}, {51, kMaster, 0xFFFF},
    {52, kMaster, 0xFFFF}, {53, kMaster, 0xFFFF}, {54, kMaster, 0xFFFF}, {55, kMaster, 0xFFFF},
    {56, kMaster, 0xFFFF}, {57, kMaster, 0xFFFF}, {58, kMaster, 0xFFFF}, {59, kMaster, 0xFFFF},
    {60, kMaster, 0xFFFF}, {61, kMaster, 0xFFFF}, {62, kMaster, 0xFFFF}, {63, kMaster, 0xFFFF},
    {64, kPirno, 0x40},   {65, kPirno, 0x41}, {66, kMaster, 0xFFFF}, {67, kMaster, 0xFFFF},
    {68, kMaster, 0xFFFF}, {69, kMaster, 0xFFFF}, {70, kMaster, 0xFFFF}, {71, kMaster, 0xFFFF},
};

const SupportModelRow* FindSupportModelRow(WORD modelId) {
    const WORD row = modelId & 0x0FFF;
    return row < kSupportModelRowCount ? &SupportModelTable[row] : nullptr;
}

bool IsSupportDllBound() {
    if (g_supportLibrary == nullptr) {
        return false;
    }
    for (const ScEntryRow* row = ScEntryTable; row->name != nullptr; ++row) {
        if (row->proc == nullptr) {
            return false;
        }
    }
    for (const EntryProc proc : CapEntryPoints) {
        if (proc == nullptr) {
            return false;
        }
    }
    return true;
}

int UnbindSupportDll() {
    if (g_supportLibrary != nullptr) {
        plat::FreeLibrary(g_supportLibrary);
    }
    g_supportLibrary = nullptr;
    ClearScEntryPointers();
    // The model record is the library's row and points into its tables: it
    // goes with the library, so no later open reads an unloaded table.
    CurrentModelRecord = ScannerTableEntry{};
    return 1;
}

int ResolveScEntryPoints() {
    for (ScEntryRow* row = ScEntryTable; row->name != nullptr; ++row) {
        row->proc = g_supportLibrary != nullptr ? plat::GetProcAddress(g_supportLibrary, row->name) : nullptr;
        if (row->proc == nullptr) {
            UnbindSupportDll();
            return 0;
        }
    }
    g_lendSideBuffer = g_supportLibrary != nullptr ? plat::GetProcAddress(g_supportLibrary, "SC_LendSideBuffer") : nullptr;
    return 1;
}

int ResolveCapEntryPoints() {
    for (int i = 0; i < kCapEntryCount; ++i) {
        CapEntryPoints[i] = g_supportLibrary != nullptr ? plat::GetProcAddress(g_supportLibrary, kCapEntryNames[i]) : nullptr;
        if (CapEntryPoints[i] == nullptr) {
            return 0;
        }
    }
    return 1;
}

int BindSupportDll() {
    if (DeviceHandle != nullptr) {
        TransferPhase = 1;
        supportlib::SC_Terminate(DeviceHandle);
        DeviceHandle = nullptr;
        DeviceHandleModelId = 0xFFFF;
    }
    UnbindSupportDll();

    const WORD modelId = SelectedModelId;
    const SupportModelRow* row = FindSupportModelRow(modelId);
    if (modelId == 0xFFFF || row == nullptr) {
        return 0;
    }
    // The library lies in the folder of the module's help file, which is the
    // module's own folder.
    const std::string& helpPath = ScanctlModule().helpPath;
    const std::string folder = helpPath.empty() ? plat::ThisModuleFolder() : plat::DirName(helpPath);
    const std::string path = plat::JoinPath(folder, row->fileName);
    g_supportLibrary = plat::LoadLibraryA(path.c_str());
    if (g_supportLibrary == nullptr) {
        return 0;
    }
    if (ResolveScEntryPoints() == 0 || ResolveCapEntryPoints() == 0) {
        return 0;
    }
    supportlib::SC_SaveLoggingInfo(FileTraceName(), static_cast<int>(FileTraceLevel()));
    supportlib::SC_SaveLoggingInfoEvt(static_cast<int>(EventTraceLevel()));
    return 1;
}

namespace supportlib {

WORD LendSideBuffer(void* handle, void* buffer, DWORD size) {
    return CallEntry<decltype(&::SC_LendSideBuffer)>(g_lendSideBuffer, handle, buffer, size);
}

}  // namespace supportlib
