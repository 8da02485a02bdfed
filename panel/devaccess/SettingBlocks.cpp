// The block exports of the scanner access library: the operation-panel
// setting block (plain and wrapped in "TPS THROUGH" for the KQV units), the
// multifeed pattern block, the life-time log, the error-code list and the
// hardware status 4. Each block travels as a named diagnostic and its
// answer.
#include "panel/devaccess/DevAccess.h"

#include "panel/devaccess/DeviceCommand.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace devaccess {
namespace settingblocks {

constexpr uint32_t kName = 16;
constexpr uint32_t kBlockMax = 516;     // a block a PUT command carries
constexpr uint32_t kPlainListMax = 532;  // name + block
constexpr uint32_t kKqvListMax = 550;    // route prefix + name + block
constexpr uint8_t kRefused = 0x80;

enum class Route { kPlain, kKqv };

// The parameter list of a command: for KQV "TPS THROUGH     " 0x00 and the
// route code first, then the name and its parameters.
std::vector<uint8_t> List(Route route, uint8_t routeCode, const char* name, const void* tail, uint32_t tailLength) {
    std::vector<uint8_t> list;
    if (route == Route::kKqv) {
        static constexpr char kThrough[] = "TPS THROUGH     ";
        list.assign(kThrough, kThrough + kName);
        list.push_back(0x00);
        list.push_back(routeCode);
    }
    list.insert(list.end(), name, name + kName);
    const auto* t = static_cast<const uint8_t*>(tail);
    if (tailLength) list.insert(list.end(), t, t + tailLength);
    return list;
}

// One command and its answer, each judged in its own scope.
bool Exchange(const std::vector<uint8_t>& list, void* answer, uint32_t answerLength) {
    const OperationScope operation;
    return SendJudged(list.data(), static_cast<uint32_t>(list.size()), 0) && ReceiveJudged(answer, answerLength, 0);
}

// A block read after its length record: the record, then as many data bytes
// as it says, `length` bytes of it copied out. A block longer than the
// caller's buffer is still read whole, and cut.
bool ReadWithRecord(const std::vector<uint8_t>& list, const uint8_t (&record)[4], void* buffer, uint32_t length) {
    const uint32_t data = (uint32_t(record[0]) << 8) | record[1];
    std::vector<uint8_t> work(std::max<uint32_t>(length, 4 + data));
    std::memcpy(work.data(), record, 4);
    if (!Exchange(list, work.data() + 4, data)) return false;
    std::memcpy(buffer, work.data(), length);
    return true;
}

int32_t ReadLength(uint16_t handle, Route route, uint8_t code, const char* name, void* out) {
    if (!StartDeviceCommand(handle)) return 0;
    if (!out) return Fail(kRztwcBadArgument);
    if (!TurSent()) return 0;
    uint8_t answer[4] = {};
    if (!Exchange(List(route, code, name, nullptr, 0), answer, sizeof answer)) return 0;
    std::memcpy(out, answer, sizeof answer);  // as received
    return 1;
}

int32_t ReadData(uint16_t handle, Route route, uint8_t code, const char* name, void* buffer, const void* record,
                 uint32_t length) {
    length &= 0xFFFF;
    if (!StartDeviceCommand(handle)) return 0;
    if (!buffer || !record || length == 0) return Fail(kRztwcBadArgument);
    if (!TurSent()) return 0;
    uint8_t r[4];
    std::memcpy(r, record, 4);
    return ReadWithRecord(List(route, code, name, r, 4), r, buffer, length) ? 1 : 0;
}

// The whole setting block: its length, then the block with that record
// (bytes 2-3 cleared).
int32_t ReadWhole(uint16_t handle, Route route, void* buffer, uint32_t length) {
    length &= 0xFFFF;
    if (!StartDeviceCommand(handle)) return 0;
    if (!buffer || length == 0) return Fail(kRztwcBadArgument);
    if (!TurSent()) return 0;
    uint8_t record[4] = {};
    if (!Exchange(List(route, 0x20, "GET Xqp SET LEN ", nullptr, 0), record, sizeof record)) return 0;
    record[2] = record[3] = 0;
    if (!ReadWithRecord(List(route, 0x21, "GET Xqp SET DAT ", record, 4), record, buffer, length)) return 0;
    DebugMemoryCommuter(buffer, length);
    return 1;
}

// The store answer's length of the plain setting commands: 4 when the
// scanner's vendor page announces the long answer, else 2.
uint32_t PlainAnswerLength(uint16_t handle) {
    uint8_t page[112 + 255] = {};
    if (!rztwc_InquiryVPD(handle, page, 112)) return 2;
    if (page[111] != 0) {
        if (!rztwc_InquiryVPD(handle, page, 112 + page[111])) return 2;
        if (page[115] & 0x01) return 4;
    }
    return 2;
}

// Sends a store command and reads its answer: 0 stored, -1 failed, -2 refused.
int32_t Store(const std::vector<uint8_t>& list, uint32_t answerLength, const void* mirror, uint32_t mirrorLength) {
    uint8_t answer[4] = {};
    if (!Exchange(list, answer, answerLength)) return -1;
    if (answer[0] == kRefused) return -2;
    if (mirror) DebugMemoryCommuter(mirror, mirrorLength);
    return 0;
}

struct StoreForm {
    Route route;
    const char* name;
    uint32_t answerLength;  // 0: the plain setting answer (vendor page)
    uint32_t listMax;       // bound of the whole-block form
    bool mirror;
};
constexpr StoreForm kXqpPlain{Route::kPlain, "PUT Xqp SET DAT ", 0, kPlainListMax, true};
constexpr StoreForm kXqpKqv{Route::kKqv, "PUT Xqp SET DAT ", 3, kKqvListMax, true};
constexpr StoreForm kQmfs{Route::kPlain, "PUT QMFS PTN DAT", 3, kPlainListMax, false};

// Stores `length` bytes of a block as given.
int32_t StoreData(uint16_t handle, const StoreForm& form, const void* block, uint32_t length) {
    length &= 0xFFFF;
    if (!StartDeviceCommand(handle)) return -1;
    if (!block || length == 0) {
        Fail(kRztwcBadArgument);
        return -1;
    }
    if (!TurSent()) return -1;
    if (length > kBlockMax) return -2;
    const uint32_t answer = form.answerLength ? form.answerLength : PlainAnswerLength(handle);
    return Store(List(form.route, 0x22, form.name, block, length), answer, form.mirror ? block : nullptr, length);
}

// Stores the block by its own length record (4 + bytes 0-1); the caller's
// length serves the mirror, and a block shorter than its record says is
// refused rather than read past its end.
int32_t StoreWhole(uint16_t handle, const StoreForm& form, const void* block, uint32_t length) {
    length &= 0xFFFF;
    if (!StartDeviceCommand(handle)) return -1;
    if (!block || length == 0) {
        Fail(kRztwcBadArgument);
        return -1;
    }
    if (!TurSent()) return -1;
    const uint32_t answer = form.answerLength ? form.answerLength : PlainAnswerLength(handle);
    const auto* b = static_cast<const uint8_t*>(block);
    if (length < 2) {
        Fail(kRztwcBadArgument);
        return -1;
    }
    const uint32_t own = 4 + ((uint32_t(b[0]) << 8) | b[1]);
    const uint32_t prefix = form.route == Route::kKqv ? 34 : 16;
    if (prefix + own > form.listMax) return -2;
    if (own > length) {
        Fail(kRztwcBadArgument);
        return -1;
    }
    return Store(List(form.route, 0x22, form.name, block, own), answer, block, length);
}

}  // namespace settingblocks
}  // namespace devaccess

using devaccess::settingblocks::Route;

RZTWC_API int32_t rztwc_GetXqpSettingsLength(uint16_t handle, void* reply4) {
    return devaccess::settingblocks::ReadLength(handle, Route::kPlain, 0x20, "GET Xqp SET LEN ", reply4);
}
RZTWC_API int32_t rztwc_GetXqpSettingsData(uint16_t handle, void* buffer, const void* reply4, uint32_t size) {
    return devaccess::settingblocks::ReadData(handle, Route::kPlain, 0x21, "GET Xqp SET DAT ", buffer, reply4, size);
}
RZTWC_API int32_t rztwc_GetXqpSettings(uint16_t handle, void* buffer, uint32_t length) {
    return devaccess::settingblocks::ReadWhole(handle, Route::kPlain, buffer, length);
}
RZTWC_API int32_t rztwc_SetXqpSettingsData(uint16_t handle, const void* data, uint32_t length) {
    return devaccess::settingblocks::StoreData(handle, devaccess::settingblocks::kXqpPlain, data, length);
}
RZTWC_API int32_t rztwc_SetXqpSettings(uint16_t handle, const void* block, uint32_t length) {
    return devaccess::settingblocks::StoreWhole(handle, devaccess::settingblocks::kXqpPlain, block, length);
}
RZTWC_API int32_t rztwc_GetXqpSettingsLengthKQV(uint16_t handle, void* reply4) {
    return devaccess::settingblocks::ReadLength(handle, Route::kKqv, 0x20, "GET Xqp SET LEN ", reply4);
}
RZTWC_API int32_t rztwc_GetXqpSettingsDataKQV(uint16_t handle, void* buffer, const void* reply4, uint32_t size) {
    return devaccess::settingblocks::ReadData(handle, Route::kKqv, 0x21, "GET Xqp SET DAT ", buffer, reply4, size);
}
RZTWC_API int32_t rztwc_GetXqpSettingsKQV(uint16_t handle, void* buffer, uint32_t length) {
    return devaccess::settingblocks::ReadWhole(handle, Route::kKqv, buffer, length);
}
RZTWC_API int32_t rztwc_SetXqpSettingsDataKQV(uint16_t handle, const void* data, uint32_t length) {
    return devaccess::settingblocks::StoreData(handle, devaccess::settingblocks::kXqpKqv, data, length);
}
RZTWC_API int32_t rztwc_SetXqpSettingsKQV(uint16_t handle, const void* block, uint32_t length) {
    return devaccess::settingblocks::StoreWhole(handle, devaccess::settingblocks::kXqpKqv, block, length);
}
RZTWC_API int32_t rztwc_GetQMFSPatternLength(uint16_t handle, void* reply4) {
    return devaccess::settingblocks::ReadLength(handle, Route::kPlain, 0, "GET QMFS PTN LEN", reply4);
}
RZTWC_API int32_t rztwc_GetQMFSPatternData(uint16_t handle, void* buffer, const void* reply4, uint32_t size) {
    return devaccess::settingblocks::ReadData(handle, Route::kPlain, 0, "GET QMFS PTN DAT", buffer, reply4, size);
}
RZTWC_API int32_t rztwc_SetQMFSPatternData(uint16_t handle, const void* block, uint32_t length) {
    return devaccess::settingblocks::StoreData(handle, devaccess::settingblocks::kQmfs, block, length);
}

namespace devaccess {
namespace settingblocks {

// A log read: the name, its parameter bytes, then the answer into out.
int32_t ReadLog(uint16_t handle, const char* name, const std::vector<uint8_t>& parameters, void* out,
                uint32_t outLength, bool mirror) {
    if (!StartDeviceCommand(handle)) return 0;
    if (!out || outLength == 0) return Fail(kRztwcBadArgument);
    if (!TurSent()) return 0;
    std::vector<uint8_t> answer(outLength);
    if (!Exchange(List(Route::kPlain, 0, name, parameters.data(), static_cast<uint32_t>(parameters.size())),
                  answer.data(), outLength))
        return 0;
    std::memcpy(out, answer.data(), outLength);
    if (mirror) DebugMemoryCommuter(out, outLength);
    return 1;
}

}  // namespace settingblocks
}  // namespace devaccess

RZTWC_API int32_t rztwc_GetLifeTimeLogSize(uint16_t handle, uint16_t* size) {
    return devaccess::settingblocks::ReadLog(handle, "LIFE TIME LOG   ", {0x01}, size, size ? 2 : 0, false);
}
RZTWC_API int32_t rztwc_GetLifeTimeLogData(uint16_t handle, void* buffer, uint32_t length) {
    const uint32_t n = length & 0xFFFF;
    return devaccess::settingblocks::ReadLog(handle, "LIFE TIME LOG   ", {0x80, uint8_t(n >> 8), uint8_t(n)}, buffer,
                                             n, true);
}
RZTWC_API int32_t rztwc_GetErrorCodeLength(uint16_t handle, uint16_t* count) {
    return devaccess::settingblocks::ReadLog(handle, "ERROR LOG       ", {0x02}, count, count ? 2 : 0, false);
}
RZTWC_API int32_t rztwc_GetErrorCodeData(uint16_t handle, void* buffer, uint32_t count) {
    const uint32_t n = count & 0xFFFF;
    return devaccess::settingblocks::ReadLog(handle, "ERROR LOG       ", {0x82, 0x00, 0x00, uint8_t(n >> 8), uint8_t(n)},
                                             buffer, (16 * n) & 0xFFFF, true);
}

RZTWC_API int32_t rztwc_GetStatus4(uint16_t handle, void* buffer, uint32_t length) {
    length &= 0xFFFF;
    if (!devaccess::StartDeviceCommand(handle)) return 0;
    if (!buffer || length == 0) return devaccess::Fail(kRztwcBadArgument);
    devaccess::App().command.CKvrScannerCtrl::GetStatus4(buffer, length);
    return devaccess::CheckLastCommand();
}
