// Opening of the plain (ASPI) scanner object: the transport and its buffers.
#include "modelsupport/tamorcap/scanner/ScanFunc.h"

#include "modelsupport/tamorcap/transport/Aspi32.h"
#include "modelsupport/tamorcap/transport/CommandTrace.h"

namespace {
constexpr DWORD kReplySlotBytes = 0x8000;
constexpr DWORD kImageSlotBytes = 1441792;
}  // namespace

// The adapter check comes before ReplaceTransport, so when no adapter is reported the new object
// is deleted and the transport attached earlier stays in place.
BOOL CScanFunc::AttachTransport(int kind) {
    if (kind != 0 && kind != 3) {
        return 0;
    }
    auto* aspi = new CAspi32();
    if (!aspi->HasAdapter()) {
        delete aspi;
        return 0;
    }
    ReplaceTransport(aspi);
    return 1;
}

// A non-zero useWia asks for kind 6, which this class's own AttachTransport refuses, so the call
// gives 1 unless a derived class overrides that method. Later failures hand back the transport's
// LastResult().
int CScanFunc::Open(int useWia) {
    const int kind = useWia ? 6 : 0;
    if (!AttachTransport(kind)) {
        TraceCallEvent(&g_EvtTrace, 1, kTraceModuleOperation, 164);
        return 1;
    }
    CASPI* t = Transport();
    if (!t->Open(1, 4)) {
        TraceCallEvent(&g_EvtTrace, t->LastResult(), kTraceModuleOperation, 174);
        return static_cast<int>(t->LastResult());
    }
    // The transport must be open before its data slots are allocated; a failure here ends the
    // opening with the transport still attached.
    if (!t->AllocData(kDataSlotReply, kReplySlotBytes)) {
        TraceCallEvent(&g_EvtTrace, t->LastResult(), kTraceModuleOperation, 181);
        return static_cast<int>(t->LastResult());
    }
    if (!t->AllocData(kDataSlotImage1, kImageSlotBytes)) {
        TraceCallEvent(&g_EvtTrace, t->LastResult(), kTraceModuleOperation, 193);
        return static_cast<int>(t->LastResult());
    }
    t->AllocData(kDataSlotImage2, kImageSlotBytes);
    return 0;
}
