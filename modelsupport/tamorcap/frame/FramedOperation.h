// One scanner operation framed as the exports run it: null handle 267, the
// command mutex, the operation, and the ScError of its failed command.
#pragma once

#include "modelsupport/tamorcap/command/Scanner.h"
#include "modelsupport/tamorcap/frame/ScExports.h"
#include "modelsupport/tamorcap/frame/Session.h"
#include "modelsupport/tamorcap/scanner/ScanFunc.h"

namespace tamorcap {

inline CScanFunc* AsScanFunc(SC_HANDLE h) { return static_cast<CScanFunc*>(h); }

// The ScError of an operation that did not succeed. An operation that
// failed without sending a command leaves no error of its own; it is
// reported as a communication failure, never as success.
inline ScError FailureOf(CScanFunc* s) {
    const ScError code = GetScErrorOfLastCommand(s);
    return code != sc::kOk ? code : sc::kCommunication;
}

// Runs one operation under the command mutex: 0 or the ScError of its
// failed command; 267 for a null handle; 268 when the mutex cannot be had.
template <typename Op>
WORD Framed(SC_HANDLE h, Op op) {
    if (h == nullptr) {
        return sc::kCommunication;
    }
    CScanFunc* s = AsScanFunc(h);
    if (const ScError wait = WaitScMutex(); wait != sc::kOk) {
        return wait;
    }
    const ScError result = op(*s) ? sc::kOk : FailureOf(s);
    ReleaseScMutex();
    return result;
}

}  // namespace tamorcap
