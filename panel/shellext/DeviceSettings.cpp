/*
 * Keeps one in-memory copy of the scanner's setting bytes and turns it into counters and back,
 * with the device type and build variant choosing the byte layout. ReadDeviceSettings fills the
 * image, DecodeCounters derives the numbers, the caller changes them, and ApplyDeviceSettings
 * encodes them again and writes them to the device. These steps share the single g_data record and
 * must run in that order, or zero counters could be written. ComputeModelFlags has to run before
 * decoding, because quarnFlag selects fields there, in the write and in the registry defaults.
 */
#include "panel/shellext/DeviceSettings.h"

#include "panel/shellext/PageSet.h"
#include "panel/shellext/RegKeyHelper.h"
#include "panel/shellext/ScannerCommands.h"
#include "panel/shellext/SettingDialogs.h"
#include "panel/shellext/builds/BuildPages.h"

#include <cstring>
#include <initializer_list>

namespace shellext {

int32_t FlatbedFlag = 0;
int32_t SingleSideFlag = 0;
int32_t ResmaFlag = 0;

namespace {

DeviceSetPageData MakeData() {
    DeviceSetPageData d;
    std::memset(&d, 0, sizeof d);
    d.powerMinutes = 15;
    return d;
}
DeviceSetPageData g_data = MakeData();

// Model names behind the flags (the FlatbedFlag prefixes are the build's).
const char* const kQuarnName = "Quarn 7";
const char* const kSingleSideName = "Kemlo 900";
const char* const kResmaName = "Resma 30";

DeviceType SettingsType() { return ThePageSet().deviceType; }
DeviceSetVariant Variant() { return ThePages().deviceSet; }
bool KemloBlockType() { return Variant() == DeviceSetVariant::kKemlo && SettingsType() == 20; }
// The master's type lists: builds without a type-20 family (or with one of
// their own) drop 20 from them; the Quarn build has neither 19 nor 20.
bool Dropped(DeviceType t) { return DroppedFromMasterLists(t); }
// A listed type still gives false when this build drops it. In the Kemlo variant {19, 20} matches
// 19 but not 20, which has its own path through KemloBlockType.
bool SettingsTypeIn(std::initializer_list<DeviceType> types) {
    for (DeviceType t : types)
        if (t == SettingsType() && !Dropped(t)) return true;
    return false;
}
// The device types of the group without settings.
bool NoSettingsType() {
    const DeviceType unlisted = Variant() == DeviceSetVariant::kOstiv ? 20 : kDeviceTypeUnlisted;
    const DeviceType t = SettingsType();
    return t == 0 || t == 4 || t == 5 || t == unlisted;
}
bool Begins(const std::string& s, const char* prefix, size_t room) {
    const std::string head = s.substr(0, room);
    return head.compare(0, std::strlen(prefix), prefix) == 0;
}

DWORD Le16(const BYTE* b, int at) { return b[at] | (b[at + 1] << 8); }
DWORD Be16(const BYTE* b, int at) { return (b[at] << 8) | b[at + 1]; }
DWORD Be32(const BYTE* b, int at) {
    return (static_cast<DWORD>(b[at]) << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
}
void PutBe16(BYTE* b, int at, DWORD v) {
    b[at] = static_cast<BYTE>((v >> 8) & 0xFF);
    b[at + 1] = static_cast<BYTE>(v & 0xFF);
}
void PutBe32(BYTE* b, int at, DWORD v) {
    PutBe16(b, at, v >> 16);
    PutBe16(b, at + 2, v & 0xFFFF);
}
void PutLe16(BYTE* b, int at, DWORD v) {
    b[at] = static_cast<BYTE>(v & 0xFF);
    b[at + 1] = static_cast<BYTE>((v >> 8) & 0xFF);
}
// Five-minute steps go into the low seven bits and the top bit is set: 15 minutes is 3 steps and
// gives 0x83.
BYTE PowerByte(int32_t minutes) { return static_cast<BYTE>(((minutes / 5) & 0x7F) | 0x80); }

}  // namespace

DeviceSetPageData& DeviceSetData() { return g_data; }

bool DroppedFromMasterLists(WORD type) {
    const DeviceSetVariant v = Variant();
    if (type == 20) return v == DeviceSetVariant::kOstiv || v == DeviceSetVariant::kKemlo || v == DeviceSetVariant::kQuarn;
    if (type == 19) return v == DeviceSetVariant::kQuarn;
    return false;
}

void ComputeModelFlags(const std::string& description) {
    const BuildPages& pages = ThePages();
    // The Quarn build knows the Quarn model by its device type.
    if (pages.deviceSet == DeviceSetVariant::kQuarn) g_data.quarnFlag = SettingsType() == 18 ? 1 : 0;
    else g_data.quarnFlag = Begins(description, kQuarnName, 10) ? 1 : 0;
    FlatbedFlag = 0;
    for (int i = 0; i < pages.flatbedCount; ++i)
        if (Begins(description, pages.flatbedPrefixes[i], 10)) FlatbedFlag = 1;
    SingleSideFlag = Begins(description, kSingleSideName, 9) ? 1 : 0;
    // Exactly eight characters are compared, so an entry needs at least eight and a shorter
    // description never matches. A match can only raise the flag, not clear it.
    for (int i = 0; i < pages.singleSideEightCount; ++i)
        if (description.compare(0, 8, pages.singleSideEight[i], 8) == 0) SingleSideFlag = 1;
    ResmaFlag = Begins(description, kResmaName, 9) ? 1 : 0;
}

bool HasImprinter() { return (g_data.vpd[92] & 0xE0) != 0; }

// The image is zeroed first, so bytes of an earlier read cannot reach DecodeCounters, and
// imageLength changes only on success. Types without settings send no read command and keep the
// starting result of 1.
int ReadDeviceSettings(PageRecord* r) {
    DeviceSetPageData& d = g_data;
    BYTE* img = d.image.bytes;
    std::memset(img, 0, kSettingImageSize);
    int result = 1;
    auto read = [&](int kind, WORD length) {
        result = RunDiagnosticCommand(r, kind, nullptr, 0);
        // The image holds valid bytes only once the receive has brought them.
        if (result == 1) result = ReceiveDiagnosticResult(r, img, length);
        if (result == 1) d.imageLength = length;
    };
    // Offsets kept by the offset dialog belong to the block read before; if they stayed,
    // BuildVendorWriteBlock would apply them to the new block.
    ForgetVendorBlockOffsets();
    if (SettingsType() == 10 || KemloBlockType()) {
        result = ReadVendorBlock(r, img);
        if (result == 1) d.imageLength = kVendorBlockSize;
    } else if (SettingsType() == 8) {
        read(kDiagEepromRead, 96);
    } else if (SettingsType() == 15) {
        read(kDiagEepromReadLong, 511);
    } else if (SettingsTypeIn({19, 20})) {
        read(kDiagEepromRead, 255);
    } else if (!NoSettingsType()) {
        read(kDiagEepromRead, 127);
    }
    std::memset(d.hardwareStatus, 0, sizeof d.hardwareStatus);
    if (SettingsTypeIn({13, 14, 15, 16, 19, 20}) && HasImprinter()) {
        result = GetHardwareStatus(r, d.hardwareStatus, sizeof d.hardwareStatus);
        d.remainingInk = result == 1 ? d.hardwareStatus[10] : 0;
    }
    return result;
}

// The counters start at 0 and a case fills only the fields its type has, so 0 can also mean that
// the type lacks the counter. In the common layout a little-endian word counts 500s and a byte
// counts tens: word 3 and byte 7 give 3 * 500 + 7 * 10 = 1570.
void DecodeCounters() {
    DeviceSetPageData& d = g_data;
    const BYTE* b = d.image.bytes;
    d.feederTotal = d.flatbedTotal = d.padCounter = d.pickRoller = d.secondPad = d.brakeRoller = 0;
    if (KemloBlockType()) {
        d.padCounter = Be32(b, 0);
        d.feederTotal = Be32(b, 4);
        d.flatbedTotal = Be32(b, 12);
        d.pickRoller = Be32(b, 0x54);
        return;
    }
    if (Variant() == DeviceSetVariant::kQuarn && SettingsType() == 18) {
        // The Quarn model: the pick roller and second pad fields of its row.
        d.feederTotal = Le16(b, 0x2E) * 500 + b[0x26] * 10;
        d.pickRoller = Le16(b, 0x3C) * 500 + b[0x26] * 10;
        d.secondPad = Le16(b, 0x7C) * 500 + b[0x26] * 10;
        return;
    }
    switch (SettingsType()) {
    case 1: case 2: case 6: case 9:
        d.feederTotal = Le16(b, 0x2E) * 500 + b[0x26] * 10;
        if (SettingsType() == 6 || SettingsType() == 9) d.flatbedTotal = Le16(b, 0x2C) * 500 + b[0x27] * 10;
        if (d.quarnFlag) {
            d.pickRoller = Le16(b, 0x3C) * 500 + b[0x26] * 10;
            d.secondPad = Le16(b, 0x7C) * 500 + b[0x26] * 10;
        } else {
            d.padCounter = Le16(b, 0x3C) * 500 + b[0x26] * 10;
        }
        break;
    case 3:
        d.feederTotal = Le16(b, 0x67) * 65536 + Le16(b, 0x69);
        // The middle byte of this 24-bit count is stored last: bytes 01 02 03 from 0x6D on give
        // 0x010302, or 66306. WriteChangedEepromAt109 writes the same order back.
        d.padCounter = b[0x6D] * 65536 + b[0x6F] * 256 + b[0x6E];
        break;
    case 7: case 12:
        d.feederTotal = (static_cast<DWORD>(b[0x67]) << 24) | (b[0x68] << 16) | (b[0x69] << 8) | b[0x6A];
        d.padCounter = (b[0x6D] << 16) | (b[0x6E] << 8) | b[0x6F];
        break;
    case 8:
        // The 24-bit counts are split between a low word and a separate top byte: top byte 1 and
        // word 0x0010 give 65552.
        d.feederTotal = b[0x44] * 65536 + Le16(b, 0x20);
        d.secondPad = b[0x56] * 65536 + Le16(b, 0x38);
        d.pickRoller = b[0x57] * 65536 + Le16(b, 0x3E);
        break;
    case 10:
        d.feederTotal = (b[4] & 3) * 65536 + Le16(b, 2);
        d.padCounter = Le16(b, 0);
        break;
    case 13: case 14: case 16: case 19: case 20: case 15:
        if (Dropped(SettingsType())) break;
        d.feederTotal = Le16(b, 0x2E) * 500 + b[0x26] * 10;
        d.flatbedTotal = Le16(b, 0x2C) * 500 + b[0x27] * 10;
        d.pickRoller = Le16(b, 0x3C) * 500;
        if (SettingsType() == 15) d.brakeRoller = Le16(b, 0x3E) * 500;
        else d.secondPad = Le16(b, 0x7C) * 500;
        break;
    case 17:
        d.flatbedTotal = Be16(b, 0x2E) * 500 + b[0x27] * 10;
        break;
    default:
        break;
    }
}

// Sends [start, start + length) of the copy when it differs from the
// image: 0 equal, 1 written, -1 failed.
int SendSettingRange(PageRecord* r, const BYTE* c, int start, int length);

// Patches a copy and leaves the image as read, so that SendSettingRange can compare the two and
// skip an unchanged write. Returns 0 for nothing to send, 1 for written, and -1 for a failure or a
// type with no layout here, such as 17.
int WriteChangedSettingBlock(PageRecord* r) {
    DeviceSetPageData& d = g_data;
    DeviceSettingImage copy = d.image;
    BYTE* c = copy.bytes;
    int start = 0, length = 0;
    const bool quarnBuild = Variant() == DeviceSetVariant::kQuarn;
    if (quarnBuild && SettingsType() == 18) {
        // The Quarn row, and the power-saving minutes as a plain number.
        length = 127;
        // The division drops the tens added at decoding, so 1570 gives back 3. The word comes back
        // unchanged only while the tens byte is below 50, since 50 * 10 already adds a whole 500.
        PutLe16(c, 0x3C, d.pickRoller / 500);
        PutLe16(c, 0x7C, d.secondPad / 500);
        c[0x40] = static_cast<BYTE>(d.powerMinutes & 0xFF);
        return SendSettingRange(r, c, start, length);
    }
    switch (SettingsType()) {
    case 1: case 2: case 6: case 9:
        if (d.quarnFlag && SettingsType() != 1 && !quarnBuild) {
            // 127 bytes are needed to reach the second pad word at 0x7C and 0x7D; the 62 bytes of
            // the other branch end right after the word at 0x3C.
            length = 127;
            PutLe16(c, 0x3C, d.pickRoller / 500);
            PutLe16(c, 0x7C, d.secondPad / 500);
        } else {
            length = 62;
            PutLe16(c, 0x3C, d.padCounter / 500);
        }
        break;
    case 3: start = 30; length = 4; break;
    case 7: case 12:
        length = 113;
        c[0x6D] = static_cast<BYTE>(d.padCounter >> 16);
        c[0x6E] = static_cast<BYTE>(d.padCounter >> 8);
        c[0x6F] = static_cast<BYTE>(d.padCounter);
        break;
    case 8:
        length = 92;
        // Type 8 counters are cleared here but not set: a nonzero value leaves its bytes as read.
        // The top byte lies apart from the low word, so both places must be zeroed.
        if (d.secondPad == 0) {
            for (int i = 0x38; i <= 0x3D; ++i) c[i] = 0;
            c[0x56] = c[0x58] = c[0x5A] = 0;
        }
        if (d.pickRoller == 0) {
            for (int i = 0x3E; i <= 0x43; ++i) c[i] = 0;
            c[0x57] = c[0x59] = c[0x5B] = 0;
        }
        break;
    case 13: case 14: case 16: case 19: case 20:
        if (Dropped(SettingsType())) return -1;
        length = 127;
        PutLe16(c, 0x3C, d.pickRoller / 500);
        PutLe16(c, 0x7C, d.secondPad / 500);
        if (SettingsType() != 13) c[0x40] = PowerByte(d.powerMinutes);
        break;
    case 15: {
        PutLe16(c, 0x3C, d.pickRoller / 500);
        PutLe16(c, 0x3E, d.brakeRoller / 500);
        c[0x148] = PowerByte(d.powerMinutes);
        if (std::memcmp(c, d.image.bytes, 336) == 0) return 0;
        // The last two header bytes are 0x0150, the buffer's 336. Behind the four header bytes
        // there is room for 332 image bytes, which still includes the power byte at 0x148 (328).
        BYTE wide[336] = {0x00, 0x00, 0x01, 0x50};
        std::memcpy(wide + 4, c, 332);
        return RunDiagnosticCommand(r, kDiagEepromWriteLong, wide, sizeof wide) == 1 ? 1 : -1;
    }
    default:
        return -1;
    }
    return SendSettingRange(r, c, start, length);
}

// The length may not exceed 127, the room left in data, and start must fit in one byte. Only this
// range is compared, so a change outside it is not sent.
int SendSettingRange(PageRecord* r, const BYTE* c, int start, int length) {
    if (std::memcmp(c + start, g_data.image.bytes + start, static_cast<size_t>(length)) == 0) return 0;
    BYTE data[2 + 127];
    data[0] = static_cast<BYTE>(start);
    data[1] = static_cast<BYTE>(length);
    std::memcpy(data + 2, c + start, static_cast<size_t>(length));
    return RunDiagnosticCommand(r, kDiagEepromWrite, data, static_cast<DWORD>(length + 2)) == 1 ? 1 : -1;
}

// Sends bytes only for type 3, whose pad counter sits at 0x6D, or 109. The other accepted types
// get 1 without a write, which makes ApplyDeviceSettings commit even when the setting block was
// unchanged.
int WriteChangedEepromAt109(PageRecord* r) {
    DeviceSetPageData& d = g_data;
    if (SettingsType() == 3) {
        const BYTE v[3] = {static_cast<BYTE>(d.padCounter >> 16), static_cast<BYTE>(d.padCounter),
                           static_cast<BYTE>(d.padCounter >> 8)};
        if (std::memcmp(v, d.image.bytes + 0x6D, 3) == 0) return 0;
        const BYTE data[5] = {0x6D, 3, v[0], v[1], v[2]};
        return RunDiagnosticCommand(r, kDiagEepromWrite, data, sizeof data) == 1 ? 1 : -1;
    }
    if (Variant() == DeviceSetVariant::kQuarn && SettingsType() == 18) return 1;
    return SettingsTypeIn({1, 2, 6, 7, 9, 12, 13, 14, 15, 16, 19, 20}) ? 1 : -1;
}

int BuildVendorWriteBlock(PageRecord*, BYTE* block) {
    if (!block) return 0;
    const DeviceSetPageData& d = g_data;
    PutBe32(block, 0, d.padCounter);
    PutBe32(block, 0x54, d.pickRoller);
    PutBe16(block, 0x46, static_cast<DWORD>(d.powerMinutes));
    // The offsets of the offset dialog, one step being 12 units from each
    // base; the positions stay as read unless that dialog took them from
    // this block and ended with OK.
    int32_t flatbedSub = 0, flatbedMain = 0, adfSub = 0, adfMain = 0;
    if (KeptVendorBlockOffsets(&flatbedSub, &flatbedMain, &adfSub, &adfMain)) {
        // A base of 1000 and 3 steps give 1036. The mask keeps a negative sum as a 16-bit two's
        // complement value: base 10 and step -1 give 0xFFFE.
        PutBe16(block, 0x10, (Be16(block, 0x4C) + 12 * flatbedSub) & 0xFFFF);
        PutBe16(block, 0x12, (Be16(block, 0x4E) + 12 * flatbedMain) & 0xFFFF);
        PutBe16(block, 0x14, (Be16(block, 0x50) + 12 * adfSub) & 0xFFFF);
        // Steps are subtracted for this one offset: base 1000 and 2 steps give 976.
        PutBe16(block, 0x16, (Be16(block, 0x52) - 12 * adfMain) & 0xFFFF);
    }
    return 1;
}

int ResetImprinterInkLife(PageRecord* r) {
    if (RunDiagnosticCommand(r, kDiagClearInkLife, nullptr, 0) == 0) return 0;
    return RunDiagnosticCommand(r, kDiagGetImpLife, nullptr, 0);
}

// Turns the -1 of the write functions into 0, and returns 1 when there was nothing to do. The
// commit must follow the setting writes, and the ink reset comes last so that it is reached only
// after the settings went through.
int ApplyDeviceSettings(PageRecord* r) {
    DeviceSetPageData& d = g_data;
    if (KemloBlockType()) {
        BuildVendorWriteBlock(r, d.image.bytes);
        return WriteVendorBlock(r, d.image.bytes, d.padCounter);
    }
    if (NoSettingsType()) return 1;
    switch (SettingsType()) {
    case 10: return WriteVendorBlock(r, d.image.bytes, d.padCounter);
    // Type 8 commits only after a real write and skips WriteChangedEepromAt109, which would return
    // -1 for it.
    case 8: {
        const int w = WriteChangedSettingBlock(r);
        if (w == -1) return 0;
        if (w == 0) return 1;
        return RunDiagnosticCommand(r, kDiagEepromCommit, nullptr, 0);
    }
    default: break;
    }
    const int block = WriteChangedSettingBlock(r);
    if (block == -1) return 0;
    const int at109 = WriteChangedEepromAt109(r);
    if (at109 == -1) return 0;
    int result = 1;
    if (block == 1 || at109 == 1) {
        result = RunDiagnosticCommand(r, kDiagEepromCommit, nullptr, 0);
        if (result == 0) return 0;
    }
    if (SettingsTypeIn({13, 14, 15, 16, 19, 20}) && HasImprinter() && d.inkCleared) return ResetImprinterInkLife(r);
    return result;
}

// The seconds are byte 12 of the value, where SaveDeviceRegistryValues puts them, so they cannot
// exceed 255. A stored 0 counts as no value and gives 60.
WORD StoredLampSeconds(const std::string& deviceName) {
    BYTE value[18] = {};
    RegKeyHelper h;
    h.Init(ThePageSet().resourceModule);
    if (h.QueryValue(2090, deviceName.c_str(), value, sizeof value) && value[12] != 0) return value[12];
    return 60;
}

// A counter at 0 has its pair of life values written under the device's name. A type that lacks
// the counter also has it at 0, so v starts at 0 and is written only when a case sets it.
int SaveDeviceRegistryValues(const std::string& deviceName) {
    DeviceSetPageData& d = g_data;
    RegKeyHelper h;
    h.Init(ThePageSet().resourceModule);
    const char* name = deviceName.c_str();
    if (SettingsType() != 8) {
        const BYTE lamp[18] = {0x15, 0x10, 0, 0, 0x0C, 0, 0, 0, 0, 0, 0x3D, 0x06,
                               static_cast<BYTE>(d.lampSeconds), 0, 0, 0, 0, 0};
        h.SetBinaryValue(2090, name, lamp, sizeof lamp, 1);
    }
    auto both = [&](UINT sti, UINT twain, DWORD value, int create) {
        h.SetDwordValue(sti, name, value, create);
        h.SetDwordValue(twain, name, value, create);
    };
    const bool kemlo = Variant() == DeviceSetVariant::kKemlo;
    if ((SettingsType() == 10 || (kemlo && SettingsType() == 20)) && d.padCounter == 0) both(2518, 2520, 20000, 1);
    if (d.secondPad == 0) {
        DWORD v = 0;
        if (SettingsType() == 8) v = 12000;
        else if (d.quarnFlag) v = 100000;
        else if (SettingsTypeIn({13, 16, 20})) v = 45000;
        else if (SettingsTypeIn({14, 19})) v = 100000;
        if (v) both(2518, 2520, v, 0);
    }
    if (d.pickRoller == 0) {
        // Kemlo type 20 fails the {13, 16, 20} test because that build drops it, and so reaches
        // its own 100000 branch.
        DWORD v = 0;
        if (SettingsType() == 8) v = 50000;
        else if (d.quarnFlag) v = 200000;
        else if (SettingsTypeIn({13, 16, 20})) v = 95000;
        else if (SettingsTypeIn({14, 19})) v = 200000;
        else if (SettingsType() == 15) v = 250000;
        else if (kemlo && SettingsType() == 20) v = 100000;
        if (v) both(2517, 2519, v, 0);
    }
    if (SettingsType() == 15 && d.brakeRoller == 0) both(4003, 4004, 250000, 0);
    return 1;
}

}  // namespace shellext
