#include "panel/shellext32/Commands32.h"

#include "panel/shellext/StiDeviceContext.h"
#include "panel/shellext32/Build32.h"
#include "panel/shellext32/PageSet32.h"
#include "platform/sti/Sti.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace shellext32 {
namespace {

using shellext::kTraceError;
using shellext::kTraceInformation;
using shellext::TraceToStiErrorLog;

// Sends one command: the request filled from the CDB, the data buffer also
// handed to the escape as its output buffer.
int SendCdb32(PageRecord* r, DWORD code, const BYTE* cdb, WORD cdbLength, BYTE* data, DWORD length) {
    BYTE sense[kSenseAreaSize] = {};
    ScsiEscapeRequest req{};
    req.size = sizeof req;
    req.type = 2;
    req.cdbLength = cdbLength;
    req.dataLength = length;
    req.data = length ? data : nullptr;
    req.sense = sense;
    std::memcpy(req.cdb, cdb, std::min<WORD>(cdbLength, 10));
    DWORD returned = 0;
    if (!SendStiEscapeCommand(r, code, &req, sizeof req, length ? data : nullptr, length, &returned)) return 0;
    // The driver's result block: request status 1 is a completed command.
    return sense[0] == 1 ? 1 : 0;
}

bool TypeIs(WORD t, std::initializer_list<WORD> set) { return std::find(set.begin(), set.end(), t) != set.end(); }
WORD Type32() { return ThePageSet().deviceType; }

}  // namespace

int SendStiEscapeCommand(PageRecord* r, DWORD code, void* request, DWORD requestSize, void* data, DWORD dataSize,
                         DWORD* returned) {
    StiDeviceContext* c = r && r->sti ? r->sti : ThePageSet().sti;
    TraceToStiErrorLog(c, kTraceInformation, "Escape");
    DWORD dummy = 0;
    if (!returned) returned = &dummy;
    *returned = 0;
    if (!c || !c->device) {
        TraceToStiErrorLog(c, kTraceError, "Escape");
        return 0;
    }
    shellext::LockStiDevice(c);
    const HRESULT hr = c->device->Escape(code, request, requestSize, data, dataSize, returned);
    shellext::UnlockStiDevice(c);
    if (hr < 0) {
        TraceToStiErrorLog(c, kTraceError, "Escape");
        return 0;
    }
    return 1;
}

const char* DiagnosticCommandName(int kind, WORD deviceType) {
    if (kind < 1 || kind > TheBuild32().lastDiagnosticKind) return nullptr;
    const bool h3t = deviceType == 7 || deviceType == 12;
    switch (kind) {
    case kDiagRead: return h3t ? "DEBUG,H3T,RED   " : "DEBUG,E2T,RED   ";
    case kDiagWrite: return h3t ? "DEBUG,H3T,WRT   " : "DEBUG,E2T,WRT   ";
    case kDiagCommit: return "DEBUG,E2P,WRT   ";
    case kDiagClearInk: return "CLEAR INK-LIFE  ";
    case kDiagGetImpLife: return "GET IMP-LIFE    ";
    case kDiagFirmVersion: return "GET FIRMVERSION ";
    case kDiagReadLong: return "DEBUG,E2T,RED  W";
    case kDiagWriteLong: return "DEBUG,E2T,WRT  W";
    case kDiagClearInk1: return "CLEAR INK-LIFE 1";
    case kDiagGetImpLife1: return "GET IMP-LIFE 1  ";
    case kDiagClearInk2: return "CLEAR INK-LIFE 2";
    case kDiagGetImpLife2: return "GET IMP-LIFE 2  ";
    default: return nullptr;
    }
}

int SendDiagnosticInquiry(PageRecord* r, int evpd, BYTE page, BYTE length, BYTE* buffer) {
    const BYTE cdb[6] = {0x12, static_cast<BYTE>(evpd & 1), page, 0, length, 0};
    return SendCdb32(r, kEscapeDataIn, cdb, 6, buffer, length);
}

int RequestSense(PageRecord* r, BYTE* buffer, DWORD length) {
    const BYTE cdb[6] = {0x03, 0, 0, 0, 0x12, 0};
    BYTE sense[18] = {};
    const int ok = SendCdb32(r, kEscapeDataIn, cdb, 6, sense, 18);
    if (buffer) std::memcpy(buffer, sense, std::min<DWORD>(length, 18));
    return ok;
}

int GetSenseState(PageRecord* r) {
    BYTE sense[18] = {};
    if (!RequestSense(r, sense, sizeof sense)) return -1;
    const int key = sense[2] & 0x0F;
    return key == 0 ? 0 : key == 3 ? 3 : -1;
}

int SendSelfTest(PageRecord*) {
    const BYTE cdb[6] = {0x1D, 0x04, 0, 0, 0, 0};
    PageRecord shared{};
    shared.sti = ThePageSet().sti;  // the self test uses the shared context
    return SendCdb32(&shared, kEscapeNoData, cdb, 6, nullptr, 0);
}

int ReceiveDiagnosticResult(PageRecord* r, BYTE* buffer, WORD length) {
    const BYTE cdb[6] = {0x1C, 0, 0, static_cast<BYTE>(length >> 8), static_cast<BYTE>(length), 0};
    return ReceiveDiagnosticResultCdb(r, cdb, buffer, length);
}

int ReceiveDiagnosticResultCdb(PageRecord* r, const BYTE cdb[6], BYTE* buffer, WORD length) {
    if (!buffer) return 0;
    std::memset(buffer, 0, length);
    return SendCdb32(r, kEscapeDataIn, cdb, 6, buffer, length);
}

int ReadVendorBlock(PageRecord* r, BYTE* block) {
    const BYTE cdb[10] = {0x28, 0, 0x69, 0, 0x0A, 0x0D, 0, 0, 0x80, 0};
    return SendCdb32(r, kEscapeDataIn, cdb, 10, block, 128);
}

int WriteVendorBlock(PageRecord* r, BYTE* block, WORD counter) {
    block[0] = static_cast<BYTE>(counter >> 8);
    block[1] = static_cast<BYTE>(counter);
    const BYTE cdb[10] = {0x2A, 0, 0x85, 0, 0, 0, 0, 0, 0x80, 0};
    return SendCdb32(r, kEscapeDataOut, cdb, 10, block, 128);
}

int ReadPowerSaveModePage(PageRecord* r, BYTE* value) {
    const BYTE cdb[6] = {0x1A, 0x08, 0x34, 0, 0x0C, 0};
    BYTE data[12] = {};
    const int ok = SendCdb32(r, kEscapeDataIn, cdb, 6, data, sizeof data);
    if (value) *value = ok ? data[6] : 0;
    return ok;
}

int WriteModePage3D(PageRecord* r, BYTE value) {
    if (TypeIs(Type32(), {8, 10, 13, 14, 15, 16})) return 1;
    const BYTE cdb[6] = {0x15, 0x10, 0, 0, 0x0C, 0};
    BYTE data[12] = {0, 0, 0, 0, 0x3D, 0x06, value, 0, 0, 0, 0, 0};
    return SendCdb32(r, kEscapeDataOut, cdb, 6, data, sizeof data);
}

int WritePowerSaveModePage(PageRecord* r, int minutes) {
    if (!TypeIs(Type32(), {14, 15, 16})) return 1;
    const BYTE cdb[6] = {0x15, 0x10, 0, 0, 0x0C, 0};
    BYTE data[12] = {0, 0, 0, 0, 0x34, 0x06, static_cast<BYTE>((std::max(minutes, 15) / 5) | 0x80), 0, 0, 0, 0, 0};
    return SendCdb32(r, kEscapeDataOut, cdb, 6, data, sizeof data);
}

int SendPowerModeCommand(PageRecord* r, int mode) {
    const BYTE cdb[10] = {0xF1, static_cast<BYTE>(mode & 7), 0, 0, 0, 0, 0, 0, 0, 0};
    return SendCdb32(r, kEscapeNoData, cdb, 10, nullptr, 0);
}

int GetHardwareStatus(PageRecord* r, BYTE* buffer, WORD length) {
    const BYTE cdb[10] = {0xC2, 0, 0, 0, 0, 0, 0, static_cast<BYTE>(length >> 8), static_cast<BYTE>(length), 0};
    return SendCdb32(r, kEscapeDataIn, cdb, 10, buffer, length);
}

int RunDiagnosticCommand(PageRecord* r, int kind, const BYTE* data, DWORD length) {
    const WORD type = Type32();
    const char* name = DiagnosticCommandName(kind, type);
    if (!name) return 0;
    const bool carriesData = kind == kDiagWrite || kind == kDiagCommit || kind == kDiagWriteLong;
    if (!carriesData || !data) length = 0;
    const DWORD total = 16 + length;
    std::vector<BYTE> list(total);
    std::memcpy(list.data(), name, 16);
    if (length) std::memcpy(list.data() + 16, data, length);
    const BYTE high = TypeIs(type, {8, 15, 16}) ? static_cast<BYTE>(total >> 8) : 0;
    const BYTE cdb[6] = {0x1D, 0, 0, high, static_cast<BYTE>(total), 0};
    return SendCdb32(r, kEscapeDataOut, cdb, 6, list.data(), total);
}

}  // namespace shellext32
