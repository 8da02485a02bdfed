// The operation panel's setting block (plain and through the KQV
// pass-through) and the stored multifeed patterns: each travels as a named
// vendor diagnostic, SEND DIAGNOSTIC with the name and its parameters, then
// RECEIVE DIAGNOSTIC RESULTS for the answer.
#include "panel/devaccess/DevAccess.h"

#include "panel/devaccess/DevAccessApp.h"
#include "panel/devaccess/Scanners.h"

#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kXqpBlockNameLength = 16;
constexpr uint32_t kXqpBlockMax = 516;

enum class XqpBlockRoute { kPlain, kKqv };

// The common start: kept code reset, a usable layer, a known handle, the
// scanner selected, TEST UNIT READY sent (its status not examined).
bool XqpBlockBegin(uint16_t handle) {
    devaccess::App().keptError = kRztwcNoError;
    if (!devaccess::EnsureAspiLayer()) return false;
    const devaccess::CScanner* r = devaccess::ScannerOf(handle);
    if (!r) {
        devaccess::Fail(kRztwcUnknownHandle);
        return false;
    }
    devaccess::SelectScanner(r->hostAdapterId, r->targetId);
    devaccess::App().command.TestUnitReady();
    return !devaccess::App().command.LastScopeRefused();
}

// The parameter list: the name (behind the pass-through prefix and route
// code for KQV) and `extra`.
std::vector<uint8_t> XqpBlockCommand(XqpBlockRoute route, uint8_t routeCode, const char* name, const void* extra,
                                     uint32_t extraLength) {
    std::vector<uint8_t> list;
    if (route == XqpBlockRoute::kKqv) {
        list.insert(list.end(), reinterpret_cast<const uint8_t*>("TPS THROUGH     "),
                    reinterpret_cast<const uint8_t*>("TPS THROUGH     ") + kXqpBlockNameLength);
        list.push_back(0x00);
        list.push_back(routeCode);
    }
    list.insert(list.end(), reinterpret_cast<const uint8_t*>(name),
                reinterpret_cast<const uint8_t*>(name) + kXqpBlockNameLength);
    if (extraLength) list.insert(list.end(), static_cast<const uint8_t*>(extra), static_cast<const uint8_t*>(extra) + extraLength);
    return list;
}

// One command and its answer of `answerLength` bytes into `answer`.
bool XqpBlockExchange(const std::vector<uint8_t>& list, void* answer, uint32_t answerLength) {
    devaccess::CKvrExpScannerCtrl& c = devaccess::App().command;
    const devaccess::OperationScope operation;
    c.SendDiagnostic(list.data(), static_cast<uint32_t>(list.size()), 0);
    if (c.LastScopeRefused() || !devaccess::CheckLastCommand()) return false;
    c.ReceiveDiagnostic(answer, answerLength, 0);
    return !c.LastScopeRefused() && devaccess::CheckLastCommand();
}

int32_t XqpBlockLength(uint16_t handle, void* reply4, XqpBlockRoute route, uint8_t routeCode, const char* name) {
    if (!XqpBlockBegin(handle)) return 0;
    if (!reply4) return devaccess::Fail(kRztwcBadArgument);
    uint8_t answer[4] = {};
    if (!XqpBlockExchange(XqpBlockCommand(route, routeCode, name, nullptr, 0), answer, sizeof answer)) return 0;
    std::memcpy(reply4, answer, sizeof answer);
    return 1;
}

// The block after its length record: buffer = record + data, `size` bytes
// copied. A scanner block longer than the buffer is cut to it.
int32_t XqpBlockData(uint16_t handle, void* buffer, const void* record, uint32_t size, XqpBlockRoute route,
                     uint8_t routeCode, const char* name) {
    if (!XqpBlockBegin(handle)) return 0;
    size &= 0xFFFF;
    if (!buffer || !record || size == 0) return devaccess::Fail(kRztwcBadArgument);
    const auto* r = static_cast<const uint8_t*>(record);
    const uint32_t length = (r[0] << 8) | r[1];
    std::vector<uint8_t> work(4 + length);
    std::memcpy(work.data(), record, 4);
    if (!XqpBlockExchange(XqpBlockCommand(route, routeCode, name, record, 4), work.data() + 4, length)) return 0;
    std::memset(buffer, 0, size);
    std::memcpy(buffer, work.data(), size < work.size() ? size : work.size());
    return 1;
}

// The plain writers' store answer: 4 bytes when the vendor page announces
// the long answer, else 2.
uint32_t XqpBlockStoreAnswerLength(uint16_t handle) {
    uint8_t vpd[255] = {};
    if (!rztwc_InquiryVPD(handle, vpd, 112) || vpd[111] == 0) return 2;
    const uint32_t longer = 112u + vpd[111] > 255 ? 255 : 112u + vpd[111];
    if (!rztwc_InquiryVPD(handle, vpd, longer)) return 2;
    return (vpd[115] & 1) ? 4 : 2;
}

int32_t XqpBlockStore(uint16_t handle, const void* block, uint32_t length, XqpBlockRoute route, uint8_t routeCode,
                      const char* name, bool plainAnswer) {
    if (!XqpBlockBegin(handle)) return -1;
    length &= 0xFFFF;
    if (!block || length == 0) {
        devaccess::Fail(kRztwcBadArgument);
        return -1;
    }
    if (length > kXqpBlockMax) return -2;
    const uint32_t answerLength = plainAnswer ? XqpBlockStoreAnswerLength(handle) : 3;
    uint8_t answer[4] = {};
    if (!XqpBlockExchange(XqpBlockCommand(route, routeCode, name, block, length), answer, answerLength)) return -1;
    return answer[0] == 0x80 ? -2 : 0;
}

}  // namespace

RZTWC_API int32_t rztwc_GetXqpSettingsLength(uint16_t handle, void* reply4) {
    return XqpBlockLength(handle, reply4, XqpBlockRoute::kPlain, 0, "GET Xqp SET LEN ");
}
RZTWC_API int32_t rztwc_GetXqpSettingsData(uint16_t handle, void* buffer, const void* reply4, uint32_t size) {
    return XqpBlockData(handle, buffer, reply4, size, XqpBlockRoute::kPlain, 0, "GET Xqp SET DAT ");
}
RZTWC_API int32_t rztwc_SetXqpSettingsData(uint16_t handle, const void* data, uint32_t length) {
    return XqpBlockStore(handle, data, length, XqpBlockRoute::kPlain, 0, "PUT Xqp SET DAT ", true);
}
RZTWC_API int32_t rztwc_GetXqpSettingsLengthKQV(uint16_t handle, void* reply4) {
    return XqpBlockLength(handle, reply4, XqpBlockRoute::kKqv, 0x20, "GET Xqp SET LEN ");
}
RZTWC_API int32_t rztwc_GetXqpSettingsDataKQV(uint16_t handle, void* buffer, const void* reply4, uint32_t size) {
    return XqpBlockData(handle, buffer, reply4, size, XqpBlockRoute::kKqv, 0x21, "GET Xqp SET DAT ");
}
RZTWC_API int32_t rztwc_SetXqpSettingsDataKQV(uint16_t handle, const void* data, uint32_t length) {
    return XqpBlockStore(handle, data, length, XqpBlockRoute::kKqv, 0x22, "PUT Xqp SET DAT ", false);
}
RZTWC_API int32_t rztwc_GetQMFSPatternLength(uint16_t handle, void* reply4) {
    return XqpBlockLength(handle, reply4, XqpBlockRoute::kPlain, 0, "GET QMFS PTN LEN");
}
RZTWC_API int32_t rztwc_GetQMFSPatternData(uint16_t handle, void* buffer, const void* reply4, uint32_t size) {
    return XqpBlockData(handle, buffer, reply4, size, XqpBlockRoute::kPlain, 0, "GET QMFS PTN DAT");
}
RZTWC_API int32_t rztwc_SetQMFSPatternData(uint16_t handle, const void* block, uint32_t length) {
    return XqpBlockStore(handle, block, length, XqpBlockRoute::kPlain, 0, "PUT QMFS PTN DAT", false);
}
