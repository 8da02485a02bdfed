// EEPROM write, EEPROM lock and the function-key write of the scanner
// access library. The write form depends on the model: the 8-bit "H3T" or
// "E2T" parameter block, the 16-bit "E2T ... W" block, or a read-modify-write
// of the 128-byte device block.
#include "panel/devaccess/DevAccess.h"

#include "panel/devaccess/DeviceCommand.h"

#include <cstring>
#include <vector>

namespace devaccess {
namespace eepromwrite {

constexpr uint32_t kEepromNameLength = 16;
constexpr uint32_t kEepromBlockBytes = 128;
constexpr uint32_t kEepromListMax = 0xFFFF;  // a parameter list's 16-bit length

// Reads the device block, changes length bytes at address and writes all of
// it back with data type 0x85. 1 or 0.
int32_t WriteEepromBlock(uint16_t handle, uint32_t address, const void* data, uint32_t length) {
    if (!StartDeviceCommand(handle)) return 0;
    if (!data || length == 0) return Fail(kRztwcBadArgument);
    if (address > kEepromBlockBytes || length > kEepromBlockBytes - address) return Fail(kRztwcBadArgument);
    CKvrExpScannerCtrl& c = App().command;
    if (!TurSent()) return 0;
    uint8_t block[kEepromBlockBytes] = {};
    c.Read(block, kEepromBlockBytes, 1);
    if (c.LastScopeRefused() || !CheckLastCommand()) return 0;
    std::memcpy(block + address, data, length);
    c.Send(block, kEepromBlockBytes, 0x85);
    return !c.LastScopeRefused() && CheckLastCommand();
}

}  // namespace eepromwrite
}  // namespace devaccess

using devaccess::App;
using devaccess::CheckLastCommand;
using devaccess::Fail;
using devaccess::InModelGroup;
using devaccess::ModelGroup;
using devaccess::SendJudged;
using devaccess::StartDeviceCommand;
using devaccess::TurSent;

RZTWC_API int32_t rztwc_WriteEEPROM(uint16_t handle, const void* data, uint32_t length, uint32_t address) {
    using namespace devaccess::eepromwrite;
    const devaccess::CScanner* r = StartDeviceCommand(handle);
    if (!r) return 0;
    if (!data || length == 0) return Fail(kRztwcBadArgument);
    const bool wide = InModelGroup(ModelGroup::kWide, r->name, 15);
    const bool block = !wide && InModelGroup(ModelGroup::kBlock, r->name, 15);
    if (block) {
        if (!TurSent()) return 0;
        return WriteEepromBlock(handle, address, data, length);
    }
    // A write the chosen form cannot carry is refused before anything is sent.
    if (wide ? (address > 0xFFFF || length > kEepromListMax - 20) : (address > 0xFF || length > 0xFF))
        return Fail(kRztwcBadArgument);
    const uint32_t header = wide ? 20 : 18;
    std::vector<uint8_t> list(header + length);
    uint8_t* p = list.data();
    if (wide) {
        std::memcpy(p, "DEBUG,E2T,WRT  W", kEepromNameLength);
        p[16] = uint8_t(address >> 8), p[17] = uint8_t(address), p[18] = uint8_t(length >> 8), p[19] = uint8_t(length);
    } else {
        const bool h3t = InModelGroup(ModelGroup::kH3t, r->name, 15);
        std::memcpy(p, h3t ? "DEBUG,H3T,WRT   " : "DEBUG,E2T,WRT   ", kEepromNameLength);
        p[16] = uint8_t(address), p[17] = uint8_t(length);
    }
    std::memcpy(p + header, data, length);
    if (!TurSent()) return 0;
    return SendJudged(list.data(), static_cast<uint32_t>(list.size()), 1) ? 1 : 0;
}

RZTWC_API int32_t rztwc_LockEEPROM(uint16_t handle) {
    const devaccess::CScanner* r = StartDeviceCommand(handle);
    if (!r) return 0;
    if (InModelGroup(ModelGroup::kBlock, r->name, 8)) return 1;  // the block write is final at once
    if (!TurSent()) return 0;
    static const char kLock[] = "DEBUG,E2P,WRT   ";
    devaccess::CKvrExpScannerCtrl& c = App().command;
    c.SendDiagnostic(kLock, 16, 1);
    if (c.LastScopeRefused()) return 0;
    if (InModelGroup(ModelGroup::kRetry, r->name, 15) && !CheckLastCommand()) {
        c.SendDiagnostic(kLock, 16, 1);
        if (c.LastScopeRefused()) return 0;
    }
    const devaccess::CKvrExpScannerCtrl& last = c;
    if (last.LastRequestStatus() == 1 && last.LastHostAdapterStatus() == 0 && last.LastTargetStatus() == 0) return 1;
    return Fail(kRztwcCommandFailed);
}

RZTWC_API int32_t rztwc_SetFunctionKey(uint16_t handle, int32_t key, uint32_t value) {
    const devaccess::CScanner* r = StartDeviceCommand(handle);
    if (!r) return 0;
    if (!InModelGroup(ModelGroup::kH3t, r->name, 7)) return Fail(kRztwcCommandFailed);
    if (!TurSent()) return 0;
    if (key < 1 || key > 3) return Fail(kRztwcBadArgument);
    uint8_t list[19];
    std::memcpy(list, "DEBUG,H3T,WRT   ", 16);
    list[16] = static_cast<uint8_t>(0x7C + key);
    list[17] = 1;
    list[18] = static_cast<uint8_t>(value);
    return SendJudged(list, sizeof list, 1) ? 1 : 0;
}
