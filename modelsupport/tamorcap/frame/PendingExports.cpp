// The SC_* exports whose work belongs to the scan sequence, image geometry
// and the escape interface. This build has their frames only: a null handle
// gives 267 as for every export, anything else sc::kNotSupported, without
// touching the device.
#include "modelsupport/tamorcap/caps/ScannerTable.h"
#include "modelsupport/tamorcap/command/ScError.h"
#include "modelsupport/tamorcap/frame/ScExports.h"
#include "modelsupport/tamorcap/scanner/ScanFunc.h"
#include "modelsupport/tamorcap/transport/Aspi32.h"

namespace {
WORD Pending(SC_HANDLE h) { return h == nullptr ? sc::kCommunication : sc::kNotSupported; }
}  // namespace

WORD SC_Escape(WORD, void*, SC_HANDLE) { return sc::kUnknownEscape; }



