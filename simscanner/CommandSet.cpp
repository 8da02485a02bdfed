#include "simscanner/CommandSet.h"

#include "simscanner/Diagnostics.h"
#include "simscanner/Eeprom.h"
#include "simscanner/FirmwareLogs.h"
#include "simscanner/Hopper.h"
#include "simscanner/ImageSource.h"
#include "simscanner/ModePages.h"
#include "simscanner/Window.h"

#include "platform/base/Time.h"
#include "platform/kernel/Process.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>

namespace simscanner {
namespace {

std::atomic<uint32_t> g_imageReadsBegun{0};

// Where a command keeps its transfer length.
enum LengthField { kLenNone, kLenByte4, kLenBytes3To4, kLenBytes6To8, kLenBytes7To8 };

using Handler = void (*)(Device& dev, const Command& cmd, uint32_t length, uint32_t cap, Reply& r);

struct CommandRow {
    uint8_t opcode;
    uint8_t cdbLength;
    Direction direction;
    LengthField lengthField;
    bool allowedWhileReservedByOther;
    Handler handler;
};

uint32_t Be16(const uint8_t* p) { return (uint32_t(p[0]) << 8) | p[1]; }
uint32_t Be24(const uint8_t* p) { return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2]; }
void Put32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// Copies an answer into the caller's buffer, at most cap bytes.
void Answer(const Command& cmd, const void* answer, uint32_t answerLength, uint32_t cap, Reply& r) {
    uint32_t n = std::min(answerLength, cap);
    if (n) std::memcpy(cmd.data, answer, n);
    r.transferred = n;
}

void Fail(Device& dev, Reply& r, const Sense& s) {
    r = Reply::Check(s, r.transferred);
    dev.SetSense(s);
}

bool CoverOpen(const Device& dev) { return dev.state.condition == kConditionCover; }

void EndSheet(Device& dev) {
    dev.session->sides.clear();
    dev.session->sheetActive = false;
}

// ---- standard commands ----

void TestUnitReady(Device& dev, const Command&, uint32_t, uint32_t, Reply& r) {
    if (CoverOpen(dev)) Fail(dev, r, Sense::Medium(kAscqCoverOpen));
}

void RequestSense(Device& dev, const Command& cmd, uint32_t, uint32_t cap, Reply& r) {
    Sense s;
    std::memcpy(s.bytes, dev.state.sense, sizeof s.bytes);
    if (s.Empty()) s = Sense::Make(kKeyNoSense, 0, 0);
    Answer(cmd, s.bytes, sizeof s.bytes, cap, r);
    std::memset(dev.state.sense, 0, sizeof dev.state.sense);
    dev.dirty = true;
}

// Vendor command 0x08: one byte, 1 while paper is loaded, else 0.
void ReadOneByte(Device& dev, const Command& cmd, uint32_t, uint32_t cap, Reply& r) {
    uint8_t b = dev.state.hopperSheets > 0 ? 1 : 0;
    Answer(cmd, &b, 1, cap, r);
}

void PadCopy(uint8_t* dst, const std::string& text, size_t width) {
    std::memset(dst, ' ', width);
    std::memcpy(dst, text.data(), std::min(text.size(), width));
}

void Inquiry(Device& dev, const Command& cmd, uint32_t, uint32_t cap, Reply& r) {
    const uint8_t* c = cmd.cdb;
    if ((c[1] & 0x01) == 0 && dev.state.inquiryFails > 0) {
        --dev.state.inquiryFails;
        dev.dirty = true;
        return Fail(dev, r, Sense::Make(kKeyHardwareError, 0x44, 0));  // internal target failure
    }
    if ((c[1] & 0x01) && c[2] == 0xE0 && dev.config.hasPageE0) {
        // Vendor page 0xE0 (48 bytes): the firmware version at 4-7 and the
        // product identification at 8-23.
        uint8_t p[48] = {0x06, 0xE0, 0, sizeof p - 5};
        PadCopy(p + 4, dev.config.firmware, 4);
        PadCopy(p + 8, dev.config.product, 16);
        return Answer(cmd, p, sizeof p, cap, r);
    }
    if (c[1] & 0x01) {
        if (c[2] != 0xF0) return Fail(dev, r, Sense::Illegal(kAscInvalidFieldInCdb));
        // Vendor page 0xF0 (144 bytes unless configured shorter): memory
        // size, duplex, connection kind, then the configured bytes (the
        // model's imprinters among them). Bytes 100-103, the extents the
        // driver adds to the window for overscan, stay 0 unless configured:
        // the device scans the window it is given.
        uint8_t p[144] = {};
        const uint32_t pageLength = std::clamp<uint32_t>(dev.config.vendorPageLength, 96, sizeof p);
        p[1] = 0xF0;
        p[4] = static_cast<uint8_t>(pageLength - 5);
        p[34] = static_cast<uint8_t>(dev.config.memoryMB >> 4);
        p[35] = static_cast<uint8_t>((dev.config.memoryMB & 0x0F) << 4);
        p[89] = 0x01;  // bytes 105-106 valid
        p[98] = static_cast<uint8_t>(dev.config.connectionKind);
        p[105] = 0x10;  // two sides
        p[111] = static_cast<uint8_t>(pageLength > 112 ? pageLength - 112 : 0);
        for (uint32_t i = 5; i < sizeof p; ++i) p[i] |= dev.config.vendorPageBits[i];
        return Answer(cmd, p, pageLength, cap, r);
    }
    if (c[2] != 0) return Fail(dev, r, Sense::Illegal(kAscInvalidFieldInCdb));
    uint8_t d[96] = {};
    d[0] = 0x06;  // scanner device
    d[2] = 0x02;  // SCSI-2
    d[3] = 0x02;  // response data format
    d[4] = sizeof d - 5;
    PadCopy(d + 8, dev.config.vendor, 8);
    PadCopy(d + 16, dev.config.product, 16);
    PadCopy(d + 32, dev.config.revision, 4);
    Answer(cmd, d, sizeof d, cap, r);
}

void ModeSelectCmd(Device& dev, const Command& cmd, uint32_t length, uint32_t, Reply& r) {
    if (!(cmd.cdb[1] & 0x10)) return Fail(dev, r, Sense::Illegal(kAscInvalidFieldInCdb));
    if (length == 0) return;
    Sense s;
    if (!ModeSelect(dev, cmd.data, length, s)) Fail(dev, r, s);
}

void ModeSenseCmd(Device& dev, const Command& cmd, uint32_t, uint32_t cap, Reply& r) {
    // Only the block-descriptors-off form is answered.
    if (!(cmd.cdb[1] & 0x08) || (cmd.cdb[2] & 0xC0)) return Fail(dev, r, Sense::Illegal(kAscInvalidFieldInCdb));
    uint8_t answer[kModePageBytes];
    uint32_t n = 0;
    Sense s;
    if (!ModeSense(dev, cmd.cdb[2] & 0x3F, answer, n, s)) return Fail(dev, r, s);
    Answer(cmd, answer, n, cap, r);
}

bool ProcessAlive(uint32_t pid) {
    std::error_code ec;
    return std::filesystem::exists("/proc/" + std::to_string(pid), ec);
}

void ReserveUnit(Device& dev, const Command&, uint32_t, uint32_t, Reply&) {
    dev.state.reservedBy = plat::GetCurrentProcessId();
    dev.dirty = true;
}

void ReleaseUnit(Device& dev, const Command&, uint32_t, uint32_t, Reply& r) {
    if (dev.state.releaseFails > 0) {
        --dev.state.releaseFails;
        dev.dirty = true;
        return Fail(dev, r, Sense::Medium(kAscqJam));
    }
    if (dev.state.reservedBy == plat::GetCurrentProcessId()) {
        dev.state.reservedBy = 0;
        dev.dirty = true;
    }
}

// The pause the host asked for holds the feeder before the next sheet: the
// first load or SCAN after the request answers the pause (medium error
// 0x80/0x32) and feeds nothing; the one after it goes on.
bool HeldByPause(Device& dev, Reply& r) {
    if (!dev.state.pauseAsked) return false;
    dev.state.pauseAsked = 0;
    dev.dirty = true;
    Fail(dev, r, Sense::Medium(kAscqPaused));
    return true;
}

void Scan(Device& dev, const Command& cmd, uint32_t length, uint32_t, Reply& r) {
    if (length == 0 || length > 4) return Fail(dev, r, Sense::Illegal(kAscInvalidFieldInCdb));
    if (HeldByPause(dev, r)) return;
    Sense s;
    if (!FeedSheet(dev, cmd.data, length, s)) Fail(dev, r, s);
}

void ReceiveDiagnostic(Device& dev, const Command& cmd, uint32_t, uint32_t cap, Reply& r) {
    if (dev.state.diagReceiveFails > 0) {
        --dev.state.diagReceiveFails;
        dev.dirty = true;
        return Fail(dev, r, Sense::Make(kKeyHardwareError, 0x44, 0));  // internal target failure
    }
    // The length is checked when the device is locked; the bound stays here
    // too, as the state is memory that other processes share.
    Answer(cmd, dev.state.diagAnswer, std::min(dev.state.diagLength, kDiagAnswerMax), cap, r);
}

void SendDiagnostic(Device& dev, const Command& cmd, uint32_t length, uint32_t, Reply& r) {
    if (cmd.cdb[1] & 0x04) {
        // The self test ends at once, with the sense the device is set to leave.
        const uint8_t* t = dev.config.selfTestSense;
        if (t[0] != 0 || t[1] != 0 || t[2] != 0) Fail(dev, r, Sense::Make(t[0], t[1], t[2]));
        return;
    }
    if (cmd.cdb[1] & 0x13) return Fail(dev, r, Sense::Illegal(kAscInvalidFieldInCdb));
    Sense s;
    if (!RunDiagnostic(dev, cmd.data, length, s)) Fail(dev, r, s);
}

void KeepDownload(Device& dev, uint8_t type, uint16_t qualifier, const uint8_t* data, uint32_t length);

void SetWindow(Device& dev, const Command& cmd, uint32_t length, uint32_t, Reply& r) {
    KeepDownload(dev, 0x24, 0, cmd.data, length);  // as received, taken or not
    std::vector<Window> windows;
    Sense s;
    if (!ParseSetWindow(cmd.data, length, windows, s)) return Fail(dev, r, s);
    for (const Window& w : windows) dev.session->windows[w.id] = w;
}

// Page information (32 bytes, big-endian): 0 pixels per line, 4 lines,
// 8 bytes per line, 12 lines delivered so far, 16 status byte 0,
// 22 and 26 the values at 8 and 12 again. The Orbix generation has its
// colour fields at bytes 8-14 in place of the values at 8 and 12.
constexpr uint8_t kOrbixJpegBandLines = 16;
void PageInformation(Device& dev, const Command& cmd, uint8_t id, uint32_t cap, Reply& r) {
    const Session& s = *dev.session;
    const Window* w = nullptr;
    uint64_t delivered = 0;
    auto side = s.sides.find(id);
    if (side != s.sides.end()) {
        w = &side->second.window;
        delivered = side->second.delivered;
    } else if (auto win = s.windows.find(id); win != s.windows.end()) {
        w = &win->second;
    }
    if (!w) return Fail(dev, r, Sense::Illegal(kAscSequenceError));
    uint8_t a[32] = {};
    uint32_t bpl = w->BytesPerLine();
    Put32(a, w->PixelsPerLine());
    Put32(a + 4, w->Lines());
    const SimulatedModel* model = FindSimulatedModel(dev.config.modelId);
    if (model != nullptr && model->generation == ReadGeneration::kOrbix) {
        // Byte 8 the colour arrangement (0: R, G, B), bytes 9-10 the
        // distance between the colour lines (0: the lines are aligned),
        // 11-12 unused, 13-14 the lines of a JPEG band at 300 dpi.
        a[13] = 0;
        a[14] = kOrbixJpegBandLines;
    } else {
        Put32(a + 8, bpl);
        Put32(a + 12, static_cast<uint32_t>(delivered / bpl));
    }
    Put32(a + 22, bpl);
    Put32(a + 26, static_cast<uint32_t>(delivered / bpl));
    // Byte 16: the page's size status once a side is read — 0x81 when every
    // line of the window was delivered, 0x01 when the page was cut short.
    if (side != s.sides.end()) a[16] = delivered >= uint64_t(bpl) * w->Lines() ? 0x81 : 0x01;
    Answer(cmd, a, sizeof a, cap, r);
}

void ReadImage(Device& dev, const Command& cmd, uint8_t id, uint32_t length, uint32_t cap, Reply& r) {
    DeviceState& st = dev.state;
    Session& s = *dev.session;
    if (CoverOpen(dev)) return Fail(dev, r, Sense::Medium(kAscqCoverOpen));
    auto side = s.sides.find(id);
    if (!s.sheetActive || side == s.sides.end()) return Fail(dev, r, Sense::Illegal(kAscSequenceError));
    if (st.condition == kConditionJam || st.condition == kConditionDoubleFeed) {
        Sense sense = Sense::Medium(st.condition == kConditionJam ? kAscqJam : kAscqDoubleFeed);
        NoteStoppedSheet(st, st.condition);
        st.condition = kConditionNone;
        EndSheet(dev);
        return Fail(dev, r, sense);
    }
    if (st.condition == kConditionReadFault) {
        // The reading unit failed: the sheet's data is lost.
        st.condition = kConditionNone;
        EndSheet(dev);
        return Fail(dev, r, Sense::Make(kKeyHardwareError, 0x44, 0x00));
    }
    if ((id & 0x80) != 0 && st.backNotReady > 0) {
        // The back side's data is not there yet: ask again.
        --st.backNotReady;
        dev.dirty = true;
        return Fail(dev, r, Sense::Medium(kAscqNotReadyYet));
    }
    g_imageReadsBegun.fetch_add(1, std::memory_order_relaxed);
    // A slow device takes its time over every READ of image data.
    if (st.readDelay) plat::Sleep(10u * st.readDelay);
    SideImage& img = side->second;
    uint64_t remaining = img.total - img.delivered;
    uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(cap, remaining));
    if (n && img.encoded) {
        std::memcpy(cmd.data, img.encoded->data() + img.delivered, n);
    } else if (n) {
        img.source->Read(img.delivered, cmd.data, n);
    }
    img.delivered += n;
    r.transferred = n;
    if (n < length) {
        // The side ended inside this transfer: short read with the residue.
        Fail(dev, r, Sense::Make(kKeyNoSense, 0, 0, 0x60, length - n, true));
    }
}

// The vendor block (READ 0x69 / SEND 0x85): 128 bytes.
constexpr uint32_t kVendorBlockBytes = 128;

void Read(Device& dev, const Command& cmd, uint32_t length, uint32_t cap, Reply& r) {
    const uint8_t type = cmd.cdb[2];
    const uint32_t qualifier = Be16(cmd.cdb + 4);
    if (qualifier == 0x0A0D) {
        switch (type) {
        case 0xA1: {
            // The operation panel: the button record, then zeros.
            std::memset(cmd.data, 0, cap);
            Answer(cmd, dev.state.buttons, std::min<uint32_t>(cap, sizeof dev.state.buttons), cap, r);
            r.transferred = cap;
            return;
        }
        case 0x60: {
            // The white-level information: 16 pixels of one-byte samples, two
            // lines (six for colour: the driver divides by three), the
            // target levels 0x3000 (gray or red), 0x3100 and 0x3200.
            uint8_t info[32] = {0, 16, 1, 6};
            info[9] = 0x30, info[11] = 0x31, info[13] = 0x32;
            std::memset(cmd.data, 0, cap);
            return Answer(cmd, info, std::min<uint32_t>(cap, sizeof info), cap, r);
        }
        case 0x61: case 0x62: {
            // White-level samples: pixel p of every line reads 0x40 + p.
            auto* out = static_cast<uint8_t*>(cmd.data);
            for (uint32_t i = 0; i < cap; ++i) out[i] = static_cast<uint8_t>(0x40 + i % 16);
            r.transferred = cap;
            return;
        }
        case 0x69: {
            // The vendor block of the families that keep their setting bytes
            // there: the first bytes of the setting memory.
            std::memset(cmd.data, 0, cap);
            return Answer(cmd, dev.state.eeprom, std::min<uint32_t>(cap, kVendorBlockBytes), cap, r);
        }
        case 0x00: case 0xA0: {
            // Raw blocks of the escape interface: zeros of the length asked.
            std::memset(cmd.data, 0, cap);
            r.transferred = cap;
            return;
        }
        default:
            return Fail(dev, r, Sense::Illegal(kAscInvalidFieldInCdb));
        }
    }
    switch (type) {
    case 0x00:
        if (qualifier > 0xFF) return Fail(dev, r, Sense::Illegal(kAscInvalidFieldInCdb));
        return ReadImage(dev, cmd, static_cast<uint8_t>(qualifier), length, cap, r);
    case 0x80:
        if (qualifier > 0xFF) return Fail(dev, r, Sense::Illegal(kAscInvalidFieldInCdb));
        return PageInformation(dev, cmd, static_cast<uint8_t>(qualifier), cap, r);
    case 0x81: {
        uint8_t a[8] = {};  // detected paper size: not detected (0)
        return Answer(cmd, a, sizeof a, cap, r);
    }
    case 0x82: {
        uint8_t a[16] = {0x88};  // status block: ready bits 0x80 and 0x08 set
        return Answer(cmd, a, sizeof a, cap, r);
    }
    case 0x84: case 0x87:
        std::memset(cmd.data, 0, cap);
        r.transferred = cap;
        return;
    case 0x69:
        // The device block (the NVRAM of the firmware-log readers), as last
        // written back with SEND 0x85.
        return Answer(cmd, dev.state.deviceBlock, kDeviceBlockSize, cap, r);
    default:
        return Fail(dev, r, Sense::Illegal(kAscInvalidFieldInCdb));
    }
}

// Keeps the last download of a data type (its first kDownloadMax bytes).
void KeepDownload(Device& dev, uint8_t type, uint16_t qualifier, const uint8_t* data, uint32_t length) {
    const int slot = DownloadSlot(type);
    if (slot < 0) return;
    Download& d = dev.state.downloads[slot];
    d.type = type;
    d.qualifier = qualifier;
    d.sent = length;
    d.length = std::min(length, kDownloadMax);
    std::memset(d.data, 0, sizeof d.data);
    if (d.length) std::memcpy(d.data, data, d.length);
    dev.dirty = true;
}

void KeepDownload(Device& dev, const Command& cmd, uint32_t length) {
    KeepDownload(dev, cmd.cdb[2], static_cast<uint16_t>(Be16(cmd.cdb + 4)), cmd.data, length);
}

void Send(Device& dev, const Command& cmd, uint32_t length, uint32_t, Reply& r) {
    switch (cmd.cdb[2]) {
    case 0x02: case 0x03: case 0x81: case 0x82: case 0x83: case 0x84: case 0x88: case 0x90: case 0xA0:
        // Patterns and tables are taken and kept; the test pages do not use them.
        return KeepDownload(dev, cmd, length);
    case 0x95: case 0x96:
        if (length != 4) return Fail(dev, r, Sense::Illegal(kAscInvalidFieldInParameters));
        return KeepDownload(dev, cmd, length);
    case 0x85:
        // The vendor block back: the setting bytes it holds, final at once
        // (these families have no separate commit).
        if (length != kVendorBlockBytes || Be16(cmd.cdb + 4) != 0)
            return Fail(dev, r, Sense::Illegal(kAscInvalidFieldInParameters));
        std::memcpy(dev.state.eeprom, cmd.data, kVendorBlockBytes);
        std::memcpy(dev.committedEeprom, cmd.data, kVendorBlockBytes);
        std::memcpy(dev.state.deviceBlock, cmd.data, kDeviceBlockSize);
        dev.dirty = true;
        return;
    case 0xA3:
        if (length != 1 || (cmd.data[0] != 0x80 && cmd.data[0] != 0))
            return Fail(dev, r, Sense::Illegal(kAscInvalidFieldInParameters));
        dev.state.powerControl = cmd.data[0];
        dev.dirty = true;
        return;
    default:
        return Fail(dev, r, Sense::Illegal(kAscInvalidFieldInCdb));
    }
}

void ObjectPosition(Device& dev, const Command& cmd, uint32_t, uint32_t, Reply& r) {
    if (CoverOpen(dev)) return Fail(dev, r, Sense::Medium(kAscqCoverOpen));
    switch (cmd.cdb[1] & 0x07) {
    case 0:  // unload: the sheet in the feeder leaves
        if (dev.state.unloadJams > 0) {
            --dev.state.unloadJams;
            dev.dirty = true;
            return Fail(dev, r, Sense::Medium(kAscqJam));
        }
        EndSheet(dev);
        // A separator sheet that its load reported leaves the hopper unread.
        if (dev.state.separatorIn == 1 && dev.state.separatorShown && dev.state.hopperSheets > 0) {
            --dev.state.hopperSheets;
            ++dev.state.sheetsFed;
            dev.state.separatorIn = dev.state.separatorShown = 0;
            dev.dirty = true;
        }
        return;
    case 1:  // load: a sheet must be waiting
        if (HeldByPause(dev, r)) return;
        if (dev.state.hopperSheets == 0) return Fail(dev, r, Sense::Medium(kAscqNoPaper));
        // A sheet drawn in askew stops at its load: a feed error whose
        // hardware status tells the skew ('S') from a double feed.
        if (dev.state.condition == kConditionSkewLoad) {
            dev.state.condition = kConditionNone;
            dev.state.hardwareError[0] = 'S';
            dev.state.hardwareError[1] = 0;
            dev.dirty = true;
            return Fail(dev, r, Sense::Medium(kAscqDoubleFeed));
        }
        if (dev.state.separatorIn == 1 && !dev.state.separatorShown) {
            dev.state.separatorShown = 1;
            dev.dirty = true;
            return Fail(dev, r, Sense::Medium(kAscqSeparator));
        }
        return;
    default:
        return Fail(dev, r, Sense::Illegal(kAscInvalidFieldInCdb));
    }
}

// 12 bytes: 0-2 length of the rest (9), 4 window identifier, 6-8 free
// buffer (the device memory), 9-11 image bytes waiting on the first side
// that still has data.
void GetDataBufferStatus(Device& dev, const Command& cmd, uint32_t, uint32_t cap, Reply& r) {
    uint8_t a[12] = {};
    a[2] = 9;
    uint64_t waiting = 0;
    for (const auto& [id, side] : dev.session->sides) {
        if (side.delivered < side.total) {
            a[4] = id;
            waiting = side.total - side.delivered;
            break;
        }
    }
    uint32_t w = static_cast<uint32_t>(std::min<uint64_t>(waiting, 0xFFFFFF));
    uint32_t freeBytes = 0xFFFFFF;
    a[6] = uint8_t(freeBytes >> 16);
    a[7] = uint8_t(freeBytes >> 8);
    a[8] = uint8_t(freeBytes);
    a[9] = uint8_t(w >> 16);
    a[10] = uint8_t(w >> 8);
    a[11] = uint8_t(w);
    Answer(cmd, a, sizeof a, cap, r);
}

void Endorser(Device& dev, const Command& cmd, uint32_t length, uint32_t, Reply& r) {
    if (length != 4 && length != 6) return Fail(dev, r, Sense::Illegal(kAscInvalidFieldInCdb));
    std::memset(dev.state.endorser, 0, sizeof dev.state.endorser);
    std::memcpy(dev.state.endorser, cmd.data, length);
    dev.dirty = true;
}

// Hardware status (0xC2, 0xC3, 0xC5): byte 3 bit 0x80 = hopper empty, bit
// 0x20 = cover open; byte 4 bit 0 = a panel button pressed; byte 6 bit 0 =
// a double feed noted, byte 7 = the error code of the last stopped sheet
// ('U' for a double feed, 'S' for a sheet a load stopped askew); byte 9 = the skew of the last sheet fed (signed,
// tenths of a degree); byte 14 bit 1 = the pressed button is the start
// button; byte 16 bit 7 = the Wi-Fi switch is on ("WifiSwitch" of devices.ini);
// every other byte 0. GET HARDWARE STATUS 3 (0xC4) answers the consumable counters: the
// "READ COUNT" block.
void HardwareStatus(Device& dev, const Command& cmd, uint32_t, uint32_t cap, Reply& r) {
    uint8_t a[128] = {};
    if (cmd.cdb[0] == 0xC4) {
        BuildCounterBlock(dev, a, kCounterBlockSize);
    } else {
        if (dev.state.hopperSheets == 0) a[3] |= 0x80;
        if (CoverOpen(dev)) a[3] |= 0x20;
        a[6] = dev.state.hardwareError[1];
        a[7] = dev.state.hardwareError[0];
        a[9] = static_cast<uint8_t>(dev.state.skewTenths);
        // A pressed panel button: byte 4 bit 0, and byte 14 bit 1 for the
        // start button (the second button leaves it clear).
        if (dev.state.buttons[1] == 4) {
            a[4] |= 0x04;  // a function key, its number in byte 5
            a[5] = dev.state.buttons[6];
        } else if (dev.state.buttons[1] != 0) {
            a[4] |= 1;
        }
        if (dev.state.buttons[1] == 3) a[14] |= 2;
        if (dev.config.wifiSwitch) a[16] |= 0x80;
    }
    std::memset(cmd.data, 0, cap);
    Answer(cmd, a, sizeof a, cap, r);
    r.transferred = cap;
}

// SCANNER CONTROL and vendor control 0xF2: function 1 with the value 4
// cancels the sheet being read, with the value 13 it pauses the feeder
// before the next sheet; every other function is accepted.
void ScannerControl(Device& dev, const Command& cmd, uint32_t, uint32_t, Reply&) {
    dev.state.lastControl[0] = cmd.cdb[0];
    dev.state.lastControl[1] = cmd.cdb[1];
    dev.state.lastControl[2] = cmd.cdb[5];
    dev.state.lastControl[3] = 0;
    dev.dirty = true;
    if (cmd.cdb[0] == 0xF1 && (cmd.cdb[1] & 0x0F) == 1 && cmd.cdb[5] == 4) EndSheet(dev);
    if (cmd.cdb[0] == 0xF1 && (cmd.cdb[1] & 0x0F) == 1 && cmd.cdb[5] == 13) dev.state.pauseAsked = 1;
}

void LogCommand(Device& dev, const Command& cmd, const Reply& reply) {
    std::vector<LoggedCommand>& log = dev.session->log;
    if (log.size() >= kCommandLogMax) log.erase(log.begin(), log.begin() + kCommandLogMax / 2);
    LoggedCommand e{};
    e.cdbLength = static_cast<uint8_t>(std::min<uint32_t>(cmd.cdbLength, sizeof e.cdb));
    std::memcpy(e.cdb, cmd.cdb, e.cdbLength);
    e.status = reply.status;
    e.transferred = reply.transferred;
    log.push_back(e);
}

const CommandRow kCommands[] = {
    {0x00, 6, kDirNone, kLenNone, false, TestUnitReady},
    {0x03, 6, kDirIn, kLenByte4, true, RequestSense},
    {0x08, 6, kDirIn, kLenByte4, false, ReadOneByte},
    {0x12, 6, kDirIn, kLenByte4, true, Inquiry},
    {0x15, 6, kDirOut, kLenByte4, false, ModeSelectCmd},
    {0x16, 6, kDirNone, kLenNone, false, ReserveUnit},
    {0x17, 6, kDirNone, kLenNone, true, ReleaseUnit},
    {0x1A, 6, kDirIn, kLenByte4, false, ModeSenseCmd},
    {0x1B, 6, kDirOut, kLenByte4, false, Scan},
    {0x1C, 6, kDirIn, kLenBytes3To4, false, ReceiveDiagnostic},
    {0x1D, 6, kDirOut, kLenBytes3To4, false, SendDiagnostic},
    {0x24, 10, kDirOut, kLenBytes6To8, false, SetWindow},
    {0x28, 10, kDirIn, kLenBytes6To8, false, Read},
    {0x2A, 10, kDirOut, kLenBytes6To8, false, Send},
    {0x31, 10, kDirNone, kLenNone, false, ObjectPosition},
    {0x34, 10, kDirIn, kLenBytes7To8, false, GetDataBufferStatus},
    {0xC1, 10, kDirOut, kLenBytes7To8, false, Endorser},
    {0xC2, 10, kDirIn, kLenBytes7To8, false, HardwareStatus},
    {0xC3, 10, kDirIn, kLenBytes7To8, false, HardwareStatus},
    {0xC4, 10, kDirIn, kLenBytes7To8, false, HardwareStatus},
    {0xC5, 10, kDirIn, kLenBytes7To8, false, HardwareStatus},
    {0xF1, 10, kDirNone, kLenNone, false, ScannerControl},
    {0xF2, 10, kDirNone, kLenNone, false, ScannerControl},
};

uint32_t TransferLength(const CommandRow& row, const uint8_t* c) {
    switch (row.lengthField) {
    case kLenByte4: return c[4];
    case kLenBytes3To4: return Be16(c + 3);
    case kLenBytes6To8: return Be24(c + 6);
    case kLenBytes7To8: return Be16(c + 7);
    default: return 0;
    }
}

}  // namespace

int CommandDirection(const uint8_t* cdb, uint32_t* length) {
    *length = 0;
    for (const CommandRow& r : kCommands) {
        if (r.opcode == cdb[0]) {
            *length = TransferLength(r, cdb);
            return r.direction;
        }
    }
    return kDirNone;
}

static int RunCommand(Device& dev, const Command& cmd, Reply& reply) {
    DeviceState& st = dev.state;
    reply = Reply();
    if (cmd.cdb[0] == 0x1B && st.connected && st.raiseIn != 0) {
        RaiseAtSheetDue(st);
        dev.dirty = true;
    }
    if (cmd.cdb[0] == 0x1D && st.connected && st.diagDisconnectIn != 0 && --st.diagDisconnectIn == 0) {
        st.connected = 0;
        dev.dirty = true;
    }
    if (!st.connected) return 2;
    if (st.busyCount > 0) {
        --st.busyCount;
        dev.dirty = true;
        reply.status = kStatusBusy;
        return 0;
    }
    const uint8_t op = cmd.cdb[0];
    const CommandRow* row = nullptr;
    for (const CommandRow& r : kCommands)
        if (r.opcode == op) row = &r;
    if (!row) {
        Fail(dev, reply, Sense::Illegal(kAscInvalidOpcode));
        return 0;
    }
    if (cmd.cdbLength < row->cdbLength) {
        Fail(dev, reply, Sense::Illegal(kAscInvalidFieldInCdb));
        return 0;
    }
    const uint32_t length = TransferLength(*row, cmd.cdb);
    uint32_t cap = 0;
    if (row->direction == kDirOut) {
        // The device takes the parameter length of the CDB: it must be in the caller's buffer.
        if (length > 0 && (cmd.direction != kDirOut || cmd.dataLength < length)) return 3;
    } else if (row->direction == kDirIn) {
        if (cmd.dataLength > 0 && cmd.direction != kDirIn) return 3;
        cap = std::min(length, cmd.dataLength);
    }
    // Logical units other than 0 are not there (the 0xF1/0xF2 function code sits in the low bits).
    if ((cmd.cdb[1] & 0xE0) != 0) {
        Fail(dev, reply, Sense::Illegal(kAscLunNotSupported));
        return 0;
    }
    if (st.reservedBy != 0 && st.reservedBy != plat::GetCurrentProcessId() && !row->allowedWhileReservedByOther) {
        if (ProcessAlive(st.reservedBy)) {
            reply.status = kStatusReservationConflict;
            return 0;
        }
        st.reservedBy = 0;  // the holder has gone
        dev.dirty = true;
    }
    const bool hadSense = st.sense[0] != 0;
    row->handler(dev, cmd, length, cap, reply);
    if (reply.status == kStatusGood && hadSense && op != 0x03) {
        std::memset(st.sense, 0, sizeof st.sense);  // a good command clears the sense
        dev.dirty = true;
    }
    return 0;
}

int ExecuteCommand(Device& dev, const Command& cmd, Reply& reply) {
    const int rc = RunCommand(dev, cmd, reply);
    if (rc == 0) LogCommand(dev, cmd, reply);
    return rc;
}

uint32_t ImageReadsBegun() { return g_imageReadsBegun.load(std::memory_order_relaxed); }

}  // namespace simscanner
