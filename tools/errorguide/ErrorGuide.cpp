// Sending the error-guide record to the event relay.
#include "tools/errorguide/ErrorGuide.h"

#include "platform/window/Window.h"

namespace errorguide {

bool IsRelayRunning() { return plat::FindWindow(kRelayWindowClass, nullptr) != nullptr; }

bool SendErrorGuideRecord(const ErrorGuideRecord& record, uint32_t timeoutMs) {
    plat::HWND relay = plat::FindWindow(kRelayWindowClass, nullptr);
    if (!relay) return false;
    plat::COPYDATASTRUCT data{kErrorGuideTag, sizeof record, &record};
    return plat::SendCopyDataTimeout(relay, nullptr, data, timeoutMs, nullptr) != 0;
}

}  // namespace errorguide
