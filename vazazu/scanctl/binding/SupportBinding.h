// Binding of the per-model support library: the model-to-library table, the
// library handle, resolving the SC_* and CAP_* entry points, and the one open
// device handle that every device call passes.
#pragma once

#include "modelsupport/tamorcap/caps/ScannerTableEntry.h"
#include "platform/base/Types.h"

#include <atomic>


// One row of the support-model table: the row number (equal to its index),
// the support library's file name and the model code. The row for a model id
// is row (model id & 0xFFF).
struct SupportModelRow {
    WORD row;
    const char* fileName;
    WORD modelCode;
};
inline constexpr int kSupportModelRowCount = 72;
extern const SupportModelRow SupportModelTable[kSupportModelRowCount];

// The row of a model id (model id & 0xFFF); null when that is past the table.
const SupportModelRow* FindSupportModelRow(WORD modelId);

// The model id of the selected device (0xFFFF: none), kept beside the device
// list whose entry 0 is the current entry.
extern WORD SelectedModelId;

// The transfer phase of the pending-transfers code; 1 means ended. The binding
// sets it to 1 whenever it terminates the open device. Atomic: the reading
// thread of the read-ahead sets it while the transfer calls read it.
extern std::atomic<WORD> TransferPhase;

// The scanner object that SC_Initialize returned for the open device, or null.
extern void* DeviceHandle;

// The current model record: scanctl's own copy of the model's
// ScannerTableEntry (filled by the settings load from CAP_GetScannerTablePtr).
extern ScannerTableEntry CurrentModelRecord;

// The library version that SC_CheckDLLVersion reported when the device was
// opened: major in the high half, minor in the low half; 0 before.
extern DWORD SupportLibraryVersion;

// Whether a support library is loaded and all its entry points resolved.
bool IsSupportDllBound();

// Loads the library of the selected model from this module's folder and
// resolves its entry points; terminates an open device first. 1 bound,
// 0 failed (library missing or not loadable, an entry point missing).
int BindSupportDll();
// Frees the library and clears every SC_* pointer (the CAP_* pointers stay);
// always 1.
int UnbindSupportDll();
// Resolves the 78 SC_* names in table order; at the first missing one frees
// the library and clears every SC_* pointer. 1 all found, 0 one missing.
int ResolveScEntryPoints();
// Resolves the 15 CAP_* names; at the first missing one returns 0 and leaves
// what was found and the library in place. 1 all found.
int ResolveCapEntryPoints();

namespace supportlib {
// SC_LendSideBuffer of the bound library, which a library may lack: 267
// when it is not bound or lacks it.
WORD LendSideBuffer(void* handle, void* buffer, DWORD size);
}  // namespace supportlib

