// The Configuration dialog's Initialization command.
#include "vazazu/scanctl/dialogs/ConfigDlg.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/dialogs/Dialogs.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/MultiImageSlotSetters.h"
#include "vazazu/scanctl/settings/SettingsFiles.h"
#include "vazazu/scanctl/settings/SettingsPublishing.h"

#include "platform/ui/MessageBox.h"
#include "platform/ui/Widgets.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

#include <cstdio>

namespace {

constexpr WORD kInitialSettingFileId = 101;
constexpr uint32_t kInitializationQuestion = 6209;
constexpr TW_UINT16 kCapOutErrorMsg = 0x8005;
constexpr TW_UINT16 kCapOutErrorMsg2 = 0x8113;

}  // namespace

void ImportSettingsTemplate() {
    if (g_SettingsPath.empty()) return;
    std::remove(g_SettingsPath.c_str());
    LoadSettingsFromIni(g_SettingsPath.c_str(), 0);
}

CConfigDlg::CConfigDlg(void* parent) : parent_(parent) {}

int CConfigDlg::DoModal() {
    if (!plat::PrepareWidgetThread()) return plat::IDCANCEL;
    QDialog dialog(static_cast<QWidget*>(parent_));
    dialog.setObjectName("dlg487");
    dialog.setWindowTitle("Configuration");
    auto* initialization = new QPushButton("&Initialization", &dialog);
    initialization->setObjectName("ctl507");
    auto* ok = new QPushButton("&OK", &dialog);
    ok->setObjectName("ctl158");
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout(&dialog);
    buttons->addWidget(initialization);
    buttons->addStretch();
    buttons->addWidget(ok);
    QObject::connect(initialization, &QPushButton::clicked, &dialog, [this] { OnInitialization(); });
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(plat::IDOK); });
    window_ = &dialog;
    const int result = dialog.exec();
    window_ = nullptr;
    return result == plat::IDOK ? plat::IDOK : plat::IDCANCEL;
}

void CConfigDlg::OnInitialization() {
    // 1. The question, owned by this dialog.
    const int answer = ShowMessageText(LoadDsString(kInitializationQuestion),
                                       plat::OwnerHandleOfWidget(window_),
                                       plat::MB_OKCANCEL | plat::MB_ICONWARNING);
    if (answer == plat::IDCANCEL) return;
    // 2. The dialog's own values hold nothing the restore needs.
    // 3. The installed initial settings.
    ImportSettingsTemplate();
    // 4. They come from the initial setting file.
    WorkingParam.SettingTemplateNumber = kInitialSettingFileId;
    FrontSideStore.param.SettingTemplateNumber = kInitialSettingFileId;
    BackSideStore.param.SettingTemplateNumber = kInitialSettingFileId;
    SetMultiImageSlotsSettingTemplateNumber(kInitialSettingFileId);
    // 5. The support library's capabilities answer the working settings.
    CapPublishingFlag = 1;
    PublishSlotToCaps(WorkingParam);
    CapPublishingFlag = 0;
    // 6. The driver's messages are shown again.
    WorkingParam.OutErrorMsg = 1;
    for (ImageSlotPair* pair : {&FrontSideStore, &BackSideStore, &CarrierSheetSetA, &CarrierSheetSetB})
        pair->param.OutErrorMsg = 1;
    SetMultiImageSlotsOutErrorMsg(1);
    // 7. The message switch in the capabilities (results not examined).
    if (IsSupportDllBound()) {
        TW_UINT16 on = WorkingParam.OutErrorMsg;
        supportlib::CAP_SetUpdatingData(kCapOutErrorMsg, &on);
        TW_UINT16 zero = 0;
        supportlib::CAP_SetUpdatingData(kCapOutErrorMsg2, &zero);
    }
    // 8. Ended as with OK.
    if (window_) window_->done(plat::IDOK);
}
