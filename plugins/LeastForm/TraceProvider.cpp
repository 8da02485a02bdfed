#include "plugins/LeastForm/TraceProvider.h"

#include "platform/base/SystemInfo.h"
#include "platform/log/Etw.h"

namespace onxip_plugin {

namespace {

constexpr uint64_t kKeyword = 0x8000000000000000ull;
constexpr uint8_t kLevel = 4;
constexpr uint8_t kChannel = 9;

void EnableCallback(const plat::GUID*, plat::ULONG isEnabled, plat::UCHAR level, plat::ULONGLONG matchAny,
                    plat::ULONGLONG matchAll, plat::EVENT_FILTER_DESCRIPTOR*, void* context) {
    static_cast<TraceProvider*>(context)->OnEnable(isEnabled, level, matchAny, matchAll);
}

}  // namespace

void TraceProvider::OnEnable(uint32_t isEnabled, uint8_t level, uint64_t matchAny, uint64_t matchAll) {
    // Only enabling and disabling change the state; other control codes
    // (a capture-state request) leave it as it is.
    if (isEnabled != plat::EVENT_CONTROL_CODE_ENABLE_PROVIDER && isEnabled != plat::EVENT_CONTROL_CODE_DISABLE_PROVIDER)
        return;
    const bool on = isEnabled == plat::EVENT_CONTROL_CODE_ENABLE_PROVIDER;
    level_ = on ? level : 0;
    matchAny_ = on ? matchAny : 0;
    matchAll_ = on ? matchAll : 0;
    enabled_ = on;
}

int32_t TraceProvider::RegisterForVersion(uint32_t majorVersion) {
    if (majorVersion <= 5) return 50;
    if (handle_ != 0) return 0;
    plat::REGHANDLE handle = 0;
    const plat::ULONG rc = plat::EventRegister(&id_, &EnableCallback, this, &handle);
    if (rc == 0) handle_ = handle;
    return static_cast<int32_t>(rc);
}

int32_t TraceProvider::Register() { return RegisterForVersion(plat::GetOsVersion().major); }

void TraceProvider::Unregister() {
    const uint64_t handle = handle_.exchange(0);
    if (handle != 0) plat::EventUnregister(handle);
    enabled_ = false;
}

bool TraceProvider::Enabled() const {
    if (!enabled_ || handle_ == 0) return false;
    const uint8_t level = level_;
    return (level == 0 || level >= kLevel) && (matchAny_ & kKeyword) != 0 && (matchAll_ & ~kKeyword) == 0;
}

void TraceProvider::WriteStart(uint16_t eventId) const {
    const plat::EVENT_DESCRIPTOR d{eventId, 0, kChannel, kLevel, 10, 0, kKeyword};
    plat::EventWrite(handle_, &d, 0, nullptr);
}

void TraceProvider::WriteEnd(uint16_t eventId, int32_t status) const {
    const plat::EVENT_DESCRIPTOR d{eventId, 0, kChannel, kLevel, 11, 0, kKeyword};
    plat::EVENT_DATA_DESCRIPTOR data;
    plat::EventDataDescCreate(&data, &status, sizeof status);
    plat::EventWrite(handle_, &d, 1, &data);
}

}  // namespace onxip_plugin
