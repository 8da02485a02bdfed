/*
 * Turns driver requests into exchanges on the device's file handle. Most commands go through
 * Transfer, which chains a command, its data and its reply from the primitives, stopping at the
 * first result that is not 0. ReadStatus and DirectRead skip the acknowledgement and read a
 * fixed-length reply straight after the command. The exchange lock is recursive, so commands can
 * hold it across nested calls. A failed command write clears connected, and calls that check it
 * then return kNotConnected until SetDeviceHandle binds a usable handle.
 */
#include "minidriver/zimrasti/FirmCommand.h"

#include "minidriver/zimrasti/ErpLot6Notice.h"

#include "platform/base/Errors.h"
#include "platform/base/Time.h"
#include "platform/kernel/Handle.h"
#include "platform/sti/DeviceFile.h"

#include <algorithm>
#include <cstring>

namespace zimrasti {
namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kAck = 0x06;
constexpr uint8_t kNak = 0x15;
// The largest single read, 65024 bytes; ReadReply splits longer replies into pieces of this size.
constexpr uint32_t kReadPiece = 0xFE00;

}  // namespace

HRESULT LastErrorHresult() {
    const DWORD e = plat::GetLastError();
    // Converting error 0 would give S_OK and make a failed call look successful.
    return e ? plat::HRESULT_FROM_WIN32(e) : plat::E_FAIL;
}

// The mapping may be null; NotifyErpLot6 then delivers nothing and the other commands work as
// usual.
CZorqQuasorFirmCommand::CZorqQuasorFirmCommand() { noticeMapping = CreateErpLot6Mapping(0); }

CZorqQuasorFirmCommand::~CZorqQuasorFirmCommand() {
    if (noticeMapping) plat::CloseHandle(noticeMapping);
}

void CZorqQuasorFirmCommand::SetDeviceHandle(HANDLE h) {
    device = h;
    connected = (h && h != plat::INVALID_HANDLE_VALUE) ? 1 : 0;
}

HRESULT CZorqQuasorFirmCommand::Write(const void* p, uint32_t n, uint32_t* done) {
    DWORD w = 0;
    const BOOL ok = plat::WriteDeviceFile(device, p, n, &w);
    *done = w;
    return ok ? plat::S_OK : LastErrorHresult();
}

HRESULT CZorqQuasorFirmCommand::Read(void* p, uint32_t n, uint32_t* done) {
    DWORD r = 0;
    const BOOL ok = plat::ReadDeviceFile(device, p, n, &r);
    *done = r;
    return ok ? plat::S_OK : LastErrorHresult();
}

// Reads and judges the one-byte answer after a command or data block.
HRESULT CZorqQuasorFirmCommand::Answer() {
    // Expects the caller to hold the exchange lock, as the answer byte must directly follow the
    // caller's own write.
    uint8_t a = 0;
    uint32_t got = 0;
    if (HRESULT hr = Read(&a, 1, &got); hr < 0) return hr;
    if (got == 1 && a == kAck) return 0;
    if (got == 1 && a == kNak) {
        uint8_t s[2] = {};
        // A refusal carries no reason, so the status is fetched at once and its second byte
        // becomes the error code. If that fetch fails too, kBrokenExchange stands in for the code.
        lastDeviceError = ReadStatus(s, 2) == 0 ? s[1] : kBrokenExchange;
        return 1;
    }
    lastDeviceError = kBrokenExchange;
    return 1;
}

HRESULT CZorqQuasorFirmCommand::SendCommand(const uint8_t cmd[2]) {
    const auto lock = LockExchange();
    if (!connected) return kNotConnected;
    uint32_t w = 0;
    if (HRESULT hr = Write(cmd, 2, &w); hr < 0) {
        connected = 0;
        return hr;
    }
    // After a partial write no answer is awaited; the exchange counts as broken.
    if (w != 2) {
        lastDeviceError = kBrokenExchange;
        return 1;
    }
    HRESULT hr = Answer();
    if (hr < 0) connected = 0;
    return hr;
}

HRESULT CZorqQuasorFirmCommand::SendData(const void* buffer, uint32_t n) {
    const auto lock = LockExchange();
    if (!connected) return kNotConnected;
    uint32_t w = 0;
    if (HRESULT hr = Write(buffer, n, &w); hr < 0) return hr;
    if (w != n) {
        lastDeviceError = kBrokenExchange;
        return 1;
    }
    return Answer();
}

HRESULT CZorqQuasorFirmCommand::WriteRaw(const void* buffer, uint32_t n) {
    const auto lock = LockExchange();
    if (!connected) return kNotConnected;
    uint32_t w = 0;
    if (HRESULT hr = Write(buffer, n, &w); hr < 0) {
        connected = 0;
        return hr;
    }
    if (w != n) {
        lastDeviceError = kBrokenExchange;
        return 1;
    }
    return 0;
}

HRESULT CZorqQuasorFirmCommand::ReadReply(void* buffer, uint32_t n, uint32_t* got) {
    const auto lock = LockExchange();
    if (!connected) return kNotConnected;
    auto* p = static_cast<uint8_t*>(buffer);
    uint32_t total = 0;
    // A reply of 100000 bytes is asked for as 65024 and then 34976. A piece shorter than asked
    // ends the loop, since the device has no more to give. With n of 0 nothing is read and the
    // result is 0.
    while (total < n) {
        const uint32_t ask = std::min(n - total, kReadPiece);
        uint32_t r = 0;
        if (HRESULT hr = Read(p + total, ask, &r); hr < 0) {
            connected = 0;
            return hr;
        }
        total += r;
        if (r < ask) break;
    }
    // The count is stored for short replies too, so a caller can use what arrived; after a failed
    // read it is not set.
    if (got) *got = total;
    if (total < n) {
        lastDeviceError = kBrokenExchange;
        return 1;
    }
    return 0;
}

// Runs the phases that mode names, in the order command, data, reply. For kCmdDataReply that means
// command, acknowledgement, data, acknowledgement, reply. Modes that start with a command have
// their pointers checked before any byte goes out; for kDataOnly, kReplyOnly and kRawOnly the
// caller must supply valid ones.
HRESULT CZorqQuasorFirmCommand::Transfer(const uint8_t* cmd, int mode, const void* data, uint32_t n, void* reply,
                                         uint32_t m, uint32_t* got) {
    const auto lock = LockExchange();
    const bool needCmd = mode == kCmdThenData || mode == kCmdThenReply || mode == kCmdDataReply || mode == kCmdOnly;
    const bool needData = mode == kCmdThenData || mode == kCmdDataReply;
    const bool needReply = mode == kCmdThenReply || mode == kCmdDataReply;
    const bool known = needCmd || mode == kDataOnly || mode == kReplyOnly || mode == kRawOnly;
    if (!known || (needCmd && !cmd) || (needData && !data) || (needReply && !reply)) return plat::E_INVALIDARG;
    HRESULT hr = 0;
    // Both a refusal (1) and a negative result end the transfer here, so data never follows a
    // command that the device did not accept.
    if (needCmd && (hr = SendCommand(cmd)) != 0) return hr;
    if ((needData || mode == kDataOnly) && (hr = SendData(data, n)) != 0) return hr;
    if (mode == kRawOnly && (hr = WriteRaw(data, n)) != 0) return hr;
    if (needReply || mode == kReplyOnly) return ReadReply(reply, m, got);
    return 0;
}

// Uses Write and Read directly because Answer calls it after a refusal; going through SendCommand
// would lead back into Answer. A short exchange returns E_UNEXPECTED and leaves lastDeviceError to
// the caller.
HRESULT CZorqQuasorFirmCommand::ReadStatus(uint8_t* buffer, uint32_t n) {
    const auto lock = LockExchange();
    if (!connected) return kNotConnected;
    const uint8_t cmd[2] = {kEsc, 0x03};
    uint32_t w = 0, r = 0;
    HRESULT hr = Write(cmd, 2, &w);
    if (hr >= 0 && w == 2) hr = Read(buffer, n, &r);
    if (hr < 0) {
        connected = 0;
        return hr;
    }
    return (w == 2 && r == n) ? 0 : plat::E_UNEXPECTED;
}

// For commands whose reply comes without an acknowledgement byte. The caller holds the exchange
// lock. With checkConnected false the request is sent even while connected is 0.
HRESULT CZorqQuasorFirmCommand::DirectRead(uint8_t c, void* reply, uint32_t n, bool checkConnected) {
    if (checkConnected && !connected) return kNotConnected;
    const uint8_t cmd[2] = {kEsc, c};
    uint32_t w = 0, r = 0;
    HRESULT hr = Write(cmd, 2, &w);
    if (hr >= 0 && w == 2) hr = Read(reply, n, &r);
    if (hr < 0) {
        connected = 0;
        return hr;
    }
    if (w != 2 || r != n) {
        lastDeviceError = kBrokenExchange;
        return 1;
    }
    return 0;
}

HRESULT CZorqQuasorFirmCommand::ReadDeviceInfo(uint8_t info[32]) {
    const auto lock = LockExchange();
    HRESULT hr = DirectRead(0x13, info, 32, true);
    if (hr == 0) {
        // The version is the four bytes at offset 16; the fifth byte of the member is the
        // terminator.
        std::memcpy(firmwareVersion, info + 16, 4);
        firmwareVersion[4] = 0;
    }
    return hr;
}

HRESULT CZorqQuasorFirmCommand::ReadExtendedStatus(uint8_t reply[4]) {
    const auto lock = LockExchange();
    HRESULT hr = DirectRead(0x33, reply, 4, false);
    // The top bit of byte 2 reports the power-off notice. Once the relay has taken it the bit is
    // cleared, so 0x82 becomes 0x02; otherwise the caller still sees it. The exchange lock stays
    // held during the hand-over, which can take about 3.5 seconds with the default waits.
    if (hr == 0 && (reply[2] & 0x80) && NotifyErpLot6(productName, noticeMapping, 0, 2) == 1) reply[2] &= 0x7F;
    return hr;
}

HRESULT CZorqQuasorFirmCommand::ReadEepromImage(uint8_t image[256]) {
    const auto lock = LockExchange();
    return DirectRead(0x95, image, 256, true);
}
HRESULT CZorqQuasorFirmCommand::ReadEepromImageOld(uint8_t image[128]) {
    const auto lock = LockExchange();
    return DirectRead(0x24, image, 128, true);
}
HRESULT CZorqQuasorFirmCommand::DebugEepromRead(uint8_t image[256]) {
    const auto lock = LockExchange();
    return DirectRead(0x97, image, 256, true);
}

HRESULT CZorqQuasorFirmCommand::ReadMemoryArea(uint8_t c, uint16_t address, uint16_t length, uint8_t* out) {
    const auto lock = LockExchange();
    const uint8_t cmd[2] = {kEsc, c};
    // High byte first: address 0x0123 and length 0x0040 go out as 01 23 00 40.
    const uint8_t params[4] = {static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address),
                               static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
    HRESULT hr = Transfer(cmd, kCmdThenData, params, 4, nullptr, 0, nullptr);
    // The reply is a second transfer, and the lock taken above keeps other threads from getting
    // between the two.
    return hr != 0 ? hr : Transfer(nullptr, kReplyOnly, nullptr, 0, out, length, nullptr);
}

HRESULT CZorqQuasorFirmCommand::LifeTimeLogLength(uint8_t out[2]) {
    const auto lock = LockExchange();
    return ReadTwoBytes(0x85, out);
}

HRESULT CZorqQuasorFirmCommand::LifeTimeLogRead(uint16_t length, uint8_t* out) {
    const auto lock = LockExchange();
    // Cleared first, so bytes that never arrive read as zero after a failure or a short reply.
    if (length) std::memset(out, 0, length);
    const uint8_t cmd[2] = {kEsc, 0x86};
    const uint8_t len[2] = {static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
    HRESULT hr = Transfer(cmd, kCmdThenData, len, 2, nullptr, 0, nullptr);
    return hr != 0 ? hr : Transfer(nullptr, kReplyOnly, nullptr, 0, out, length, nullptr);
}

HRESULT CZorqQuasorFirmCommand::LifeTimeLogClear() {
    const auto lock = LockExchange();
    return SimpleCommand(0x84);
}

HRESULT CZorqQuasorFirmCommand::WriteEepromBytes(uint8_t address, const uint8_t* data, uint16_t length) {
    const auto lock = LockExchange();
    uint8_t block[3 + 256];
    // The block has room for 256 data bytes after its three-byte header. Length 256 is encoded as
    // 01 00, which is why the header gives it two bytes.
    if (length > 256) return plat::E_INVALIDARG;
    block[0] = address;
    block[1] = static_cast<uint8_t>(length >> 8);
    block[2] = static_cast<uint8_t>(length);
    if (length) std::memcpy(block + 3, data, length);
    return DiagnosticWithParams(0x94, block, 3u + length);
}

HRESULT CZorqQuasorFirmCommand::CommitEeprom() {
    const auto lock = LockExchange();
    return SimpleCommand(0x96);
}

HRESULT CZorqQuasorFirmCommand::SetPowerOffTimer(uint8_t powerOff, uint8_t notify) {
    const auto lock = LockExchange();
    uint8_t p[2] = {powerOff, notify};
    // An override of -1 leaves the caller's value in force; another value replaces it, cut to its
    // low byte.
    if (powerOffOverride != -1) p[0] = static_cast<uint8_t>(powerOffOverride);
    if (notifyOverride != -1) p[1] = static_cast<uint8_t>(notifyOverride);
    return CommandWithData(0xB1, p, 2);
}

// Unlike DirectRead, this expects an acknowledgement before the two reply bytes.
HRESULT CZorqQuasorFirmCommand::ReadTwoBytes(uint8_t c, uint8_t out[2]) {
    const auto lock = LockExchange();
    const uint8_t cmd[2] = {kEsc, c};
    HRESULT hr = Transfer(cmd, kCmdOnly, nullptr, 0, nullptr, 0, nullptr);
    return hr != 0 ? hr : Transfer(nullptr, kReplyOnly, nullptr, 0, out, 2, nullptr);
}

HRESULT CZorqQuasorFirmCommand::SimpleCommand(uint8_t c) {
    const auto lock = LockExchange();
    const uint8_t cmd[2] = {kEsc, c};
    return Transfer(cmd, kCmdOnly, nullptr, 0, nullptr, 0, nullptr);
}

HRESULT CZorqQuasorFirmCommand::CommandWithData(uint8_t c, const void* data, uint32_t n) {
    const auto lock = LockExchange();
    const uint8_t cmd[2] = {kEsc, c};
    return Transfer(cmd, kCmdThenData, data, n, nullptr, 0, nullptr);
}

HRESULT CZorqQuasorFirmCommand::DiagnosticWithParams(uint8_t c, const void* data, uint32_t n) {
    const auto lock = LockExchange();
    HRESULT hr = SimpleCommand(c);
    return hr != 0 ? hr : Transfer(nullptr, kDataOnly, data, n, nullptr, 0, nullptr);
}

// A refusal is the test's verdict, not an error: failed becomes 1 and the result is 0. Only I/O
// failures and a closed device come back negative, with failed also 1.
HRESULT CZorqQuasorFirmCommand::SelfTest(uint8_t* failed) {
    const auto lock = LockExchange();
    HRESULT hr = SimpleCommand(0xE3);
    *failed = hr == 0 ? 0 : 1;
    return hr < 0 ? hr : 0;
}

HRESULT CZorqQuasorFirmCommand::SetBusPower(bool on) {
    const auto lock = LockExchange();
    const uint8_t v = on ? 1 : 0;
    HRESULT hr = CommandWithData(0xE9, &v, 1);
    if (hr != 0) return hr;
    uint8_t s[2] = {};
    hr = ReadStatus(s, 2);
    // busPower follows bit 0 of the status the device reports, not the requested value, and keeps
    // its old value if the status cannot be read.
    if (hr == 0) busPower = s[0] & 1;
    return hr;
}

HRESULT CZorqQuasorFirmCommand::SetSleep(bool on) {
    const auto lock = LockExchange();
    return on ? SimpleCommand(0xEA) : 0;
}

// Does not use SendCommand because the device is given 200 ms between the command and the read of
// its answer. The lock is held through that pause.
HRESULT CZorqQuasorFirmCommand::StopScan() {
    const auto lock = LockExchange();
    if (!connected) return kNotConnected;
    const uint8_t cmd[2] = {kEsc, 0x55};
    uint32_t w = 0;
    if (HRESULT hr = Write(cmd, 2, &w); hr < 0) {
        connected = 0;
        return hr;
    }
    plat::Sleep(200);
    uint8_t a = 0;
    uint32_t r = 0;
    // A failed or empty read and an unknown answer byte all end below as a broken exchange with
    // result 1.
    if (w == 2 && Read(&a, 1, &r) >= 0 && r == 1) {
        if (a == kAck) return 0;
        if (a == kNak) {
            uint8_t s[2] = {};
            lastDeviceError = ReadStatus(s, 2) == 0 ? s[1] : kBrokenExchange;
            return 1;
        }
    }
    lastDeviceError = kBrokenExchange;
    return 1;
}

}  // namespace zimrasti
