/*
 * Builds each command as a 6- or 10-byte CDB and passes it to Send, which wraps it in a request
 * for the record's still-image context and reduces the outcome to 1 or 0. What goes out also
 * depends on the device type in the page set and on the tables of the running build, so both must
 * be settled first. A diagnostic that reads takes two steps: RunDiagnosticCommand sends its name,
 * then ReceiveDiagnosticResult fetches the answer.
 */
#include "panel/shellext/ScannerCommands.h"

#include "panel/shellext/PageSet.h"
#include "panel/shellext/StiDeviceContext.h"
#include "panel/shellext/builds/BuildProfile.h"
#include "panel/shellext/builds/LaterBuild.h"
#include "platform/sti/StiEscape.h"

#include <cstring>
#include <initializer_list>

namespace shellext {
namespace {

// Sends one command; the status block is cleared first.
int Send(PageRecord* r, std::initializer_list<BYTE> cdb, int direction, BYTE* data, DWORD length) {
    if (!r) return 0;
    BYTE status[kStatusBlockSize] = {};
    ScsiRequest req{};
    req.size = sizeof req;
    req.type = kScsiRequestType;
    req.cdbLength = static_cast<WORD>(cdb.size());
    req.dataLength = length;
    req.data = data;
    req.status = status;
    std::copy(cdb.begin(), cdb.end(), req.cdb);
    DWORD returned = 0;
    const DWORD dataSize = direction == kDirectionIn ? length : 0;
    if (!SendStiEscapeCommand(r->sti, direction, &req, sizeof req, nullptr, dataSize, &returned)) return 0;
    // A command the scanner refused (check condition, busy) is no success.
    return status[0] == plat::kStiRequestDone ? 1 : 0;
}

BYTE Low(DWORD v) { return static_cast<BYTE>(v & 0xFF); }
BYTE High(DWORD v) { return static_cast<BYTE>((v >> 8) & 0xFF); }

DeviceType CommandsType() { return ThePageSet().deviceType; }

// Every name is exactly 16 characters, padded with spaces, because RunDiagnosticCommand copies 16
// bytes without looking at the length. Types 7 and 12 differ in kinds 1 and 2 only.
const char* DiagnosticName(int kind) {
    const bool h3t = CommandsType() == 7 || CommandsType() == 12;
    switch (kind) {
    case 1: return h3t ? "DEBUG,H3T,RED   " : "DEBUG,E2T,RED   ";
    case 2: return h3t ? "DEBUG,H3T,WRT   " : "DEBUG,E2T,WRT   ";
    case 3: return "DEBUG,E2P,WRT   ";
    case 4: return "CLEAR INK-LIFE  ";
    case 5: return "GET IMP-LIFE    ";
    case 6: return "GET FIRMVERSION ";
    case 7: return "DEBUG,E2T,RED  W";
    case 8: return "DEBUG,E2T,WRT  W";
    // The second imprinter pair of the builds that serve two imprinters.
    case 9: return "CLEAR INK-LIFE 1";
    case 10: return "GET IMP-LIFE 1  ";
    case 11: return "CLEAR INK-LIFE 2";
    case 12: return "GET IMP-LIFE 2  ";
    default: return nullptr;
    }
}

// Shared by all calls of RunDiagnosticCommand, so two must not overlap. A build's diagnosticBuffer
// may not exceed 528.
BYTE g_parameterList[528];  // the largest build's room

}  // namespace

int SendDiagnosticInquiry(PageRecord* r, int evpd, BYTE pageCode, BYTE length, BYTE* buffer) {
    return Send(r, {0x12, static_cast<BYTE>(evpd & 1), pageCode, 0, length, 0}, kDirectionIn, buffer, length) == 1;
}

int RequestSense(PageRecord* r, BYTE* buffer, DWORD length) {
    return Send(r, {0x03, 0, 0, 0, 18, 0}, kDirectionIn, buffer, length);
}

int GetSenseState(PageRecord* r) {
    BYTE sense[18] = {};
    if (!RequestSense(r, sense, sizeof sense)) return -1;
    // The low four bits hold the sense key; the flags above them are dropped, so 0x43 gives 3.
    const int key = sense[2] & 0x0F;
    return key == 0 ? 0 : key == 3 ? 3 : -1;
}

int SendSelfTest(PageRecord* r) { return Send(r, {0x1D, 0x04, 0, 0, 0, 0}, 0, nullptr, 0); }

int RunDiagnosticCommand(PageRecord* r, int kind, const BYTE* data, DWORD dataLength) {
    std::memset(g_parameterList, 0, sizeof g_parameterList);
    // A build serves its own range of kinds within its own buffer.
    const LaterBuild* later = TheLaterBuild();
    const int kinds = later ? later->diagnosticKinds : 8;
    const size_t room = later ? later->diagnosticBuffer : 527;
    const char* name = kind >= 1 && kind <= kinds ? DiagnosticName(kind) : nullptr;
    if (!name) return 0;
    std::memcpy(g_parameterList, name, 16);
    DWORD length = 16;
    if (kind == 2 || kind == 3 || kind == 8) {
        if (dataLength > room - 16 || (dataLength && !data)) return 0;
        if (dataLength) std::memcpy(g_parameterList + 16, data, dataLength);
        length += dataLength;
    }
    // Most families take a one-byte parameter-list length.
    const bool wide = InSet(TheBuild().wideLengthTypes, CommandsType());
    // A one-byte length ends at 255, which leaves these families 239 bytes of data after the
    // 16-byte name. A wide length of 527 is sent as 0x02, 0x0F.
    if (!wide && length > 0xFF) return 0;
    return Send(r, {0x1D, 0, 0, wide ? High(length) : BYTE{0}, Low(length), 0}, kDirectionOut, g_parameterList, length);
}

int ReceiveDiagnosticResult(PageRecord* r, BYTE* buffer, WORD length) {
    // Cleared first, so after a failed command the caller finds zeros and not an older answer.
    if (buffer) std::memset(buffer, 0, length);
    return Send(r, {0x1C, 0, 0, High(length), Low(length), 0}, kDirectionIn, buffer, length);
}

int ReadPowerSaveModePage(PageRecord* r, WORD* value) {
    BYTE page[12] = {};
    const int ok = Send(r, {0x1A, 0x08, 0x34, 0, 0x0C, 0}, kDirectionIn, page, sizeof page);
    // Four header bytes and the page's code and length come first, so the first parameter is byte
    // 6. It is returned raw, not turned back into minutes.
    if (value) *value = ok ? page[6] : 0;
    return ok;
}

// Counts steps of five minutes in the low seven bits and sets bit 7: 15 gives 0x83, 62 gives 0x8C.
// Less than 15 is raised to 15; the steps fit for times up to 639.
BYTE PowerSaveParameter(WORD minutes) {
    if (minutes < 15) minutes = 15;
    return static_cast<BYTE>(((minutes / 5) & 0x7F) | 0x80);
}

int WritePowerSaveModePage(PageRecord* r, WORD value) {
    // A type outside the set counts as success with nothing sent, so callers need no check of
    // their own.
    if (!InSet(TheBuild().powerSaveTypes, CommandsType())) return 1;
    BYTE parameter = PowerSaveParameter(value);
    // This one type takes the minutes themselves: 30 is sent as 0x1E instead of 0x86.
    if (TheBuild().plainPowerByteType != 0 && CommandsType() == TheBuild().plainPowerByteType)
        parameter = static_cast<BYTE>(value < 15 ? 15 : value & 0xFF);
    BYTE page[12] = {0, 0, 0, 0, 0x34, 6, parameter};
    return Send(r, {0x15, 0x10, 0, 0, 0x0C, 0}, kDirectionOut, page, sizeof page);
}

int WriteModePage3D(PageRecord* r, BYTE value) {
    if (InSet(TheBuild().skipMode3DTypes, CommandsType())) return 1;
    BYTE page[12] = {0, 0, 0, 0, 0x3D, 6, value};
    return Send(r, {0x15, 0x10, 0, 0, 0x0C, 0}, kDirectionOut, page, sizeof page);
}

int ReadVendorBlock(PageRecord* r, BYTE* block) {
    if (!block) return 0;
    // Byte 8 asks for 0x80, that is 128 bytes, and has to agree with kVendorBlockSize.
    return Send(r, {0x28, 0, 0x69, 0, 0x0A, 0x0D, 0, 0, 0x80, 0}, kDirectionIn, block, kVendorBlockSize);
}

int WriteVendorBlock(PageRecord* r, BYTE* block, DWORD ablationCounter) {
    if (!block) return 0;
    const WORD counterType = TheBuild().vendorCounterType;
    // A counter type of 0 stamps the counter for every device type. The caller's own block is
    // changed: 0x12345 puts 0x45 and 0x23 into its first two bytes.
    if (counterType == 0 || CommandsType() == counterType) {
        block[0] = Low(ablationCounter);
        block[1] = High(ablationCounter);
    }
    return Send(r, {0x2A, 0, 0x85, 0, 0, 0, 0, 0, 0x80, 0}, kDirectionOut, block, kVendorBlockSize);
}

int GetHardwareStatus(PageRecord* r, BYTE* buffer, WORD length) {
    return Send(r, {0xC2, 0, 0, 0, 0, 0, 0, High(length), Low(length), 0}, kDirectionIn, buffer, length) == 1;
}

int SendPowerModeCommand(PageRecord* r, int mode) {
    // The mask keeps the mode within three bits, so 9 would be sent as 1.
    return Send(r, {0xF1, static_cast<BYTE>(mode & 7), 0, 0, 0, 0, 0, 0, 0, 0}, 0, nullptr, 0) == 1;
}

}  // namespace shellext
