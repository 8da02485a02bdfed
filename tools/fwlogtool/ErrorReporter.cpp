#include "tools/fwlogtool/ErrorReporter.h"

#include "tools/fwlogtool/MessageTables.h"
#include "tools/fwlogtool/RunSettings.h"

#include "platform/ui/MessageBox.h"

namespace fwlogtool {

void ShowErrorMessage(int id) {
    RunSettings& s = Settings();
    LoadErrorText(id);
    if (s.interactive)
        plat::MessageBoxA(nullptr, MessageBuffer2().c_str(), MessageBuffer1().c_str(),
                          plat::MB_OK | plat::MB_ICONERROR | plat::MB_TOPMOST | plat::MB_SETFOREGROUND);
    s.exitCode = 5000 - id;
}

int AskRetryMessage(int id) {
    LoadErrorText(id);
    if (!Settings().interactive) return plat::IDIGNORE;
    return plat::MessageBoxA(nullptr, MessageBuffer2().c_str(), MessageBuffer1().c_str(),
                             plat::MB_ABORTRETRYIGNORE | plat::MB_ICONWARNING | plat::MB_TOPMOST | plat::MB_SETFOREGROUND);
}

}  // namespace fwlogtool
