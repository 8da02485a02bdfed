// The transport interface of the support library: every device command
// travels as one SCSI request block (ASPI for Win32 layout) through a
// transport object. CASPI owns the request and data slots, the sense buffer,
// the command timer and the result kind of the last operation; CAspi32 runs
// requests through an ASPI library loaded at run time. The still-image
// transports (CSti, CWiaWrap) derive from CAspi32.
//
// Operations return 1 for success and 0 for failure; the reason is the last
// result kind (TransportResult) and the sense buffer.
#pragma once

#include "platform/aspi/Aspi.h"
#include "platform/base/Types.h"

#include <mutex>

// Result kinds of the last transport operation.
enum TransportResult : DWORD {
    kTransportDone = 0,          // completed with status done, or the operation succeeded
    kTransportNotReady = 1,      // the ASPI layer did not report ready when opened
    kTransportNoMemory = 2,      // memory, an event or a request block could not be had
    kTransportCheckCondition = 3,  // the sense buffer holds the device's sense data
    kTransportBusy = 4,          // target busy: the command layer retries
    kTransportReserved = 5,      // reservation conflict
    kTransportFailed = 6,        // any other failure
};

// Which ASPI library a CAspi32 loaded (the transport's kind).
inline constexpr DWORD kAspiKindNone = 0;
inline constexpr DWORD kAspiKindSystem = 3;       // "WNASPI32.DLL"
inline constexpr DWORD kAspiKindAlternative = 4;  // "HATASPI.DLL"

// Sizes of the sense buffer and of the request block of slot 0.
inline constexpr DWORD kTransportSenseLength = 18;
inline constexpr size_t kRequestBlockBytes = plat::aspi::kExecRequestBytes + 18;
// Time-out of a command when none was ever set.
inline constexpr DWORD kDefaultCommandTimeout = 13000;

// Data slots as the scanner object sizes them.
inline constexpr int kDataSlotReply = 0;       // 0x8000 bytes: replies and parameter data
inline constexpr int kDataSlotImage1 = 1;      // image data
inline constexpr int kDataSlotImage2 = 2;      // image data
inline constexpr int kDataSlotLent = 3;        // a caller's buffer lent with SetDataSlot

// The abstract transport. Virtual operations are declared in slot order.
class CASPI {
public:
    using SRB = plat::aspi::SRB_ExecSCSICmd;

    // One request slot: the locked request block and its memory handle.
    struct RequestSlot {
        SRB* block = nullptr;
        void* handle = nullptr;
    };
    // One data slot: buffer, size and memory handle (null when lent).
    struct DataSlot {
        BYTE* buffer = nullptr;
        DWORD size = 0;
        void* handle = nullptr;
    };

    CASPI();

    // 0: allocates both slot tables zero-filled; on failure the failed
    // table's count becomes 0, last result 2, returns 0.
    virtual BOOL AllocSlots(WORD requests, WORD datas);
    // 1
    virtual ~CASPI();
    // 2: allocates the sense buffer, the slot tables and request block 0.
    virtual BOOL Open(WORD requests, WORD datas) = 0;
    // 3: frees every request block, data buffer and the sense buffer; returns 1.
    virtual BOOL FreeSrbs() = 0;
    // 4: support information: high byte status (1 ready), low byte adapters.
    virtual WORD GetSupportInfo() = 0;
    // 5
    virtual WORD StubZero() = 0;
    // 6: runs one SCSI command through the current request block with the
    // buffer of `dataSlot`; `templ` (kExecRequestBytes) is copied over the
    // block first when given. Returns 1 when the request completed or ended
    // in check condition (*done tells which), 0 on failure.
    virtual WORD ExecScsi(const void* templ, int dataSlot, DWORD transferLength, int* done) = 0;
    // 7
    virtual WORD StubOne() = 0;
    // 8: runs a non-SCSI request (bus device reset); 1 when done.
    virtual WORD ExecSrb(const void* request) = 0;
    // 9: 1 when an ASPI host adapter was reported.
    virtual BOOL HasAdapter() = 0;
    // 10
    virtual DWORD GetKind();
    // 11: (re)allocates a zero-filled data buffer for the slot; 0 on failure (last result 2).
    virtual BOOL AllocData(int slot, DWORD bytes) = 0;
    // 12: frees the slot's buffer (every slot for -1); 1 when no free failed.
    virtual BOOL FreeData(int slot) = 0;
    // 13: lends a caller's buffer to the slot; the transport never frees it.
    virtual void SetDataSlot(void* buffer, int slot);
    // 14: the request block of the current request slot (null when not open).
    virtual SRB* GetCurrentSrb(int any);
    // 15
    virtual void ReleaseSrb(SRB* block);
    // 16
    virtual void SetTimeout(DWORD ms);
    // 17: starts the command timer; ms 0 keeps the time-out (13000 when unset).
    virtual void StartTimer(DWORD ms);
    // 18: time-out + timer start - now, negative once passed.
    virtual int32_t RemainingTime();
    // 19
    virtual void Sleep(WORD ms);
    // 20
    virtual BOOL IsTimedOut();
    // 21: waits until the request (null: the current one) leaves pending;
    // 0 with last result 6 when the time-out passes first.
    virtual BOOL WaitCompletion(SRB* request);
    // 22, 23: the operation layer's read phase word.
    virtual void SetReadPhase(WORD phase);
    virtual WORD GetReadPhase();

    // Plain accessors for the command layer.
    DWORD LastResult() const { return lastResult_; }
    void SetLastResult(DWORD kind) { lastResult_ = kind; }
    BYTE* SenseBuffer() const { return sense_; }
    // The last sense's key byte (byte 2) and its ASC/ASCQ word (bytes 12
    // and 13), read and written as one under the sense lock: the reading
    // thread's commands set them while the application's thread asks for
    // them. Reads give 0 without a sense buffer.
    void ReadLastSense(BYTE* key, WORD* asc) const;
    void WriteLastSense(BYTE key, WORD asc);
    DWORD SenseLength() const { return senseLength_; }
    int ReadSlot() const { return readSlot_; }
    void SetReadSlot(int slot) { readSlot_ = slot; }
    DWORD Timeout() const { return timeout_; }
    // The data slot's buffer and size (null / 0 for an unknown slot).
    BYTE* DataBuffer(int slot) const;
    DWORD DataSize(int slot) const;
    WORD DataCount() const { return dataCount_; }

    CASPI(const CASPI&) = delete;
    CASPI& operator=(const CASPI&) = delete;

protected:
    // Writes the pseudo sense of a request that failed without sense data.
    void WritePseudoSense(BYTE requestStatus, BYTE targetStatus);
    // Copies a request's sense area into the sense buffer, under the sense lock.
    void CopySense(const BYTE* area, DWORD length);
    // Allocates the sense buffer (when there is none), the slot tables and
    // request block 0; on failure frees what it took, last result 2, 0.
    BOOL AllocRequestBuffers(WORD requests, WORD datas);
    // Frees request blocks, data buffers, tables and the sense buffer.
    void FreeRequestBuffers();
    // The buffer of a data slot when `length` bytes fit it (a lent buffer
    // fits any length); null otherwise.
    BYTE* CheckedDataBuffer(int slot, DWORD length) const;

    DWORD kind_ = kAspiKindNone;
    RequestSlot* requests_ = nullptr;
    WORD requestCount_ = 0;
    WORD currentRequest_ = 0;
    DataSlot* datas_ = nullptr;
    WORD dataCount_ = 0;
    int readSlot_ = -1;
    BYTE* sense_ = nullptr;
    DWORD senseLength_ = 0;
    void* senseHandle_ = nullptr;
    mutable std::mutex senseLock_;
    WORD readPhase_ = 0;
    DWORD timerStart_ = 0;
    DWORD timeout_ = 0;
    DWORD lastResult_ = kTransportDone;
};

// The transport over an ASPI library ("WNASPI32.DLL", else "HATASPI.DLL").
// The library, its entry points, the adapter count and the completion event
// are process-wide: one request is in flight at a time.
class CAspi32 : public CASPI {
public:
    // Loads the ASPI library (when not loaded yet) and asks for its support
    // information; the object exists even without a library.
    CAspi32();
    ~CAspi32() override;

    BOOL Open(WORD requests, WORD datas) override;
    BOOL FreeSrbs() override;
    WORD GetSupportInfo() override;
    WORD StubZero() override;
    WORD ExecScsi(const void* templ, int dataSlot, DWORD transferLength, int* done) override;
    WORD StubOne() override;
    WORD ExecSrb(const void* request) override;
    BOOL HasAdapter() override;
    BOOL AllocData(int slot, DWORD bytes) override;
    BOOL FreeData(int slot) override;
    void Sleep(WORD ms) override;
    BOOL WaitCompletion(SRB* request) override;

    // Test hook: the library names tried in order (null restores the
    // defaults). Takes effect for the next library load of the process.
    static void SetLibraryNamesForTest(const char* system, const char* alternative);

protected:
    // For the still-image transports: no ASPI library is loaded.
    struct NoLibrary {};
    explicit CAspi32(NoLibrary);

private:
    bool ownsLibraryRef_ = false;
};
