// The download-pattern list dialogs on Qt Widgets.
#include "vazazu/scanctl/dialogs/PatternListDlgs.h"

#include "vazazu/scanctl/dialogs/DialogControls.h"
#include "vazazu/scanctl/dialogs/Dialogs.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/settings/ModuleSettings.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"

#include "platform/ui/MessageBox.h"
#include "platform/ui/Widgets.h"

#include <QDialog>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

constexpr int kSlots = 8;
constexpr size_t kNameBytes = 256;
constexpr size_t kMaxChosenPath = 255;
constexpr uint32_t kOtherSideUsesFile = 4016;

// What tells the three lists apart.
struct ListTraits {
    int dialogId;
    const char* caption;
    int listId;
    uint32_t titleId;
    uint32_t filterId;
    const char* extension;
    bool widenList;
};
const ListTraits& Traits(PatternListKind kind) {
    static const ListTraits kTraits[] = {
        {107, "Download Dither Pattern Selection", kCtlDitherList, 6202, 6033, "dth", true},
        {106, "Download Gamma Pattern Selection", kCtlPatternList, 6203, 6034, "gma", true},
        {807, "Lookup Table Selection", kCtlPatternList, 6211, 6210, "lut", false},
    };
    return kTraits[static_cast<int>(kind)];
}

// The dither and gamma slots sit every 512 bytes, each dither name beside its
// gamma name; a name itself is the record's 256-byte field, so writing a
// slot never touches the name of the other list beside it.
constexpr size_t kDownloadStride = offsetof(ImageSlotParamEx, DownloadDither2) - offsetof(ImageSlotParamEx, DownloadDither1);

char* Slot(PatternListKind kind, ImageSlotParamEx& x, int index) {
    if (kind == PatternListKind::Lut) return LutNames().names[index];
    const size_t first =
        kind == PatternListKind::Dither ? offsetof(ImageSlotParamEx, DownloadDither1) : offsetof(ImageSlotParamEx, DownloadGamma1);
    return reinterpret_cast<char*>(&x) + first + index * kDownloadStride;
}

WORD& Index(PatternListKind kind, ImageSlotParamEx& x) {
    switch (kind) {
    case PatternListKind::Dither: return x.DitherIndex;
    case PatternListKind::Gamma: return x.GammaIndex;
    default: return x.LutIndex;
    }
}

// The pattern file the other side uses: its dither file for the dither
// list, its gamma file for the others; null while one side is scanned.
const char* OtherSideFile(PatternListKind kind) {
    const WORD edited = ModuleSettings().EditedSlotIndex;
    if (!IsDuplexSelected() || edited == 2) return nullptr;
    ImageSlotParamEx& other = edited == 1 ? FrontSideStore.ex : BackSideStore.ex;
    const PatternListKind own = kind == PatternListKind::Dither ? kind : PatternListKind::Gamma;
    const WORD index = Index(own, other);
    return index < kSlots ? Slot(own, other, index) : nullptr;
}

// "Text|*.ext|...||" as Qt name filters.
QStringList NameFilters(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split('|', Qt::SkipEmptyParts);
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) out << parts[i];
    return out;
}

}  // namespace

CDlPatternListDlg::CDlPatternListDlg(PatternListKind kind, void* parent) : kind_(kind), parent_(parent) {}

std::vector<std::string> CDlPatternListDlg::StoredEntries(PatternListKind kind) {
    std::vector<std::string> out;
    for (int i = 0; i < kSlots; ++i) {
        const char* name = Slot(kind, WorkingParamEx, i);
        out.emplace_back(name, strnlen(name, kNameBytes));
    }
    return out;
}

WORD CDlPatternListDlg::StoredIndex(PatternListKind kind) { return Index(kind, WorkingParamEx); }

QListWidget* CDlPatternListDlg::List() const { return FindCtl<QListWidget>(window_, Traits(kind_).listId); }

int CDlPatternListDlg::DoModal() {
    if (!plat::PrepareWidgetThread()) return plat::IDCANCEL;
    const ListTraits& t = Traits(kind_);
    QDialog dialog(static_cast<QWidget*>(parent_));
    dialog.setObjectName(QStringLiteral("dlg%1").arg(t.dialogId));
    dialog.setWindowTitle(QString::fromUtf8(t.caption));
    auto* list = new QListWidget(&dialog);
    list->setObjectName(CtlName(t.listId));
    list->setHorizontalScrollBarPolicy(t.widenList ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    auto button = [&](int id, const char* text) { return MakePushButton(&dialog, id, text); };
    QPushButton* ok = button(plat::IDOK, "OK");
    QPushButton* cancel = button(plat::IDCANCEL, "Cancel");
    QPushButton* add = button(kCtlPatternAdd, "&Add...");
    QPushButton* remove = button(kCtlPatternDelete, "&Delete");
    ok->setDefault(true);
    auto* grid = new QGridLayout(&dialog);
    grid->addWidget(list, 0, 0, 4, 1);
    grid->addWidget(ok, 0, 1);
    grid->addWidget(cancel, 1, 1);
    grid->addWidget(add, 2, 1);
    grid->addWidget(remove, 3, 1);
    QObject::connect(ok, &QPushButton::clicked, &dialog, [this] { OnOk(); });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(plat::IDCANCEL); });
    QObject::connect(add, &QPushButton::clicked, &dialog, [this] { OnAdd(); });
    QObject::connect(remove, &QPushButton::clicked, &dialog, [this] { OnDelete(); });

    // Every non-empty slot in slot order; the stored index clamped to the
    // last entry (and stored back).
    for (const std::string& name : StoredEntries(kind_))
        if (!name.empty()) list->addItem(QString::fromLocal8Bit(name.c_str()));
    WORD& index = Index(kind_, WorkingParamEx);
    if (list->count() > 0) {
        if (index >= list->count()) index = static_cast<WORD>(list->count() - 1);
        list->setCurrentRow(index);
    }
    window_ = &dialog;
    UpdateButtons();
    // Only an empty list at opening leaves OK off; a list emptied by Delete
    // can still be stored.
    EnableCtl(window_, plat::IDOK, list->count() > 0);
    const int result = dialog.exec();
    window_ = nullptr;
    return result == plat::IDOK ? plat::IDOK : plat::IDCANCEL;
}

void CDlPatternListDlg::UpdateButtons() {
    QListWidget* list = List();
    if (!list) return;
    const int count = list->count();
    EnableCtl(window_, kCtlPatternAdd, count < kSlots);
    EnableCtl(window_, kCtlPatternDelete, count > 0);
    // The list scrolls as far as its widest entry.
    if (Traits(kind_).widenList) {
        const QFontMetrics metrics(list->font());
        int widest = 0;
        for (int i = 0; i < count; ++i) widest = std::max(widest, metrics.horizontalAdvance(list->item(i)->text()));
        list->setMinimumWidth(std::min(widest + metrics.averageCharWidth(), 600));
    }
}

void CDlPatternListDlg::OnAdd() {
    if (!window_) return;
    const ListTraits& t = Traits(kind_);
    QFileDialog chooser(window_, DsText(t.titleId));
    chooser.setObjectName(QStringLiteral("fileDialog"));
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setFileMode(QFileDialog::ExistingFile);
    chooser.setAcceptMode(QFileDialog::AcceptOpen);
    chooser.setNameFilters(NameFilters(LoadDsString(t.filterId)));
    chooser.setDefaultSuffix(QString::fromUtf8(t.extension));
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return;
    AddPath(chooser.selectedFiles().first().toLocal8Bit().toStdString());
}

void CDlPatternListDlg::AddPath(const std::string& path) {
    QListWidget* list = List();
    // A path longer than the slots hold would name another file: not taken.
    if (!list || path.empty() || path.size() > kMaxChosenPath || list->count() >= kSlots) return;
    const QString text = QString::fromLocal8Bit(path.c_str());
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == text) return;
    list->insertItem(0, text);
    list->setCurrentRow(0);
    UpdateButtons();
    EnableCtl(window_, plat::IDOK, true);
}

void CDlPatternListDlg::OnDelete() {
    QListWidget* list = List();
    if (!list || list->currentRow() < 0) return;
    const int row = list->currentRow();
    const std::string selected = list->item(row)->text().toLocal8Bit().toStdString();
    if (const char* other = OtherSideFile(kind_)) {
        char entry[kNameBytes] = {};
        std::memcpy(entry, selected.c_str(), std::min(selected.size(), kNameBytes - 1));
        if (std::memcmp(entry, other, kNameBytes) == 0) {
            ShowDialogMessage(kOtherSideUsesFile, window_);
            return;
        }
    }
    delete list->takeItem(row);
    if (list->count() > 0) list->setCurrentRow(std::min(row, list->count() - 1));
    UpdateButtons();
}

void CDlPatternListDlg::OnOk() {
    QListWidget* list = List();
    if (!list) return;
    for (int i = 0; i < kSlots; ++i) {
        char* slot = Slot(kind_, WorkingParamEx, i);
        std::memset(slot, 0, kNameBytes);
        if (i < list->count()) {
            const std::string name = list->item(i)->text().toLocal8Bit().toStdString();
            std::memcpy(slot, name.c_str(), std::min(name.size(), kNameBytes - 1));
        }
    }
    Index(kind_, WorkingParamEx) = static_cast<WORD>(list->currentRow() < 0 ? 0 : list->currentRow());
    window_->done(plat::IDOK);
}
