#include "tools/fwlogtool/analysis/AnalyzeCab.h"

#include "tools/fwlogtool/MessageTables.h"
#include "tools/fwlogtool/RunSettings.h"

#include "platform/ui/MessageBox.h"

#include <cstdio>

namespace fwlogtool {

// The analyzer dialog is not part of this build yet: it cannot be made.
CAnalyzeCabDlg* CreateAnalyzeCabDlg() { return nullptr; }

void ShowLogOutputError(int runResult) {
    LoadMessageText(kCaptionMessage);
    const RunSettings& s = Settings();
    if (!s.interactive) return;
    const plat::UINT style = plat::MB_OK | plat::MB_TOPMOST | plat::MB_SETFOREGROUND;
    if (runResult >= 1) {
        LoadMessageText2(s.forcedReleaseUsed ? 5031 : 5030);
        plat::MessageBoxA(nullptr, MessageBuffer2().c_str(), MessageBuffer1().c_str(), style | plat::MB_ICONINFORMATION);
        return;
    }
    std::string text;
    switch (runResult) {
        case -1000: text = "\r\nLog File Output error.\r\n"; break;
        case -3: case -10: case -13: case -20: case -30: text = s.lastErrorText; break;
        default: {
            LoadMessageText2(5032);
            char tail[64];
            std::snprintf(tail, sizeof tail, "\n\nUnknown error. (Error Code : %d)", runResult);
            text = MessageBuffer2() + tail;
        }
    }
    plat::MessageBoxA(nullptr, text.c_str(), MessageBuffer1().c_str(), style | plat::MB_ICONERROR);
}

}  // namespace fwlogtool
