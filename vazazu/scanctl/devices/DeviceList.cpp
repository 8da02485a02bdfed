// The device list, enumeration of the connected scanners and display names.
#include "vazazu/scanctl/devices/DeviceList.h"

#include "vazazu/scanctl/binding/DeviceOpening.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/devices/DevicesInternal.h"
#include "vazazu/scanctl/devices/ScanFunc.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>

FoundScannerEntry SelectedDevice[kMaxDeviceEntries + 1] = {{0xFFFF, 0, 0, 0, {}, {}}};
WORD SelectedDeviceCount = 0;

namespace {

// The module's own model table. A row's position is its model id, which
// names the support-library build in SupportModelTable: the simulated
// scanner (the default device), the master build's other simulated models and
// one simulated model of each other build, and the simulated model of the
// mini driver's family (its firmware-protocol device, driven by the mini
// driver through the still-image service). Rows of models with no simulated
// product carry bit 0xF000 and are never matched.
#define KORVANE_MODEL_ROW(id, product) {id, 7, "KORVANE", sizeof(product) - 1, product, {}}
#define KORVANE_UNUSED_ROW(id) {0xF000 | (id), 0, "", 0, "", {}}
const ScannerModelRow kDefaultModelTable[] = {
    KORVANE_MODEL_ROW(0, "SIMSCAN DX100"),  KORVANE_MODEL_ROW(1, "SIMSCAN DX110"),
    KORVANE_MODEL_ROW(2, "SIMSCAN DX200"),  KORVANE_MODEL_ROW(3, "SIMSCAN DX210"),
    KORVANE_MODEL_ROW(4, "SIMSCAN DV100"),  KORVANE_UNUSED_ROW(5),
    KORVANE_UNUSED_ROW(6),                  KORVANE_UNUSED_ROW(7),
    KORVANE_UNUSED_ROW(8),                  KORVANE_UNUSED_ROW(9),
    KORVANE_UNUSED_ROW(10),                 KORVANE_UNUSED_ROW(11),
    KORVANE_UNUSED_ROW(12),                 KORVANE_UNUSED_ROW(13),
    KORVANE_UNUSED_ROW(14),                 KORVANE_UNUSED_ROW(15),
    KORVANE_MODEL_ROW(16, "SIMSCAN RK100"), KORVANE_UNUSED_ROW(17),
    KORVANE_UNUSED_ROW(18),                 KORVANE_MODEL_ROW(19, "SIMSCAN VM100"),
    KORVANE_UNUSED_ROW(20),                 KORVANE_UNUSED_ROW(21),
    KORVANE_MODEL_ROW(22, "SIMSCAN GT100"), KORVANE_MODEL_ROW(23, "SIMSCAN HK100"),
    KORVANE_UNUSED_ROW(24),                 KORVANE_UNUSED_ROW(25),
    KORVANE_UNUSED_ROW(26),                 KORVANE_MODEL_ROW(27, "SIMSCAN JV100"),
    KORVANE_UNUSED_ROW(28),                 KORVANE_UNUSED_ROW(29),
    KORVANE_UNUSED_ROW(30),                 KORVANE_UNUSED_ROW(31),
    KORVANE_UNUSED_ROW(32),                 KORVANE_UNUSED_ROW(33),
    KORVANE_UNUSED_ROW(34),                 KORVANE_UNUSED_ROW(35),
    KORVANE_UNUSED_ROW(36),                 KORVANE_UNUSED_ROW(37),
    KORVANE_UNUSED_ROW(38),                 KORVANE_UNUSED_ROW(39),
    KORVANE_UNUSED_ROW(40),                 KORVANE_UNUSED_ROW(41),
    KORVANE_UNUSED_ROW(42),                 KORVANE_UNUSED_ROW(43),
    KORVANE_UNUSED_ROW(44),                 KORVANE_UNUSED_ROW(45),
    KORVANE_UNUSED_ROW(46),                 KORVANE_UNUSED_ROW(47),
    KORVANE_UNUSED_ROW(48),                 KORVANE_UNUSED_ROW(49),
    KORVANE_UNUSED_ROW(50),                 KORVANE_UNUSED_ROW(51),
    KORVANE_UNUSED_ROW(52),                 KORVANE_UNUSED_ROW(53),
    KORVANE_UNUSED_ROW(54),                 KORVANE_UNUSED_ROW(55),
    KORVANE_UNUSED_ROW(56),                 KORVANE_UNUSED_ROW(57),
    KORVANE_UNUSED_ROW(58),                 KORVANE_UNUSED_ROW(59),
    KORVANE_UNUSED_ROW(60),                 KORVANE_UNUSED_ROW(61),
    KORVANE_UNUSED_ROW(62),                 KORVANE_UNUSED_ROW(63),
    KORVANE_MODEL_ROW(64, "SIMSCAN PN100"), KORVANE_MODEL_ROW(65, "ZIMRA-SM"),
    {0xFFFF, 0, nullptr, 0, nullptr, {}},
};
#undef KORVANE_MODEL_ROW
#undef KORVANE_UNUSED_ROW

constexpr size_t kMaxProductNameLength = 63;

bool IsEndRow(const ScannerModelRow& row) { return row.product == nullptr || row.modelId == 0xFFFF; }

void MarkEnd(FoundScannerEntry& e) {
    std::memset(&e, 0, sizeof e);
    e.modelId = 0xFFFF;
}

// The row of the model table with that model id, walking from the first row
// to the end row; null when none has it.
const ScannerModelRow* FindModelRow(WORD modelId) {
    if (!g_ScannerModelTable || modelId == 0xFFFF) return nullptr;
    for (const ScannerModelRow* row = g_ScannerModelTable; !IsEndRow(*row); ++row)
        if (row->modelId == modelId) return row;
    return nullptr;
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
    const WORD result = devices::EnumerateScannersWith(*scanner);
    delete scanner;
    return result;
}

WORD devices::EnumerateScannersWith(CScanFunc& scanner) {
    MarkEnd(SelectedDevice[0]);
    // The bus is searched before any support library is bound.
    if (scanner.Open(static_cast<DWORD>(NetworkFlag)) != 0) {
        SelectedDeviceCount = 0;
        return kEnumFailed;
    }
    if (ScanctlModule().loadedAsLibrary) {
        const WORD instance = ScannerInfo.NumSameScanners;
        int found = 0;
        if (ScannerInfo.ScannerID < ScannerModelCount()) {
            const ScannerModelRow templates[] = {g_ScannerModelTable[ScannerInfo.ScannerID],
                                                 {0xFFFF, 0, nullptr, 0, nullptr, {}}};
            found = scanner.FindDevices(templates, 1, SelectedDevice, kMaxDeviceEntries);
        }
        // Instance 0 names no device: it cannot be connected.
        if (instance == 0 || found < instance) {
            MarkEnd(SelectedDevice[0]);
            SelectedDeviceCount = 0;
            return kEnumFailed;
        }
        if (instance > 1) SelectedDevice[0] = SelectedDevice[instance - 1];
        MarkEnd(SelectedDevice[1]);
        SelectedDeviceCount = 1;
        return kEnumOk;
    }
    WORD count = 0;
    if (DsState < 4) {
        // The scanner used last time answers first.
        ScannerPortRecord port{};
        ReadPrevUsedScannerPort(&port);
        const ScannerModelRow* row = FindModelRow(port.modelId);
        count = InquireDevice(row ? row->product : "", &scanner, SelectedDevice, &port);
    }
    if (count == 0)
        count = static_cast<WORD>(
            scanner.FindDevices(g_ScannerModelTable, ScannerModelCount(), SelectedDevice, kMaxDeviceEntries));
    SelectedDeviceCount = count;
    return kEnumOk;
}

WORD InquireDevice(const char* expectedProduct, CScanFunc* scanner, FoundScannerEntry* out,
                   const ScannerPortRecord* port) {
    if (!expectedProduct || !port || !scanner || !out) return 0;
    WORD result = 0;
    scanner->SetAddress(static_cast<BYTE>(port->hostAdapter), static_cast<BYTE>(port->target), 0);
    BYTE reply[36] = {};
    if (scanner->Inquiry(0, 0, sizeof reply, reply) == 1) {
        // The product identification without its trailing blanks.
        const char* product = reinterpret_cast<const char*>(reply + 16);
        size_t n = 16;
        while (n > 0 && (product[n - 1] == ' ' || product[n - 1] == '\0')) --n;
        const std::string_view replyProduct(product, n);
        const ScannerModelRow* row = FindModelRow(port->modelId);
        if (replyProduct == expectedProduct && row && replyProduct == row->product) {
            FoundScannerEntry& e = out[0];
            std::memset(&e, 0, sizeof e);
            e.modelId = port->modelId;
            e.hostAdapter = port->hostAdapter;
            e.target = port->target;
            std::memcpy(e.inquiry, reply, sizeof reply);
            result = 1;
        }
    }
    FoundScannerEntry& end = out[1];
    std::memset(&end, 0, sizeof end);
    end.modelId = 0xFFFF;
    end.hostAdapter = 255;
    end.target = 255;
    end.reserved = 255;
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
