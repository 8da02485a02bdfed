// The control classes of the dialogs.
#include "vazazu/scanctl/dialogs/DialogControls.h"

#include "vazazu/scanctl/dialogs/Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpressionValidator>
#include <QStyle>

QString CtlName(int id) { return QStringLiteral("ctl%1").arg(id); }

void EnableCtl(const QWidget* dialog, int id, bool enable) {
    if (auto* w = FindCtl<QWidget>(dialog, id)) w->setEnabled(enable);
}

void ShowCtl(const QWidget* dialog, int id, bool show) {
    if (auto* w = FindCtl<QWidget>(dialog, id)) w->setVisible(show);
}

QLabel* MakeLabel(QWidget* parent, int id, const char* text) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    if (id) label->setObjectName(CtlName(id));
    return label;
}

void SetLabelBuddies(QWidget* dialog) {
    if (!dialog) return;
    for (QGridLayout* grid : dialog->findChildren<QGridLayout*>()) {
        for (int i = 0; i < grid->count(); ++i) {
            auto* label = qobject_cast<QLabel*>(grid->itemAt(i)->widget());
            if (!label || label->buddy()) continue;
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
            for (int c = column + columnSpan; c < grid->columnCount(); ++c) {
                QLayoutItem* next = grid->itemAtPosition(row, c);
                QWidget* control = next ? next->widget() : nullptr;
                if (control && control->focusPolicy() != Qt::NoFocus) {
                    label->setBuddy(control);
                    break;
                }
            }
        }
    }
}

QComboBox* MakeCombo(QWidget* parent, int id) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(CtlName(id));
    return combo;
}

QCheckBox* MakeCheck(QWidget* parent, int id, const char* text) {
    auto* box = new QCheckBox(QString::fromUtf8(text), parent);
    box->setObjectName(CtlName(id));
    return box;
}

QRadioButton* MakeRadio(QWidget* parent, int id, const char* text) {
    auto* radio = new QRadioButton(QString::fromUtf8(text), parent);
    radio->setObjectName(CtlName(id));
    return radio;
}

QPixmap IconPixmap(int iconId, int size) {
    if (iconId == kIconWarning) return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(size);
    QColor colour;
    switch (iconId) {
    case kIconBlue: colour = Qt::blue; break;
    case kIconGreen: colour = Qt::green; break;
    case kIconRed: colour = Qt::red; break;
    case kIconWhite: colour = Qt::white; break;
    case kIconCustomColour: colour = QColor(200, 120, 220); break;
    default: return {};
    }
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    painter.setBrush(colour);
    painter.drawRect(1, 1, size - 3, size - 3);
    return picture;
}

// ---- CIComboBoxEx ----

int CIComboBoxEx::AddComboExItem(const QString& text, DWORD data, int iconId, int iconSize) {
    if (!combo_) return -1;
    if (iconId != 0)
        combo_->addItem(QIcon(IconPixmap(iconId, iconSize)), text, QVariant::fromValue<uint>(data));
    else
        combo_->addItem(text, QVariant::fromValue<uint>(data));
    return combo_->count() - 1;
}

int CIComboBoxEx::AddComboExItemRes(uint32_t stringId, DWORD data, int iconId) {
    return AddComboExItem(QString::fromStdString(LoadDsString(stringId)), data, iconId);
}

void CIComboBoxEx::ResetContent() {
    if (combo_) combo_->clear();
}

void CIComboBoxEx::ClearComboExImages() {
    if (!combo_) return;
    for (int i = 0; i < combo_->count(); ++i) combo_->setItemIcon(i, QIcon());
}

int CIComboBoxEx::Count() const { return combo_ ? combo_->count() : 0; }

int FindComboExItemByData(const CIComboBoxEx& combo, DWORD data) {
    QComboBox* c = combo.Combo();
    if (!c) return -1;
    for (int i = 0; i < c->count(); ++i)
        if (c->itemData(i).toUInt() == data) return i;
    return -1;
}

bool SelectComboExItemByData(DWORD data, CIComboBoxEx& combo) {
    const int index = FindComboExItemByData(combo, data);
    if (index < 0) return false;
    combo.Combo()->setCurrentIndex(index);
    return true;
}

DWORD GetComboExSelData(const CIComboBoxEx& combo) {
    QComboBox* c = combo.Combo();
    if (!c || c->currentIndex() < 0) return 0xFFFFFFFF;
    return c->currentData().toUInt();
}

void DDX_ComboExItemData(CIComboBoxEx& combo, int& value, bool save) {
    if (save) {
        value = static_cast<int>(GetComboExSelData(combo));
        return;
    }
    if (!SelectComboExItemByData(static_cast<DWORD>(value), combo) && combo.Combo()) combo.Combo()->setCurrentIndex(-1);
}

// ---- CITabCtrl ----

int CITabCtrl::AddTabItem(uint32_t stringId, int param) {
    if (!tabs_) return -1;
    const int index = tabs_->addTab(QString::fromStdString(LoadDsString(stringId)));
    tabs_->setTabData(index, param);
    return index;
}

void CITabCtrl::DeleteAllItems() {
    if (!tabs_) return;
    const QSignalBlocker quiet(tabs_);
    while (tabs_->count() > 0) tabs_->removeTab(0);
}

bool CITabCtrl::SelectTabByData(int param) {
    if (!tabs_) return false;
    for (int i = 0; i < tabs_->count(); ++i) {
        if (tabs_->tabData(i).toInt() == param) {
            tabs_->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

int CITabCtrl::CurrentData() const {
    if (!tabs_ || tabs_->currentIndex() < 0) return -1;
    return tabs_->tabData(tabs_->currentIndex()).toInt();
}

bool CITabCtrl::HasData(int param) const {
    if (!tabs_) return false;
    for (int i = 0; i < tabs_->count(); ++i)
        if (tabs_->tabData(i).toInt() == param) return true;
    return false;
}

// ---- CIRadButton ----

int CIRadButton::GetRadioGroupIndex(int id) const {
    const QString name = CtlName(id);
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i] && buttons_[i]->objectName() == name) return static_cast<int>(i);
    return -1;
}

void CIRadButton::SetPositionValue(int position, int value) {
    for (auto& entry : values_) {
        if (entry.first == position) {
            entry.second = value;
            return;
        }
    }
    values_.emplace_back(position, value);
}

int CIRadButton::GetRadioGroupValue() const {
    for (size_t i = 0; i < buttons_.size(); ++i) {
        if (!buttons_[i] || !buttons_[i]->isChecked()) continue;
        for (const auto& entry : values_)
            if (entry.first == static_cast<int>(i)) return entry.second;
        return -1;
    }
    return -1;
}

void CIRadButton::SetRadioGroupValue(int value) {
    for (const auto& entry : values_) {
        if (entry.second != value || entry.first < 0 || entry.first >= static_cast<int>(buttons_.size())) continue;
        buttons_[entry.first]->setChecked(true);
        return;
    }
    if (!buttons_.empty() && buttons_[0]) buttons_[0]->setChecked(true);
}

QAbstractButton* CIRadButton::Button(int id) const {
    const int position = GetRadioGroupIndex(id);
    return position < 0 ? nullptr : buttons_[position];
}

// ---- CNumEdit ----

CNumEdit::CNumEdit(QWidget* parent, bool decimalPoint, bool sign) : QLineEdit(parent) {
    QString pattern = sign ? QStringLiteral("[-+]?") : QString();
    pattern += decimalPoint ? QStringLiteral("[0-9]*\\.?[0-9]*") : QStringLiteral("[0-9]*");
    setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), this));
}
