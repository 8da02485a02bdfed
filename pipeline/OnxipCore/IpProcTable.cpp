// The pipeline's runner table: one runner object per worker thread in 16
// slots under the runner lock, and the core services WriteToIpProc and
// ReadFromIpProc that reach the calling thread's runner.
#include "pipeline/OnxipCore/IpProc.h"
#include "pipeline/OnxipCore/Pipeline.h"
#include "pipeline/include/OnxLog.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Thread.h"

#include <new>

namespace onxip::core {

namespace {

// The low 32 bits of an object's address, as the log lines show it.
uint32_t Word(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

}  // namespace

int32_t Pipeline::GetIpProc(IpProcOnxa** proc) {
    static const char* const fn = "Pipeline::GetIpProc";
    *proc = nullptr;
    const uint32_t threadId = plat::GetCurrentThreadId();
    plat::CriticalSectionLock lock(runnerLock);
    int freeSlot = -1;
    for (int i = 0; i < kIpProcSlots; ++i) {
        if (ipProcs[i].proc && ipProcs[i].threadId == threadId) {
            *proc = ipProcs[i].proc;
            return ONXIP_OK;
        }
        if (!ipProcs[i].proc && freeSlot < 0) freeSlot = i;
    }
    if (freeSlot < 0) {
        OnxLog(ONXLOG_ERROR, "%s Too-many-threads", fn);
        return ONXIP_ERR_WAIT;
    }
    IpProcOnxa* made = new (std::nothrow) IpProcOnxa(threadId);
    if (!made) {
        OnxLog(ONXLOG_ERROR, "%s no-memory", fn);
        return ONXIP_ERR_NO_MEMORY;
    }
    ipProcs[freeSlot].proc = made;
    ipProcs[freeSlot].threadId = threadId;
    OnxLog(ONXLOG_TRACE, "%s idx=%d ip-proc=0x%08X thread-id=0x%08X", fn, freeSlot, Word(made), threadId);
    *proc = made;
    return ONXIP_OK;
}

void Pipeline::KillIpProc() {
    const uint32_t threadId = plat::GetCurrentThreadId();
    IpProcOnxa* proc = nullptr;
    int index = -1;
    {
        plat::CriticalSectionLock lock(runnerLock);
        for (int i = 0; i < kIpProcSlots && !proc; ++i) {
            if (ipProcs[i].proc && ipProcs[i].threadId == threadId) {
                proc = ipProcs[i].proc;
                index = i;
                ipProcs[i] = IpProcSlot{};
            }
        }
    }
    if (!proc) return;
    OnxLog(ONXLOG_TRACE, "Pipeline::KillIpProc idx=%d ip-proc=0x%08X thread-id=0x%08X", index, Word(proc), threadId);
    delete proc;
}

void Pipeline::KillAllIpProc() {
    for (int i = 0; i < kIpProcSlots; ++i) {
        IpProcSlot slot;
        {
            plat::CriticalSectionLock lock(runnerLock);
            slot = ipProcs[i];
            ipProcs[i] = IpProcSlot{};
        }
        if (!slot.proc) continue;
        OnxLog(ONXLOG_ERROR, "Pipeline::KillAllIpProc idx=%d ip-proc=0x%08X thread-id=0x%08X", i, Word(slot.proc),
               slot.threadId);
        delete slot.proc;
    }
}

int32_t WriteToIpProc(Pipeline* pipeline, void* packet, uint32_t size) {
    IpProcOnxa* proc = nullptr;
    const int32_t rc = pipeline->GetIpProc(&proc);
    if (rc != ONXIP_OK) return rc;
    return proc->Write(packet, size);
}

int32_t ReadFromIpProc(Pipeline* pipeline, void* buffer, uint32_t size) {
    IpProcOnxa* proc = nullptr;
    const int32_t rc = pipeline->GetIpProc(&proc);
    if (rc != ONXIP_OK) return rc;
    return proc->Read(size, buffer);
}

}  // namespace onxip::core
