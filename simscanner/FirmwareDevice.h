// The simulated firmware-protocol devices of the mini driver's family (see
// FirmwareDevice.cpp): their bulk stream, their conditions and the log of
// the commands they received. Device paths compare without regard to case.
#pragma once

#include <cstdint>

extern "C" {

// One command the device received: the command byte (0 for bytes outside the
// protocol), then for a data block its length and first bytes.
struct SimFirmLoggedCommand {
    uint8_t command;
    uint8_t pad[3];
    uint32_t dataLength;
    uint8_t data[16];
};

// The firmware-protocol devices as the still-image service lists them, only
// when devices.ini says so ([FirmwareDevices] Listed=1; default 0, so that
// the service's list holds the SCSI scanners alone): the number listed, and
// one device's description (device name = product), its vendor, product,
// version, internal name ("Firmware<n>") and port. 0 ok, 1 no such device,
// 3 bad arguments.
struct SimScannerDeviceInfo;
__attribute__((visibility("default"))) int SimScannerFirmListedCount(void);
__attribute__((visibility("default"))) int SimScannerFirmGetDeviceInfo(int index, SimScannerDeviceInfo* info);

// Opens the device on `port` (a firmware-protocol device, or a SCSI scanner
// of devices.ini by its PortName, see CommandFile.h): 0 ok with *handle set;
// 1 no such device, 2 disconnected, 3 bad arguments.
__attribute__((visibility("default"))) int SimScannerFirmOpen(const char* port, int* handle);
// 0 ok, 1 not an open handle.
__attribute__((visibility("default"))) int SimScannerFirmClose(int handle);
// Writes to / reads from the device's stream; a read takes what the device
// has ready (perhaps nothing). 0 or a Win32 error (ERROR_INVALID_HANDLE,
// ERROR_DEVICE_NOT_CONNECTED, ERROR_INVALID_PARAMETER).
__attribute__((visibility("default"))) int SimScannerFirmWrite(int handle, const void* data, uint32_t length,
                                                                uint32_t* written);
__attribute__((visibility("default"))) int SimScannerFirmRead(int handle, void* data, uint32_t length, uint32_t* got);
// One SCSI command on a SCSI scanner's device file (the still-image
// pass-through control): 0 with *status (0 good, 2 check condition with the
// 18 sense bytes, 8 busy) and *transferred; a Win32 error otherwise
// (ERROR_INVALID_FUNCTION on a firmware-protocol device).
__attribute__((visibility("default"))) int SimScannerFirmScsi(int handle, const uint8_t* cdb, uint32_t cdbLength,
                                                               int direction, void* data, uint32_t dataLength,
                                                               uint32_t* transferred, uint8_t* sense, uint8_t* status);
// The page the sensor reads with "sensor on": the sample of colour plane
// `plane` (0 for grey) at sensor position `position` (0 = the sensor's left
// end, 9 chip widths long) of raw line `line`.
__attribute__((visibility("default"))) uint8_t SimSensorSample(uint32_t line, uint32_t position, uint32_t plane);

// Conditions: "nak N" (the next command is refused with error N), "stall N"
// (the page stream stops after the block that reaches line N), "error N"
// (status byte 1 stays N; 0 clears it), "answer bad" (the next answer byte is
// neither ACK nor NAK), "button scan" / "button none", "poweroff on|off"
// (the power-off notice bit of the extended status), "buspower on|off",
// "sensor on|off" (raw lines drawn as the contact sensor reads SimSensorSample's
// page, in place of the counting pattern), "sheet WORDS" (with the sensor on,
// it reads a document instead: paper 216 on a backing of 24, less 8 per colour
// plane; words "skew DEGREES" (clockwise about its centre, -45..45), "size W L"
// and "at X Y" (inches; 3 x 4 centred across the sensor, 0.5 down without
// them), "plain" for SimSensorSample's page again; when the window asks for
// deskew and crop (byte 55) every fourth line from line 2 (3 for grey over
// 300 dpi) reads the paper at 120, the zebra exposure), "greysheet on|off" (8-bit lines read
// a uniform grey sheet through a physical sensor: dark level by the offsets
// and response by the gains of 1B C6, a fixed sensitivity pattern, a dust
// streak at sensor positions 600-602 reading 40 %, shaded by the tables of
// 1B C3 / 1B C4 when the window's shading byte is set; 16-bit calibration
// reads always come from that sensor, dark with the scan unit off (1B D0 00)
// and the white reference with it on), "stale shading" / "stale frontend"
// (the next extended status reports the shading or the front-end values
// stale: byte 1 bit 4 or 5, once), "disconnect", "reconnect", "reset". 0 ok, 1 no such device, 3 null, 4 unknown.
__attribute__((visibility("default"))) int SimScannerFirmControl(const char* port, const char* command);
// The commands received, oldest first: up to maxEntries into `out`; with
// `clear` the log is emptied. 0 ok, 1 no such device, 3 bad arguments.
__attribute__((visibility("default"))) int SimScannerFirmGetLog(const char* port, SimFirmLoggedCommand* out,
                                                                 uint32_t maxEntries, uint32_t* count, int clear);
}
