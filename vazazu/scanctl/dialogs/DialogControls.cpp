// The control helpers of the secondary dialogs.
#include "vazazu/scanctl/dialogs/DialogControls.h"

#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/dialogs/Dialogs.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"

#include "platform/ui/HtmlHelp.h"
#include "platform/ui/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include <cmath>
#include <cstdio>

QString CtlName(int id) { return QStringLiteral("ctl%1").arg(id); }

QString DsText(uint32_t id) { return QString::fromStdString(LoadDsString(id)); }

QPushButton* AddPushButton(QWidget* parent, QBoxLayout* layout, int id, const char* text) {
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(CtlName(id));
    layout->addWidget(button);
    return button;
}

int AddComboExItem(QComboBox* combo, const QString& text, DWORD data) {
    combo->addItem(text, QVariant::fromValue<uint>(data));
    return combo->count() - 1;
}

int AddComboExItemRes(QComboBox* combo, uint32_t stringId, DWORD data) {
    return AddComboExItem(combo, DsText(stringId), data);
}

int FindComboExItemByData(QComboBox* combo, DWORD data) {
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemData(i).toUInt() == data) return i;
    return -1;
}

bool SelectComboExItemByData(DWORD data, QComboBox* combo) {
    const int index = FindComboExItemByData(combo, data);
    if (index < 0) return false;
    combo->setCurrentIndex(index);
    return true;
}

DWORD GetComboExSelData(QComboBox* combo) {
    const int index = combo->currentIndex();
    return index < 0 ? kComboNoSelection : combo->itemData(index).toUInt();
}

void ClearComboExImages(QComboBox* combo) {
    for (int i = 0; i < combo->count(); ++i) combo->setItemIcon(i, QIcon());
}

CIRadButton::CIRadButton(QObject* owner) : group_(new QButtonGroup(owner)) { group_->setExclusive(true); }

void CIRadButton::Add(QAbstractButton* button, int value) {
    group_->addButton(button, value);
    buttons_.push_back(button);
}

int CIRadButton::GetRadioGroupValue() const {
    QAbstractButton* checked = group_->checkedButton();
    return checked ? group_->id(checked) : -1;
}

void CIRadButton::SetRadioGroupValue(int value) {
    if (QAbstractButton* b = group_->button(value)) {
        b->setChecked(true);
        return;
    }
    // No button of the value: none stays checked.
    group_->setExclusive(false);
    for (QAbstractButton* b : buttons_) b->setChecked(false);
    group_->setExclusive(true);
}

namespace {

// Drops the typed characters an edit does not take.
class CharFilter : public QObject {
public:
    CharFilter(QObject* parent, bool decimalPoint, bool sign)
        : QObject(parent), decimalPoint_(decimalPoint), sign_(sign) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (text.isEmpty()) return false;  // editing and navigation keys
        for (QChar c : text) {
            const bool ok = c.isDigit() || c == QChar('\b') || c == QChar('\n') || c == QChar('\r') ||
                            (decimalPoint_ && c == QChar('.')) || (sign_ && (c == QChar('-') || c == QChar('+')));
            if (!ok) return true;
        }
        return false;
    }

private:
    bool decimalPoint_;
    bool sign_;
};

}  // namespace

void SetNumEditOptions(QLineEdit* edit, bool decimalPoint, bool sign) {
    const QString name = QStringLiteral("charFilter");
    if (auto* old = edit->findChild<CharFilter*>(name, Qt::FindDirectChildrenOnly)) {
        edit->removeEventFilter(old);
        delete old;
    }
    auto* filter = new CharFilter(edit, decimalPoint, sign);
    filter->setObjectName(name);
    edit->installEventFilter(filter);
}

QLabel* MakeWarningIcon(QWidget* parent, int id) {
    auto* icon = new QLabel(parent);
    icon->setObjectName(CtlName(id));
    icon->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
    icon->setVisible(false);
    return icon;
}

int ShowDialogMessage(uint32_t id, QWidget* owner, const std::string& text) {
    if (WorkingParam.OutErrorMsg == 0) return plat::IDOK;
    const std::string body = (text.empty() ? LoadDsString(id) : text) + GetDsCodeSuffix(0, id);
    return ShowMessageText(body, plat::OwnerHandleOfWidget(owner),
                           plat::MB_OK | plat::MB_ICONWARNING | plat::MB_TOPMOST);
}

int ShowMessageWithLimits(uint32_t id, QWidget* owner) {
    if (id == 4007) {
        // The largest size (11 x 16.53 inches) in pixels at the current resolution.
        const double x = WorkingParam.XResolution;
        char text[256];
        std::snprintf(text, sizeof text, LoadDsString(4007).c_str(), static_cast<int>(x * 11),
                      static_cast<int>(std::trunc(x * 16.53)));
        return ShowDialogMessage(id, owner, text);
    }
    if (id == 4027) {
        // The 10.24-inch grayscale width in pixels at the current resolution.
        char text[256];
        std::snprintf(text, sizeof text, LoadDsString(4027).c_str(),
                      static_cast<int>((int64_t{122880} * WorkingParam.XResolution / 12 + 555) / 1000));
        return ShowDialogMessage(id, owner, text);
    }
    return ShowDialogMessage(id, owner);
}

void OpenContextHelp(QWidget* owner, DWORD topic) {
    plat::HtmlHelpA(plat::OwnerHandleOfWidget(owner), ScanctlModule().helpPath.c_str(), plat::HH_HELP_CONTEXT, topic);
}

void SelectEditText(QLineEdit* edit) {
    if (!edit) return;
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
}
