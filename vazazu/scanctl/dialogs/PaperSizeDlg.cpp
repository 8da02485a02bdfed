// The paper-size list dialog.
#include "vazazu/scanctl/dialogs/PaperSizeDlg.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/dialogs/CustomPaperDlg.h"
#include "vazazu/scanctl/dialogs/DialogControls.h"
#include "vazazu/scanctl/dialogs/DialogModel.h"
#include "vazazu/scanctl/dialogs/SourceDlg.h"
#include "vazazu/scanctl/params/CarrierSheet.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/PaperSizes.h"
#include "vazazu/scanctl/settings/SettingsLocations.h"

#include "platform/twain/Twain.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Widgets.h"

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

WORD OrientationLimitFlag = 0;
WORD SizeLimitFlag = 0;

namespace {

constexpr WORD kCarrierSheetList = 29;
constexpr int kNameCompared = 20;

bool IsUserDefined(WORD code) { return code == kPaperCustom || code == kPaperCustom2 || code == kPaperCustom3; }

// The landscape entries of the paper table.
bool IsLandscape(WORD code) {
    return (code >= 2 && code <= 30 && code % 2 == 0) || code == 47 || code == 49 || code == 51 || code == 53;
}

char* UserName(ImageSlotParam& r, WORD code) {
    return code == kPaperCustom2 ? r.CustomName2 : code == kPaperCustom3 ? r.CustomName3 : r.CustomName;
}
// The size of a user-defined code (the record is packed: fields by value).
DWORD UserWidth(const ImageSlotParam& r, WORD code) {
    return code == kPaperCustom2 ? r.CustomWidth2 : code == kPaperCustom3 ? r.CustomWidth3 : r.CustomWidth;
}
DWORD UserLength(const ImageSlotParam& r, WORD code) {
    return code == kPaperCustom2 ? r.CustomLength2 : code == kPaperCustom3 ? r.CustomLength3 : r.CustomLength;
}
void SetUserSize(ImageSlotParam& r, WORD code, DWORD width, DWORD length) {
    if (code == kPaperCustom2) r.CustomWidth2 = width, r.CustomLength2 = length;
    else if (code == kPaperCustom3) r.CustomWidth3 = width, r.CustomLength3 = length;
    else r.CustomWidth = width, r.CustomLength = length;
}

int ItemExists(TW_UINT16 cap, WORD item) {
    int work = 0;
    return supportlib::CAP_CheckItemExist(cap, &item, &work);
}

QString LineText(WORD code) {
    if (IsUserDefined(code)) {
        ImageSlotParam& front = WorkingParam;
        const char* name = UserName(front, code);
        const size_t length = strnlen(name, sizeof front.CustomName);
        if (length != 0) return QString::fromUtf8(name, static_cast<int>(length));
    }
    return QString::fromStdString(GetPaperCodeInfo(code).name);
}

QListWidget* List(QDialog* dialog) { return FindCtl<QListWidget>(dialog, kCtlPaperList); }

WORD CodeOf(QListWidgetItem* item) { return static_cast<WORD>(item->data(Qt::UserRole).toUInt()); }

}  // namespace

PaperCodeInfo GetPaperCodeInfo(WORD code) {
    const char* name = PaperSizeName(code);
    if (!FindPaperSizeEntry(code) || name[0] == '\0') return {0, 0, {}};
    const int twss = PaperSupportedSizeCode(code);
    return {static_cast<WORD>(IsLandscape(code) ? 3 : 0),
            static_cast<WORD>(IsUserDefined(code) || twss < 0 ? 0 : twss), name};
}

CPaperSizeDlg::CPaperSizeDlg(void* parent) : parent_(parent) {}

void CPaperSizeDlg::FillPaperSizeList() {
    QListWidget* list = List(window_);
    const WORD* codes = PaperListOfType(dlgmodel::ModelIndex());
    const bool device = dlgmodel::DeviceOpen();
    int limited = 0;
    if (device) supportlib::CAP_GetLimitationMode(ICAP_ORIENTATION, &limited);
    OrientationLimitFlag = limited != 0 ? 1 : 0;
    const bool portrait = !OrientationLimitFlag || ItemExists(ICAP_ORIENTATION, TWOR_PORTRAIT) != 0;
    const bool landscape = !OrientationLimitFlag || ItemExists(ICAP_ORIENTATION, TWOR_LANDSCAPE) != 0;
    limited = 0;
    if (device) supportlib::CAP_GetLimitationMode(ICAP_SUPPORTEDSIZES, &limited);
    SizeLimitFlag = limited != 0 ? 1 : 0;
    std::vector<WORD> kept;
    for (; codes && *codes != 0xFFFF; ++codes) {
        const PaperCodeInfo info = GetPaperCodeInfo(*codes);
        const bool allowed = IsUserDefined(*codes) || (info.orientation == 3 ? landscape : portrait);
        if (!allowed) continue;
        if (SizeLimitFlag && ItemExists(ICAP_SUPPORTEDSIZES, info.supportedSize) == 0) continue;
        kept.push_back(*codes);
    }
    list->clear();
    for (WORD code : kept) {
        auto* item = new QListWidgetItem(LineText(code), list);
        item->setData(Qt::UserRole, code);
    }
}

void CPaperSizeDlg::UpdateButtons() {
    QListWidget* list = List(window_);
    const int row = list->currentRow();
    const bool any = row >= 0 && list->currentItem() && list->currentItem()->isSelected();
    FindCtl<QPushButton>(window_, kCtlPaperCustom)->setEnabled(any && IsUserDefined(CodeOf(list->currentItem())));
    FindCtl<QPushButton>(window_, kCtlPaperUp)->setEnabled(any && row > 0);
    FindCtl<QPushButton>(window_, kCtlPaperDown)->setEnabled(any && row < list->count() - 1);
}

int CPaperSizeDlg::DoModal() {
    if (!plat::PrepareWidgetThread()) return plat::IDCANCEL;
    QDialog dialog(static_cast<QWidget*>(parent_));
    dialog.setObjectName(QStringLiteral("dlg2135"));
    dialog.setWindowTitle(QStringLiteral("Paper Size"));
    window_ = &dialog;
    auto* grid = new QGridLayout(&dialog);
    grid->addWidget(new QLabel(QStringLiteral("Paper Size:"), &dialog), 0, 0);
    auto* list = new QListWidget(&dialog);
    list->setObjectName(CtlName(kCtlPaperList));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->addWidget(list, 1, 0);
    auto* side = new QVBoxLayout;
    QPushButton* ok = AddPushButton(&dialog, side, kCtlPaperListOk, "OK");
    ok->setDefault(true);
    QPushButton* cancel = AddPushButton(&dialog, side, kCtlPaperListCancel, "Cancel");
    side->addSpacing(12);
    QPushButton* up = AddPushButton(&dialog, side, kCtlPaperUp, "Up");
    QPushButton* down = AddPushButton(&dialog, side, kCtlPaperDown, "Down");
    QPushButton* custom = AddPushButton(&dialog, side, kCtlPaperCustom, "Custom...");
    side->addStretch();
    grid->addLayout(side, 1, 1);
    SetLabelBuddies(&dialog);
    // OnInitDialog: the list (none in carrier-sheet mode 3) and the caller's
    // code selected.
    if (GetCarrierSheetMode3State() == 0) FillPaperSizeList();
    for (int i = 0; i < list->count(); ++i) {
        if (static_cast<int>(CodeOf(list->item(i))) != selectedCode) continue;
        list->setCurrentRow(i);
        break;
    }
    UpdateButtons();
    QObject::connect(list, &QListWidget::itemSelectionChanged, &dialog, [this] { UpdateButtons(); });
    QObject::connect(up, &QPushButton::clicked, &dialog, [this] { OnUp(); });
    QObject::connect(down, &QPushButton::clicked, &dialog, [this] { OnDown(); });
    QObject::connect(custom, &QPushButton::clicked, &dialog, [this] { OnCustom(); });
    QObject::connect(ok, &QPushButton::clicked, &dialog, [this] { OnOK(); });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(plat::IDCANCEL); });
    const int result = dialog.exec();
    window_ = nullptr;
    return result == plat::IDOK ? plat::IDOK : plat::IDCANCEL;
}

void CPaperSizeDlg::OnUp() {
    QListWidget* list = List(window_);
    const int row = list->currentRow();
    if (row <= 0 || !list->currentItem()->isSelected()) return;
    QListWidgetItem* item = list->takeItem(row);
    list->insertItem(row - 1, item);
    list->setCurrentRow(row - 1);
    UpdateButtons();
}

void CPaperSizeDlg::OnDown() {
    QListWidget* list = List(window_);
    const int row = list->currentRow();
    if (row < 0 || row >= list->count() - 1 || !list->currentItem()->isSelected()) return;
    QListWidgetItem* item = list->takeItem(row);
    list->insertItem(row + 1, item);
    list->setCurrentRow(row + 1);
    UpdateButtons();
}

void CPaperSizeDlg::OnCustom() {
    QListWidget* list = List(window_);
    QListWidgetItem* item = list->currentItem();
    if (!item || !item->isSelected() || !IsUserDefined(CodeOf(item))) return;
    const WORD code = CodeOf(item);
    ImageSlotParam& front = WorkingParam;
    CCustomPaperDlg custom(window_);
    custom.width = UserWidth(front, code);
    custom.length = UserLength(front, code);
    const char* old = UserName(front, code);
    custom.name.assign(old, strnlen(old, sizeof front.CustomName));
    if (custom.DoModal() != plat::IDOK) return;
    // The size into every side record alike: a record that took only the
    // width or only the length would scan that side at a size nobody set.
    for (ImageSlotParam* r : {&WorkingParam, &FrontSideStore.param, &BackSideStore.param})
        SetUserSize(*r, code, custom.width, custom.length);
    const std::string name = custom.name.substr(0, kNameCompared);
    if (name == std::string(old, strnlen(old, kNameCompared))) return;
    char* target = UserName(front, code);
    std::memset(target, 0, sizeof front.CustomName);
    std::memcpy(target, name.data(), name.size());
    // The list is filled again with the new name (none in carrier-sheet mode
    // 3), and the line of the edited size is selected again.
    if (GetCarrierSheetMode3State() != 0) return;
    FillPaperSizeList();
    for (int i = 0; i < list->count(); ++i) {
        if (CodeOf(list->item(i)) != code) continue;
        list->setCurrentRow(i);
        break;
    }
    UpdateButtons();
}

void CPaperSizeDlg::OnOK() {
    QListWidget* list = List(window_);
    const bool carrier = GetCarrierSheetMode3State() != 0;
    // The carrier-sheet mode shows no list: its order and lists are kept.
    if (carrier && list->count() == 0) {
        window_->done(plat::IDOK);
        return;
    }
    WORD* target = EditablePaperListOfType(carrier ? kCarrierSheetList : dlgmodel::ModelIndex());
    WORD* second = nullptr;
    if (carrier ? LanguageCode != "0411" : LanguageCode == "0409") second = AlternativePaperList(carrier);
    if (list->currentItem() && list->currentItem()->isSelected()) selectedCode = CodeOf(list->currentItem());
    std::vector<WORD> shown;
    for (int i = 0; i < list->count(); ++i) shown.push_back(CodeOf(list->item(i)));
    // The target list takes the shown codes first, then the codes the
    // filter hid in their old order, so that no code is lost or doubled.
    if (target) {
        std::vector<WORD> order = shown;
        for (const WORD* p = target; *p != 0xFFFF; ++p)
            if (std::find(shown.begin(), shown.end(), *p) == shown.end()) order.push_back(*p);
        for (size_t i = 0; i < order.size() && target[i] != 0xFFFF; ++i) target[i] = order[i];
    }
    std::string text;
    for (size_t i = 0; i < shown.size(); ++i) {
        if (second && i + 1 < kAlternativePaperListSize) second[i] = shown[i];
        text += std::to_string(shown[i]) + ",";
    }
    text += "-1";
    if (second) second[std::min<size_t>(shown.size(), kAlternativePaperListSize - 1)] = 0xFFFF;
    auto store = [&](ImageSlotParam& r) {
        char* field = carrier ? r.PaperOrder_cs : r.PaperOrder;
        std::memset(field, 0, sizeof r.PaperOrder);
        std::memcpy(field, text.data(), std::min(text.size(), sizeof r.PaperOrder - 1));
    };
    store(WorkingParam);
    for (ImageSlotParam& slot : MultiImageParam.Slot) store(slot);
    window_->done(plat::IDOK);
}

int RunPaperSizeListDialog(QWidget* owner) {
    CPaperSizeDlg dialog(owner);
    dialog.selectedCode = WorkingParam.PaperSize;
    const int result = dialog.DoModal();
    if (result != plat::IDOK) return result;
    // The combo follows the new order; the chosen size becomes current.
    CSourceDlg& main = CSourceDlg::Instance();
    main.RefreshAfterChange(0, 1);
    if (auto* combo = FindCtl<QComboBox>(static_cast<QWidget*>(main.Window()), kCtlPaperCombo);
        combo && dialog.selectedCode >= 0)
        SelectComboExItemByData(static_cast<DWORD>(dialog.selectedCode), combo);
    return result;
}
