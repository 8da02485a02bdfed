// The device list, enumeration of the connected scanners and display names.
#include "vazazu/scanctl/devices/DeviceList.h"

#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/devices/ScanFunc.h"

#include <cstdio>
#include <cstring>
#include <new>

FoundScannerEntry SelectedDevice[kMaxDeviceEntries + 1] = {{0xFFFF, 0, 0, 0, {}, {}}};
WORD SelectedDeviceCount = 0;

namespace {

// The module's own model table: the simulated scanner, the default device.
const ScannerModelRow kDefaultModelTable[] = {
    {0, 7, "KORVANE", 13, "SIMSCAN DX100", {}},
    {0xFFFF, 0, nullptr, 0, nullptr, {}},
};

constexpr size_t kMaxProductNameLength = 63;

bool IsEndRow(const ScannerModelRow& row) { return row.product == nullptr || row.modelId == 0xFFFF; }

void MarkEnd(FoundScannerEntry& e) {
    std::memset(&e, 0, sizeof e);
    e.modelId = 0xFFFF;
}

}  // namespace

const ScannerModelRow* g_ScannerModelTable = kDefaultModelTable;

int ScannerModelCount() {
    int n = 0;
    if (g_ScannerModelTable)
        while (!IsEndRow(g_ScannerModelTable[n])) ++n;
    return n;
}

WORD EnumerateScanners() {
    MarkEnd(SelectedDevice[0]);
    CScanFunc* scanner = new (std::nothrow) CScanFunc();
    if (!scanner) return kEnumNoMemory;
    // The WIA side reaches the same devices here; the still-image side serves.
    if (scanner->Initialize(0) != 0) {
        delete scanner;
        SelectedDeviceCount = 0;
        return kEnumFailed;
    }
    WORD result = kEnumOk;
    if (ScanctlModule().loadedAsLibrary) {
        const WORD instance = ScannerInfo.NumSameScanners;
        int found = 0;
        if (ScannerInfo.ScannerID < ScannerModelCount()) {
            const ScannerModelRow templates[] = {g_ScannerModelTable[ScannerInfo.ScannerID],
                                                 {0xFFFF, 0, nullptr, 0, nullptr, {}}};
            found = scanner->FindDevices(templates, 1, SelectedDevice, kMaxDeviceEntries);
        }
        // Instance 0 names no device: it cannot be connected.
        if (instance == 0 || found < instance) {
            MarkEnd(SelectedDevice[0]);
            SelectedDeviceCount = 0;
            result = kEnumFailed;
        } else {
            if (instance > 1) SelectedDevice[0] = SelectedDevice[instance - 1];
            MarkEnd(SelectedDevice[1]);
            SelectedDeviceCount = 1;
        }
    } else {
        // No previously used port is remembered here, so the single-device
        // inquiry finds none and every template of the model table is asked.
        SelectedDeviceCount = static_cast<WORD>(
            scanner->FindDevices(g_ScannerModelTable, ScannerModelCount(), SelectedDevice, kMaxDeviceEntries));
    }
    delete scanner;
    return result;
}

void StoreSelectedDevice() {
    SelectedDevice[0].modelId = ScannerInfo.ScannerID;
    SelectedDevice[0].hostAdapter = ScannerInfo.HostID;
    SelectedDevice[0].target = ScannerInfo.UnitID;
    MarkEnd(SelectedDevice[1]);
}

char* FormatDeviceName(WORD modelIndex, char* buffer, WORD instance) {
    if (!buffer) return buffer;
    buffer[0] = '\0';
    if (modelIndex >= ScannerModelCount()) return buffer;
    const char* product = g_ScannerModelTable[modelIndex].product;
    size_t n = strnlen(product, kMaxProductNameLength);
    while (n > 0 && product[n - 1] == ' ') --n;
    std::memcpy(buffer, product, n);
    buffer[n] = '\0';
    if (instance == kNetworkInstance)
        std::strcpy(buffer + n, " on NET");
    else if (instance > 1)
        std::snprintf(buffer + n, 8, " #%u", static_cast<unsigned>(instance));
    return buffer;
}
