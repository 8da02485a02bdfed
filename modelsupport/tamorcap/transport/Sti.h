// The still-image transport: reaches the scanner through the still-image
// service, keeps the device locked while the library uses it, and turns each
// SCSI request block into one escape call to the device's driver. It keeps
// the slots, buffers, timer and result kinds of CAspi32 and loads no ASPI
// library.
#pragma once

#include "modelsupport/tamorcap/transport/Aspi32.h"
#include "platform/sti/StiEscape.h"

#include <cstdint>

namespace plat {
class IStillImage;
class IStiDevice;
struct STI_DEVICE_INFORMATIONW;
struct STI_DEVICE_STATUS;
struct STISUBSCRIBE;
}  // namespace plat

// The driver's "not ready" answer.
inline constexpr HRESULT kStiNotReady = static_cast<HRESULT>(0x80070015u);

// Process-wide state of the still-image transports.
struct StiProcessState {
    bool deviceNotReady = false;     // the driver answered "not ready"
    int64_t readBytes = 0;           // image bytes read, pending for the read-data trace
    bool readPending = false;
};
StiProcessState& StiState();

class CSti : public CAspi32 {
public:
    CSti();
    ~CSti() override;

    // Replaced slots of CAspi32.
    BOOL Open(WORD requests, WORD datas) override;
    WORD ExecScsi(const void* templ, int dataSlot, DWORD transferLength, int* done) override;
    WORD ExecSrb(const void* request) override;

    // 24: creates the still-image instance (nothing when one exists). Kind 6
    // asks for the support library's own COM server, which this system does
    // not have: E_FAIL. E_FAIL on failure.
    virtual HRESULT CreateStiInstance(int connectionKind);
    // 25: opens the device by internal name (closing an open one first) and locks it.
    virtual HRESULT OpenDevice(const char* internalName);
    // 26: unlocks and releases the device; the release's HRESULT (0 when none).
    virtual HRESULT CloseDevice();
    // 27: frees the device list and releases the instance.
    virtual HRESULT ReleaseStiInstance();
    // 28, 29: the device's cross-process lock.
    virtual HRESULT LockDevice(DWORD timeoutMs);
    virtual HRESULT UnlockDevice();
    // 30: reads the device list; the selection points at it.
    virtual HRESULT GetDeviceList();
    // 31: raw read; 1 (the outcome in *done and the last result), 0 without device.
    virtual BOOL RawRead(void* buffer, DWORD* length, int* done);
    // 32: raw write; 1 on success, 0 on failure or without device.
    virtual BOOL RawWrite(const void* buffer, DWORD length, int* done);
    // 33: the driver's last error into the sense area and buffer.
    virtual void FetchLastError();
    // 34-36
    virtual BOOL GetStatus(plat::STI_DEVICE_STATUS* status);
    virtual BOOL Subscribe(plat::STISUBSCRIBE* subscribe);
    virtual BOOL Unsubscribe();
    // 37: writes a text to the service's error log in pieces of at most 640 characters.
    virtual BOOL WriteErrorLog(DWORD severity, const char* text);
    // 38: the launching device and event; 1 when the service answered S_OK.
    virtual BOOL GetLaunchInformation(WCHAR* deviceName, DWORD* eventCode, WCHAR* eventName);
    // 39: the entry of a device by internal name (owned by the transport until
    // the next call or the release); null on failure.
    virtual plat::STI_DEVICE_INFORMATIONW* GetDeviceInfo(const char* internalName);
    // 40: one SCSI request as an escape to the driver.
    virtual HRESULT EscapeScsi(SRB* request);
    // 41-48: vendor escapes.
    virtual HRESULT QueryEscape1(void* out4);
    virtual BOOL SendEscape3(WORD value);
    virtual BOOL SendEscape5(int flag);
    virtual BOOL SendEscape4(DWORD first, DWORD second);
    virtual BOOL SendEscape6(DWORD value);
    virtual BOOL SendEscape7(int flag);
    virtual BOOL SendEscape8(DWORD value);
    virtual BOOL QueryEscape9(DWORD* first, DWORD* second);
    // 49-55: the device list.
    virtual plat::STI_DEVICE_INFORMATIONW* GetDeviceEntry(int index);
    virtual plat::STI_DEVICE_INFORMATIONW* GetSelectedEntry();
    virtual int GetDeviceCount();
    virtual WCHAR* SelectDevice(void* list, int index, int count);
    virtual BOOL IsLaunchDevice();
    virtual int FindDeviceByLocalName(const char* localName);
    virtual BOOL IsWindowsXp();

    // Accessors.
    bool HasDevice() const { return device_ != nullptr; }
    bool IsLocked() const { return locked_ != 0; }
    const WCHAR* DeviceName() const { return deviceName_; }

    // Test hook: the escape function code the last SCSI escape used, and the
    // in- and out-data lengths it passed.
    DWORD LastEscapeCode() const { return lastEscapeCode_; }
    DWORD LastEscapeInLength() const { return lastEscapeIn_; }
    DWORD LastEscapeOutLength() const { return lastEscapeOut_; }

protected:
    // The escape function code of a request (still-image form).
    static DWORD EscapeCodeOf(const SRB* block);
    // Sends a vendor escape of the given kind (words after size and kind).
    HRESULT SendVendorEscape(DWORD kind, DWORD* words, int count, DWORD code, void* out, DWORD outLength);

    plat::IStillImage* sti_ = nullptr;
    void* deviceList_ = nullptr;
    plat::STI_DEVICE_INFORMATIONW* selection_ = nullptr;
    int selectedIndex_ = 0;
    int deviceCount_ = 0;
    plat::IStiDevice* device_ = nullptr;
    WCHAR deviceName_[129] = {};
    int locked_ = 0;
    void* keeperEvent_ = nullptr;
    void* keeperProcess_ = nullptr;
    void* infoBlock_ = nullptr;  // the last GetDeviceInfo answer
    DWORD lastEscapeCode_ = 0;
    DWORD lastEscapeIn_ = 0;
    DWORD lastEscapeOut_ = 0;
};
