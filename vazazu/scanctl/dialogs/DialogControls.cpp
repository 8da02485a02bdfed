// The control classes and helpers of the dialogs.
#include "vazazu/scanctl/dialogs/DialogControls.h"

#include "vazazu/scanctl/dialogs/Dialogs.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"

#include "platform/ui/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include <cmath>
#include <cstdio>

// Gives dialog widgets a numeric id by naming them \"ctl\" plus the number, and builds, finds and
// switches them through that id. Combo items, tabs and radio buttons carry a number of their own,
// and the helpers select and read by that number instead of by position, reporting a miss as -1,
// false or a no-selection value. The combo and tab helpers accept a wrapper without a widget and
// then do nothing or report a miss. Numeric edits filter single key presses, so the final text
// still has to be checked by the dialog. The message functions fill in texts that depend on the
// resolution and pass them on for display.
QString CtlName(int id) { return QStringLiteral("ctl%1").arg(id); }

// Climbs from the widget through its parents to the first name that starts with \"ctl\", so an
// inner part of a control reports the id of the control around it. \"ctl388\" gives 388; with no
// such name, or no number after the prefix, the result is 0.
int CtlIdOf(const QWidget* widget) {
    for (; widget; widget = widget->parentWidget()) {
        const QString name = widget->objectName();
        if (name.startsWith(QStringLiteral("ctl"))) return name.mid(3).toInt();
    }
    return 0;
}

// The loaded text is taken as UTF-8.
QString DsText(uint32_t id) { return QString::fromStdString(LoadDsString(id)); }

// An id that the dialog does not have is ignored, so callers may switch controls that exist in
// some layouts only. ShowCtl works the same way.
void EnableCtl(const QWidget* dialog, int id, bool enable) {
    if (auto* w = FindCtl<QWidget>(dialog, id)) w->setEnabled(enable);
}

void ShowCtl(const QWidget* dialog, int id, bool show) {
    if (auto* w = FindCtl<QWidget>(dialog, id)) w->setVisible(show);
}

QLabel* MakeLabel(QWidget* parent, int id, const char* text) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    // Id 0 leaves the label unnamed; looking up its id then continues with its parents.
    if (id) label->setObjectName(CtlName(id));
    return label;
}

// Makes the Alt key of a label move the focus to the control on its right. It sees what is in the
// grids at the time of the call, so it belongs after the last control has been added.
void SetLabelBuddies(QWidget* dialog) {
    if (!dialog) return;
    for (QGridLayout* grid : dialog->findChildren<QGridLayout*>()) {
        for (int i = 0; i < grid->count(); ++i) {
            auto* label = qobject_cast<QLabel*>(grid->itemAt(i)->widget());
            // Skips items that are not labels and keeps a buddy that was set earlier, so calling
            // this again does no harm.
            if (!label || label->buddy()) continue;
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
            // The search starts behind the columns the label spans and stays in its row. Empty
            // cells and nested layouts have no widget and are passed over, and a label in the last
            // column gets no buddy.
            for (int c = column + columnSpan; c < grid->columnCount(); ++c) {
                QLayoutItem* next = grid->itemAtPosition(row, c);
                QWidget* control = next ? next->widget() : nullptr;
                // Controls that take no focus, such as plain labels, cannot be the target of an
                // Alt key.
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

QPushButton* MakePushButton(QWidget* parent, int id, const char* text) {
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(CtlName(id));
    return button;
}

// The parent owns the button; the layout merely places it.
QPushButton* AddPushButton(QWidget* parent, QBoxLayout* layout, int id, const char* text) {
    QPushButton* button = MakePushButton(parent, id, text);
    layout->addWidget(button);
    return button;
}

// The warning sign comes from the current style, the colours are drawn here as bordered squares.
// An unknown id gives an empty pixmap.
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
    // A new pixmap has undefined content, so it is cleared before drawing.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    painter.setBrush(colour);
    // A one-pixel pen makes the outline one pixel larger than the given size. For size 16 the
    // square covers pixels 1 to 14 and leaves a transparent margin of one pixel on each side.
    painter.drawRect(1, 1, size - 3, size - 3);
    return picture;
}

QLabel* MakeWarningIcon(QWidget* parent, int id) {
    auto* icon = new QLabel(parent);
    icon->setObjectName(CtlName(id));
    icon->setPixmap(IconPixmap(kIconWarning, 16));
    // Hidden explicitly, so showing the dialog does not bring the icon up; it appears once ShowCtl
    // is called with its id.
    icon->setVisible(false);
    return icon;
}

// ---- CIComboBoxEx ----

void CIComboBoxEx::ResetContent() const {
    if (combo_) combo_->clear();
}

int CIComboBoxEx::Count() const { return combo_ ? combo_->count() : 0; }

// Returns the index of the new item, or -1 without a combo box. The number is stored as an
// unsigned value, which is how the lookup and selection functions read it back. Icon id 0 means an
// item without a picture.
int AddComboExItem(const CIComboBoxEx& combo, const QString& text, DWORD data, int iconId, int iconSize) {
    QComboBox* c = combo.Combo();
    if (!c) return -1;
    if (iconId != 0)
        c->addItem(QIcon(IconPixmap(iconId, iconSize)), text, QVariant::fromValue<uint>(data));
    else
        c->addItem(text, QVariant::fromValue<uint>(data));
    return c->count() - 1;
}

int AddComboExItemRes(const CIComboBoxEx& combo, uint32_t stringId, DWORD data, int iconId) {
    return AddComboExItem(combo, DsText(stringId), data, iconId);
}

// Removes the pictures while texts, data and the selection stay.
void ClearComboExImages(const CIComboBoxEx& combo) {
    QComboBox* c = combo.Combo();
    if (!c) return;
    for (int i = 0; i < c->count(); ++i) c->setItemIcon(i, QIcon());
}

int FindComboExItemByData(const CIComboBoxEx& combo, DWORD data) {
    QComboBox* c = combo.Combo();
    if (!c) return -1;
    // The first match wins when several items carry the same number. An item added without data
    // reads as 0 and so matches a search for 0.
    for (int i = 0; i < c->count(); ++i)
        if (c->itemData(i).toUInt() == data) return i;
    return -1;
}

// When the number is not found, the present selection stays; a caller that wants none has to clear
// it, as DDX_ComboExItemData does.
bool SelectComboExItemByData(DWORD data, const CIComboBoxEx& combo) {
    const int index = FindComboExItemByData(combo, data);
    if (index < 0) return false;
    combo.Combo()->setCurrentIndex(index);
    return true;
}

DWORD GetComboExSelData(const CIComboBoxEx& combo) {
    QComboBox* c = combo.Combo();
    // A missing box and a box without a selection give the same answer, so callers cannot tell
    // them apart.
    if (!c || c->currentIndex() < 0) return kComboNoSelection;
    return c->itemData(c->currentIndex()).toUInt();
}

// save true copies the selection into value, false puts value into the box. With nothing selected,
// saving overwrites value with the no-selection number.
void DDX_ComboExItemData(const CIComboBoxEx& combo, int& value, bool save) {
    if (save) {
        value = static_cast<int>(GetComboExSelData(combo));
        return;
    }
    // An unknown value clears the selection, so the box does not go on showing an item that
    // differs from the value.
    if (!SelectComboExItemByData(static_cast<DWORD>(value), combo) && combo.Combo()) combo.Combo()->setCurrentIndex(-1);
}

// ---- CITabCtrl ----

int CITabCtrl::AddTabItem(uint32_t stringId, int param) {
    if (!tabs_) return -1;
    const int index = tabs_->addTab(DsText(stringId));
    // setTabData needs the index of an existing tab, so the number is attached after the tab has
    // been added.
    tabs_->setTabData(index, param);
    return index;
}

void CITabCtrl::DeleteAllItems() {
    if (!tabs_) return;
    // Removing tabs moves the current index, and handlers would be called for tabs that are about
    // to disappear. The blocker silences the bar until the function ends.
    const QSignalBlocker quiet(tabs_);
    while (tabs_->count() > 0) tabs_->removeTab(0);
}

// Picks the first tab with the number. If none has it, the current tab stays and the result is
// false.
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

// -1 means that no tab is current, so it is a poor choice for a tab's own number.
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

void CIRadButton::Group(QAbstractButton* button) {
    if (!button) return;
    // The group is made with the first button and belongs to the given owner, or else to that
    // button's parent. Being exclusive, it lets Qt release the other buttons when one is checked.
    if (!group_) {
        QObject* owner = owner_ ? owner_ : static_cast<QObject*>(button->parentWidget());
        group_ = new QButtonGroup(owner);
        group_->setExclusive(true);
    }
    group_->addButton(button);
}

void CIRadButton::Attach(const std::vector<QAbstractButton*>& buttons) {
    // The order of this list defines the positions used by SetPositionValue and Button. A null
    // entry keeps its place, and the stored values are not touched.
    buttons_ = buttons;
    for (QAbstractButton* b : buttons_) Group(b);
}

void CIRadButton::Add(QAbstractButton* button, int value) {
    buttons_.push_back(button);
    Group(button);
    // The new button is the last one, so its position is the size less one: the third button added
    // gets position 2.
    SetPositionValue(static_cast<int>(buttons_.size()) - 1, value);
}

int CIRadButton::GetRadioGroupIndex(int id) const {
    const QString name = CtlName(id);
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i] && buttons_[i]->objectName() == name) return static_cast<int>(i);
    return -1;
}

// Keeps one value for a position: a second call replaces the first.
void CIRadButton::SetPositionValue(int position, int value) {
    for (auto& entry : values_) {
        if (entry.first == position) {
            entry.second = value;
            return;
        }
    }
    values_.emplace_back(position, value);
}

// Finds the checked button and then the value stored for its position. The result is -1 both when
// none is checked and when the checked one has no value.
int CIRadButton::GetRadioGroupValue() const {
    for (size_t i = 0; i < buttons_.size(); ++i) {
        if (!buttons_[i] || !buttons_[i]->isChecked()) continue;
        for (const auto& entry : values_)
            if (entry.first == static_cast<int>(i)) return entry.second;
        return -1;
    }
    return -1;
}

// Checks the first button that is stored under the value; entries without a usable button are
// passed over. False means that no button is checked afterwards.
bool CIRadButton::SetRadioGroupValue(int value) {
    for (const auto& entry : values_) {
        if (entry.second != value || entry.first < 0 || entry.first >= static_cast<int>(buttons_.size())) continue;
        if (QAbstractButton* b = buttons_[entry.first]) {
            b->setChecked(true);
            return true;
        }
    }
    // No button of the value: none stays checked (an exclusive group keeps
    // its checked button unless it is made inclusive for the moment).
    if (group_) group_->setExclusive(false);
    for (QAbstractButton* b : buttons_)
        if (b) b->setChecked(false);
    // Restored at once, since otherwise the user could check several buttons together.
    if (group_) group_->setExclusive(true);
    return false;
}

// Returns null for an unknown id, and also when the entry at that position is null.
QAbstractButton* CIRadButton::Button(int id) const {
    const int position = GetRadioGroupIndex(id);
    return position < 0 ? nullptr : buttons_[position];
}

// ---- CNumEdit ----

namespace {

// Drops the typed characters an edit does not take.
class CharFilter : public QObject {
public:
    CharFilter(QObject* parent, bool decimalPoint, bool sign)
        : QObject(parent), decimalPoint_(decimalPoint), sign_(sign) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only key presses are examined. Text set by the program or pasted with the mouse does not
        // pass through here.
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (text.isEmpty()) return false;  // editing and navigation keys
        for (QChar c : text) {
            const bool ok = c.isDigit() || c == QChar('\b') || c == QChar('\n') || c == QChar('\r') ||
                            (decimalPoint_ && c == QChar('.')) || (sign_ && (c == QChar('-') || c == QChar('+')));
            // Returning true swallows the key press, so one unsuitable character drops the whole
            // of its text. The number of points or signs is not checked: 1.2.3 can be typed.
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
    // CharFilter has no meta-object of its own, so the object name is what identifies it among the
    // edit's children. An old filter must go first, or its stricter rules would still apply beside
    // the new ones.
    if (auto* old = edit->findChild<CharFilter*>(name, Qt::FindDirectChildrenOnly)) {
        edit->removeEventFilter(old);
        delete old;
    }
    // The edit is the parent, so the filter lives exactly as long as it is needed.
    auto* filter = new CharFilter(edit, decimalPoint, sign);
    filter->setObjectName(name);
    edit->installEventFilter(filter);
}

CNumEdit::CNumEdit(QWidget* parent, bool decimalPoint, bool sign) : QLineEdit(parent) {
    SetNumEditOptions(this, decimalPoint, sign);
}

// ---- Messages ----

int ShowDialogMessage(uint32_t id, QWidget* owner, const std::string& text) {
    // Without a text of its own the message is looked up by id. With one, the working record's
    // OutErrorMsg decides: 0 suppresses the box and answers OK as if the user had confirmed.
    if (text.empty()) return ShowErrorMessageBox(id, plat::OwnerHandleOfWidget(owner));
    if (WorkingParam.OutErrorMsg == 0) return plat::IDOK;
    return ShowMessageText(text + GetDsCodeSuffix(0, id), plat::OwnerHandleOfWidget(owner),
                           plat::MB_OK | plat::MB_ICONWARNING | plat::MB_TOPMOST);
}

int ShowMessageWithLimits(uint32_t id, QWidget* owner) {
    if (id == 4007) {
        // The largest size (11 x 16.53 inches) in pixels at the current resolution.
        const double x = WorkingParam.XResolution;
        char text[256];
        // The loaded string serves as the format, so it has to contain two integer placeholders,
        // width before length. At 300 dpi the width is 3300. A longer text is cut at 255
        // characters.
        std::snprintf(text, sizeof text, LoadDsString(4007).c_str(), static_cast<int>(x * 11),
                      static_cast<int>(std::trunc(x * 16.53)));
        return ShowDialogMessage(id, owner, text);
    }
    if (id == 4027) {
        // The 10.24-inch grayscale width in pixels at the current resolution.
        char text[256];
        // 122880 is 10.24 inches in 1/12000 inch. At 300 dpi the product divided by 12 is 3072000,
        // and adding 555 and dividing by 1000 gives 3072. The 555 rounds up from a remainder of
        // 445.
        std::snprintf(text, sizeof text, LoadDsString(4027).c_str(),
                      static_cast<int>((int64_t{122880} * WorkingParam.XResolution / 12 + 555) / 1000));
        return ShowDialogMessage(id, owner, text);
    }
    return ShowDialogMessage(id, owner);
}

void SelectEditText(QLineEdit* edit) {
    if (!edit) return;
    // Focus given for this reason does not select the text by itself, hence the separate call; the
    // next key then replaces the refused entry.
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
}
