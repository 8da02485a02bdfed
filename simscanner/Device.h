// The simulated devices: their configuration (devices.ini), the state that
// every process shares (kept by DeviceStore in one shared mapping per device
// under the state root, under a named cross-process mutex) and the scan
// session that each process keeps for the sheet it is reading.
#pragma once

#include "simscanner/FirmwareLogs.h"
#include "simscanner/Sense.h"
#include "simscanner/SheetLayout.h"
#include "simscanner/Window.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace simscanner {

class ImageSource;

// One row of devices.ini.
struct DeviceConfig {
    std::string section;       // "Device<n>"
    std::string folder;        // per-device state folder name below <root>/simscanner
    std::string deviceName;    // local name / device description
    std::string vendor;        // INQUIRY bytes 8-15
    std::string product;       // INQUIRY bytes 16-31
    std::string revision;      // INQUIRY bytes 32-35
    std::string firmware;      // "GET FIRMVERSION " answer, 4 characters
    // The rest of that answer (its bytes 4-23: further versions of the
    // device's boards and imprinters), "FirmwareMore" of devices.ini.
    std::string firmwareMore;
    std::string internalName;  // still-image internal name
    std::string portName;
    uint32_t defaultPages = 10;  // generated sheets in the hopper after "reset"
    uint32_t memoryMB = 64;      // INQUIRY page 0xF0 bytes 34-35
    uint32_t connectionKind = 1; // INQUIRY page 0xF0 byte 98
    uint32_t modelId = 0x24;     // the row of the master build's model table the device is
    uint32_t vendorPageLength = 144;  // bytes of INQUIRY page 0xF0 the device has (96-144)
    bool hasPageE0 = false;           // "PageE0=1": the device has INQUIRY page 0xE0
    // Further page 0xF0 bytes (options, imprinters, feature bits): set over
    // the model's own page, byte 0 unused (never a page byte of its own).
    uint8_t vendorPageBits[144] = {};
    // The sense a self test leaves (sense key, additional sense code and
    // qualifier; "SelfTestSense" of devices.ini as three numbers): all zero,
    // the default, passes.
    uint8_t selfTestSense[3] = {};
    // The factory identity of the flash ROM (FirmwareLogs.h): the original
    // serial number and its prefix and check letter.
    uint32_t flashSerial = kFlashSerialDefault;
    // "EepromImage" of devices.ini: the field layout (FirmwareImages.h) whose
    // image a new device's EEPROM holds; "WifiSwitch=1": the network unit's
    // Wi-Fi switch is on (hardware status byte 16 bit 7).
    EepromImageLayout eepromImage = EepromImageLayout::kNone;
    bool wifiSwitch = false;
    uint8_t flashSerialPrefix[4] = {kFlashSerialPrefixDefault[0], kFlashSerialPrefixDefault[1],
                                    kFlashSerialPrefixDefault[2], kFlashSerialPrefixDefault[3]};
};

// A model of the master build's table as the simulated device presents it.
// How a model's generation answers the read path.
enum class ReadGeneration : uint32_t {
    // Page information: bytes 8-15 bytes per line and lines read. A duplex
    // JPEG sheet is one stream whose restart intervals alternate front and
    // back, read from the front.
    kMaster,
    // Page information: byte 8 colour arrangement, bytes 9-14 three 16-bit
    // values. Each side of a duplex JPEG sheet is a stream of its own.
    kOrbix,
    // The master's page information; each side of a duplex JPEG sheet is a
    // stream of its own.
    kTovren,
};
// True when each side of a duplex JPEG sheet is read as a stream of its own.
inline bool SeparateJpegSides(ReadGeneration g) { return g != ReadGeneration::kMaster; }

struct SimulatedModel {
    uint32_t modelId;
    const char* product;  // INQUIRY bytes 16-31
    const char* firmware;
    uint32_t memoryMB;
    ReadGeneration generation = ReadGeneration::kMaster;
    uint8_t imprinterByte = 0;  // vendor page byte 92: bit 7 the first imprinter is fitted
    bool whiteBacking = false;  // the document is read against a light backing, not a black one
    bool dropout = false;  // grey and line art are read in the light of the dropout colour of mode page 0x39
};
// The model of an id, or null for an id the device cannot be.
const SimulatedModel* FindSimulatedModel(uint32_t modelId);

inline constexpr uint32_t kEepromSize = 1024;  // 16-bit-address setting memory
inline constexpr uint32_t kH3tSize = 256;      // second setting memory
inline constexpr uint32_t kDiagAnswerMax = 31104;  // the factory calibration's largest block
inline constexpr uint32_t kModePageSlots = 22;  // pages 0x29-0x3E
inline constexpr uint32_t kModePageBytes = 24;
inline constexpr uint32_t kMaxCount = 1000000;  // largest busy count and hopper load
inline constexpr uint32_t kDownloadSlots = 12;  // SEND data types and SET WINDOW the device keeps
inline constexpr uint32_t kDownloadMax = 6154;  // bytes kept of one download (a full tone table)
inline constexpr uint32_t kDeviceBlockSize = 128;  // the vendor device block
inline constexpr uint32_t kPanelBlockMax = 520;    // length record + 516 data bytes
inline constexpr uint32_t kLutSize = 4096;         // the LUT of a "TPS THROUGH" download

enum PageSource : uint32_t { kSourceGenerated = 0, kSourceFolder = 1 };

// The last SEND of one data type: what the device took.
struct Download {
    uint32_t length;     // bytes kept in data (at most kDownloadMax); 0 = none yet
    uint32_t sent;       // bytes the command carried
    uint16_t qualifier;  // CDB bytes 4-5
    uint8_t type;        // data type code; 0 while the slot is empty
    uint8_t reserved;
    uint8_t data[kDownloadMax];
    uint8_t pad[2];
};
static_assert(sizeof(Download) == 12 + kDownloadMax + 2, "Download is a file record");

// The SEND data types the device keeps, one slot each, in this order; 0x24
// (the SET WINDOW operation code) keeps the parameter data of the last SET
// WINDOW.
inline constexpr uint8_t kDownloadTypes[kDownloadSlots] = {0x02, 0x03, 0x81, 0x82, 0x83, 0x84,
                                                           0x88, 0x90, 0x95, 0x96, 0xA0, 0x24};
// The slot of a data type, or -1.
int DownloadSlot(uint8_t type);

// The device state shared by every process (kept in "state.bin", see
// DeviceStore.h). Fixed-width fields only: the record is a file format.
struct DeviceState {
    uint32_t magic;
    uint32_t version;
    uint32_t connected;        // 0 after "disconnect"
    uint32_t busyCount;        // commands still answered BUSY
    uint32_t condition;        // Condition
    uint32_t hopperSheets;     // sheets left in the hopper
    uint32_t sheetsFed;        // sheets fed since the hopper was loaded
    uint32_t source;           // PageSource
    uint32_t reservedBy;       // process id holding RESERVE UNIT, 0 = none
    uint32_t diagLength;       // bytes of the pending diagnostic answer
    uint32_t powerControl;     // last SEND 0xA3 byte
    uint32_t panelDisable;     // "SW PANEL DISABLE": 0 enabled, else 0x100 | flag byte
    uint32_t panelValue;
    uint32_t inkLife[3];       // imprinter ink-life counters
    uint8_t endorser[8];       // last ENDORSER record (4 or 6 bytes)
    uint8_t firstReadDate[8];  // "FIRST READ DATE " bytes 16-22, first write kept
    uint8_t sense[18];         // sense of the last CHECK CONDITION, for REQUEST SENSE
    uint8_t backNotReady;      // image READs of a back window still answered "not ready yet"
    // The hardware status of the last stopped sheet, or of a sheet delivered
    // whole with a double feed noted ("doublefeedat"): byte 7 (error code:
    // kHwErrorJam or the panel letter 'U' of a double feed) and byte 6 (bit 0:
    // a double feed noted). Cleared by the next sheet fed and by "reset".
    uint8_t hardwareError[2];
    // Sheets still to feed until the one that jams at its first image read
    // ("jamread N"); 0 = none.
    uint8_t jamAtReadIn;
    // 1 while the hopper is as a control command loaded it ("empty", "pages
    // generated N", "pages folder PATH"): opening the device keeps it. 0: each
    // open fills it again with the device's Pages sheets. "reset" clears it.
    uint8_t hopperSet;
    // A slow device: each image READ takes this many tens of milliseconds
    // before it answers ("readdelay"); 0 = none.
    uint8_t readDelay;
    // Sheets still to feed until the one whose first image read fails with a
    // hardware error ("readfail N"); 0 = none.
    uint8_t readFaultIn;
    // The skew of the last sheet fed, tenths of a degree as a signed byte
    // (hardware status byte 9): a described sheet's angle, limited to the
    // byte's range; 0 for a sheet fed straight.
    int8_t skewTenths;
    // Sheets still to feed until a job-separation sheet ("separatorat N");
    // 0 = none. Loading that sheet answers a separator (medium error
    // 0x80/0x04) once (separatorShown then 1); an unload while it waits
    // takes it out of the hopper, a SCAN reads it as any sheet.
    uint8_t separatorIn;
    uint8_t separatorShown;
    // Sheets still to feed until the one delivered whole with a double feed
    // noted in its hardware status; 0 = none ("doublefeedat N").
    uint32_t doubleFeedIn;
    // Sheets still to feed until the one whose SCAN command first raises
    // `raiseWhat` (a RaiseAtSheet; "at N WORD"); 0 = none.
    uint32_t raiseIn;
    uint32_t raiseWhat;
    // 1 after the host asked for a pause at the operation panel (SCANNER
    // CONTROL function 1, request 13): the next SCAN feeds no sheet and
    // answers the pause (medium error 0x80/0x32); the SCAN after it feeds
    // again. 0 = no pause asked for.
    uint32_t pauseAsked;
    // OBJECT POSITION unloads still to answer a paper jam ("unloadjam N": the
    // sheet's path is found blocked when the host checks it after a sheet);
    // 0 = none.
    uint32_t unloadJams;
    // RELEASE UNIT commands still to fail with a paper jam ("releasefail N":
    // the unit cannot be released while the paper path is blocked); 0 = none.
    uint32_t releaseFails;
    // INQUIRY commands (standard data) still to fail with a hardware error
    // ("inquiryfail N": the device cannot answer who it is until it is
    // opened again); 0 = none.
    uint32_t inquiryFails;
    // Setting-memory writes (DEBUG,E2T,WRT and its 16-bit form) still to fail
    // with a hardware error, the memory unchanged ("eepromwritefail N"); 0 = none.
    uint32_t eepromWriteFails;
    // The lines the back side of each sheet fed from now delivers ("backlength
    // N": the device's size detection finds the back's document that long);
    // 0 = the whole window.
    uint32_t backLines;
    // SEND DIAGNOSTIC commands until the one that finds the device
    // disconnected ("diagdisconnect N": the cable is pulled in the middle of
    // a firmware-log read); 0 = none.
    uint32_t diagDisconnectIn;
    char folder[512];          // "pages folder" path
    uint8_t diagAnswer[kDiagAnswerMax];
    uint8_t eeprom[kEepromSize];  // working setting memory (the committed copy is kept beside the state)
    uint8_t h3t[kH3tSize];
    uint8_t modePages[kModePageSlots][kModePageBytes];
    // The operation panel: byte 0 0x81 (one button) or 0; byte 1 the pressed
    // button (3 the start button, 2 the second one, 0 none); byte 6 the
    // function number (0-15) of the start button.
    uint8_t buttons[8];
    // The last SCANNER CONTROL or vendor control 0xF2: opcode, CDB byte 1, CDB byte 5, 0.
    uint8_t lastControl[4];
    Download downloads[kDownloadSlots];
    // Documents for the next sheets fed ("sheet ..."), oldest first, and for
    // every sheet after them ("sheets ..."; everySheet 1). A generated sheet
    // with neither is the plain test page.
    uint32_t sheetsQueued;
    uint32_t everySheet;
    SheetLayout queuedSheets[kMaxQueuedSheets];
    SheetLayout everySheetLayout;
    // The operation panel's memories (PanelMemories.h): the 128-byte device
    // block (READ 0x69 / SEND 0x85), the setting block and the multifeed
    // pattern block (each its 4-byte length record, then the data), the last
    // LUT taken through "TPS THROUGH", and the stores still to refuse
    // ("storerefuse N").
    uint8_t deviceBlock[kDeviceBlockSize];
    uint8_t xqpSettings[kPanelBlockMax];
    uint8_t qmfsPattern[kPanelBlockMax];
    uint8_t lut[kLutSize];
    uint32_t lutLoaded;
    uint32_t storeRefusals;
    // RECEIVE DIAGNOSTIC RESULTS commands still to fail with a hardware
    // error, the answer kept ("diagreceivefail N"); 0 = none.
    uint32_t diagReceiveFails;
};
static_assert(sizeof(DeviceState) == 4 * 16 + 8 + 8 + 18 + 1 + 2 + 1 + 1 + 1 + 1 + 3 + 4 + 512 + kDiagAnswerMax + kEepromSize + kH3tSize +
                                        kModePageSlots * kModePageBytes + 8 + 4 + kDownloadSlots * sizeof(Download) + 8 + 4 + 4 + 4 + 4 + 4 +
                                        8 + 4 + 4 + (kMaxQueuedSheets + 1) * sizeof(SheetLayout) +
                                        kDeviceBlockSize + 2 * kPanelBlockMax + kLutSize + 4 + 4 + 4,
              "DeviceState is a file record");

// What "at N WORD" raises when sheet N from now is to be fed.
enum RaiseAtSheet : uint32_t {
    kRaiseNone = 0,
    kRaiseJam = 1,
    kRaiseDoubleFeed = 2,
    kRaiseCover = 3,
    kRaiseEmpty = 4,
    kRaiseDisconnect = 5,
    kRaiseSkewLoad = 6,  // the load after that sheet's feed stops askew ("skewload")
};

// Counts down "at N WORD" for one SCAN command and, when it falls due,
// raises the condition before the command runs.
void RaiseAtSheetDue(DeviceState& st);

inline constexpr uint8_t kHwErrorJam = 33;  // hardware status byte 7 after a jam

// Notes the condition that stopped a sheet in the hardware status.
void NoteStoppedSheet(DeviceState& st, uint32_t condition);

inline constexpr uint32_t kStateMagic = 0x534D4953;  // "SIMS"
inline constexpr uint32_t kStateVersion = 17;

// What one side of the current sheet delivers.
struct SideImage {
    Window window;
    std::shared_ptr<ImageSource> source;
    // The encoded stream of a JPEG window (for a duplex JPEG sheet, the
    // front holds both sides' stream and the back none); null for plain data.
    std::shared_ptr<const std::vector<uint8_t>> encoded;
    uint64_t total = 0;      // bytes of the whole image
    uint64_t delivered = 0;  // bytes read so far
};

// The sheet a process is reading (scan state of the device as this
// process drives it).
// One command as the device received it, and its outcome.
struct LoggedCommand {
    uint8_t cdb[16];
    uint8_t cdbLength;
    uint8_t status;  // SCSI status of the reply
    uint8_t pad[2];
    uint32_t transferred;
};
inline constexpr size_t kCommandLogMax = 4096;  // the oldest entries give way beyond this

struct Session {
    std::map<uint8_t, Window> windows;   // by window identifier, from SET WINDOW
    std::map<uint8_t, SideImage> sides;  // sides of the fed sheet, by window identifier
    bool sheetActive = false;
    uint32_t sheetNumber = 0;  // 1-based number of the fed sheet
    // The commands this process sent, oldest first.
    std::vector<LoggedCommand> log;
};

// A device locked for one call: configuration, the shared state (changed in
// place) and this process's session.
struct Device {
    // The configuration and the folder are the process's own records of the
    // device, which outlive the command (a command copies nothing of them).
    Device(const DeviceConfig& c, const std::string& folder, DeviceState& st, uint8_t (&eepromCopy)[kEepromSize],
           uint8_t (&h3tCopy)[kH3tSize], Session& s)
        : config(c), stateFolder(folder), state(st), session(&s), committedEeprom(eepromCopy), committedH3t(h3tCopy) {}

    const DeviceConfig& config;
    const std::string& stateFolder;  // <root>/simscanner/<folder>
    DeviceState& state;
    Session* session = nullptr;
    // Commands mark what they changed. The state is shared memory, so
    // nothing has to be written back; the marks say what a command did.
    bool dirty = false;
    bool eepromDirty = false;
    uint8_t (&committedEeprom)[kEepromSize];  // the setting memories as last committed
    uint8_t (&committedH3t)[kH3tSize];

    // Sets a CHECK CONDITION sense and remembers it for REQUEST SENSE.
    void SetSense(const Sense& s);
};

// Result of one command.
struct Reply {
    uint8_t status = kStatusGood;
    Sense sense;
    uint32_t transferred = 0;

    static Reply Check(const Sense& s, uint32_t moved = 0) {
        Reply r;
        r.status = kStatusCheckCondition;
        r.sense = s;
        r.transferred = moved;
        return r;
    }
};

// Resets the state to that of a device just configured: connected,
// nothing raised, the hopper loaded with the configured generated sheets.
void ResetState(DeviceState& st, const DeviceConfig& config, bool keepMemories);

// Loads the hopper of the state with a page source; the folder's image
// files are counted. false when the folder cannot be used.
bool LoadHopper(DeviceState& st, PageSource source, uint32_t generatedCount, const std::string& folder);

// Runs fn with the device locked across processes and its shared state at
// hand. Returns 1 for no such device, the value of fn otherwise; -1 when the
// lock or the state could not be had. Unless lookAtChanges is false, the
// state root and the settings files and state files that changed since the
// last command are looked at first; the reads of a page's image data, many
// per page, leave them to the page's next other command.
int WithDevice(int index, int (*fn)(Device& dev, void* ctx), void* ctx, bool lookAtChanges = true);

// Whether a command block is a READ (10) of image data (data type 0): the
// commands that run WithDevice without looking at changes.
bool IsImageDataRead(const uint8_t* cdb, uint32_t cdbLength);

// Devices of devices.ini (written with one default device when missing).
int DeviceCount();
bool GetDeviceConfig(int index, DeviceConfig& out);

// Applies one control command to a loaded device; 0 ok, nonzero unknown.
int ApplyControl(Device& dev, const std::string& command);

// A host opened the device: a hopper that no control command loaded is
// filled again with the device's Pages sheets, numbered from 1.
void RefillHopperAtOpen(Device& dev);

}  // namespace simscanner
