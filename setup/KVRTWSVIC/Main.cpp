// KVRTWSVIC: the registration service. This system has no service manager of
// its own, so the program runs its message pipe in the foreground until the
// system ends it. Exit code: the platform error when the pipe cannot be made.
#include "setup/KVRTWSVIC/RegistrationPipe.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"

int main() {
    kvrtwsvic::RegistrationPipe pipe(kvrtwsvic::ServicePipeNameFor(plat::ProgramFolder()));
    if (!pipe.Start()) return static_cast<int>(plat::GetLastError());
    // Nothing signals this event: the service serves until the process ends.
    plat::HANDLE forever = plat::CreateEvent(nullptr, 1, 0, nullptr);
    plat::WaitForSingleObject(forever, plat::INFINITE);
    plat::CloseHandle(forever);
    return 0;
}
