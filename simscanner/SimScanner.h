// The simulated scanner: the default device of the driver. The device layers
// (ASPI, STI, WIA) load simscanner.so by name and reach a simulated device
// through these C functions. Device state (EEPROM settings, counters, the
// hopper and a raised condition) lives in files under the state root, so
// every process sees one device.
#pragma once

#include <cstdint>

extern "C" {

// Describes one simulated device. `size` is set by the caller to
// sizeof(SimScannerDeviceInfo); strings are NUL-terminated.
struct SimScannerDeviceInfo {
    uint32_t size;
    char deviceName[128];
    char vendor[9];
    char product[17];
    char revision[5];
    char internalName[64];
    char portName[64];
};

// Number of simulated devices listed in <state root>/simscanner/devices.ini.
__attribute__((visibility("default"))) int SimScannerDeviceCount(void);

// Fills `info` for device `index`; 0 ok, 1 no such device, 3 bad arguments.
__attribute__((visibility("default"))) int SimScannerGetDeviceInfo(int index, SimScannerDeviceInfo* info);

// Executes one SCSI command. direction: 0 none, 1 data in, 2 data out.
// Returns 0 when the command reached the device (*scsiStatus 0 GOOD,
// 2 CHECK CONDITION with fixed-format sense in `sense` (18+ bytes),
// 8 BUSY); 1 no such device, 2 disconnected, 3 bad arguments.
// *transferred holds the bytes actually moved (a residue shows here).
__attribute__((visibility("default"))) int SimScannerExecute(int index, const uint8_t* cdb, uint32_t cdbLength, int direction,
                                                             void* data, uint32_t dataLength, uint32_t* transferred,
                                                             uint8_t* sense, uint32_t senseLength, uint8_t* scsiStatus);

// The still-image driver's escape as the support library sends it;
// returns 0 or a Win32 error code. Accepted requests:
//  - kind 2 (SCSI command), escape code 0 none / 1 data in / 2 data out: the
//    request record keeps its fields in order, packed, with this platform's
//    pointers (u32 size, u32 kind, u16 CDB length, u32 data length, data
//    pointer, result-block pointer, 10 CDB bytes: 40 bytes in a 64-bit
//    process, 32 in a 32-bit one); data in goes to `out` when given; the
//    26-byte result block (status 1 done / 4 check condition / 5 busy,
//    target status at 4, sense at 8) is written through the result pointer.
//  - kind 0x80000002 (WIA form, 40 bytes), codes 3 data out (data after the
//    header) / 4 data in / 5 none: `out` receives the result block and then
//    the data.
//  - vendor kinds 1, 3-9 with their fixed sizes (kind 9 also with code 4).
__attribute__((visibility("default"))) int SimScannerEscape(int index, uint32_t escapeCode, const void* in, uint32_t inLength,
                                                            void* out, uint32_t outLength, uint32_t* outUsed);

// Raw write to the device. No raw format is used by the driver: the device
// answers ERROR_NOT_SUPPORTED (after the device and argument checks).
__attribute__((visibility("default"))) int SimScannerRawWrite(int index, const void* data, uint32_t length, uint32_t* written);

// Raw read from the device: ERROR_NOT_SUPPORTED, as the raw write.
__attribute__((visibility("default"))) int SimScannerRawRead(int index, void* data, uint32_t length, uint32_t* read);

// The last download of SEND data type `type` (0x02, 0x03, 0x81-0x84, 0x88,
// 0x90, 0x95, 0x96, 0xA0), or with type 0x24 the parameter data of the last
// SET WINDOW (qualifier 0): up to outLength of its bytes into `out`, the
// byte count the command carried in *length, CDB bytes 4-5 in *qualifier.
// 0 ok; 1 no such device, 3 bad arguments, 4 a type the device does not
// keep, 5 the device is held by another process, 6 nothing sent yet.
__attribute__((visibility("default"))) int SimScannerGetDownload(int index, uint8_t type, uint16_t* qualifier, void* out,
                                                                 uint32_t outLength, uint32_t* length);

// The last SCANNER CONTROL or vendor control 0xF2: opcode, CDB byte 1, CDB
// byte 5, 0 (all zero before the first). 0 ok; 1, 3, 5 as above.
__attribute__((visibility("default"))) int SimScannerGetLastControl(int index, uint8_t out[4]);

// The last ENDORSER record (4 or 6 bytes as sent, zero-filled to 8; all
// zero before the first). 0 ok; 1, 3, 5 as above.
__attribute__((visibility("default"))) int SimScannerGetEndorser(int index, uint8_t out[8]);

// Bytes of the device's setting memories: `which` 0 the working EEPROM, 1
// the EEPROM as last committed, 2 the second (H3T) memory, 3 the 128-byte
// device block, 4 the operation-panel setting block and 5 the multifeed
// pattern block (each 520 bytes: length record, data), 6 the last LUT
// (4096 bytes) taken through "TPS THROUGH"; `length` bytes
// from `offset` into `out`. 0 ok; 1, 5 as above, 3 bad arguments or a range
// outside the memory.
__attribute__((visibility("default"))) int SimScannerGetMemory(int index, int which, uint32_t offset, uint8_t* out,
                                                               uint32_t length);

// One command of the device's command log: the CDB as received, the SCSI
// status of its reply and the bytes it moved.
struct SimScannerLoggedCommand {
    uint8_t cdb[16];
    uint8_t cdbLength;
    uint8_t status;
    uint8_t pad[2];
    uint32_t transferred;
};

// The commands this process sent to device `index`, oldest first (the
// latest 4096 at most): up to maxEntries into `out`, the count in *count;
// with `clear` non-zero the log is emptied afterwards. 0 ok; 1, 3, 5 as
// above.
__attribute__((visibility("default"))) int SimScannerGetCommandLog(int index, SimScannerLoggedCommand* out,
                                                                   uint32_t maxEntries, uint32_t* count, int clear);

// The image READs this process has begun on any device, counted as each
// begins (before a "readdelay" wait), so that a test can act during a read.
// Read without waiting for the device.
__attribute__((visibility("default"))) uint32_t SimScannerImageReadsBegun(void);

// A host opens device `index` (the still-image layer's device creation): a
// hopper that no control command loaded ("empty", "pages generated N",
// "pages folder PATH") is filled again with the device's `Pages` sheets of
// devices.ini, numbered from 1, as an operator loads a test device; a hopper
// a command loaded stays as it is until "reset". 0 ok; 1, 5 as above.
__attribute__((visibility("default"))) int SimScannerOpen(int index);

// Tells the device to raise a condition or change its feed:
// "empty", "jam", "doublefeed" (the next sheet stops with a sense error),
// "doublefeedat N" (the Nth sheet fed from now is read whole and its
// hardware status then reports a double feed), "jamread N" (the Nth sheet
// fed from now, 1-255, jams at its first image read), "readfail N" (the Nth
// sheet fed from now, 1-255, fails at its first image read with a hardware
// error), "cover", "at N WORD" (the Nth
// SCAN command from now first raises WORD: jam, doublefeed, cover, empty or
// disconnect), "busy N" (next N commands BUSY),
// "eepromwritefail N" (next N setting-memory writes fail, nothing written),
// "storerefuse N" (next N block stores and LUT downloads are refused in
// their answer, nothing stored),
// "diagdisconnect N" (the Nth SEND DIAGNOSTIC from now finds the device
// disconnected, as a cable pulled in the middle of a firmware-log read),
// "notready N" (next N image READs of a back window: not ready yet, 0-255),
// "readdelay MS" (each image READ takes MS milliseconds more, 0-2550, in
// steps of 10; 0 ends it),
// "disconnect", "reconnect", "pages generated N", "pages folder PATH", "reset",
// "button start F" (start button, function 0-15), "button second", "button key B" (a function key
// whose hardware status byte 5 is B, 0-255), "button none".
// 0 ok; 1 no such device, 3 null command, 4 unknown or malformed command,
// 5 the device is held by another process. The change is kept in the
// device state, so every process meets it.
__attribute__((visibility("default"))) int SimScannerControl(int index, const char* command);

}
