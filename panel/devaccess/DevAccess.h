// The scanner access library: a flat C API through which the maintenance
// programs find scanners and read and write their identification, status,
// EEPROM settings, setting blocks and logs. Scanners are named by 16-bit
// handles that the library hands out. Results are 1 for success and 0 for
// failure unless a function says otherwise; after a failure the library
// keeps an error code for rztwc_GetErrorInfo.
#pragma once

#include <cstdint>

#define RZTWC_API extern "C" __attribute__((visibility("default")))

// The scanner record of the enumeration and selection calls.
struct ScannerRecord {
    char productName[17];  // NUL-terminated, at most 16 characters
    uint8_t hostAdapterId;
    uint8_t targetId;
};
static_assert(sizeof(ScannerRecord) == 19);

// Error codes of rztwc_GetErrorInfo.
enum RztwcError : uint32_t {
    kRztwcNoError = 0,
    kRztwcNoScanner = 1,
    kRztwcBusy = 2,
    kRztwcDataSourceRunning = 3,
    kRztwcUnknownHandle = 4,
    kRztwcNoMoreScanners = 5,
    kRztwcNoPassThrough = 7,
    kRztwcCommandFailed = 8,
    kRztwcBadArgument = 9,
    kRztwcNotFound = 10,
    kRztwcNoDataSourceFile = 11,
    kRztwcWriteFailed = 12,
};

// Enumeration and handles. The scanners of every host adapter are collected
// by rztwc_Open and rztwc_FindFirstScanner (and by rztwc_OpenEx and
// rztwc_GetScannerList when none are); a handle is a scanner's position in
// the collection + 1 and stays valid until it is collected again or closed.
// The enumeration is one per process: rztwc_FindFirstScanner returns the
// first match's handle, rztwc_FindNextScanner takes any collected scanner's
// handle and fills the record with the next match (code 5 at the end).
RZTWC_API uint16_t rztwc_FindFirstScanner(const char* pattern, ScannerRecord* record);
RZTWC_API int32_t rztwc_FindNextScanner(uint16_t handle, ScannerRecord* record);
RZTWC_API int32_t rztwc_FindClose(uint16_t handle);
RZTWC_API uint16_t rztwc_GetScannerHandle(const ScannerRecord* record);
RZTWC_API uint16_t rztwc_OpenEx(const ScannerRecord* record);
RZTWC_API uint16_t rztwc_Open(const char* productName);
// Selects a collected scanner for the commands that follow; the record is
// not written.
RZTWC_API int32_t rztwc_GetScannerInfo(uint16_t handle, ScannerRecord* record);
// The 98-byte scanner list: u16 count, then per scanner (16 at most) u16
// product id, u8 host-adapter id, u8 target id, u16 ordinal among the
// scanners of that product id (little-endian). Closes the collection after.
RZTWC_API int32_t rztwc_GetScannerList(void* list);
// The product name of a product id in the library's product-id file, with
// its NUL, when it fits the buffer.
RZTWC_API int32_t rztwc_GetProductID(uint16_t id, char* buffer, uint32_t size);
RZTWC_API int32_t rztwc_Close(int32_t ignored);
RZTWC_API uint32_t rztwc_GetErrorInfo();
RZTWC_API int32_t rztwc_IsScannerModified();
RZTWC_API int32_t rztwc_IsRunningKvrTwain();

// The ASPI layer as a whole: the 50-byte host-adapter record (count, own
// SCSI id, manager id, adapter identifier, adapter-unique bytes) and a bus
// rescan of host adapter 0.
RZTWC_API int32_t rztwc_HostAdapterInquiry(int32_t adapter, void* record);
RZTWC_API int32_t rztwc_Rescan();

// Exclusive access shared with the data source and the other scanner tools.
RZTWC_API int32_t rztwc_StartDeviceExclusive(uint16_t handle);
RZTWC_API int32_t rztwc_EndDeviceExclusive(uint16_t handle);
RZTWC_API int32_t rztwc_SetSpotMode(int32_t flag);

// Identification and status.
RZTWC_API int32_t rztwc_Inquiry(uint16_t handle, void* buffer);
RZTWC_API int32_t rztwc_InquiryVPD(uint16_t handle, void* buffer, uint32_t length);
RZTWC_API int32_t rztwc_GetFirmVersion(uint16_t handle, void* buffer, uint32_t length);
RZTWC_API int32_t rztwc_GetStatus(uint16_t handle, void* buffer);
RZTWC_API int32_t rztwc_GetStatus2(uint16_t handle, void* buffer, uint32_t length);
RZTWC_API int32_t rztwc_GetReadCount(uint16_t handle, void* buffer, uint32_t length);

// EEPROM and settings images.
RZTWC_API int32_t rztwc_GetEEPROM(uint16_t handle, void* buffer, uint32_t length);
RZTWC_API int32_t rztwc_WriteEEPROM(uint16_t handle, const void* data, uint32_t length, uint32_t offset);
RZTWC_API int32_t rztwc_LockEEPROM(uint16_t handle);
RZTWC_API int32_t rztwc_GetDefaultEEPROM(uint16_t handle, void* buffer, uint32_t length, int32_t unused);
RZTWC_API int32_t rztwc_GetFLASHROMLength(uint16_t handle, uint16_t* length);
RZTWC_API int32_t rztwc_GetFLASHROM(uint16_t handle, void* buffer, uint32_t length);
RZTWC_API int32_t rztwc_GetErrorCodeLength(uint16_t handle, uint16_t* count);
RZTWC_API int32_t rztwc_GetErrorCodeData(uint16_t handle, void* buffer, uint32_t count);

// Operation-panel settings block and multifeed patterns.
RZTWC_API int32_t rztwc_GetXqpSettingsLength(uint16_t handle, void* reply4);
RZTWC_API int32_t rztwc_GetXqpSettingsData(uint16_t handle, void* buffer, const void* reply4, uint32_t size);
RZTWC_API int32_t rztwc_SetXqpSettingsData(uint16_t handle, const void* data, uint32_t length);
RZTWC_API int32_t rztwc_GetXqpSettingsLengthKQV(uint16_t handle, void* reply4);
RZTWC_API int32_t rztwc_GetXqpSettingsDataKQV(uint16_t handle, void* buffer, const void* reply4, uint32_t size);
RZTWC_API int32_t rztwc_SetXqpSettingsDataKQV(uint16_t handle, const void* data, uint32_t length);
RZTWC_API int32_t rztwc_GetQMFSPatternLength(uint16_t handle, void* reply4);
RZTWC_API int32_t rztwc_GetQMFSPatternData(uint16_t handle, void* buffer, const void* reply4, uint32_t size);
RZTWC_API int32_t rztwc_SetQMFSPatternData(uint16_t handle, const void* block, uint32_t length);

// Commands.
RZTWC_API int32_t rztwc_SendDiagnostic(uint16_t handle, const void* parameters, uint32_t length);
RZTWC_API int32_t rztwc_SendASPI32Command(uint16_t handle, void* request);
RZTWC_API int32_t rztwc_SendLutData(uint16_t handle, const void* table, uint16_t option, int32_t reserved);
RZTWC_API int32_t rztwc_PrepareDiagnostic(uint16_t handle);
RZTWC_API int32_t rztwc_CleanupDiagnostic(uint16_t handle);
