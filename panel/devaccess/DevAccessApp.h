// The process-wide state of the scanner access library, held by its
// application object, and the routines every export shares: the common
// precondition (an ASPI layer), the status check after a device command and
// the library's folders.
#pragma once

#include "panel/devaccess/ScannerCtrl.h"

#include <cstdint>
#include <string>
#include <vector>

namespace devaccess {

// One collected scanner. The handle is its position in the collection + 1,
// given when it was collected; the name is the INQUIRY product
// identification without its trailing white space.
struct CScanner {
    uint16_t handle = 0;
    uint8_t hostAdapterId = 0;
    uint8_t targetId = 0;
    std::string name;
};

class CdevaccessApp {
public:
    CdevaccessApp();
    ~CdevaccessApp() { ExitInstance(); }

    // After loading: the system layer, else the pass-through in the
    // library's folder. Always succeeds.
    int InitInstance();
    // Before unloading: unloads the layer unless none was found.
    void ExitInstance();

    int layerMissing;
    uint32_t keptError;
    uint8_t adapterCount;
    uint16_t enumerationPosition;
    std::string enumerationPattern;
    CKvrExpScannerCtrl command;
    int spotMode;
    std::vector<CScanner> scanners;
};

// The one application object, set up on first use.
CdevaccessApp& App();

// Sets the kept error code and returns 0 (the failure result of most exports).
int Fail(uint32_t code);

// The common precondition: 1 when an ASPI layer is usable; otherwise the
// system layer is tried once more and, failing that, code 7 is kept.
int EnsureAspiLayer();

// The status check of the last command: 1 when it completed cleanly, else
// code 8 is kept and 0 returned.
int CheckLastCommand();

// Selects a scanner in the command object: its ids, LUN 0 and the
// library's spot mode.
void SelectScanner(uint8_t hostAdapterId, uint8_t targetId);

// The TWAIN driver's folder below the Windows folder, with a trailing '/'.
std::string GetDriverFolder();

// Closes a diagnostic bracket left open when an export returns.
class OperationScope {
public:
    OperationScope() = default;
    ~OperationScope() { App().command.CloseOpenBracket(); }
    OperationScope(const OperationScope&) = delete;
    OperationScope& operator=(const OperationScope&) = delete;
};

}  // namespace devaccess
