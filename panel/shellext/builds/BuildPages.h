// What the builds of the operation-panel shell extension do differently on
// their pages and dialogs: the Device Set page's variant and model lists,
// which dialog each page button opens for which device type, the type sets
// of the Device Info list and the driver files of the About page. The
// master (dulvapanel) row holds the master's behaviour; the module's build
// (TheBuild) chooses its row.
#pragma once

#include "platform/base/Types.h"

namespace shellext {

// How a build's Device Set page differs from the master's.
enum class DeviceSetVariant {
    kMaster,  // dulvapanel, lusadpanel, mirunpanel
    kNobra,   // "Pad :" labels, the pad "&Clear" follows the administrator flag
    kPelda,   // as kNobra; the two dialog buttons open nothing for 19 and 20
    kOstiv,   // ostivpanel, heskopanel: no type 20, the kNobra differences
    kQuarn,   // the Quarn model is device type 18
    kKemlo,   // device type 20 is the Kemlo family with its 128-byte vendor block
};

struct BuildPages {
    const char* build;
    DeviceSetVariant deviceSet;
    // FlatbedFlag: prefixes of the device description (the first 10
    // characters tested); SingleSideFlag: a full nine-character name and
    // further names whose first eight characters are compared.
    const char* const* flatbedPrefixes;
    int flatbedCount;
    const char* const* singleSideEight;
    int singleSideEightCount;
    // Device types whose page button opens each setting dialog.
    uint32_t magnificationTypes;
    uint32_t offsetTypes;
    uint32_t multifeedTypes;
    uint32_t logTypes;
    uint32_t powerSwitchTypes;
    uint32_t powerModeTypes;
    // Device Info list: the type sets of its branches.
    uint32_t firmwareRevisionTypes;  // "Product Revision" from the firmware answer
    uint32_t initialUseSerialTypes;  // "Initial Use" and "Serial Number"
    uint32_t initialUseOnlyTypes;    // "Initial Use" without "Serial Number"
    uint32_t serialNoTypes;          // "Serial No." without "Scanner Memory"
    uint32_t useLutTypes;            // "Use LUT" for zero steps
    uint32_t edgeEmphasisTypes;      // "Selective Edge Emphasis" is "Yes"
    uint32_t endorserFirmwareTypes;  // "Endorser Firmware Version"
    uint32_t scsiUsbTypes;           // "SCSI/USB" for interface code 2
    uint32_t connectedTypes;         // "Currently connected interface" from page byte 98
    uint32_t quarnIpcType;           // 0, or the type whose IPC and separation read page byte 88 bit 0x40
    bool kemloProfile;               // type 20: the fixed profile and the interface code 32
    DWORD dumpSize;                  // bytes of the EEPROM dump record
    // About page: the mini driver of the types tested by port name.
    uint32_t portNameTypes;
    const char* scsiMiniDriver;
    const char* usbMiniDriver;
    uint32_t ownFifteenTypes;  // types that take the two files below instead of the type-15 files
    const char* ownFifteenScsi;
    const char* ownFifteenUsb;
    uint32_t classDriverPortTypes;  // class driver row: types decided by the port name
    // The reduced builds: only the Feeder Setting page of an image item,
    // over the WIA 2.0 item tree in two of them.
    bool feederPageOnly;
    bool wia2;
};

// The pages of the build the module runs as.
const BuildPages& ThePages();
// The pages of a named build (the master's for an unknown name).
const BuildPages& PagesOf(const char* build);

}  // namespace shellext
