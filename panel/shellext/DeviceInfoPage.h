// The "Device Info" page (template 1023): what the scanner reports about
// itself, as a two-level list of ten groups, from the two INQUIRY reads, the
// setting image, the firmware version and the build's capability table; and
// the dump of that data into the data source's folder.
#pragma once

#include "platform/base/Types.h"

#include <memory>
#include <string>

class QWidget;

namespace shellext {

class CTreeList;
struct PageRecord;

#pragma pack(push, 1)
struct CapabilityOverride {
    BYTE video;
    BYTE physical[2];
    BYTE memory[4];
    BYTE steps[4];
    BYTE counts[2];
    BYTE imaging[2];
    BYTE compression[2];
    BYTE endorser;
    BYTE further;
};
#pragma pack(pop)
static_assert(sizeof(CapabilityOverride) == 19);

struct DeviceCapabilityRow {
    WORD flags;  // bit 0 paper size, 2 window, 4 interface, 7 override, 8 resolutions
    WORD paperSize;
    DWORD windowWidth;
    DWORD windowLength;
    WORD interfaceCode;
    WORD functions;
    const CapabilityOverride* override;
    WORD resolutions[6];
};

// One row per row of the model table.
const DeviceCapabilityRow* DeviceCapabilityTable();
// The row of a model-table row index: null for -1 and for a row the table does not reach.
const DeviceCapabilityRow* CapabilityRowOf(int32_t row);

inline constexpr size_t kEepromDumpSize = 2308;

struct DeviceInfoPageRecord {
    std::unique_ptr<CTreeList> list;
    BYTE inquiry[96];
    BYTE vpd[100];
};
DeviceInfoPageRecord& DeviceInfoData();

int ProductIdHasSuffixI(const BYTE* inquiry);
// The dump file's product name from the INQUIRY data.
std::string DumpProductName(const BYTE* inquiry);
void RefreshDeviceInfoItem(BYTE* vpd, const DeviceCapabilityRow* table, int32_t row);
void FillDeviceInfoList(PageRecord* r, QWidget* dialog);
int DumpEepromToFile();
// The same below the given Windows folder.
int DumpEepromToFileIn(const std::string& windowsFolder);
int GetFileVersionString(const std::string& path, char* text);

// The page's start as its dialog procedure runs it: false when the page
// may not use the device.
bool StartDeviceInfoPage(QWidget* dialog);
// The page's widget with its list control 1004.
std::unique_ptr<QWidget> CreateDeviceInfoPageWidget();

}  // namespace shellext
