#include "tools/fwlogtool/UserLevelRun.h"

#include "tools/fwlogtool/MessageTables.h"
#include "tools/fwlogtool/RunSettings.h"

#include "platform/ui/MessageBox.h"

#include <cstdio>

namespace fwlogtool {

// The settings dialog is not part of this build yet: it cannot be made.
CIniSetDlg* CreateIniSetDlg() { return nullptr; }

int ConfirmCollection() {
    RunSettings& s = Settings();
    if (!s.interactive) return plat::IDYES;
    LoadMessageText2(5040);
    char text[512];
    std::snprintf(text, sizeof text, MessageBuffer2().c_str(), s.executionScannerName.c_str());
    return plat::MessageBoxA(nullptr, text, MessageBuffer1().c_str(),
                             plat::MB_YESNO | plat::MB_ICONQUESTION | plat::MB_TOPMOST | plat::MB_SETFOREGROUND);
}

// Collection is not part of this build yet: no log file is prepared, and the
// run reports that.
void CollectionWorker() {
    RunSettings& s = Settings();
    s.runResult = -1000;
    s.exitCode = -1000;
}

}  // namespace fwlogtool
