// The read exports of the scanner access library: status, identification,
// the EEPROM image and its factory default, region code, flash ROM, page
// counters, firmware version and the front-panel function keys. Most speak
// the scanner's named diagnostics; the model tables choose the form.
#include "panel/devaccess/DevAccess.h"

#include "panel/devaccess/DeviceCommand.h"
#include "platform/module/Module.h"

#include "platform/aspi/Aspi.h"

#include <cstring>
#include <vector>

namespace devaccess {
namespace devicereads {

constexpr uint32_t kReadMax = 0xFFFF;  // the commands carry 16-bit lengths

// The EEPROM read of a model (cut to 15 for the handle form).
const char* EepromReadCommand(const std::string& name) {
    if (InModelGroup(ModelGroup::kH3t, name, 15)) return "DEBUG,H3T,RED   ";
    if (InModelGroup(ModelGroup::kWide, name, 15)) return "DEBUG,E2T,RED  W";
    return "DEBUG,E2T,RED   ";
}

// The INQUIRY of a vendor page through the caller's pass-through export:
// 1 when the request completed. Like that export it keeps the error code of
// an earlier call and sets one only on its own failures.
int32_t VendorPage(uint16_t handle, uint8_t page, void* buffer, uint32_t length) {
    using namespace plat::aspi;
    length &= 0xFFFF;  // only the low 16 bits of a length count
    if (!buffer || length == 0) return Fail(kRztwcBadArgument);
    std::memset(buffer, 0, length);
    const uint8_t n = static_cast<uint8_t>(length);
    SRB_ExecSCSICmd srb{};
    srb.SRB_Cmd = SC_EXEC_SCSI_CMD;
    srb.SRB_Flags = SRB_DIR_IN;
    srb.SRB_BufLen = n;  // never more than the CDB asks nor the buffer holds
    srb.SRB_BufPointer = static_cast<BYTE*>(buffer);
    srb.SRB_SenseLen = 14;
    srb.SRB_CDBLen = 6;
    const BYTE cdb[6] = {0x12, 0x01, page, 0, n, 0};
    std::memcpy(srb.CDBByte, cdb, sizeof cdb);
    rztwc_SendASPI32Command(handle, &srb);
    return srb.SRB_Status == SS_COMP ? 1 : 0;
}

void DecodeRegion(const RegionRow& row, const uint8_t* eeprom, RztwcRegionRecord* record) {
    const uint8_t b = eeprom[row.regionOffset];
    if (row.twoByte) {
        const uint8_t c = eeprom[row.regionOffset + 1];
        record->wideCode = static_cast<uint16_t>(b * 4 + (c >> 6));
        record->fieldA = (c >> 3) & 7;
        record->fieldB = c & 7;
        record->extra = 0;
        return;
    }
    record->wideCode = 0;
    record->fieldA = (b >> 3) & 7;
    record->fieldB = b & 7;
    if (row.extraOffset >= 0) record->extra = eeprom[row.extraOffset];
}

}  // namespace devicereads
}  // namespace devaccess

using devaccess::App;
using devaccess::CheckLastCommand;
using devaccess::Fail;
using devaccess::InModelGroup;
using devaccess::ModelGroup;
using devaccess::ReceiveJudged;
using devaccess::SendJudged;
using devaccess::StartDeviceCommand;
using devaccess::TurSent;

RZTWC_API int32_t rztwc_GetStatus(uint16_t handle, void* buffer) {
    const devaccess::CScanner* r = StartDeviceCommand(handle);
    if (!r) return 0;
    if (!buffer) return Fail(kRztwcBadArgument);
    auto* record = static_cast<uint8_t(*)[8]>(buffer);
    std::memset(*record, 0, 8);
    devaccess::CKvrExpScannerCtrl& c = App().command;
    if (InModelGroup(ModelGroup::kSense, r->name, 7)) {
        uint8_t sense[18] = {};
        c.RequestSense(sense, sizeof sense);
        if (!CheckLastCommand()) return 0;
        devaccess::MapSenseToStatus(sense, *record);
        return 1;
    }
    if (InModelGroup(ModelGroup::kLegacy, r->name, 7)) return Fail(kRztwcCommandFailed);
    c.GetStatus(*record, 8);
    return !c.LastScopeRefused() && CheckLastCommand();
}

RZTWC_API int32_t rztwc_GetStatus2(uint16_t handle, void* buffer, uint32_t length) {
    if (!StartDeviceCommand(handle)) return 0;
    if (!buffer || length == 0 || length > devaccess::devicereads::kReadMax) return Fail(kRztwcBadArgument);
    App().command.GetStatus(buffer, length);
    return !App().command.LastScopeRefused() && CheckLastCommand();
}

RZTWC_API int32_t rztwc_Inquiry(uint16_t handle, void* buffer) {
    if (!StartDeviceCommand(handle)) return 0;
    if (!buffer) return Fail(kRztwcBadArgument);  // nothing is written to no buffer
    App().command.Inquiry(buffer, 96);
    return !App().command.LastScopeRefused() && CheckLastCommand();
}

int32_t rztwc_InquiryEX(uint16_t handle, void* buffer) {
    if (!StartDeviceCommand(handle)) return 0;
    if (!buffer) return Fail(kRztwcBadArgument);
    App().command.InquiryVpd(buffer, 48);
    return CheckLastCommand();
}

KORVANE_MODULE_DECORATED_EXPORTS({"_rztwc_InquiryEX@8", reinterpret_cast<void (*)()>(&rztwc_InquiryEX)});

RZTWC_API int32_t rztwc_InquiryVPD(uint16_t handle, void* buffer, uint32_t length) {
    return devaccess::devicereads::VendorPage(handle, 0xF0, buffer, length);
}

RZTWC_API int32_t rztwc_InquiryVPD2(uint16_t handle, uint32_t page, void* buffer, uint32_t length) {
    return devaccess::devicereads::VendorPage(handle, static_cast<uint8_t>(page), buffer, length);
}

RZTWC_API int32_t rztwc_GetEEPROM(uint16_t handle, void* buffer, uint32_t length) {
    const devaccess::OperationScope operation;
    const devaccess::CScanner* r = StartDeviceCommand(handle);
    if (!r) return 0;
    if (!buffer || length == 0 || length > devaccess::devicereads::kReadMax) return Fail(kRztwcBadArgument);
    devaccess::CKvrExpScannerCtrl& c = App().command;
    if (!TurSent()) return 0;
    if (!TurSent() || !CheckLastCommand()) return 0;
    std::vector<uint8_t> area(length);
    if (InModelGroup(ModelGroup::kBlock, r->name, 15)) {
        c.Read(area.data(), length, 0);
        if (c.LastScopeRefused() || !CheckLastCommand()) return 0;
    } else {
        if (!SendJudged(devaccess::devicereads::EepromReadCommand(r->name), 16, 0)) return 0;
        if (!ReceiveJudged(area.data(), length, 0)) return 0;
    }
    std::memcpy(buffer, area.data(), length);
    devaccess::DebugMemoryCommuter(area.data(), length);
    return 1;
}

RZTWC_API int32_t rztwc_GetEEPROM2(void* buffer, uint32_t length, uint8_t hostAdapterId, uint8_t targetId,
                                   const char* const* productName) {
    const devaccess::OperationScope operation;
    App().keptError = kRztwcNoError;
    if (!devaccess::EnsureAspiLayer()) return 0;
    if (!buffer || length == 0 || length > devaccess::devicereads::kReadMax || !productName || !*productName)
        return Fail(kRztwcBadArgument);
    const std::string name = *productName;
    devaccess::SelectScanner(hostAdapterId, targetId);
    devaccess::CKvrExpScannerCtrl& c = App().command;
    if (!TurSent()) return 0;
    if (InModelGroup(ModelGroup::kBlock, name, 7)) {
        if (!CheckLastCommand()) return 0;
        c.Read(buffer, length, 0);
        return !c.LastScopeRefused() && CheckLastCommand();
    }
    const char* command = InModelGroup(ModelGroup::kH3t, name, 7) ? "DEBUG,H3T,RED   " : "DEBUG,E2T,RED   ";
    return SendJudged(command, 16, 0) && ReceiveJudged(buffer, length, 0) ? 1 : 0;
}

RZTWC_API int32_t rztwc_GetDefaultEEPROM(uint16_t handle, void* buffer, uint32_t length, int32_t) {
    const devaccess::OperationScope operation;
    if (!StartDeviceCommand(handle)) return 0;
    if (!buffer || length == 0 || length > devaccess::devicereads::kReadMax) return Fail(kRztwcBadArgument);
    if (!TurSent()) return 0;
    std::vector<uint8_t> area(length);
    if (!SendJudged("GET Xqp DEFAULT ", 16, 0) || !ReceiveJudged(area.data(), length, 0)) return 0;
    std::memcpy(buffer, area.data(), length);
    devaccess::DebugMemoryCommuter(area.data(), length);
    return 1;
}

RZTWC_API int32_t rztwc_GetRegionCode(uint16_t handle, RztwcRegionRecord* record) {
    const devaccess::CScanner* r = StartDeviceCommand(handle);
    if (!r) return 0;
    if (!record) return Fail(kRztwcBadArgument);
    if (!TurSent()) return 0;
    const devaccess::RegionRow* row = devaccess::FindRegionRow(r->name, 8, false);
    if (!row) return Fail(kRztwcCommandFailed);
    uint8_t area[128] = {};
    if (!rztwc_GetEEPROM(handle, area, row->bytes)) return 0;
    devaccess::devicereads::DecodeRegion(*row, area, record);
    return 1;
}

RZTWC_API int32_t rztwc_GetRegionCode2(RztwcRegionRecord* record, uint8_t hostAdapterId, uint8_t targetId,
                                       const char* const* productName) {
    App().keptError = kRztwcNoError;
    if (!record || !productName || !*productName) return Fail(kRztwcBadArgument);
    const devaccess::RegionRow* row = devaccess::FindRegionRow(*productName, 8, true);
    if (!row) return Fail(kRztwcCommandFailed);
    uint8_t area[128] = {};
    if (!rztwc_GetEEPROM2(area, row->bytes, hostAdapterId, targetId, productName)) return 0;
    devaccess::devicereads::DecodeRegion(*row, area, record);
    return 1;
}

RZTWC_API int32_t rztwc_GetFLASHROMLength(uint16_t handle, uint16_t* length) {
    const devaccess::OperationScope operation;
    if (!StartDeviceCommand(handle)) return 0;
    if (!length) return Fail(kRztwcBadArgument);
    if (!TurSent()) return 0;
    uint8_t command[17];
    std::memcpy(command, "TEST LENGTH     ", 16);
    command[16] = 0x15;
    uint8_t reply[2] = {};
    if (!SendJudged(command, sizeof command, 0) || !ReceiveJudged(reply, sizeof reply, 0)) return 0;
    std::memcpy(length, reply, sizeof reply);  // as received: first byte at the lower address
    return 1;
}

RZTWC_API int32_t rztwc_GetFLASHROM(uint16_t handle, void* buffer, uint32_t length) {
    const devaccess::OperationScope operation;
    const devaccess::CScanner* r = StartDeviceCommand(handle);
    if (!r) return 0;
    if (!buffer || length == 0 || length > devaccess::devicereads::kReadMax) return Fail(kRztwcBadArgument);
    if (!TurSent()) return 0;
    uint8_t command[17];
    if (InModelGroup(ModelGroup::kFlash1, r->name, 7)) {
        std::memcpy(command, "TESTMODE        ", 16);
        command[16] = 0x15;
    } else if (InModelGroup(ModelGroup::kFlash2, r->name, 7)) {
        std::memcpy(command, "TESTMODE       Z", 16);
        command[16] = 0x1B;
    } else {
        return 1;  // this model keeps no flash image to read
    }
    std::vector<uint8_t> area(length);
    if (!SendJudged(command, sizeof command, 0) || !ReceiveJudged(area.data(), length, 0)) return 0;
    std::memcpy(buffer, area.data(), length);
    return 1;
}

RZTWC_API int32_t rztwc_GetReadCount(uint16_t handle, void* buffer, uint32_t length) {
    const devaccess::OperationScope operation;
    const devaccess::CScanner* r = StartDeviceCommand(handle);
    if (!r) return 0;
    if (!buffer || length < 10) return Fail(kRztwcBadArgument);
    if (!TurSent()) return 0;
    if (!InModelGroup(ModelGroup::kReadCount, r->name, 7)) return Fail(kRztwcCommandFailed);
    return SendJudged("READ COUNT      ", 16, 0) && ReceiveJudged(buffer, 10, 0) ? 1 : 0;
}

RZTWC_API int32_t rztwc_GetFirmVersion(uint16_t handle, void* buffer, uint32_t length) {
    if (!StartDeviceCommand(handle, false)) return 0;
    if (!buffer) return Fail(kRztwcBadArgument);
    std::memset(buffer, 0, length & 0xFFFF);  // only the low 16 bits of a length count
    // A revision the scanner did not send is reported as a failed read, so
    // that no caller compares an empty one with its firmware thresholds.
    return App().command.ReadFirmVersion(buffer, length);
}

RZTWC_API int32_t rztwc_GetFunctionKey(uint16_t handle, int32_t key, uint16_t* value) {
    const devaccess::OperationScope operation;
    const devaccess::CScanner* r = StartDeviceCommand(handle);
    if (!r) return 0;
    if (!value) return Fail(kRztwcBadArgument);
    if (!InModelGroup(ModelGroup::kH3t, r->name, 7)) return Fail(kRztwcCommandFailed);
    if (!TurSent()) return 0;
    uint8_t memory[128] = {};
    if (!SendJudged("DEBUG,H3T,RED   ", 16, 0) || !ReceiveJudged(memory, sizeof memory, 0)) return 0;
    if (key < 1 || key > 3) return Fail(kRztwcBadArgument);
    *value = memory[124 + key];
    return 1;
}
