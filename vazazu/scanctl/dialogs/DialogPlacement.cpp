// Remembered dialog positions.
#include "vazazu/scanctl/dialogs/DialogPlacement.h"

#include "vazazu/scanctl/settings/SettingsKeyTable.h"

#include "platform/ui/SystemMetrics.h"

#include <QWidget>

#include <algorithm>

void RestoreDialogPosition(void* window, DWORD x, DWORD y) {
    auto* w = static_cast<QWidget*>(window);
    if (w == nullptr || SourceOptions().EnableDialogPos == 0) return;
    // A position stored on a larger screen than this one is not used: the
    // dialog would open out of the user's reach.
    const int sw = plat::GetSystemMetrics(plat::SM_CXFULLSCREEN);
    const int sh = plat::GetSystemMetrics(plat::SM_CYFULLSCREEN);
    if (x > 0x7FFFFFFFu || y > 0x7FFFFFFFu) return;
    const int px = static_cast<int>(x), py = static_cast<int>(y);
    if (sw > 0 && sh > 0 && (px >= sw || py >= sh)) return;
    w->move(px, py);
}

void SaveDialogPosition(void* window, DWORD& x, DWORD& y) {
    auto* w = static_cast<QWidget*>(window);
    if (w == nullptr) return;
    x = static_cast<DWORD>(std::max(0, w->x()));
    y = static_cast<DWORD>(std::max(0, w->y()));
}
