/*
 * Emulates a SCSI scanner on top of the firmware command object. Execute takes a command block,
 * resets the sense, and passes it to Dispatch, which checks the fixed CDB bits and calls a
 * handler; the sense state left behind becomes the SRB status and sense bytes. Handlers share the
 * options, the window and the firmware object. MODE SELECT options are taken up by the next SET
 * WINDOW, which prepares the page that SCAN starts and READ delivers. A refused command still
 * counts as executed, while a failed exchange with the device may not.
 */
#include "minidriver/zimrasti/ScsiConverter.h"

#include "platform/base/Errors.h"
#include "platform/sti/ScsiScan.h"

#include <algorithm>
#include <cstring>

namespace zimrasti {
namespace {

constexpr DWORD kErrorCrc = 23;  // ERROR_CRC: a data error on the bus

uint32_t Be16(const uint8_t* p) { return static_cast<uint32_t>(p[0] << 8 | p[1]); }
uint32_t Be24(const uint8_t* p) { return static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]); }
// The top byte is cast before its shift because 0x80 << 24 would overflow a signed int; the
// shorter readers stay below that limit.
uint32_t Be32(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 24 | Be24(p + 1); }

// True when every byte of cdb[from..to] is zero.
bool Zero(const uint8_t* p, int from, int to) {
    for (int i = from; i <= to; ++i)
        if (p[i]) return false;
    return true;
}

// Codes whose vendor error byte is not their top byte.
struct ErrorByteRow {
    uint32_t code;
    uint8_t asc, ascq, errorByte;
};
// None of these codes has a top byte, so SetSense would otherwise keep the previous errorByte for
// them.
constexpr ErrorByteRow kErrorBytes[] = {
    {0x44400, 0x44, 0x00, 0xD2},
    {0x44401, 0x44, 0x00, 0xE5},
    {0x4440F, 0x44, 0x00, 0x0F},
    {0x48006, 0x80, 0x06, 0x7E},
};

// Device error (last device error of the firmware object) to sense code.
struct DeviceErrorRow {
    uint32_t deviceError;
    uint32_t code;
};
// Pairs the device's own error numbers with sense codes. kBrokenExchange is set by the handlers in
// this class when a status read fails.
constexpr DeviceErrorRow kDeviceErrors[] = {
    {128, 0x10048005},  {129, 0x87048005}, {138, 0x87048005}, {130, 0x7E048006}, {131, 0xB8001},
    {139, 0xB8001},     {kBrokenExchange, 0xB8001}, {132, 0x44401}, {0x4440F, 0x4440F},
};

}  // namespace

// Unpacks a code into the sense fields: the top byte is the vendor error byte, bits 16 to 19 the
// sense key, then asc and ascq. 0x87048005 gives error byte 0x87, key 4, asc 0x80 and ascq 0x05.
// It also clears eom, ili and information, so a caller that needs them must set them afterwards.
void CScsiConverter::SetSense(uint32_t code) {
    status = plat::SRB_STATUS_ERROR;
    eom = ili = false;
    information = 0;
    if (code == kSenseGood || code == kSenseBusy) {
        status = code == kSenseGood ? plat::SRB_STATUS_SUCCESS : plat::SRB_STATUS_BUSY;
        // errorByte is left alone, so GetHWStatus can still report the last error after later
        // commands have succeeded.
        senseKey = asc = ascq = 0;
        return;
    }
    // The status stays at error although the key is 0, because Execute passes sense bytes on only
    // for a status other than success.
    if (code == kSenseEndOfPage) {
        senseKey = asc = ascq = 0;
        ili = true;
        return;
    }
    senseKey = static_cast<uint8_t>((code >> 16) & 0x0F);
    asc = static_cast<uint8_t>(code >> 8);
    ascq = static_cast<uint8_t>(code);
    // A zero top byte means the code carries no vendor byte, and the earlier one is kept.
    if (code >> 24) errorByte = static_cast<uint8_t>(code >> 24);
    for (const ErrorByteRow& r : kErrorBytes) {
        if (r.code == code) {
            asc = r.asc;
            ascq = r.ascq;
            errorByte = r.errorByte;
        }
    }
}

// Device errors missing from the table fall back to 0x44400. A listed one such as 132 maps to
// 0x44401, which SetSense turns into key 4, asc 0x44, ascq 0x01 and error byte 0xE5.
void CScsiConverter::SetDeviceErrorSense(uint32_t deviceError) {
    uint32_t code = 0x44400;
    for (const DeviceErrorRow& r : kDeviceErrors)
        if (r.deviceError == deviceError) code = r.code;
    SetSense(code);
}

// Writes fixed-format sense: 0xF0 marks a current error with a valid information field, which
// follows in big-endian order. Byte 7 counts the bytes after it, 18 - 8 = 10.
void CScsiConverter::BuildSense(uint8_t out[18]) const {
    std::memset(out, 0, 18);
    out[0] = 0xF0;
    out[2] = static_cast<uint8_t>((eom ? 0x40 : 0) | (ili ? 0x20 : 0) | (senseKey & 0x0F));
    out[3] = static_cast<uint8_t>(information >> 24);
    out[4] = static_cast<uint8_t>(information >> 16);
    out[5] = static_cast<uint8_t>(information >> 8);
    out[6] = static_cast<uint8_t>(information);
    out[7] = 10;
    out[12] = asc;
    out[13] = ascq;
}

// A firmware result: 1 builds the sense from the device error.
HRESULT CScsiConverter::Device(HRESULT r) {
    if (r == 1) SetDeviceErrorSense(firm.lastDeviceError);
    return r;
}

// Returns 1 when the command was carried out, even if it ended with sense data, and 0 when it was
// not. Callers therefore need pSrbStatus as well to tell success from a refused command.
int CScsiConverter::Execute(HANDLE device, DWORD, plat::SCSISCAN_CMD* block, DWORD, void* data, DWORD dataLength,
                            DWORD* outLength) {
    if (!block) return 0;
    // The handle is passed on only when it is set and differs from the current one.
    if (device && device != firm.device) firm.SetDeviceHandle(device);
    ResumeCheck();
    const uint8_t* cdb = block->Cdb;
    // The top three bits of CDB byte 1 are the logical unit number in older SCSI; anything but
    // unit 0 is turned away before status or sense is touched.
    if (cdb[1] & 0xE0) return 0;
    // REQUEST SENSE (0x03) must report the sense of the command before it, so that state is not
    // reset here.
    if (cdb[0] != 0x03) SetSense(kSenseGood);
    uint32_t moved = 0;
    // Without a buffer the length counts as 0, so handlers that limit their copies by dataLength
    // never touch the null pointer.
    const Cmd c{cdb, static_cast<uint8_t*>(data), data ? dataLength : 0, &moved};
    const HRESULT r = Dispatch(c);
    // kPendingSense is left out because Read has already set the sense for it.
    if (r < 0 && r != kPendingSense) {
        const bool gone = r == plat::HRESULT_FROM_WIN32(kErrorCrc) ||
                          r == plat::HRESULT_FROM_WIN32(plat::ERROR_GEN_FAILURE) || r == kNotConnected ||
                          r == kReadTimeout;
        status = gone ? plat::SRB_STATUS_NO_DEVICE : plat::SRB_STATUS_ERROR;
        // No device sense exists for a failed exchange, so the fields are filled with 0xFF;
        // BuildSense keeps only the low four bits of the key.
        senseKey = asc = ascq = 0xFF;
        ili = false;
    }
    if (block->pSrbStatus) *block->pSrbStatus = status;
    // A command that ends well produced no sense: the caller's buffer stays zero.
    if (block->pSenseBuffer) {
        if (status == plat::SRB_STATUS_SUCCESS) std::memset(block->pSenseBuffer, 0, 18);
        else BuildSense(block->pSenseBuffer);
    }
    if (outLength) *outLength = moved;
    return (r >= 0 || r == kPendingSense) ? 1 : 0;
}

// Checks reserved bits and fixed fields before a handler runs, so most handlers need look only at
// their parameters. The order of the tests matters where a handler call has side effects: it comes
// last in each expression.
HRESULT CScsiConverter::Dispatch(const Cmd& c) {
    const uint8_t* b = c.cdb;
    // Returns 0, not an error: the refusal travels in the sense data and Execute still reports the
    // command as carried out.
    auto refuse = [&](uint32_t code) {
        SetSense(code);
        return HRESULT{0};
    };
    switch (b[0]) {
    case 0x00:
        return (b[1] & 0x1F) || !Zero(b, 2, 5) ? refuse(kSenseInvalidCdb) : TestUnitReady(c);
    case 0x03:
        if ((b[1] & 0x1F) || b[2] || b[3] || b[5]) {
            SetSense(kSenseInvalidCdb);
            return 0;
        }
        return RequestSense(c);
    case 0x12: return Inquiry(c);
    case 0x15:
        // Bit 0x10 of byte 1, the page format bit, must be set, and bit 0 is tolerated.
        return (b[1] & 0x0E) || !(b[1] & 0x10) || b[2] || b[3] || b[5] ? refuse(kSenseInvalidCdb) : ModeSelect(c);
    case 0x16:
    // RESERVE and RELEASE succeed without doing anything.
    case 0x17: return (b[1] & 0x11) || !Zero(b, 2, 5) ? refuse(kSenseInvalidCdb) : 0;
    case 0x1A:
        // A byte 2 below 64 has both page control bits clear, so only current values can be
        // requested.
        return (b[1] & 0x17) || b[3] || b[5] || b[2] >= 64 ? refuse(kSenseInvalidCdb) : ModeSense(c);
    case 0x1B:
        return (b[1] & 0x1F) || b[2] || b[3] || b[5] || b[4] > 1 ? refuse(kSenseInvalidCdb) : Scan(c);
    case 0x1C: return (b[1] & 0x1F) || b[2] || b[5] ? refuse(kSenseInvalidCdb) : ReceiveDiagnosticResult(c);
    case 0x1D:
        return (b[1] & 0x08) || b[2] || b[5] || Be16(b + 3) > 532 ? refuse(kSenseInvalidCdb) : SendDiagnostic(c);
    case 0x24: {
        const uint32_t len = Be24(b + 6);
        // The limits are an 8-byte header plus a descriptor of 40 to 248 bytes, the range that
        // SetWindow checks again.
        return (b[1] & 0x1F) || !Zero(b, 2, 5) || b[9] || len < 48 || len > 256 ? refuse(kSenseInvalidCdb)
                                                                                 : SetWindow(c);
    }
    case 0x28:
        // Type 0x00 reads the image and 0x80 the pixel size. The window must be the current one
        // and a single read is limited to 0x80000 bytes.
        return (b[1] & 0x1E) || b[3] || b[4] || b[9] || (b[2] != 0x00 && b[2] != 0x80) || b[5] != options.windowId ||
                       Be24(b + 6) > 0x80000
                   ? refuse(kSenseInvalidCdb)
                   : Read(c);
    case 0x2A: return (b[1] & 0x1F) || b[3] || b[4] || b[5] || b[9] ? refuse(kSenseInvalidCdb) : Send(c);
    case 0x31: return (b[1] & 0x18) || (b[1] & 0x07) > 1 || !Zero(b, 2, 9) ? refuse(kSenseInvalidCdb) : 0;
    case 0xC2: return (b[1] & 0x1F) || !Zero(b, 3, 6) || b[9] ? refuse(kSenseInvalidCdb) : GetHWStatus(c);
    case 0xF1: return ScannerControl(c);
    case 0xF2: return !Zero(b, 2, 8) ? refuse(kSenseInvalidCdb) : ScannerControl2(c);
    default: return refuse(kSenseInvalidOpcode);
    }
}

// The second status byte is the device error, 0 when ready. A failed status read is recorded as
// kBrokenExchange, so both cases get their sense through the same table.
HRESULT CScsiConverter::TestUnitReady(const Cmd&) {
    uint8_t s[2] = {};
    const HRESULT hr = firm.ReadStatus(s, 2);
    if (hr != 0 || s[1] != 0) {
        firm.lastDeviceError = hr != 0 ? kBrokenExchange : s[1];
        return Device(1);
    }
    return 0;
}

// Returns the stored sense without clearing it, cut to the shortest of 18 bytes, the CDB's
// allocation length and the buffer.
HRESULT CScsiConverter::RequestSense(const Cmd& c) {
    uint8_t sense[18];
    BuildSense(sense);
    const uint32_t n = std::min<uint32_t>({18u, c.cdb[4], c.dataLength});
    if (n) std::memcpy(c.data, sense, n);
    *c.moved = n;
    return 0;
}

// Answers either the standard inquiry data or, with the EVPD bit set, vendor page 0xF0. Both are
// built in a local array first and then cut or zero-padded to the requested length.
HRESULT CScsiConverter::Inquiry(const Cmd& c) {
    const uint8_t* b = c.cdb;
    const bool evpd = b[1] & 1;
    if ((b[1] & 0x1E) || b[3] || b[5] || (evpd ? b[2] != 0xF0 : b[2] != 0)) {
        SetSense(kSenseInvalidCdb);
        return 0;
    }
    const uint32_t room = std::min<uint32_t>(b[4], c.dataLength);
    uint8_t answer[100] = {};
    uint32_t size = 0;
    if (!evpd) {
        uint8_t info[32];
        if (HRESULT hr = firm.ReadDeviceInfo(info); hr != 0) return Device(hr);
        answer[0] = 0x06;
        answer[2] = 0x02;
        answer[3] = 0x02;
        // The additional length counts the bytes after this one: 96 - 5 = 0x5B. The vendor page
        // has 0x5F for its 100 bytes.
        answer[4] = 0x5B;
        answer[7] = 0x10;
        std::memcpy(answer + 8, info, 8);
        std::memcpy(answer + 16, info + 8, 8);
        std::memset(answer + 24, ' ', 8);
        std::memcpy(answer + 32, info + 16, 4);
        // Takes the padded product field, 8 device bytes and 8 spaces, so the name is always 16
        // characters plus the terminator.
        std::memcpy(firm.productName, answer + 16, 16);
        firm.productName[16] = 0;
        size = 96;
    } else {
        uint8_t s[2] = {};
        if (HRESULT hr = firm.ReadStatus(s, 2); hr != 0) {
            // Most negative results go to Execute as failures; E_UNEXPECTED and positive results
            // are reported to the host as a broken exchange with sense data.
            if (hr < 0 && hr != plat::E_UNEXPECTED) return hr;
            firm.lastDeviceError = kBrokenExchange;
            return Device(1);
        }
        static const uint8_t kPage[] = {0x06, 0xF0, 0x02, 0x00, 0x5F, 0x02, 0x58, 0x02, 0x58, 0x11, 0x02, 0x58,
                                        0x02, 0x58, 0x00, 0x32, 0x00, 0x32, 0xFF, 0xFC, 0x00, 0x00, 0x09, 0xC0,
                                        0x00, 0x00, 0x0D, 0xB0, 0x89, 0x00, 0x00, 0x00, 0x42, 0x10, 0x01};
        std::memcpy(answer, kPage, sizeof kPage);
        answer[40] = 0xEF;
        answer[41] = 0xBF;
        answer[43] = 0x04;
        answer[49] = 0x02;
        answer[87] = 0x01;
        answer[88] = 0x88;
        // Bit 0x08 of the first status byte selects 2 rather than 1, and bit 0x01 adds 0x10: a
        // status of 0x09 gives 0x12.
        answer[98] = static_cast<uint8_t>(((s[0] & 0x08) ? 0x02 : 0x01) | ((s[0] & 0x01) ? 0x10 : 0));
        size = 100;
    }
    const uint32_t n = std::min(size, room);
    if (n) std::memcpy(c.data, answer, n);
    // The transfer reports all of `room`, so the part beyond the answer must be cleared and not
    // left with old buffer contents.
    if (room > n) std::memset(c.data + n, 0, room - n);
    *c.moved = room;
    return 0;
}

// Accepts one mode page after a 4-byte header of zeros. Page 0x2C goes straight to the device,
// while 0x39 and 0x3C only change the options, which take effect with the next SET WINDOW.
HRESULT CScsiConverter::ModeSelect(const Cmd& c) {
    const uint32_t len = std::min<uint32_t>(c.cdb[4], c.dataLength);
    const uint8_t* p = c.data;
    auto bad = [&] {
        SetSense(kSenseInvalidParam);
        return HRESULT{0};
    };
    // The length test comes first because p may be null, in which case len is 0.
    if (len < 6 || !Zero(p, 0, 3)) return bad();
    const uint8_t page = p[4], pageLength = p[5];
    if (len < 6u + pageLength) return bad();
    switch (page) {
    case 0x2C: {
        if (pageLength != 6 || !Zero(p, 7, 11)) return bad();
        // Only the lowest bit is passed on; the other bits of this byte are ignored.
        const uint8_t v = p[6] & 1;
        return Device(firm.CommandWithData(0xD8, &v, 1));
    }
    case 0x39: {
        if (pageLength != 8 || !Zero(p, 7, 13)) return bad();
        const uint8_t v = p[6] & 0x0F;
        if (v != 0 && v != 8 && v != 9 && v != 11 && v != 12) return bad();
        options.dropout = v;
        return 0;
    }
    case 0x3C: {
        if (pageLength != 6 || (p[6] & 0x7F) || (p[7] & 0x7F) || (p[8] & 0x7F) || !Zero(p, 9, 11)) return bad();
        // Adds the top bits of three bytes, which have to be all set or all clear: a sum of 1 or 2
        // is refused.
        const uint8_t bits = static_cast<uint8_t>((p[6] >> 7) + (p[7] >> 7) + (p[8] >> 7));
        if (bits != 0 && bits != 3) return bad();
        options.deskewCrop = bits ? 1 : 0;
        return 0;
    }
    default: return bad();
    }
}

// Reports the options that ModeSelect stored, without asking the device. Only pages 0x39 and 0x3C
// can be read back.
HRESULT CScsiConverter::ModeSense(const Cmd& c) {
    const uint8_t page = c.cdb[2] & 0x3F;
    uint8_t pageBytes[10] = {};
    uint8_t pageLength = 0;
    if (page == 0x39) {
        pageBytes[0] = 0x39;
        pageBytes[1] = 0x08;
        pageBytes[2] = options.dropout;
        pageLength = 8;
    } else if (page == 0x3C) {
        const uint8_t f = options.deskewCrop ? 0x80 : 0;
        const uint8_t p[] = {0x3C, 0x06, f, f, f, 0, 0, 0};
        std::memcpy(pageBytes, p, sizeof p);
        pageLength = 6;
    } else {
        SetSense(kSenseInvalidParam);
        return 0;
    }
    uint8_t answer[32] = {};
    uint32_t size = 0;
    if (c.cdb[1] & 0x08) {
        answer[0] = static_cast<uint8_t>(pageLength + 3);
        size = 4;
    } else {
        const uint8_t head[] = {static_cast<uint8_t>(pageLength + 10), 0, 0, 7, 0, 0, 1, 0, 0, 0, pageLength};
        std::memcpy(answer, head, sizeof head);
        size = sizeof head;
    }
    std::memcpy(answer + size, pageBytes, pageLength + 2u);
    size += pageLength + 2u;
    const uint32_t n = std::min<uint32_t>({size, c.cdb[4], c.dataLength});
    if (n) std::memcpy(c.data, answer, n);
    *c.moved = n;
    return 0;
}

// Dispatch lets through a count of 0 or 1 only. With 0 there is nothing to start; with 1 the
// single data byte must name the current window.
HRESULT CScsiConverter::Scan(const Cmd& c) {
    if (c.cdb[4] == 0) return 0;
    if (c.dataLength < 1 || c.data[0] != options.windowId) {
        SetSense(kSenseInvalidParam);
        return 0;
    }
    return StartPage(*this);
}

// Checks the window descriptor and stores it as the new window. Values collect in `win` and the
// members change only after the last check, so a refused descriptor leaves the old window and
// options intact; the open page is ended and the tuning file read again even then.
HRESULT CScsiConverter::SetWindow(const Cmd& c) {
    const uint32_t transfer = std::min<uint32_t>(Be24(c.cdb + 6), c.dataLength);
    auto bad = [&](uint32_t code = kSenseInvalidParam) {
        SetSense(code);
        return HRESULT{0};
    };
    // A page still open ends first: its reader and READ use the tuning values
    // and the scan set-up that a window replaces.
    CancelPage(*this);
    ReadTuningFile(*this);
    if (transfer < 8) return bad();
    const uint32_t descLength = Be16(c.data + 6);
    if (descLength < 40 || descLength > 248) return bad();
    if (transfer < descLength + 8) return bad();
    // Room for a second descriptor means more than one window, which is refused: with 64-byte
    // descriptors the transfer must be at least 72 and below 136 bytes.
    if (transfer >= 2 * descLength + 8) return bad(kSenseInvalidLun);
    const uint8_t* d = c.data + 8;
    if (d[0] != 0) return bad(kSenseInvalidLun);
    const uint32_t xRes = Be16(d + 2), yRes = Be16(d + 4);
    const uint32_t x = Be32(d + 6), y = Be32(d + 10), w = Be32(d + 14), l = Be32(d + 18);
    if (d[1] || xRes < 50 || xRes > 600 || yRes < 50 || yRes > 600 || x >= 3793 || y >= 5809 || w < 1200 ||
        w > 14992 || l < 1200 || l > 17008)
        return bad();
    ConverterWindow win;
    win.xRes = static_cast<uint16_t>(xRes);
    win.yRes = static_cast<uint16_t>(yRes);
    // Positions and sizes arrive in 1/1200 inch and are truncated to pixels: 10200 at 300 dpi
    // gives 2550. The limits above keep these products within 32 bits.
    win.x = x * xRes / 1200;
    win.y = y * yRes / 1200;
    win.width = w * xRes / 1200;
    win.length = l * yRes / 1200;
    // Position and size are each within range by now, but their sum may still pass the edge: at
    // 300 dpi left plus width may reach 3748 pixels and top plus length 4252 lines.
    if (xRes * 14992 / 1200 < win.width + win.x || yRes * 17008 / 1200 < win.length + win.y) return bad();
    // Brightness, contrast (bytes 22, 24) and the halftone pattern (27-28)
    // are not checked: the family's support library sends its tone levels
    // and its no-pattern marker there, while the device takes its tone from
    // the tone table and halftones nothing in grey or colour.
    if ((d[25] != 2 && d[25] != 5) || d[26] != 8 || (d[29] & 0x7F) || !Zero(d, 30, 39)) return bad();
    win.composition = d[25];
    // The vendor part read below ends at v[23], which is byte 63 of the descriptor.
    if (descLength < 64) return bad();
    const uint8_t* v = d + 40;
    const bool colour = win.composition == 5;
    uint8_t emphasis = 0;
    // Grey and colour lay out the vendor bytes differently: emphasis is v[3] in grey but v[6] in
    // colour, where v[3] is fixed at 5.
    if (!colour) {
        if (v[0] != 0x00 || v[1] != 0x80 || v[9] != 0) return bad();
        emphasis = v[3];
    } else {
        if (v[0] != 0xC1 || v[1] != 0x80 || v[2] != 0x01 || v[3] != 0x05 || v[4] || v[5] || v[8] || v[9] || v[11] ||
            v[12])
            return bad();
        emphasis = v[6];
    }
    const uint32_t vw = Be32(v + 14), vl = Be32(v + 18);
    if (v[13] != 0xC0 || vw < 1200 || vw > 4992 || vl < 1200 || vl > 7008 || v[22] || v[23]) return bad();
    win.bitsPerPixel = 8;
    win.bytesPerLine = win.width * (colour ? 3 : 1);
    // From here the command is accepted. The options must be stored before the call to
    // SetupScanFromWindow, which copies them into the page's set-up.
    window = win;
    options.windowId = 0;
    options.reverse = (d[29] & 0x80) ? 1 : 0;
    options.emphasis = emphasis;
    return SetupScanFromWindow(*this);
}

// Delivers image data or the pixel size and turns the outcome into sense. Failures end the open
// page, as do pending codes other than the three exempted below.
HRESULT CScsiConverter::Read(const Cmd& c) {
    const uint32_t len = Be24(c.cdb + 6);
    if (len == 0) return 0;
    const uint32_t room = std::min(len, c.dataLength);
    if (!c.data) {
        CancelPage(*this);
        return plat::E_INVALIDARG;
    }
    HRESULT hr = c.cdb[2] == 0x00 ? ReadImage(*this, c.data, room, c.moved) : ReadPixelSize(*this, c.data, room, c.moved);
    // Read after the call that may set it, and copied before CancelPage can run.
    const uint32_t pending = firm.page.pendingCode;
    if (hr == kPendingSense) {
        SetSense(pending);
        if (pending == kSenseEndOfPage) {
            // Set after SetSense, which clears both fields. The residue tells the host how much is
            // missing: 65536 bytes asked for and 60000 moved leave 5536.
            eom = true;
            information = room - *c.moved;  // the residue
        }
        if (pending != 0x38013 && pending != 0xFFFFFFFFu && pending != kSenseEndOfPage) CancelPage(*this);
    } else if (hr < 0) {
        CancelPage(*this);
    } else if (hr == 1) {
        SetDeviceErrorSense(firm.lastDeviceError);
    }
    return hr;
}

// Takes the tone table (type 0x83) and keeps it in the firmware object, header included; type 0x02
// is accepted and its data ignored.
HRESULT CScsiConverter::Send(const Cmd& c) {
    const uint8_t type = c.cdb[2];
    if (type == 0x02) return 0;
    if (type != 0x83) {
        SetSense(kSenseInvalidCdb);
        return 0;
    }
    const uint32_t len = Be24(c.cdb + 6);
    // A 10-byte header plus 256 or 1024 one-byte entries.
    if (len != 266 && len != 1034) {
        SetSense(kSenseInvalidCdb);
        return 0;
    }
    const uint8_t* p = c.data;
    // The entry count is read only if the header is there; otherwise it is 0, which the test below
    // refuses. That test also ties the CDB length to the count before the copy.
    const uint32_t entries = c.dataLength >= 10 ? Be16(p + 4) : 0;
    if (c.dataLength < len || p[0] || p[1] || p[3] || p[8] || p[9] || (entries != 256 && entries != 1024) ||
        Be16(p + 6) != 256 || len != entries + 10) {
        SetSense(kSenseInvalidParam);
        return 0;
    }
    std::memcpy(firm.toneBlock, p, len);
    firm.toneBlockLength = len;
    return 0;
}

// Gathers status bits into a 12-byte answer. Byte 2 of the CDB picks an extra: 1 reads the basic
// status as well, 2 adds a bit of the extended status. Byte 7 is the vendor error byte last set by
// SetSense.
HRESULT CScsiConverter::GetHWStatus(const Cmd& c) {
    uint8_t answer[12] = {};
    if (c.cdb[2] == 1) {
        uint8_t s[2] = {};
        if (HRESULT hr = firm.ReadStatus(s, 2); hr != 0) {
            if (hr < 0 && hr != plat::E_UNEXPECTED) return hr;
            firm.lastDeviceError = kBrokenExchange;
            return Device(1);
        }
        if (s[0] & 0x20) answer[2] |= 0x20;
    }
    uint8_t ext[4] = {};
    if (HRESULT hr = firm.ReadExtendedStatus(ext); hr != 0) return Device(hr);
    if (c.cdb[2] == 2 && (ext[1] & 0x08)) answer[2] |= 0x10;
    answer[4] = ext[1] & 0x81;
    if (ext[2] & 0x80) answer[6] = 0x10;
    answer[7] = errorByte;
    const uint32_t n = std::min<uint32_t>({12u, Be16(c.cdb + 7), c.dataLength});
    if (n) std::memcpy(c.data, answer, n);
    *c.moved = n;
    return 0;
}

// Has two forms. With bit 0x10 the CDB is checked against the current window and nothing else
// happens; without it the low bits hold a function from 0 to 7, of which 4 ends the page and the
// others just succeed.
HRESULT CScsiConverter::ScannerControl(const Cmd& c) {
    const uint8_t* b = c.cdb;
    if (b[1] & 0x10) {
        if ((b[1] & 0x0F) || b[3] || b[4] || b[5] || b[9] || b[2] != options.windowId) SetSense(kSenseInvalidCdb);
        return 0;
    }
    if (!Zero(b, 2, 9) || (b[1] & 0x0F) > 7) {
        SetSense(kSenseInvalidCdb);
        return 0;
    }
    if ((b[1] & 0x0F) == 4) CancelPage(*this);
    return 0;
}

// Function 3 sends command 0xB7 to the device; other functions succeed without one.
HRESULT CScsiConverter::ScannerControl2(const Cmd& c) {
    return (c.cdb[1] & 0x1F) == 3 ? Device(firm.SimpleCommand(0xB7)) : 0;
}

// Execute calls this after taking over the handle and before dispatching, so a pending
// re-initialisation runs ahead of the command.
void CScsiConverter::ResumeCheck() {
    // The shared calibration area's re-initialisation request; without an
    // open area there is none to run.
    if (TakeReinitRequest(firm)) InitDevice(*this);
}

}  // namespace zimrasti
