// The WIA mini-driver face of the driver object: it publishes the event and
// command capabilities and the image formats, relays device locks to the
// still-image device and, after a power resume, asks the shared calibration
// area for a fresh device initialisation. Images of this family travel
// through the escape channel, so no item tree is built.
#include "minidriver/zimrasti/Calibration.h"
#include "minidriver/zimrasti/WIAScannerDevice.h"

#include "platform/base/Text.h"

#include <cstring>
#include <string>

namespace zimrasti {
namespace wiaface {

// The module's string table of the WIA face (ANSI texts by id).
struct StringRow {
    int id;
    // Plain static ANSI text. Callers never get this pointer, because TaskText makes a wide copy
    // in task memory first.
    const char* text;
};
// A name in the 100 range has its description at the same id plus 100, so 104 "Scan Button" pairs
// with 204 "Scanner Button Event". The rows of kCapabilities follow this pairing.
constexpr StringRow kStrings[] = {
    {100, "Build device tree"},   {101, "Synchronize"},         {102, "Device connected"},
    {103, "Device disconnected"}, {104, "Scan Button"},         {105, "Copy Button"},
    {106, "Fax Button"},          {107, "Power suspend"},       {108, "Power resume"},
    {109, "Feeder loaded with paper"},
    {110, "Send to 1"}, {111, "Send to 2"}, {112, "Send to 3"}, {113, "Send to 4"}, {114, "Send to 5"},
    {115, "Send to 6"}, {116, "Send to 7"}, {117, "Send to 8"}, {118, "Send to 9"},
    {200, "Build device tree Command"},   {201, "Synchronize Command"},      {202, "Device connected Event"},
    {203, "Device disconnected Event"},   {204, "Scanner Button Event"},     {205, "Copy Button Event"},
    {206, "Fax Button Event"},            {207, "Power suspend Event"},      {208, "Power resume Event"},
    {209, "Feeder loaded with paper Event"},
    {210, "Send to 1 Event"}, {211, "Send to 2 Event"}, {212, "Send to 3 Event"}, {213, "Send to 4 Event"},
    {214, "Send to 5 Event"}, {215, "Send to 6 Event"}, {216, "Send to 7 Event"}, {217, "Send to 8 Event"},
    {218, "Send to 9 Event"},
    {300, "Root"}, {301, "Top"},
};

// One published capability before its texts are loaded. BuildCapabilityList turns each row into a
// WIA_DEV_CAP_DRV with task-memory strings.
struct CapabilityRow {
    const plat::GUID* guid;
    // Zero for the command. Events carry the notification flag, and the scan event is also marked
    // as an action event.
    plat::ULONG flags;
    int nameId, descriptionId;
    // A module name and a resource number; the negative sign marks a resource id rather than a
    // position.
    const char* icon;
};
// Events first, the command last.
constexpr CapabilityRow kCapabilities[] = {
    {&plat::WIA_EVENT_DEVICE_CONNECTED, plat::WIA_NOTIFICATION_EVENT, 102, 202, "sti.dll,-1001"},
    {&plat::WIA_EVENT_DEVICE_DISCONNECTED, plat::WIA_NOTIFICATION_EVENT, 103, 203, "sti.dll,-1001"},
    {&plat::WIA_EVENT_POWER_SUSPEND, plat::WIA_NOTIFICATION_EVENT, 107, 207, "sti.dll,-1001"},
    {&plat::WIA_EVENT_POWER_RESUME, plat::WIA_NOTIFICATION_EVENT, 108, 208, "sti.dll,-1001"},
    {&plat::WIA_EVENT_SCAN_IMAGE, plat::WIA_NOTIFICATION_EVENT | plat::WIA_ACTION_EVENT, 104, 204, "sti.dll,-1001"},
    {&plat::WIA_CMD_SYNCHRONIZE, 0, 101, 201, "sti.dll,-2000"},
};
// Must equal the number of rows above. The class keeps its own figures, wiaEventCount 5,
// wiaCommandCount 1 and wiaCapabilityCount 6, so a new row means changing those as well.
constexpr int kCapabilityCount = 6;

constexpr size_t kStringBytes = 510;  // the task buffer of one loaded text

// Linear search by id. The result is never null, even for an id that is not in the table, so
// TaskText can convert it without a check.
const char* LoadText(int id) {
    for (const StringRow& row : kStrings)
        if (row.id == id) return row.text;
    return "";
}

// A wide copy of a text in task memory (kStringBytes, cut to fit); null
// when no memory is had.
plat::WCHAR* TaskText(const char* text) {
    auto* out = static_cast<plat::WCHAR*>(plat::CoTaskMemAlloc(kStringBytes));
    if (!out) return nullptr;
    std::u16string wide = plat::Utf8ToUtf16(text);
    // One unit is held back for the terminator: with two-byte characters 510 / 2 - 1 leaves room
    // for 254.
    const size_t room = kStringBytes / sizeof(plat::WCHAR) - 1;
    if (wide.size() > room) wide.resize(room);
    std::memcpy(out, wide.data(), wide.size() * sizeof(plat::WCHAR));
    out[wide.size()] = 0;
    return out;
}

// A copy of a wide string in task memory; null for a null source or no memory.
plat::WCHAR* CopyWide(const plat::WCHAR* text, bool& failed) {
    // The flag tells the two null results apart: a null source is a valid "nothing to copy", while
    // a failed allocation must stop drvInitializeWia.
    failed = false;
    if (!text) return nullptr;
    size_t n = 0;
    while (text[n]) ++n;
    auto* out = static_cast<plat::WCHAR*>(plat::CoTaskMemAlloc((n + 1) * sizeof(plat::WCHAR)));
    if (!out) {
        failed = true;
        return nullptr;
    }
    // n + 1 units take the terminator along: "ab" gives n = 2 and copies three units.
    std::memcpy(out, text, (n + 1) * sizeof(plat::WCHAR));
    return out;
}

// The device error is an optional output, so a null pointer is accepted. The driver methods call
// this before their real work, and failures are then reported through the HRESULT alone.
void ClearError(LONG* deviceError) {
    if (deviceError) *deviceError = 0;
}

}  // namespace wiaface

HRESULT CWIAScannerDevice::BuildCapabilityList() {
    using namespace wiaface;
    // Built once and kept. Later calls reuse the list, so pointers handed out by
    // drvGetCapabilities stay good until FreeWiaLists runs.
    if (wiaCapabilities) return plat::S_OK;
    auto* list = static_cast<plat::WIA_DEV_CAP_DRV*>(plat::CoTaskMemAlloc(sizeof(plat::WIA_DEV_CAP_DRV) * kCapabilityCount));
    if (!list) return plat::E_OUTOFMEMORY;
    // Zeroed so that a partly filled list can be freed: entries not reached yet hold null strings,
    // which CoTaskMemFree ignores.
    std::memset(list, 0, sizeof(plat::WIA_DEV_CAP_DRV) * kCapabilityCount);
    // Stored before the loop because FreeWiaLists finds the strings through this member when a
    // text fails to allocate.
    wiaCapabilities = list;
    for (int i = 0; i < kCapabilityCount; ++i) {
        const CapabilityRow& row = kCapabilities[i];
        // Points at the constant GUID itself, not at a copy. It is not task memory and must not be
        // freed with the strings.
        list[i].guid = const_cast<plat::GUID*>(row.guid);
        list[i].ulFlags = row.flags;
        list[i].wszName = TaskText(LoadText(row.nameId));
        list[i].wszDescription = TaskText(LoadText(row.descriptionId));
        list[i].wszIcon = TaskText(row.icon);
        if (!list[i].wszName || !list[i].wszDescription || !list[i].wszIcon) {
            FreeWiaLists();
            return plat::E_OUTOFMEMORY;
        }
    }
    return plat::S_OK;
}

HRESULT CWIAScannerDevice::BuildFormatList() {
    if (wiaFormats) return plat::S_OK;
    auto* list = static_cast<plat::WIA_FORMAT_INFO*>(plat::CoTaskMemAlloc(sizeof(plat::WIA_FORMAT_INFO) * 3));
    if (!list) return plat::E_OUTOFMEMORY;
    // Three entries, matching the wiaFormatCount default of 3. The memory bitmap goes through a
    // callback transfer, the BMP and TIFF formats through files.
    list[0] = {plat::WiaImgFmt_MEMORYBMP, plat::TYMED_CALLBACK};
    list[1] = {plat::WiaImgFmt_BMP, plat::TYMED_FILE};
    list[2] = {plat::WiaImgFmt_TIFF, plat::TYMED_FILE};
    wiaFormats = list;
    return plat::S_OK;
}

// Releases more than the two lists: the copied device id, the root name and the root item go too.
// Each pointer is set to null, so a second call does nothing.
void CWIAScannerDevice::FreeWiaLists() {
    if (wiaCapabilities) {
        for (int i = 0; i < wiaface::kCapabilityCount; ++i) {
            // The strings have to go before the array that holds their pointers.
            plat::CoTaskMemFree(wiaCapabilities[i].wszName);
            plat::CoTaskMemFree(wiaCapabilities[i].wszDescription);
            plat::CoTaskMemFree(wiaCapabilities[i].wszIcon);
        }
        plat::CoTaskMemFree(wiaCapabilities);
        wiaCapabilities = nullptr;
    }
    plat::CoTaskMemFree(wiaFormats);
    wiaFormats = nullptr;
    plat::CoTaskMemFree(wiaDeviceId);
    plat::CoTaskMemFree(wiaRootName);
    wiaDeviceId = wiaRootName = nullptr;
    if (wiaRootItem) {
        wiaRootItem->Release();
        wiaRootItem = nullptr;
    }
}

HRESULT CWIAScannerDevice::drvInitializeWia(BYTE*, LONG, const WCHAR* deviceId, const WCHAR* rootName,
                                            plat::IStiDevice* stiDevice, plat::IUnknown*, void** rootItem,
                                            plat::IUnknown** inner, LONG* deviceError) {
    // Outputs are cleared first, so an early error return leaves no stale pointers with the
    // caller.
    if (rootItem) *rootItem = nullptr;
    if (inner) *inner = nullptr;
    wiaface::ClearError(deviceError);
    // The first device given is kept: while one is stored, later calls change neither it nor the
    // copied names. No reference is taken, so the caller must keep the device alive.
    if (!wiaStiDevice) {
        wiaStiDevice = stiDevice;
        bool failed = false;
        wiaDeviceId = wiaface::CopyWide(deviceId, failed);
        if (failed) return plat::E_OUTOFMEMORY;
        wiaRootName = wiaface::CopyWide(rootName, failed);
        if (failed) return plat::E_OUTOFMEMORY;
    }
    if (HRESULT hr = BuildCapabilityList(); hr != plat::S_OK) return hr;
    if (HRESULT hr = BuildFormatList(); hr != plat::S_OK) return hr;
    if (rootItem) *rootItem = wiaRootItem;
    // Counted only after both lists exist; a failed call needs no matching drvUnInitializeWia.
    ++wiaInitCount;
    if (api) api->ApplyStartupModes();
    return plat::S_OK;
}

// This call and the four property calls below do no work and report success with a zero device
// error.
HRESULT CWIAScannerDevice::drvAcquireItemData(BYTE*, LONG, void*, LONG* deviceError) {
    wiaface::ClearError(deviceError);
    return plat::S_OK;
}
HRESULT CWIAScannerDevice::drvInitItemProperties(BYTE*, LONG, LONG* deviceError) {
    wiaface::ClearError(deviceError);
    return plat::S_OK;
}
HRESULT CWIAScannerDevice::drvValidateItemProperties(BYTE*, LONG, ULONG, const void*, LONG* deviceError) {
    wiaface::ClearError(deviceError);
    return plat::S_OK;
}
HRESULT CWIAScannerDevice::drvWriteItemProperties(BYTE*, LONG, void*, LONG* deviceError) {
    wiaface::ClearError(deviceError);
    return plat::S_OK;
}
HRESULT CWIAScannerDevice::drvReadItemProperties(BYTE*, LONG, ULONG, const void*, LONG* deviceError) {
    wiaface::ClearError(deviceError);
    return plat::S_OK;
}

HRESULT CWIAScannerDevice::drvLockWiaDevice(BYTE*, LONG, LONG* deviceError) {
    wiaface::ClearError(deviceError);
    if (!wiaStiDevice) return plat::E_FAIL;  // no device given yet
    // Waits up to wiaLockTimeout milliseconds, 15000 by default, and passes the device's result
    // back unchanged.
    return wiaStiDevice->LockDevice(wiaLockTimeout);
}

HRESULT CWIAScannerDevice::drvUnLockWiaDevice(BYTE*, LONG, LONG* deviceError) {
    wiaface::ClearError(deviceError);
    if (!wiaStiDevice) return plat::E_FAIL;
    return wiaStiDevice->UnLockDevice();
}

HRESULT CWIAScannerDevice::drvAnalyzeItem(BYTE*, LONG, LONG* deviceError) {
    wiaface::ClearError(deviceError);
    return plat::E_NOTIMPL;
}

// No error texts are supplied: the text output is always null, and a non-zero code gives E_FAIL.
HRESULT CWIAScannerDevice::drvGetDeviceErrorStr(LONG, LONG deviceError, WCHAR** text, LONG* error) {
    if (text) *text = nullptr;
    wiaface::ClearError(error);
    return deviceError != 0 ? plat::E_FAIL : plat::S_OK;
}

HRESULT CWIAScannerDevice::drvDeviceCommand(BYTE*, LONG, const plat::GUID* command, void** item, LONG* deviceError) {
    wiaface::ClearError(deviceError);
    if (item) *item = nullptr;
    // Synchronize is the one command published in kCapabilities. It is accepted without any
    // action; a null or different command gives E_NOTIMPL.
    return command && *command == plat::WIA_CMD_SYNCHRONIZE ? plat::S_OK : plat::E_NOTIMPL;
}

HRESULT CWIAScannerDevice::drvGetCapabilities(BYTE*, LONG flags, LONG* count, plat::WIA_DEV_CAP_DRV** caps,
                                              LONG* deviceError) {
    wiaface::ClearError(deviceError);
    if (HRESULT hr = BuildCapabilityList(); hr != plat::S_OK) return hr;
    LONG n = 0;
    plat::WIA_DEV_CAP_DRV* first = nullptr;
    // The flags must match one case exactly; anything else is refused with both outputs untouched.
    switch (flags) {
    // Commands sit behind the events, so the list starts at index 5 with a count of 1. This relies
    // on the row order of kCapabilities.
    case plat::WIA_DEVICE_COMMANDS: n = wiaCommandCount, first = wiaCapabilities + wiaEventCount; break;
    case plat::WIA_DEVICE_EVENTS: n = wiaEventCount, first = wiaCapabilities; break;
    case plat::WIA_DEVICE_COMMANDS | plat::WIA_DEVICE_EVENTS: n = wiaCapabilityCount, first = wiaCapabilities; break;
    default: return plat::E_INVALIDARG;
    }
    if (count) *count = n;
    // The caller gets a pointer into the object's own list, not a copy.
    if (caps) *caps = first;
    return plat::S_OK;
}

HRESULT CWIAScannerDevice::drvDeleteItem(BYTE*, LONG, LONG* deviceError) {
    wiaface::ClearError(deviceError);
    // Deletion is always refused.
    return plat::STG_E_ACCESSDENIED;
}

HRESULT CWIAScannerDevice::drvFreeDrvItemContext(LONG, BYTE*, LONG* deviceError) {
    wiaface::ClearError(deviceError);
    return plat::S_OK;
}

HRESULT CWIAScannerDevice::drvGetWiaFormatInfo(BYTE*, LONG, LONG* count, plat::WIA_FORMAT_INFO** formats,
                                               LONG* deviceError) {
    wiaface::ClearError(deviceError);
    if (HRESULT hr = BuildFormatList(); hr != plat::S_OK) return plat::E_OUTOFMEMORY;
    if (count) *count = wiaFormatCount;
    if (formats) *formats = wiaFormats;
    return plat::S_OK;
}

HRESULT CWIAScannerDevice::drvNotifyPnpEvent(const plat::GUID* event, const WCHAR*, ULONG) {
    // A missing event is ignored and still counts as success, as does any event other than power
    // resume.
    if (!event) return plat::S_OK;
    // A resumed device may have lost its settings: the converter runs the
    // device initialisation again before its next command.
    if (*event == plat::WIA_EVENT_POWER_RESUME && api && api->converter.firm.calibrationMapping)
        RequestReinit(api->converter.firm);
    return plat::S_OK;
}

HRESULT CWIAScannerDevice::drvUnInitializeWia(BYTE*) {
    // Stops at zero, so a surplus call cannot push the count below it; a negative value stored
    // through the escape stays as it is. The lists are kept for the next initialisation.
    if (wiaInitCount > 0) --wiaInitCount;
    return plat::S_OK;
}

}  // namespace zimrasti
