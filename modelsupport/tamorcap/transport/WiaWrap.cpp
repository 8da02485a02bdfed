// The WIA transport: a worker thread makes every still-image call; SCSI
// commands travel as WIA escapes through two process-wide transfer buffers.
#include "modelsupport/tamorcap/transport/WiaWrap.h"

#include "modelsupport/tamorcap/transport/CommandTrace.h"
#include "platform/base/Errors.h"
#include "platform/base/Time.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/Wait.h"
#include "platform/sti/Sti.h"
#include "platform/wia/Wia.h"

#include <cstring>

using plat::E_FAIL;

namespace {

// Process-wide transfer buffers: header and data in, result block and data out.
BYTE g_wiaIn[sizeof(plat::WiaScsiRequest) + plat::wia::kMaxDataToDevice];
// Sized for the largest reply WiaEscapeScsi asks for; it refuses longer transfers before either
// buffer is touched.
BYTE g_wiaOut[sizeof(plat::StiEscapeResult) + plat::wia::kMaxDataFromDevice];

// Bound of a caller's wait for the worker: longer than any command time-out.
constexpr DWORD kWorkerAnswerBoundMs = 600000;
// The worker looks at its running mark this often while idle.
constexpr DWORD kWorkerIdlePollMs = 1000;

}  // namespace

CWiaWrap::CWiaWrap() { plat::InitializeCriticalSection(&lock_); }

// The order matters. The worker first closes the device and releases the instance it created, then
// it is stopped, and the lock goes last because the earlier steps take it. This has to happen in
// this destructor: once the base destructor runs, virtual calls no longer reach the versions that
// go through the worker.
CWiaWrap::~CWiaWrap() {
    FreeSrbs();
    if (thread_) {
        CloseDevice();
        ReleaseStiInstance();
    }
    StopWorker();
    // Anything the worker did not get to is let go on this thread.
    CSti::CloseDevice();
    CSti::ReleaseStiInstance();
    plat::DeleteCriticalSection(&lock_);
}

// Runs on the worker thread. Each pass waits up to a second for a request; on a time-out it checks
// running_, so the thread also ends if the mark is cleared without a stop request reaching it.
DWORD CWiaWrap::WorkerMain(void* self) {
    auto* w = static_cast<CWiaWrap*>(self);
    w->running_ = true;
    for (;;) {
        if (w->WaitRequest(&w->req_)) {
            const BOOL more = w->DispatchRequest(&w->req_);
            // Signalled before leaving, for the stop request too. StopWorker would otherwise see
            // the wait end through the thread handle, take the post as failed and skip its wait
            // for the thread.
            w->SignalDone(&w->req_);
            if (!more) break;
        } else if (!w->running_) {
            break;
        }
    }
    return 0;
}

// A second call while a worker exists changes nothing and answers 1.
BOOL CWiaWrap::StartWorker() {
    if (thread_) return 1;
    // Both events reset themselves when a wait succeeds, so one signal releases one wait and a
    // request is not run twice.
    req_.requestEvent = plat::CreateEvent(nullptr, 0, 0, nullptr);
    req_.doneEvent = plat::CreateEvent(nullptr, 0, 0, nullptr);
    if (!req_.requestEvent || !req_.doneEvent) {
        if (req_.requestEvent) plat::CloseHandle(req_.requestEvent);
        if (req_.doneEvent) plat::CloseHandle(req_.doneEvent);
        req_.requestEvent = req_.doneEvent = nullptr;
        return 0;
    }
    // The events must exist by now, since the new thread waits on them at once. If the thread
    // cannot be created they stay open until StopWorker closes them.
    thread_ = plat::CreateThread(nullptr, 0, &CWiaWrap::WorkerMain, this, 0, &workerThreadId_);
    if (!thread_) {
        workerThreadId_ = 0;
        return 0;
    }
    plat::CriticalSectionLock guard(lock_);
    // Returning from the start request shows that the worker has reached its loop and answers.
    Run(kReqStart);
    return 1;
}

// Can be called again or without a started worker, because each handle is tested and then cleared.
// AttachTransport relies on this: after a failed start it calls StopWorker and then deletes the
// object, whose destructor calls it once more.
void CWiaWrap::StopWorker() {
    if (thread_ && req_.requestEvent && req_.doneEvent) {
        DWORD code = 0;
        // A worker that has already ended gets no request, as nobody would answer it.
        const bool alive = plat::GetExitCodeThread(thread_, &code) && code == plat::STILL_ACTIVE;
        bool posted = false;
        if (alive) {
            plat::CriticalSectionLock guard(lock_);
            req_.type = kReqStop;
            posted = PostRequest(&req_);
        }
        if (posted) {
            // At most 30 waits of one second each. The wait returns early when the thread ends,
            // and the changed exit code then leaves the loop.
            for (int i = 0; i < 30; ++i) {
                plat::WaitForSingleObject(thread_, 1000);
                if (!plat::GetExitCodeThread(thread_, &code) || code != plat::STILL_ACTIVE) break;
            }
        }
    }
    running_ = false;
    if (thread_) plat::CloseHandle(thread_);
    thread_ = nullptr;
    workerThreadId_ = 0;
    if (req_.requestEvent) plat::CloseHandle(req_.requestEvent);
    if (req_.doneEvent) plat::CloseHandle(req_.doneEvent);
    req_.requestEvent = req_.doneEvent = nullptr;
}

// The caller must hold lock_ and have stored the arguments in req_ already, since the signal hands
// the whole record to the worker. The lock has to be kept until the result has been read from the
// returned record.
CWiaWrap::Request& CWiaWrap::Run(int type) {
    req_.type = type;
    PostRequest(&req_);
    return req_;
}

BOOL CWiaWrap::PostRequest(Request* r) {
    if (!SignalRequest(r)) return 0;
    return WaitDone(r);
}

BOOL CWiaWrap::SignalRequest(Request* r) {
    if (!r->requestEvent) {
        plat::Sleep(100);
        return 1;
    }
    plat::SetEvent(r->requestEvent);
    return 1;
}

BOOL CWiaWrap::WaitDone(Request* r) {
    if (!r->doneEvent) {
        plat::Sleep(100);
        return 1;
    }
    // The worker's end also ends the wait, so a dead worker blocks nobody.
    plat::HANDLE handles[2] = {r->doneEvent, thread_};
    // Only the done event, at index 0, counts as an answer. The end of the thread, at index 1, and
    // the ten-minute bound both give 0. If both handles are signalled the lower index wins, so an
    // answer given just before the thread ended is still seen.
    const DWORD w = plat::WaitForMultipleObjects(thread_ ? 2 : 1, handles, 0, kWorkerAnswerBoundMs);
    return w == plat::WAIT_OBJECT_0 ? 1 : 0;
}

BOOL CWiaWrap::WaitRequest(Request* r) {
    if (!r->requestEvent) {
        plat::Sleep(100);
        r->type = kReqStart;
        return 0;
    }
    // A time-out gives 0, which sends WorkerMain to its check of running_.
    return plat::WaitForSingleObject(r->requestEvent, kWorkerIdlePollMs) == plat::WAIT_OBJECT_0;
}

BOOL CWiaWrap::SignalDone(Request* r) {
    if (!r->doneEvent) {
        plat::Sleep(100);
        return 1;
    }
    plat::SetEvent(r->doneEvent);
    return 1;
}

// Runs on the worker and returns 0 for the stop request alone. The CSti:: prefix is essential: a
// plain call would reach the override, which waits for lock_, held by the very caller that is
// waiting for this worker.
BOOL CWiaWrap::DispatchRequest(Request* r) {
    switch (r->type) {
    case kReqStart: r->resultA = 0; break;
    case kReqStop:
        r->resultA = 0;
        running_ = false;
        return 0;
    case kReqCreateInstance: r->resultA = CSti::CreateStiInstance(r->kind); break;
    case kReqOpenDevice: r->resultA = CSti::OpenDevice(r->name); break;
    case kReqCloseDevice: r->resultA = CSti::CloseDevice(); break;
    case kReqReleaseInstance: r->resultA = CSti::ReleaseStiInstance(); break;
    case kReqLock: r->resultA = CSti::LockDevice(r->value1); break;
    case kReqUnlock: r->resultA = CSti::UnlockDevice(); break;
    case kReqDeviceList: r->resultA = CSti::GetDeviceList(); break;
    case kReqFetchLastError:
        CSti::FetchLastError();
        // The base call returns nothing, so 1 is stored as the result.
        r->resultB = 1;
        break;
    case kReqGetStatus: r->resultB = CSti::GetStatus(static_cast<plat::STI_DEVICE_STATUS*>(r->ptr1)); break;
    case kReqSubscribe: r->resultB = CSti::Subscribe(static_cast<plat::STISUBSCRIBE*>(r->ptr1)); break;
    case kReqUnsubscribe: r->resultB = CSti::Unsubscribe(); break;
    case kReqErrorLog: r->resultB = CSti::WriteErrorLog(r->value1, r->name); break;
    case kReqLaunchInfo:
        r->resultB = CSti::GetLaunchInformation(static_cast<WCHAR*>(r->ptr1), static_cast<DWORD*>(r->ptr2),
                                                static_cast<WCHAR*>(r->ptr3));
        break;
    case kReqDeviceInfo: r->resultC = CSti::GetDeviceInfo(r->name); break;
    // resultB carries an HRESULT here, which EscapeScsi returns as one. Zero therefore means
    // success, the reverse of the BOOL requests that share the field.
    case kReqScsiEscape: r->resultB = WiaEscapeScsi(r->srb); break;
    case kReqEscape1: r->resultB = CSti::QueryEscape1(r->ptr1); break;
    case kReqEscape5: r->resultB = CSti::SendEscape5(r->flag); break;
    case kReqEscape4: r->resultB = CSti::SendEscape4(r->value1, r->value2); break;
    case kReqEscape6: r->resultB = CSti::SendEscape6(r->value1); break;
    case kReqEscape7: r->resultB = CSti::SendEscape7(r->flag); break;
    case kReqEscape8: r->resultB = CSti::SendEscape8(r->value1); break;
    case kReqEscape9:
        r->resultB = CSti::QueryEscape9(static_cast<DWORD*>(r->ptr1), static_cast<DWORD*>(r->ptr2));
        break;
    default: break;
    }
    return 1;
}

// ---- Public request operations

HRESULT CWiaWrap::CreateStiInstance(int connectionKind) {
    // This pattern is the same in the operations that follow: the lock is held from storing the
    // arguments until the result has been copied out, so requests from several threads run one
    // after another and cannot mix their fields.
    plat::CriticalSectionLock guard(lock_);
    req_.kind = connectionKind;
    return Run(kReqCreateInstance).resultA;
}

HRESULT CWiaWrap::OpenDevice(const char* internalName) {
    plat::CriticalSectionLock guard(lock_);
    // Only the pointer is stored. The text stays valid for the worker because the caller is
    // blocked in Run meanwhile.
    req_.name = internalName;
    return Run(kReqOpenDevice).resultA;
}

HRESULT CWiaWrap::CloseDevice() {
    plat::CriticalSectionLock guard(lock_);
    return Run(kReqCloseDevice).resultA;
}

HRESULT CWiaWrap::ReleaseStiInstance() {
    plat::CriticalSectionLock guard(lock_);
    return Run(kReqReleaseInstance).resultA;
}

HRESULT CWiaWrap::LockDevice(DWORD timeoutMs) {
    plat::CriticalSectionLock guard(lock_);
    // value1 is shared by several requests: a time-out here, a severity for the error log, a plain
    // value for the escapes. Each operation must set it anew.
    req_.value1 = timeoutMs;
    return Run(kReqLock).resultA;
}

HRESULT CWiaWrap::UnlockDevice() {
    plat::CriticalSectionLock guard(lock_);
    return Run(kReqUnlock).resultA;
}

HRESULT CWiaWrap::GetDeviceList() {
    plat::CriticalSectionLock guard(lock_);
    return Run(kReqDeviceList).resultA;
}

void CWiaWrap::FetchLastError() {
    plat::CriticalSectionLock guard(lock_);
    Run(kReqFetchLastError);
}

BOOL CWiaWrap::GetStatus(plat::STI_DEVICE_STATUS* status) {
    plat::CriticalSectionLock guard(lock_);
    // The worker writes straight into the caller's structure through this pointer.
    req_.ptr1 = status;
    return Run(kReqGetStatus).resultB;
}

BOOL CWiaWrap::Subscribe(plat::STISUBSCRIBE* subscribe) {
    plat::CriticalSectionLock guard(lock_);
    req_.ptr1 = subscribe;
    return Run(kReqSubscribe).resultB;
}

BOOL CWiaWrap::Unsubscribe() {
    plat::CriticalSectionLock guard(lock_);
    return Run(kReqUnsubscribe).resultB;
}

BOOL CWiaWrap::WriteErrorLog(DWORD severity, const char* text) {
    plat::CriticalSectionLock guard(lock_);
    req_.value1 = severity;
    req_.name = text;
    return Run(kReqErrorLog).resultB;
}

BOOL CWiaWrap::GetLaunchInformation(WCHAR* deviceName, DWORD* eventCode, WCHAR* eventName) {
    plat::CriticalSectionLock guard(lock_);
    // The order of the three pointers must match the casts in the kReqLaunchInfo case, because
    // void* hides a mix-up from the compiler.
    req_.ptr1 = deviceName;
    req_.ptr2 = eventCode;
    req_.ptr3 = eventName;
    return Run(kReqLaunchInfo).resultB;
}

plat::STI_DEVICE_INFORMATIONW* CWiaWrap::GetDeviceInfo(const char* internalName) {
    plat::CriticalSectionLock guard(lock_);
    req_.name = internalName;
    return Run(kReqDeviceInfo).resultC;
}

HRESULT CWiaWrap::EscapeScsi(SRB* request) {
    plat::CriticalSectionLock guard(lock_);
    // The worker fills in the data buffer, status and sense bytes of this block before the call
    // returns.
    req_.srb = request;
    return Run(kReqScsiEscape).resultB;
}

HRESULT CWiaWrap::QueryEscape1(void* out4) {
    plat::CriticalSectionLock guard(lock_);
    req_.ptr1 = out4;
    return Run(kReqEscape1).resultB;
}

BOOL CWiaWrap::SendEscape5(int flag) {
    plat::CriticalSectionLock guard(lock_);
    req_.flag = flag;
    return Run(kReqEscape5).resultB;
}

BOOL CWiaWrap::SendEscape4(DWORD first, DWORD second) {
    plat::CriticalSectionLock guard(lock_);
    req_.value1 = first;
    req_.value2 = second;
    return Run(kReqEscape4).resultB;
}

BOOL CWiaWrap::SendEscape6(DWORD value) {
    plat::CriticalSectionLock guard(lock_);
    req_.value1 = value;
    return Run(kReqEscape6).resultB;
}

BOOL CWiaWrap::SendEscape7(int flag) {
    plat::CriticalSectionLock guard(lock_);
    req_.flag = flag;
    return Run(kReqEscape7).resultB;
}

BOOL CWiaWrap::SendEscape8(DWORD value) {
    plat::CriticalSectionLock guard(lock_);
    req_.value1 = value;
    return Run(kReqEscape8).resultB;
}

BOOL CWiaWrap::QueryEscape9(DWORD* first, DWORD* second) {
    plat::CriticalSectionLock guard(lock_);
    req_.ptr1 = first;
    req_.ptr2 = second;
    return Run(kReqEscape9).resultB;
}

// ---- The worker-side SCSI escape

HRESULT CWiaWrap::WiaEscapeScsi(SRB* request) {
    if (!device_ || !request) {
        lastResult_ = kTransportFailed;
        return E_FAIL;
    }
    const BYTE op = request->CDBByte[0];
    const DWORD length = request->SRB_BufLen;
    DWORD code = plat::kWiaEscapeNone;
    // Data-in wins if both direction flags are set. An empty data-out request becomes a plain
    // command, except for operation code 0x1D, which keeps the data-out code even with length 0.
    if (request->SRB_Flags & plat::aspi::SRB_DIR_IN)
        code = plat::kWiaEscapeDataIn;
    else if ((request->SRB_Flags & plat::aspi::SRB_DIR_OUT) && !(length == 0 && op != 0x1D))
        code = plat::kWiaEscapeDataOut;
    // The command length also bounds the copy into the header below, so 1 to 10 bytes are
    // accepted. A length without a buffer is refused before anything is copied.
    if (request->SRB_CDBLen == 0 || request->SRB_CDBLen > 10 || (length && !request->SRB_BufPointer)) {
        lastResult_ = kTransportFailed;
        return E_FAIL;
    }

    // Only the direction in use adds data to its side. A 36-byte data-in request sends just the
    // header and asks for the result block plus 36 bytes.
    const DWORD inLength = sizeof(plat::WiaScsiRequest) + (code == plat::kWiaEscapeDataOut ? length : 0);
    const DWORD outLength = sizeof(plat::StiEscapeResult) + (code == plat::kWiaEscapeDataIn ? length : 0);
    if (inLength > plat::wia::kEscapeTransferWarnBytes) TransportDebugText("Too large xfer data(in)\n");
    if (outLength > plat::wia::kEscapeTransferWarnBytes) TransportDebugText("Too large xfer data(out)\n");
    // Tests the length itself, not the sums above, so a huge length whose sum wrapped around in 32
    // bits is still refused.
    if ((code == plat::kWiaEscapeDataOut && length > plat::wia::kMaxDataToDevice) ||
        (code == plat::kWiaEscapeDataIn && length > plat::wia::kMaxDataFromDevice)) {
        lastResult_ = kTransportFailed;
        return E_FAIL;
    }

    plat::WiaScsiRequest head{};
    head.size = sizeof head;
    head.kind = plat::kWiaEscapeKindScsi;
    head.cdbLength = request->SRB_CDBLen;
    std::memcpy(head.dataLength, &length, 4);
    std::memcpy(head.cdb, request->CDBByte, head.cdbLength);
    std::memcpy(g_wiaIn, &head, sizeof head);
    if (code == plat::kWiaEscapeDataOut && length) std::memcpy(g_wiaIn + sizeof head, request->SRB_BufPointer, length);
    // Only the result block is cleared. Data bytes behind it may be left from an earlier command,
    // so the code below copies no more than the reported count.
    std::memset(g_wiaOut, 0, sizeof(plat::StiEscapeResult));

    lastEscapeCode_ = code;
    lastEscapeIn_ = inLength;
    lastEscapeOut_ = outLength;
    DWORD actual = 0;
    const HRESULT hr = device_->Escape(code, g_wiaIn, inLength, g_wiaOut, outLength, &actual);
    // The driver's HRESULT is passed on and the request block stays untouched.
    if (plat::FAILED(hr)) return hr;
    // A reply shorter than its result block, or with more data than was
    // asked for, is malformed: nothing of it is used.
    if (actual < sizeof(plat::StiEscapeResult) || actual > outLength) {
        lastResult_ = kTransportFailed;
        return E_FAIL;
    }
    if (code == plat::kWiaEscapeDataIn) {
        // The check above keeps this from wrapping below zero and from exceeding length. If 96
        // bytes were asked for and 36 arrived, 36 are copied and the other 60 are zeroed, so the
        // caller sees no old buffer contents.
        const DWORD got = actual - sizeof(plat::StiEscapeResult);
        if (got) std::memcpy(request->SRB_BufPointer, g_wiaOut + sizeof(plat::StiEscapeResult), got);
        if (got < length) std::memset(request->SRB_BufPointer + got, 0, length - got);
    }
    plat::StiEscapeResult result;
    std::memcpy(&result, g_wiaOut, sizeof result);
    // The returned HRESULT covers only the escape. Whether the SCSI command itself succeeded is
    // told by this status, so callers must check both.
    request->SRB_Status = result.requestStatus;
    // Only these ten sense bytes are taken over; bytes 8 to 11 keep what the request block held
    // before.
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 12, 13}) request->SenseArea[i] = result.sense[i];
    return hr;
}
