// The WIA mini-driver interface a still-image driver object may also carry:
// its capability and format records, the event, command and format ids it
// publishes, and the task allocator its strings live in.
#pragma once

#include "platform/com/Com.h"
#include "platform/sti/Sti.h"

#include <cstdlib>

namespace plat {

// A capability of the driver: an event or a command.
struct WIA_DEV_CAP_DRV {
    GUID* guid;
    ULONG ulFlags;
    WCHAR* wszName;
    WCHAR* wszDescription;
    WCHAR* wszIcon;
};

// An image format and the medium it is transferred on.
struct WIA_FORMAT_INFO {
    GUID guidFormatID;
    LONG lTymed;
};

inline constexpr ULONG WIA_NOTIFICATION_EVENT = 1;
inline constexpr ULONG WIA_ACTION_EVENT = 2;
inline constexpr LONG WIA_DEVICE_COMMANDS = 1;
inline constexpr LONG WIA_DEVICE_EVENTS = 2;
inline constexpr LONG TYMED_FILE = 2;
inline constexpr LONG TYMED_CALLBACK = 128;
inline constexpr HRESULT STG_E_ACCESSDENIED = static_cast<HRESULT>(0x80030005u);

inline constexpr GUID WIA_EVENT_DEVICE_CONNECTED = {0xA28BBADE, 0x64B6, 0x11D2, {0xA2, 0x31, 0x00, 0xC0, 0x4F, 0xA3, 0x18, 0x09}};
inline constexpr GUID WIA_EVENT_DEVICE_DISCONNECTED = {0x143E4E83, 0x6497, 0x11D2, {0xA2, 0x31, 0x00, 0xC0, 0x4F, 0xA3, 0x18, 0x09}};
inline constexpr GUID WIA_EVENT_POWER_SUSPEND = {0xA0922FF9, 0xC3B4, 0x411C, {0x9E, 0x29, 0x03, 0xA6, 0x69, 0x93, 0xD2, 0xBE}};
inline constexpr GUID WIA_EVENT_POWER_RESUME = {0x618F153E, 0xF686, 0x4350, {0x96, 0x34, 0x41, 0x15, 0xA3, 0x04, 0x83, 0x0C}};
inline constexpr GUID WIA_EVENT_SCAN_IMAGE = {0xA6C5A715, 0x8C6E, 0x11D2, {0x97, 0x7A, 0x00, 0x00, 0xF8, 0x7A, 0x92, 0x6F}};
inline constexpr GUID WIA_CMD_SYNCHRONIZE = {0x9B26B7B2, 0xACAD, 0x11D2, {0xA0, 0x93, 0x00, 0xC0, 0x4F, 0x72, 0xDC, 0x3C}};
inline constexpr GUID WiaImgFmt_MEMORYBMP = {0xB96B3CAA, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
inline constexpr GUID WiaImgFmt_BMP = {0xB96B3CAB, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
inline constexpr GUID WiaImgFmt_TIFF = {0xB96B3CB1, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};

// The task allocator: memory handed across an interface and freed by its
// receiver. Null on failure.
inline void* CoTaskMemAlloc(size_t bytes) { return std::malloc(bytes); }
inline void CoTaskMemFree(void* p) { std::free(p); }

// The mini-driver interface, slot by slot. Item and context arguments are
// the service's own records, opaque to this driver family.
class IWiaMiniDrv : public IUnknown {
public:
    virtual HRESULT drvInitializeWia(BYTE* context, LONG flags, const WCHAR* deviceId, const WCHAR* rootName,
                                     IStiDevice* stiDevice, IUnknown* outer, void** rootItem, IUnknown** inner,
                                     LONG* deviceError) = 0;
    virtual HRESULT drvAcquireItemData(BYTE* context, LONG flags, void* transfer, LONG* deviceError) = 0;
    virtual HRESULT drvInitItemProperties(BYTE* context, LONG flags, LONG* deviceError) = 0;
    virtual HRESULT drvValidateItemProperties(BYTE* context, LONG flags, ULONG count, const void* specs,
                                              LONG* deviceError) = 0;
    virtual HRESULT drvWriteItemProperties(BYTE* context, LONG flags, void* transfer, LONG* deviceError) = 0;
    virtual HRESULT drvReadItemProperties(BYTE* context, LONG flags, ULONG count, const void* specs,
                                          LONG* deviceError) = 0;
    virtual HRESULT drvLockWiaDevice(BYTE* context, LONG flags, LONG* deviceError) = 0;
    virtual HRESULT drvUnLockWiaDevice(BYTE* context, LONG flags, LONG* deviceError) = 0;
    virtual HRESULT drvAnalyzeItem(BYTE* context, LONG flags, LONG* deviceError) = 0;
    virtual HRESULT drvGetDeviceErrorStr(LONG flags, LONG deviceError, WCHAR** text, LONG* error) = 0;
    virtual HRESULT drvDeviceCommand(BYTE* context, LONG flags, const GUID* command, void** item,
                                     LONG* deviceError) = 0;
    virtual HRESULT drvGetCapabilities(BYTE* context, LONG flags, LONG* count, WIA_DEV_CAP_DRV** caps,
                                       LONG* deviceError) = 0;
    virtual HRESULT drvDeleteItem(BYTE* context, LONG flags, LONG* deviceError) = 0;
    virtual HRESULT drvFreeDrvItemContext(LONG flags, BYTE* itemContext, LONG* deviceError) = 0;
    virtual HRESULT drvGetWiaFormatInfo(BYTE* context, LONG flags, LONG* count, WIA_FORMAT_INFO** formats,
                                        LONG* deviceError) = 0;
    virtual HRESULT drvNotifyPnpEvent(const GUID* event, const WCHAR* deviceId, ULONG reserved) = 0;
    virtual HRESULT drvUnInitializeWia(BYTE* context) = 0;
};

}  // namespace plat
