// Building and sending the error-recovery guide's notice.
#include "tools/errorguide/ErrorGuide.h"

#include "platform/window/Window.h"

#include <cstring>

namespace errorguide {
namespace {

void PutU32(BYTE* at, DWORD v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<BYTE>(v >> (8 * i));
}

bool Send(const void* record, DWORD size, uint32_t timeoutMs, DWORD tag = kNoticeTag) {
    plat::HWND relay = plat::FindWindow(kRelayWindowClass, nullptr);
    if (!relay) return false;
    plat::COPYDATASTRUCT data{};
    data.dwData = tag;
    data.cbData = size;
    data.lpData = const_cast<void*>(record);
    return plat::SendCopyDataTimeout(relay, nullptr, data, timeoutMs, nullptr) != 0;
}

}  // namespace

void BuildNoticeRecord(const DeviceNotice& n, BYTE (&record)[kRecordSize]) {
    std::memset(record, 0, kRecordSize);
    if (n.productName) {
        const size_t len = strnlen(n.productName, 15);
        std::memcpy(record, n.productName, len);
    }
    PutU32(record + 16, n.networkFlag);
    record[20] = static_cast<BYTE>(n.senseKind | 0x80);
    record[21] = n.asc;
    record[22] = n.ascq;
    record[23] = n.hardwareStatus;
    PutU32(record + 24, n.jobValue);
}

bool IsRelayRunning() { return plat::FindWindow(kRelayWindowClass, nullptr) != nullptr; }

bool SendErrorGuideRecord(const ErrorGuideRecord& record, uint32_t timeoutMs) {
    return Send(&record, sizeof record, timeoutMs);
}

int SendJobStateForm(const BYTE (&form)[kJobStateSize]) {
    return Send(form, kJobStateSize, kSendTimeoutMs, kJobStateTag) ? 1 : 0;
}

int SendNoticeRecord(const BYTE (&record)[kRecordSize]) { return Send(record, kRecordSize, kSendTimeoutMs) ? 1 : 0; }

}  // namespace errorguide
