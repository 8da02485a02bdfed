// The WIA transport: the still-image transport with every call into the
// still-image service made on one worker thread that the transport owns.
// Callers store a request in the request record, wake the worker and wait
// for its result; SCSI commands travel as WIA escapes (kind 0x80000002) with
// their data inside the escape's in- and out-data.
#pragma once

#include "modelsupport/tamorcap/transport/Sti.h"
#include "platform/kernel/Sync.h"

class CWiaWrap : public CSti {
public:
    // Request types of the worker.
    enum RequestType : int {
        kReqStart = 0, kReqStop = 1, kReqCreateInstance = 2, kReqOpenDevice = 3, kReqCloseDevice = 4,
        kReqReleaseInstance = 5, kReqLock = 6, kReqUnlock = 7, kReqDeviceList = 8, kReqFetchLastError = 9,
        kReqGetStatus = 10, kReqSubscribe = 11, kReqUnsubscribe = 12, kReqErrorLog = 13, kReqLaunchInfo = 14,
        kReqDeviceInfo = 15, kReqScsiEscape = 16, kReqEscape1 = 17, kReqEscape5 = 18, kReqEscape4 = 19,
        kReqEscape6 = 20, kReqEscape7 = 21, kReqEscape8 = 22, kReqEscape9 = 23,
    };

    // The request record shared by a caller and the worker.
    struct Request {
        plat::HANDLE requestEvent = nullptr;
        plat::HANDLE doneEvent = nullptr;
        int type = kReqStart;
        int kind = 0;
        const char* name = nullptr;
        DWORD value1 = 0;
        DWORD value2 = 0;
        int flag = 0;
        WORD word = 0;
        void* ptr1 = nullptr;
        void* ptr2 = nullptr;
        void* ptr3 = nullptr;
        SRB* srb = nullptr;
        HRESULT resultA = 0;                              // types 2-8
        BOOL resultB = 0;                                 // types 9-14, 16-23
        plat::STI_DEVICE_INFORMATIONW* resultC = nullptr;  // type 15
    };

    CWiaWrap();
    ~CWiaWrap() override;

    // Creates the events, starts the worker and runs the start request;
    // 0 when an event or the thread cannot be had.
    BOOL StartWorker();
    // Ends the worker (bounded) and closes its events.
    void StopWorker();

    // 24-30, 33-41, 43-48: run on the worker.
    HRESULT CreateStiInstance(int connectionKind) override;
    HRESULT OpenDevice(const char* internalName) override;
    HRESULT CloseDevice() override;
    HRESULT ReleaseStiInstance() override;
    HRESULT LockDevice(DWORD timeoutMs) override;
    HRESULT UnlockDevice() override;
    HRESULT GetDeviceList() override;
    void FetchLastError() override;
    BOOL GetStatus(plat::STI_DEVICE_STATUS* status) override;
    BOOL Subscribe(plat::STISUBSCRIBE* subscribe) override;
    BOOL Unsubscribe() override;
    BOOL WriteErrorLog(DWORD severity, const char* text) override;
    BOOL GetLaunchInformation(WCHAR* deviceName, DWORD* eventCode, WCHAR* eventName) override;
    plat::STI_DEVICE_INFORMATIONW* GetDeviceInfo(const char* internalName) override;
    HRESULT EscapeScsi(SRB* request) override;
    HRESULT QueryEscape1(void* out4) override;
    BOOL SendEscape5(int flag) override;
    BOOL SendEscape4(DWORD first, DWORD second) override;
    BOOL SendEscape6(DWORD value) override;
    BOOL SendEscape7(int flag) override;
    BOOL SendEscape8(DWORD value) override;
    BOOL QueryEscape9(DWORD* first, DWORD* second) override;

    // 56: the worker-side SCSI escape.
    virtual HRESULT WiaEscapeScsi(SRB* request);
    // 57-62: the request protocol.
    virtual BOOL PostRequest(Request* r);
    virtual BOOL SignalRequest(Request* r);
    virtual BOOL WaitDone(Request* r);
    virtual BOOL WaitRequest(Request* r);
    virtual BOOL DispatchRequest(Request* r);
    virtual BOOL SignalDone(Request* r);

    bool WorkerRunning() const { return thread_ != nullptr; }
    // The thread id of the worker (0 when none): tests check which thread
    // made the still-image calls.
    DWORD WorkerThreadId() const { return workerThreadId_; }

private:
    static DWORD WorkerMain(void* self);
    // Stores a request under the lock and returns once the worker ran it.
    Request& Run(int type);

    plat::CRITICAL_SECTION lock_{};
    plat::HANDLE thread_ = nullptr;
    DWORD workerThreadId_ = 0;
    volatile bool running_ = false;
    Request req_;
};
