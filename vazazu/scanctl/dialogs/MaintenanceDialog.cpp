// The consumable-replacement warning in its least form: a message box.
#include "vazazu/scanctl/dialogs/MaintenanceDialog.h"

#include "platform/ui/MessageBox.h"

DWORD ShowMaintenanceDialog(const std::string& text, DWORD, DWORD, const char*, DWORD) {
    const int button = plat::MessageBoxA(nullptr, text.c_str(), "Korvane", plat::MB_OKCANCEL | plat::MB_ICONWARNING);
    if (button == plat::IDCANCEL) return plat::IDCANCEL;
    return (DWORD{1} << 16) | plat::IDOK;
}
