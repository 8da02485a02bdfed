// The scanner objects that reach the scanner through the still-image
// service: CStiScanFunc (still-image transport) and CWiaScanFunc (the WIA
// worker transport). They find and open the device named by the device
// record, keep it locked while the library uses it and tell the driver when
// the library takes and lets go of it.
#pragma once

#include "modelsupport/tamorcap/scanner/ScanFunc.h"

class CSti;
struct ScDeviceRecord;

// Results of OpenStiDevice besides 1 (opened, or looked up) and 0 (failed).
inline constexpr int kStiOpenHeldElsewhere = 0xFFFE;   // another program holds the device
inline constexpr int kStiOpenNoDriver = 0xFFFC;        // the driver is not registered

class CStiScanFunc : public CScanFunc {
public:
    CStiScanFunc();
    // Tells the driver the library lets the device go, then deletes the
    // transport (which unlocks and releases the device).
    ~CStiScanFunc() override;

    // 0: kinds 0, 3 and 6 attach a still-image transport with an instance.
    BOOL AttachTransport(int kind) override;
    // 35: no bus search on this connection: 0.
    int FindDevices(const ScannerModelRow* modelTable, void* outList, int maxEntries) override;
    // 36: finds the device of the record (by internal name, else by
    // description in the device list) and, unless mode is -1, opens and
    // locks it. `deviceRecord` is the ScDeviceRecord. 1, 0,
    // kStiOpenHeldElsewhere or kStiOpenNoDriver.
    int OpenStiDevice(int mode, const void* deviceRecord) override;
    // 42-44: vendor escapes 7, 8 and 9 of the escape interface.
    BOOL Reserved42(int flag) override;
    BOOL Reserved43(int value) override;
    BOOL Reserved44(int* twoWords) override;
    // 65: 0 when the device reports itself online, else 4.
    int CheckDeviceReady(int) override;
    // 108: internal name (129 bytes) and port name (33 bytes at out + 129).
    BOOL GetDeviceName(char* out) override;
    // 109: "-" in both texts.
    BOOL FormatAddressText(int first, int second, char* text1, char* text2) override;

protected:
    CSti* StiTransport() const;
};

class CWiaScanFunc : public CStiScanFunc {
public:
    CWiaScanFunc();
    ~CWiaScanFunc() override;

    // 0: kinds 0 and 8 attach the WIA worker transport, kind 6 a still-image one.
    BOOL AttachTransport(int kind) override;
    // 47: as CScanFunc::Open with kind 6 for the use-WIA flag, else 8.
    int Open(int useWia) override;
};
