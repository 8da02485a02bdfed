// KVRTWMKIC: the data-source registration station. "Reconstruct" builds the
// data-source files once, "Station" keeps them in step with the scanners as
// they come and go, "UninstZorq" and "UninstKVR" remove the older driver
// generations. One station runs at a time; the exit code is 0.
#include "platform/base/Errors.h"
#include "platform/base/Locale.h"
#include "platform/base/Paths.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/ui/MessageBox.h"
#include "setup/KVRTWMKIC/Station.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    const bool japanese = plat::PRIMARYLANGID(plat::GetUserDefaultLangID()) == plat::LANG_JAPANESE;
    const std::vector<std::string> args(argv + 1, argv + argc);
    const kvrtwmkic::Options options =
        kvrtwmkic::ReadOptions(args, kvrtwmkic::SettingsFileOf(plat::JoinPath(plat::ProgramFolder(), "KVRTWMKIC")));
    plat::HANDLE mutex = plat::CreateMutex(nullptr, plat::FALSE, "KvrtwMkicMutexObject");
    if (!mutex) return 0;
    if (plat::GetLastError() == plat::ERROR_ALREADY_EXISTS) {
        if (options.messages)
            plat::MessageBoxA(nullptr, kvrtwmkic::Message(2004, japanese).c_str(), "KVRTWAIN Setup", plat::MB_OK);
        plat::CloseHandle(mutex);
        return 0;
    }
    {
        kvrtwmkic::Station station(options, japanese);
        station.BindService();
        if (options.reconstruct) {
            station.Construct();
        } else if (options.station) {
            station.RunStation();
        } else if (options.uninstZorq || options.uninstKvr) {
            const bool go = !options.messages ||
                            plat::MessageBoxA(nullptr, kvrtwmkic::Message(1003, japanese).c_str(), "KVRTWAIN Setup",
                                              plat::MB_YESNO | plat::MB_ICONQUESTION) == plat::IDYES;
            if (go) {
                if (options.uninstZorq) station.RunRemoval(true);
                if (options.uninstKvr) station.RunRemoval(false);
            }
        }
    }
    plat::CloseHandle(mutex);
    return 0;
}
