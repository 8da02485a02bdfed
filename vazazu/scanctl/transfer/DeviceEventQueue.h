// The device-event queue: double feeds and paper jams that the device-error
// report raises, held until the application fetches them with
// DAT_DEVICEEVENT. One queue for the module.
#pragma once

#include "platform/base/Types.h"

struct TW_DEVICEEVENT;

// Queues a copy of the event; 1 when queued, 0 when the queue was full (the
// event is dropped). Announces it with MSG_DEVICEEVENT while events are asked for.
int PushDeviceEvent(const TW_DEVICEEVENT& event);
// Moves the oldest event into *out: true, or false when none is pending
// (declared with the DS entry).
// Queues event 12 (double feed) or 13 (paper jam) when the application asked
// for it with CAP_DEVICEEVENT; 1 when it is not asked for (nothing queued),
// else the result of PushDeviceEvent.
int QueueDeviceErrorEvent(WORD event);
// Sets the most events held at once and the device name copied into each.
void SetEventQueueDevice(LONG limit, const char* deviceName);
// Events announced and not yet fetched.
LONG PendingDeviceEvents();
