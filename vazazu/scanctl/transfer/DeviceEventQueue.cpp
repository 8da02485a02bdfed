// The device-event queue.
#include "vazazu/scanctl/transfer/DeviceEventQueue.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/caps/CapabilityApply.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/dialogs/Dialogs.h"

#include "platform/twain/Twain.h"

#include <cstring>
#include <deque>
#include <mutex>

namespace {

constexpr WORD kDeviceEventQueueEventDoubleFeed = 12;
constexpr WORD kDeviceEventQueueEventPaperJam = 13;

// Pushes come from whichever thread reports a device error; the queue's own
// mutex keeps them apart from the fetch on the application's thread.
class CDevEventQueue {
public:
    virtual ~CDevEventQueue() = default;
    LONG Limit = 10;
    LONG PendingCount = 0;
    char DeviceName[256] = "Unknown";
    std::deque<TW_DEVICEEVENT> Events;
    std::mutex lock;
};

// The function-local static is built on the first call, and every function here reaches the one
// queue through it.
CDevEventQueue& Queue() {
    static CDevEventQueue queue;
    return queue;
}

// The CAP_DEVICEEVENT list held 12 or 13.
bool DoubleFeedEventEnabled() { return CapabilityValues().PaperJamEvent != 0; }
bool PaperJamEventEnabled() { return CapabilityValues().DeviceEvent != 0; }
bool AnyEventEnabled() { return DoubleFeedEventEnabled() || PaperJamEventEnabled(); }

// Does nothing while neither event kind is asked for or while SelectedModelId is 0xFFFF. It takes
// no lock, so callers pass the count they read under the queue's mutex.
void PublishPendingCount(LONG count) {
    if (!AnyEventEnabled() || SelectedModelId == 0xFFFF) return;
    const WORD value = static_cast<WORD>(count);
    supportlib::CAP_SetUpdatingData(CAP_DEVICEEVENT, &value);
}

}  // namespace

// The lock covers the size check, the append and the count, and is released before the count is
// published and the application notified, so a fetch that follows can take the mutex. With Limit
// 10 and ten events held, the next push returns 0. An event is stored, and 1 returned, even when
// no event kind is enabled; it is then not announced.
int PushDeviceEvent(const TW_DEVICEEVENT& event) {
    CDevEventQueue& q = Queue();
    LONG pending = 0;
    {
        std::lock_guard<std::mutex> hold(q.lock);
        if (static_cast<LONG>(q.Events.size()) >= q.Limit) return 0;
        q.Events.push_back(event);
        pending = ++q.PendingCount;
    }
    if (AnyEventEnabled()) {
        PublishPendingCount(pending);
        NotifyDeviceEvent();
    }
    return 1;
}

bool PopDeviceEvent(TW_DEVICEEVENT* out) {
    CDevEventQueue& q = Queue();
    LONG pending = 0;
    {
        std::lock_guard<std::mutex> hold(q.lock);
        // A null out is refused before anything is removed, so a failed call leaves the queue as
        // it was.
        if (q.PendingCount < 1 || q.Events.empty() || out == nullptr) return false;
        *out = q.Events.front();
        q.Events.pop_front();
        pending = --q.PendingCount;
    }
    PublishPendingCount(pending);
    return true;
}

int QueueDeviceErrorEvent(WORD event) {
    // Codes 12 and 13 are each tested against a setting of their own; any other code takes the
    // final true and returns 1 with nothing queued.
    if (event == kDeviceEventQueueEventDoubleFeed ? !DoubleFeedEventEnabled()
                                  : event == kDeviceEventQueueEventPaperJam ? !PaperJamEventEnabled() : true)
        return 1;
    TW_DEVICEEVENT e{};
    e.Event = event;
    {
        // The lock must end with this block: PushDeviceEvent takes the same mutex, which is not
        // recursive.
        std::lock_guard<std::mutex> hold(Queue().lock);
        std::memcpy(e.DeviceName, Queue().DeviceName, sizeof e.DeviceName);
    }
    return PushDeviceEvent(e);
}

// A limit below the number of events held drops none of them; it only refuses later pushes. A null
// name keeps the previous one.
void SetEventQueueDevice(LONG limit, const char* deviceName) {
    CDevEventQueue& q = Queue();
    std::lock_guard<std::mutex> hold(q.lock);
    q.Limit = limit;
    if (deviceName != nullptr) {
        std::strncpy(q.DeviceName, deviceName, sizeof q.DeviceName - 1);
        q.DeviceName[sizeof q.DeviceName - 1] = '\0';
    }
}

LONG PendingDeviceEvents() {
    std::lock_guard<std::mutex> hold(Queue().lock);
    return Queue().PendingCount;
}
