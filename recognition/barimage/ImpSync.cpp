#include "recognition/barimage/ImpSync.h"

#include "platform/kernel/Handle.h"
#include "platform/kernel/Wait.h"

ImpSyncObject::~ImpSyncObject() {
    if (handle_ != nullptr) plat::CloseHandle(handle_);
}

int ImpSyncObject::Wait(long milliseconds) {
    if (handle_ == nullptr) return 0;
    return plat::WaitForSingleObject(handle_, static_cast<plat::DWORD>(milliseconds)) == plat::WAIT_OBJECT_0 ? 1 : 0;
}

ImpCriticalSection::ImpCriticalSection() { plat::InitializeCriticalSection(&cs_); }
ImpCriticalSection::~ImpCriticalSection() { plat::DeleteCriticalSection(&cs_); }
void ImpCriticalSection::Lock() { plat::EnterCriticalSection(&cs_); }
void ImpCriticalSection::Unlock() { plat::LeaveCriticalSection(&cs_); }
