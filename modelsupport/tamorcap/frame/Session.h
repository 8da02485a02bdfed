// The device session and the two library mutexes of the export frame.
#pragma once

#include "modelsupport/tamorcap/command/ScError.h"
#include "platform/base/Types.h"

class CScanFunc;
struct ScDeviceRecord;

namespace tamorcap {

// Waits for the command mutex (bounded, see Session.cpp); 268 when the wait
// fails or times out, else 0. Release gives it back; Close closes it.
ScError WaitScMutex();
void ReleaseScMutex();
void CloseScMutex();
// The same for the transfer mutex.
ScError WaitXferMutex();
void ReleaseXferMutex();
void CloseXferMutex();
// Creates the mutex when none exists (0); 268 when creation fails or one
// exists already (the existing one stays in use).
ScError CreateScMutex();
ScError CreateXferMutex();

// Steps of SC_Initialize after the object exists: opens its transport and
// device, resets it when asked, checks it with INQUIRY and up to ten TEST
// UNIT READY tries and creates the mutexes. True with the object ready;
// false with *error holding the cause (the caller destroys the object).
bool InitializeSession(CScanFunc* object, WORD hostAdapter, WORD target, WORD lun, const ScDeviceRecord& record,
                       int resetFirst, WORD* error);

}  // namespace tamorcap
