// The main dialog's advanced-image command.
#include "vazazu/scanctl/dialogs/ImageDlg.h"
#include "vazazu/scanctl/dialogs/SourceDlg.h"
#include "vazazu/scanctl/dialogs/SourceDlgHandlers.h"
#include "vazazu/scanctl/params/MultiImageSlotSetters.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/settings/ModuleSettings.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"

#include "platform/ui/MessageBox.h"

void CSourceDlg::OnAdvancedImage() {
    RefreshCapLimitFlag();
    // Resolution flag 0: the custom resolution is chosen.
    // The simple-dialog flag is the main dialog's, whatever the image pages
    // copy into the slots: the multi-image slots get it back afterwards.
    const WORD simpleUi = WorkingParam.SimpleUI;
    CImageDlg dialog(Window(), DialogChoices().resolution == 0 ? 0 : 1);
    if (dialog.DoModal() != plat::IDOK) return;
    StoreEditedSlot(ModuleSettings().EditedSlotIndex);
    SetMultiImageSlotsSimpleUi(simpleUi);
    RefreshAfterChange(1, 0);
}
