// The help entry of the application object.
#include "vazazu/scanctl/dialogs/DialogHelp.h"

#include "vazazu/scanctl/core/DsModule.h"

#include "platform/ui/HtmlHelp.h"

bool ShowScanctlHelp(DWORD topic, UINT command, plat::HWND owner) {
    // The context command shows the topic by its number.
    const UINT mode = command == kHelpContext ? plat::HH_HELP_CONTEXT : plat::HH_DISPLAY_TOPIC;
    return plat::HtmlHelpA(owner, ScanctlModule().helpPath.c_str(), mode, topic) != nullptr;
}
