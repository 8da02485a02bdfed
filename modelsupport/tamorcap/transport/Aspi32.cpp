// The abstract transport (slots, buffers, timer) and the transport over an
// ASPI library loaded at run time.
#include "modelsupport/tamorcap/transport/Aspi32.h"

#include "modelsupport/tamorcap/transport/CommandTrace.h"
#include "platform/base/GlobalMemory.h"
#include "platform/base/Time.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"
#include "platform/module/Module.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

using plat::aspi::SRB_ExecSCSICmd;

namespace {

// A zero-filled, locked global-memory block; null (and no handle) on failure.
BYTE* AllocLocked(size_t bytes, void** handle) {
    *handle = plat::GlobalAlloc(plat::GHND, bytes);
    if (!*handle) return nullptr;
    void* p = plat::GlobalLock(*handle);
    if (!p) {
        // A block that cannot be locked is given back here, so callers see either a pointer with
        // its handle or null for both, and have nothing to clean up on failure.
        plat::GlobalFree(*handle);
        *handle = nullptr;
    }
    return static_cast<BYTE*>(p);
}

// Takes the handle by reference and nulls it, so a second call on the same handle does nothing and
// still returns true. GlobalFree returns null on success, hence the comparison.
bool FreeLocked(void*& handle) {
    if (!handle) return true;
    plat::GlobalUnlock(handle);
    const bool ok = plat::GlobalFree(handle) == nullptr;
    handle = nullptr;
    return ok;
}

// The ASPI library of the process, shared by every CAspi32.
struct AspiLibrary {
    plat::HMODULE module = nullptr;
    DWORD kind = kAspiKindNone;
    plat::aspi::GetASPI32SupportInfoProc supportInfo = nullptr;
    plat::aspi::SendASPI32CommandProc sendCommand = nullptr;
    BYTE adapterCount = 0;
    plat::HANDLE event = nullptr;     // completion event of the request in flight
    // Result of the latest wait in CAspi32::WaitCompletion, rewritten on each wait.
    DWORD lastWait = plat::WAIT_OBJECT_0;
    // Counts the CAspi32 objects made by the default constructor: going from 0 to 1 loads the
    // library and falling back to 0 unloads it. A failed load is therefore not tried again until
    // the count has returned to 0.
    int users = 0;
    std::string systemName = "WNASPI32.DLL";
    std::string alternativeName = "HATASPI.DLL";
};

// The function-local static is built on first use, so a transport constructed during static
// initialisation still finds the library names filled in.
AspiLibrary& Aspi() {
    static AspiLibrary lib;
    return lib;
}

void LoadAspiLibrary(AspiLibrary& lib) {
    // The alternative is tried only when this load itself fails. The first library's entry points
    // are looked up by ordinal, the alternative's by name.
    if ((lib.module = plat::LoadLibraryA(lib.systemName.c_str())) != nullptr) {
        lib.kind = kAspiKindSystem;
        lib.supportInfo = reinterpret_cast<plat::aspi::GetASPI32SupportInfoProc>(
            plat::GetProcAddress(lib.module, plat::MAKEINTRESOURCEA(plat::aspi::kOrdinalGetSupportInfo)));
        lib.sendCommand = reinterpret_cast<plat::aspi::SendASPI32CommandProc>(
            plat::GetProcAddress(lib.module, plat::MAKEINTRESOURCEA(plat::aspi::kOrdinalSendCommand)));
    } else if ((lib.module = plat::LoadLibraryA(lib.alternativeName.c_str())) != nullptr) {
        lib.kind = kAspiKindAlternative;
        lib.supportInfo = reinterpret_cast<plat::aspi::GetASPI32SupportInfoProc>(
            plat::GetProcAddress(lib.module, "GetASPI32SupportInfo"));
        lib.sendCommand =
            reinterpret_cast<plat::aspi::SendASPI32CommandProc>(plat::GetProcAddress(lib.module, "SendASPI32Command"));
    } else {
        lib.kind = kAspiKindNone;
        return;
    }
    // Both entry points are needed, so a library lacking either is unloaded again. The kind set
    // above stays in place, which is why the constructor checks the module before it takes over
    // the kind.
    if (!lib.supportInfo || !lib.sendCommand) {
        plat::FreeLibrary(lib.module);
        lib.module = nullptr;
        lib.supportInfo = nullptr;
        lib.sendCommand = nullptr;
    }
}

}  // namespace

// ---- CASPI

CASPI::CASPI() = default;

CASPI::~CASPI() { FreeRequestBuffers(); }

// Deletes only the tables, not the memory blocks their slots refer to, so those must be freed
// first, as AllocRequestBuffers does through FreeRequestBuffers. A count of 0 leaves that table
// null and counts as success.
BOOL CASPI::AllocSlots(WORD requests, WORD datas) {
    delete[] requests_;
    delete[] datas_;
    requests_ = nullptr;
    datas_ = nullptr;
    requestCount_ = requests;
    dataCount_ = datas;
    BOOL ok = 1;
    // The nothrow form turns lack of memory into a null pointer and so into a return value. The
    // trailing parentheses give every slot null pointers and handles, which the freeing code
    // relies on.
    if (requests && !(requests_ = new (std::nothrow) RequestSlot[requests]())) {
        requestCount_ = 0;
        ok = 0;
    }
    if (datas && !(datas_ = new (std::nothrow) DataSlot[datas]())) {
        dataCount_ = 0;
        ok = 0;
    }
    if (!ok) lastResult_ = kTransportNoMemory;
    return ok;
}

DWORD CASPI::GetKind() { return kind_; }

void CASPI::SetDataSlot(void* buffer, int slot) {
    if (slot < 0 || slot >= dataCount_ || !datas_) return;
    DataSlot& d = datas_[slot];
    // Freeing also nulls the handle, and a null handle with a buffer set is what marks the slot as
    // lent: later frees skip it and CheckedDataBuffer does not test its length.
    FreeLocked(d.handle);  // a buffer the transport owned is not lost
    d.buffer = static_cast<BYTE*>(buffer);
    d.size = 0;            // a lent buffer's size is the caller's business
}

// The argument is ignored. currentRequest_ starts at 0, and slot 0 is the one that
// AllocRequestBuffers gives a block; other slots have a null block.
CASPI::SRB* CASPI::GetCurrentSrb(int) {
    if (!requests_ || currentRequest_ >= requestCount_) return nullptr;
    return requests_[currentRequest_].block;
}

void CASPI::ReleaseSrb(SRB*) {}

void CASPI::SetTimeout(DWORD ms) { timeout_ = ms; }

// A time-out set beforehand survives StartTimer(0): after SetTimeout(15000) it stays 15000, while
// an unset time-out of 0 becomes 13000.
void CASPI::StartTimer(DWORD ms) {
    timerStart_ = plat::GetTickCount();
    if (ms != 0)
        timeout_ = ms;
    else if (timeout_ == 0)
        timeout_ = kDefaultCommandTimeout;
}

int32_t CASPI::RemainingTime() {
    // The unsigned sum wraps with the tick counter, and the cast then gives a signed distance.
    // With time-out 13000, start 1000 and a tick of 15000 the result is -1000.
    return static_cast<int32_t>(timeout_ + timerStart_ - plat::GetTickCount());
}

void CASPI::Sleep(WORD ms) {
    const DWORD start = plat::GetTickCount();
    // Subtracting before comparing keeps this right when the tick counter wraps: from 0xFFFFFFF0
    // to 0x10 is 32 ms. This version spins on the processor; CAspi32 overrides it with the
    // system's sleep.
    while (plat::GetTickCount() - start < ms) {
    }
}

// With a time-out of 0 this is true at once, so StartTimer has to run before a polling wait.
BOOL CASPI::IsTimedOut() { return plat::GetTickCount() - timerStart_ >= timeout_; }

BOOL CASPI::WaitCompletion(SRB* request) {
    if (!request) request = GetCurrentSrb(0);
    if (!request) {
        lastResult_ = kTransportFailed;
        return 0;
    }
    // The status byte changes outside this thread, so it is loaded atomically; acquire order makes
    // the request's other results visible once the status has left pending. It is tested before
    // the clock, so a request that has finished is never reported as timed out.
    while (__atomic_load_n(&request->SRB_Status, __ATOMIC_ACQUIRE) == plat::aspi::SS_PENDING) {
        if (IsTimedOut()) {
            lastResult_ = kTransportFailed;
            // Zeroing the time-out on both ways out makes it valid for one wait: the next
            // StartTimer(0) falls back to the default unless SetTimeout is called again.
            timeout_ = 0;
            return 0;
        }
        plat::Sleep(1);
    }
    timeout_ = 0;
    return 1;
}

void CASPI::SetReadPhase(WORD phase) { readPhase_ = phase; }

WORD CASPI::GetReadPhase() { return readPhase_; }

BYTE* CASPI::DataBuffer(int slot) const {
    if (slot < 0 || slot >= dataCount_ || !datas_) return nullptr;
    return datas_[slot].buffer;
}

DWORD CASPI::DataSize(int slot) const {
    if (slot < 0 || slot >= dataCount_ || !datas_) return 0;
    return datas_[slot].size;
}

BOOL CASPI::AllocRequestBuffers(WORD requests, WORD datas) {
    FreeRequestBuffers();  // a second Open does not leak the first one's blocks
    sense_ = AllocLocked(kTransportSenseLength, &senseHandle_);
    // AllocSlots succeeds for a request count of 0 but leaves no table, so the extra tests reject
    // that case. A data count of 0 is accepted.
    if (sense_ && AllocSlots(requests, datas) && requests_ && requestCount_ > 0) {
        void* handle = nullptr;
        if (BYTE* block = AllocLocked(kRequestBlockBytes, &handle)) {
            requests_[0].block = reinterpret_cast<SRB*>(block);
            requests_[0].handle = handle;
            // Set only once everything is allocated, so a nonzero sense length means that the
            // buffers are complete.
            senseLength_ = kTransportSenseLength;
            return 1;
        }
    }
    // Works from any partly finished state, because each free tolerates a null handle or table.
    FreeRequestBuffers();
    lastResult_ = kTransportNoMemory;
    return 0;
}

// The blocks go before the tables, since the tables hold the only handles to them. Lent buffers
// have a null handle and are left alone. Everything is nulled, so repeated calls do no harm.
void CASPI::FreeRequestBuffers() {
    if (requests_) {
        for (WORD i = 0; i < requestCount_; ++i) {
            FreeLocked(requests_[i].handle);
            requests_[i].block = nullptr;
        }
    }
    delete[] requests_;
    requests_ = nullptr;
    requestCount_ = 0;
    if (datas_) {
        for (int i = 0; i < dataCount_; ++i) FreeLocked(datas_[i].handle);
    }
    delete[] datas_;
    datas_ = nullptr;
    dataCount_ = 0;
    FreeLocked(senseHandle_);
    sense_ = nullptr;
    senseLength_ = 0;
}

BYTE* CASPI::CheckedDataBuffer(int slot, DWORD length) const {
    BYTE* buffer = DataBuffer(slot);
    if (!buffer) return nullptr;
    const DataSlot& d = datas_[slot];
    // Only buffers the transport allocated have a known size; a lent one has size 0, and testing
    // it would refuse every transfer.
    if (d.handle && length > d.size) return nullptr;
    return buffer;
}

void CASPI::WritePseudoSense(BYTE requestStatus, BYTE targetStatus) {
    // Byte 13 is the highest one written, so at least 14 bytes are needed.
    if (!sense_ || senseLength_ < 14) return;
    std::lock_guard<std::mutex> hold(senseLock_);
    // ReadLastSense later returns these as key 0x80 and a word with the request status low and the
    // target status high: statuses 0x04 and 0x08 read back as 0x0804.
    sense_[2] = 0x80;
    sense_[12] = requestStatus;
    sense_[13] = targetStatus;
}

void CASPI::CopySense(const BYTE* area, DWORD length) {
    if (!sense_) return;
    std::lock_guard<std::mutex> hold(senseLock_);
    // The smaller length keeps the copy inside the sense buffer, whatever size the caller passes.
    std::memcpy(sense_, area, std::min(length, senseLength_));
}

void CASPI::ReadLastSense(BYTE* key, WORD* asc) const {
    *key = 0;
    *asc = 0;
    if (!sense_) return;
    std::lock_guard<std::mutex> hold(senseLock_);
    *key = sense_[2];
    *asc = static_cast<WORD>(sense_[12] | (sense_[13] << 8));
}

// Splits the word the way ReadLastSense joins it: the low byte goes to byte 12 and the high byte
// to byte 13.
void CASPI::WriteLastSense(BYTE key, WORD asc) {
    if (!sense_) return;
    std::lock_guard<std::mutex> hold(senseLock_);
    sense_[2] = key;
    sense_[12] = static_cast<BYTE>(asc);
    sense_[13] = static_cast<BYTE>(asc >> 8);
}

// ---- CAspi32

CAspi32::CAspi32() {
    AspiLibrary& lib = Aspi();
    if (lib.users++ == 0) LoadAspiLibrary(lib);
    ownsLibraryRef_ = true;
    kind_ = lib.module ? lib.kind : kAspiKindNone;
    if (lib.supportInfo) {
        const DWORD info = lib.supportInfo();
        // The second byte of the support information is the status and the lowest the adapter
        // count: 0x0102 means ready with two adapters.
        if (((info >> 8) & 0xFF) == plat::aspi::SS_COMP) {
            lib.adapterCount = static_cast<BYTE>(info & 0xFF);
            lastResult_ = kTransportDone;
        }
    }
}

// ownsLibraryRef_ stays false, so the destructor leaves the user count alone and this class's
// support query, adapter test and execute methods refuse to use a library that other objects may
// have loaded.
CAspi32::CAspi32(NoLibrary) {}

CAspi32::~CAspi32() {
    // Inside a destructor this virtual call resolves to this class's own FreeSrbs, not to an
    // override in a derived transport.
    FreeSrbs();
    if (!ownsLibraryRef_) return;
    AspiLibrary& lib = Aspi();
    if (--lib.users == 0 && lib.module) {
        plat::FreeLibrary(lib.module);
        lib.module = nullptr;
        lib.supportInfo = nullptr;
        lib.sendCommand = nullptr;
        lib.adapterCount = 0;
        lib.kind = kAspiKindNone;
    }
}

void CAspi32::SetLibraryNamesForTest(const char* system, const char* alternative) {
    Aspi().systemName = system ? system : "WNASPI32.DLL";
    Aspi().alternativeName = alternative ? alternative : "HATASPI.DLL";
}

WORD CAspi32::GetSupportInfo() {
    AspiLibrary& lib = Aspi();
    if (!ownsLibraryRef_ || !lib.supportInfo) return 0;
    const DWORD info = lib.supportInfo();
    if (((info >> 8) & 0xFF) == plat::aspi::SS_COMP) lib.adapterCount = static_cast<BYTE>(info & 0xFF);
    return static_cast<WORD>(info & 0xFFFF);
}

BOOL CAspi32::Open(WORD requests, WORD datas) {
    const WORD info = GetSupportInfo();
    if ((info >> 8) != plat::aspi::SS_COMP) {
        lastResult_ = kTransportNotReady;
        return 0;
    }
    Aspi().adapterCount = static_cast<BYTE>(info & 0xFF);
    return AllocRequestBuffers(requests, datas);
}

// The library reference is kept until the destructor runs, so only the buffers have to be
// allocated anew by a later Open.
BOOL CAspi32::FreeSrbs() {
    kind_ = kAspiKindNone;
    FreeRequestBuffers();
    return 1;
}

WORD CAspi32::StubZero() { return 0; }

WORD CAspi32::StubOne() { return 1; }

BOOL CAspi32::HasAdapter() { return ownsLibraryRef_ && Aspi().module && Aspi().adapterCount != 0; }

BOOL CAspi32::AllocData(int slot, DWORD bytes) {
    if (slot < 0 || slot >= dataCount_ || !datas_) {
        lastResult_ = kTransportNoMemory;
        return 0;
    }
    DataSlot& d = datas_[slot];
    // The old buffer goes first, so pointers taken from DataBuffer become invalid even when the
    // new allocation fails, and the slot is then empty. A lent buffer is only forgotten.
    FreeLocked(d.handle);
    d = DataSlot{};
    void* handle = nullptr;
    BYTE* buffer = AllocLocked(bytes, &handle);
    if (!buffer) {
        lastResult_ = kTransportNoMemory;
        return 0;
    }
    d.buffer = buffer;
    d.size = bytes;
    d.handle = handle;
    return 1;
}

// A failed free does not stop the loop. A slot number that matches nothing, or a missing table,
// returns 1.
BOOL CAspi32::FreeData(int slot) {
    if (!datas_) return 1;
    BOOL ok = 1;
    for (int i = 0; i < dataCount_; ++i) {
        if (slot != -1 && slot != i) continue;
        if (!FreeLocked(datas_[i].handle)) ok = 0;
        datas_[i] = DataSlot{};
    }
    return ok;
}

void CAspi32::Sleep(WORD ms) { plat::Sleep(ms); }

BOOL CAspi32::WaitCompletion(SRB* request) {
    AspiLibrary& lib = Aspi();
    if (!request) request = GetCurrentSrb(0);
    if (!request) return 0;
    // A request that completed before the wait counts as signalled: the
    // outcome of an earlier request's time-out must not fail this one.
    if (__atomic_load_n(&request->SRB_Status, __ATOMIC_ACQUIRE) == plat::aspi::SS_PENDING)
        lib.lastWait = plat::WaitForSingleObject(lib.event, timeout_);
    else
        lib.lastWait = plat::WAIT_OBJECT_0;
    if (lib.lastWait == plat::WAIT_OBJECT_0) {
        // The event resets itself when a wait consumes it, but a request found complete without
        // waiting may have left it signalled.
        plat::ResetEvent(lib.event);
        return 1;
    }
    // Only a time-out is reported as 0; for other results ExecScsi judges by the request's status
    // byte. Unlike the polling version, this one leaves timeout_ unchanged.
    return lib.lastWait == plat::WAIT_TIMEOUT ? 0 : 1;
}

WORD CAspi32::ExecScsi(const void* templ, int dataSlot, DWORD transferLength, int* done) {
    if (done) *done = 0;
    SRB* block = GetCurrentSrb(0);
    if (!block || !sense_) {
        lastResult_ = kTransportFailed;
        return 0;
    }
    // Without a template the block is used as the caller filled it through GetCurrentSrb. The copy
    // has to precede the field assignments below, which would otherwise be overwritten.
    if (templ) std::memcpy(block, templ, plat::aspi::kExecRequestBytes);
    // The data must fit the slot: a request never reaches past a buffer.
    BYTE* buffer = CheckedDataBuffer(dataSlot, transferLength);
    if (transferLength > 0 && !buffer) {
        lastResult_ = kTransportFailed;
        return 0;
    }
    AspiLibrary& lib = Aspi();
    plat::HANDLE event = plat::CreateEvent(nullptr, 0, 0, nullptr);
    if (!event) {
        lastResult_ = kTransportNoMemory;
        return 0;
    }
    block->SRB_Flags |= plat::aspi::SRB_EVENT_NOTIFY;
    block->SRB_BufLen = transferLength;
    block->SRB_Cmd = plat::aspi::SC_EXEC_SCSI_CMD;
    block->SRB_SenseLen = static_cast<BYTE>(senseLength_);
    block->SRB_PostProc = event;
    block->SRB_BufPointer = buffer;
    if (!ownsLibraryRef_ || !lib.sendCommand) {
        plat::CloseHandle(event);
        lastResult_ = kTransportFailed;
        return 0;
    }
    // Published before the request is sent, because WaitCompletion takes the event from the shared
    // record and not as an argument.
    lib.event = event;
    lib.sendCommand(block);
    StartTimer(0);
    const BOOL waited = WaitCompletion(block);
    plat::CloseHandle(event);
    lib.event = nullptr;
    if (!waited) {
        lastResult_ = kTransportFailed;
        return 0;
    }
    const BYTE status = __atomic_load_n(&block->SRB_Status, __ATOMIC_ACQUIRE);
    TraceRequestDone(block, status);
    if (status == plat::aspi::SS_COMP) {
        lastResult_ = kTransportDone;
        if (done) *done = 1;
        return 1;
    }
    // Copied before the host and target statuses are examined, because each branch below either
    // keeps this sense data or overwrites parts of it.
    CopySense(block->SenseArea, senseLength_);
    if (block->SRB_HaStat != 0) {
        lastResult_ = kTransportFailed;
        BYTE key = 0;
        WORD asc = 0;
        ReadLastSense(&key, &asc);
        // A host adapter error replaces only the key byte and keeps the word that came with the
        // copied sense.
        WriteLastSense(block->SRB_HaStat, asc);
        return 0;
    }
    switch (block->SRB_TargStat) {
    case plat::aspi::STATUS_CHKCOND:
        lastResult_ = kTransportCheckCondition;
        // Returns 1 while *done stays 0; that pair tells the caller to look at the sense buffer.
        return 1;
    case plat::aspi::STATUS_BUSY:
        lastResult_ = kTransportBusy;
        break;
    case plat::aspi::STATUS_RESCONF:
        lastResult_ = kTransportReserved;
        break;
    default:  // status 0 and any status the table does not name
        lastResult_ = kTransportFailed;
        break;
    }
    WritePseudoSense(status, block->SRB_TargStat);
    return 0;
}

WORD CAspi32::ExecSrb(const void* request) {
    SRB* block = GetCurrentSrb(0);
    AspiLibrary& lib = Aspi();
    if (!block || !ownsLibraryRef_ || !lib.sendCommand) {
        lastResult_ = kTransportFailed;
        return 0;
    }
    if (request) std::memcpy(block, request, plat::aspi::kOtherRequestBytes);
    lib.sendCommand(block);
    SetTimeout(15000);
    StartTimer(0);
    // The qualified name bypasses the event-based override. The polling version also zeroes the
    // time-out, so the 15000 set above does not carry over to the next command.
    const BOOL completed = CASPI::WaitCompletion(block);  // no event on such a request: poll
    const BYTE status = __atomic_load_n(&block->SRB_Status, __ATOMIC_ACQUIRE);
    // The command is traced before its status, since EvtTraceCommand clears the event text and
    // selects the record that TraceRequestDone adds to.
    FileTraceCommand(&g_FileTrace, block);
    EvtTraceCommand(&g_EvtTrace, block);
    TraceRequestDone(block, status);
    if (completed && status == plat::aspi::SS_COMP) {
        lastResult_ = kTransportDone;
        return 1;
    }
    lastResult_ = kTransportFailed;
    return 0;
}
