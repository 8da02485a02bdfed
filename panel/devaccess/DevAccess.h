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

// The region record of rztwc_GetRegionCode and rztwc_GetRegionCode2.
struct __attribute__((packed)) RztwcRegionRecord {
    uint16_t wideCode;
    uint8_t fieldA;
    uint8_t fieldB;
    uint8_t extra;
};
static_assert(sizeof(RztwcRegionRecord) == 5);

// The scanner table of rztwc_GetScannerList and the data-source copies:
// u16 count, then 16 entries (instance: 1-based among the scanners of that
// product), little-endian.
struct RztwcScannerEntry {
    uint16_t product;
    uint8_t hostAdapter;
    uint8_t target;
    uint16_t instance;
};
struct RztwcScannerTable {
    uint16_t count;
    RztwcScannerEntry entries[16];
};
static_assert(sizeof(RztwcScannerEntry) == 6 && sizeof(RztwcScannerTable) == 98);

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

// Identification and status (the 8-byte status record; the 96-byte
// INQUIRY; 48 bytes of vendor page 0xE0; vendor page 0xF0 or the caller's
// page through rztwc_SendASPI32Command, 1 when that request completed).
RZTWC_API int32_t rztwc_Inquiry(uint16_t handle, void* buffer);
// Exported only under its decorated name "_rztwc_InquiryEX@8" (callers
// resolve it by that name); the plain name stays inside the library.
extern "C" int32_t rztwc_InquiryEX(uint16_t handle, void* buffer);
RZTWC_API int32_t rztwc_InquiryVPD(uint16_t handle, void* buffer, uint32_t length);
RZTWC_API int32_t rztwc_InquiryVPD2(uint16_t handle, uint32_t page, void* buffer, uint32_t length);
RZTWC_API int32_t rztwc_GetFirmVersion(uint16_t handle, void* buffer, uint32_t length);
RZTWC_API int32_t rztwc_GetStatus(uint16_t handle, void* buffer);
RZTWC_API int32_t rztwc_GetStatus2(uint16_t handle, void* buffer, uint32_t length);
RZTWC_API int32_t rztwc_GetStatus4(uint16_t handle, void* buffer, uint32_t length);
// The 10 counter bytes of "READ COUNT" (length at least 10).
RZTWC_API int32_t rztwc_GetReadCount(uint16_t handle, void* buffer, uint32_t length);

// EEPROM and settings images. The read and write form follows the model;
// writes that the form cannot carry are refused with code 9. The second
// reads name the scanner by its ids and product name.
RZTWC_API int32_t rztwc_GetEEPROM(uint16_t handle, void* buffer, uint32_t length);
RZTWC_API int32_t rztwc_GetEEPROM2(void* buffer, uint32_t length, uint8_t hostAdapterId, uint8_t targetId,
                                   const char* const* productName);
RZTWC_API int32_t rztwc_WriteEEPROM(uint16_t handle, const void* data, uint32_t length, uint32_t address);
RZTWC_API int32_t rztwc_LockEEPROM(uint16_t handle);
RZTWC_API int32_t rztwc_GetDefaultEEPROM(uint16_t handle, void* buffer, uint32_t length, int32_t unused);
RZTWC_API int32_t rztwc_GetRegionCode(uint16_t handle, RztwcRegionRecord* record);
RZTWC_API int32_t rztwc_GetRegionCode2(RztwcRegionRecord* record, uint8_t hostAdapterId, uint8_t targetId,
                                       const char* const* productName);
RZTWC_API int32_t rztwc_GetFLASHROMLength(uint16_t handle, uint16_t* length);
RZTWC_API int32_t rztwc_GetFLASHROM(uint16_t handle, void* buffer, uint32_t length);
// Front-panel function keys 1-3 of the models that have them.
RZTWC_API int32_t rztwc_GetFunctionKey(uint16_t handle, int32_t key, uint16_t* value);
RZTWC_API int32_t rztwc_SetFunctionKey(uint16_t handle, int32_t key, uint32_t value);

// Stored logs: the life-time log and the error-code list (16 bytes an entry).
RZTWC_API int32_t rztwc_GetLifeTimeLogSize(uint16_t handle, uint16_t* size);
RZTWC_API int32_t rztwc_GetLifeTimeLogData(uint16_t handle, void* buffer, uint32_t length);
RZTWC_API int32_t rztwc_GetErrorCodeLength(uint16_t handle, uint16_t* count);
RZTWC_API int32_t rztwc_GetErrorCodeData(uint16_t handle, void* buffer, uint32_t count);

// Operation-panel setting block and multifeed patterns: the length answer
// (4 bytes as received), the block after a length record, and stores
// answering 0 stored, -1 failed, -2 too long or refused by the scanner.
RZTWC_API int32_t rztwc_GetXqpSettingsLength(uint16_t handle, void* reply4);
RZTWC_API int32_t rztwc_GetXqpSettingsData(uint16_t handle, void* buffer, const void* reply4, uint32_t size);
RZTWC_API int32_t rztwc_GetXqpSettings(uint16_t handle, void* buffer, uint32_t length);
RZTWC_API int32_t rztwc_SetXqpSettingsData(uint16_t handle, const void* data, uint32_t length);
RZTWC_API int32_t rztwc_SetXqpSettings(uint16_t handle, const void* block, uint32_t length);
RZTWC_API int32_t rztwc_GetXqpSettingsLengthKQV(uint16_t handle, void* reply4);
RZTWC_API int32_t rztwc_GetXqpSettingsDataKQV(uint16_t handle, void* buffer, const void* reply4, uint32_t size);
RZTWC_API int32_t rztwc_GetXqpSettingsKQV(uint16_t handle, void* buffer, uint32_t length);
RZTWC_API int32_t rztwc_SetXqpSettingsDataKQV(uint16_t handle, const void* data, uint32_t length);
RZTWC_API int32_t rztwc_SetXqpSettingsKQV(uint16_t handle, const void* block, uint32_t length);
RZTWC_API int32_t rztwc_GetQMFSPatternLength(uint16_t handle, void* reply4);
RZTWC_API int32_t rztwc_GetQMFSPatternData(uint16_t handle, void* buffer, const void* reply4, uint32_t size);
RZTWC_API int32_t rztwc_SetQMFSPatternData(uint16_t handle, const void* block, uint32_t length);

// Commands: a caller's ASPI request (packed statuses, -1 refused, 0 lock
// refused), diagnostic parameter blocks and results, diagnostic mode over
// several exchanges, the device block's value at 70-71 and field at 89, and
// the 4096-byte LUT (0 done, -1 failed, -2 the scanner did not answer GOOD).
RZTWC_API int32_t rztwc_SendDiagnostic(uint16_t handle, const void* parameters, uint32_t length);
RZTWC_API int32_t rztwc_ReceiveDiagnosticResult(uint16_t handle, void* buffer, uint32_t length);
RZTWC_API int32_t rztwc_SendASPI32Command(uint16_t handle, void* request);
RZTWC_API int32_t rztwc_SendLutData(uint16_t handle, const void* table, uint32_t length);
RZTWC_API int32_t rztwc_PrepareDiagnostic(uint16_t handle);
RZTWC_API int32_t rztwc_CleanupDiagnostic(uint16_t handle);
RZTWC_API int32_t rztwc_Send(uint16_t handle, const void* data, uint32_t length, uint32_t dataType);
RZTWC_API int32_t rztwc_Read(uint16_t handle, void* buffer);

// Per-scanner copies of the data source in the driver folder.
RZTWC_API int32_t rztwc_GetKvrTwainWrapperList(RztwcScannerTable* table);
RZTWC_API int32_t rztwc_MakeKvrTwainWrapper(const RztwcScannerTable* table);
RZTWC_API int32_t rztwc_DeleteKvrTwainWrapper(const RztwcScannerTable* table);
