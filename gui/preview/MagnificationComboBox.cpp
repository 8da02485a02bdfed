/*
 * Keeps a percentage spin box and a menu of preset zooms in step and emits setValue with a factor,
 * where 1.0 is 100%. The constructor builds the two controls first, as the presets hang their menu
 * on the tool button. User input comes in through two slots, one connected by name and one to the
 * menu, while ZoomIn and ZoomOut go through TakePreset. SetScale runs the other way: it shows a
 * given scale and emits nothing, so a receiver of setValue can call it without starting a loop.
 */
#include "gui/preview/MagnificationComboBox.h"

#include "gui/twsourcegui/GuiLanguage.h"
#include "gui/twsourcegui/widgets/ColorTheme.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QToolButton>

namespace {

struct Preset {
    const char* caption;
    int percent;
    double factor;
};
// The order must stay ascending: ZoomIn takes the first larger entry and ZoomOut searches from the
// end. With the closing null, m_Presets has room for 19 entries.
constexpr Preset kPresets[] = {{"10%", 10, 0.1},   {"25%", 25, 0.25},   {"50%", 50, 0.5},   {"75%", 75, 0.75},
                               {"100%", 100, 1},   {"150%", 150, 1.5},  {"200%", 200, 2},   {"400%", 400, 4},
                               {"600%", 600, 6},   {"800%", 800, 8},    {"1000%", 1000, 10}};

const char kToolButtonStyleSheet[] =
    "QToolButton{border-top-left-radius:0px;border-bottom-left-radius:0px;border-top-right-radius:3px;border-bottom-"
    "right-radius:3px;border-width:2px;}QToolButton::menu-arrow{image: url(:/AddHookMode/Resources/Vondra "
    "Icons/Common Icon/arrow_down_bk.png);width:7px;height:7px;}QToolButton::menu-button{width:16px;height:26px;}"
    "QToolTip{background-color:none;}";

QString TrMagnificationComboBox(const char* text) { return QCoreApplication::translate("MagnificationComboBox", text); }

}  // namespace

MagnificationComboBox::MagnificationComboBox(QWidget* parent) : QWidget(parent) {
    SetupUi();
    m_Count = 0;
    if (ColorThemeIndex == 0) setStyleSheet(kToolButtonStyleSheet);
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    // The spin box covers x 16 to 100 in both layouts. The button's free strip is at 100 to 116
    // from its usual place and at 0 to 16 from here.
    if (rightToLeft) m_ToolButton->setGeometry(0, 1, 100, 26);
    BuildPresets(rightToLeft);
    twsourcegui::ApplyEnglishLocale(m_SpinBox);
}

// The menu has no parent, so it has to be deleted here. The actions and the group do have parents;
// deleting them first takes them off those parents, so they are not deleted twice.
MagnificationComboBox::~MagnificationComboBox() {
    for (int i = 0; i < m_Count && m_Presets[i]; ++i) delete m_Presets[i];
    delete m_Group;
    delete m_Menu;
}

void MagnificationComboBox::SetupUi() {
    if (objectName().isEmpty()) setObjectName("MagnificationComboBox");
    resize(116, 29);
    setMinimumSize(116, 29);
    setMaximumSize(116, QWIDGETSIZE_MAX);
    const QString meiryo = QString::fromUtf8("メイリオ");
    m_ToolButton = new QToolButton(this);
    m_ToolButton->setObjectName("MagnificationToolButton");
    m_ToolButton->setGeometry(16, 1, 100, 26);
    m_ToolButton->setFixedSize(100, 26);
    QFont font = m_ToolButton->font();
    font.setFamily(meiryo);
    m_ToolButton->setFont(font);
    m_ToolButton->setFocusPolicy(Qt::NoFocus);
    m_ToolButton->setStyleSheet(
        "border-top-left-radius:0px;\nborder-bottom-left-radius:0px;\nborder-top-right-radius:3px;\n"
        "border-bottom-right-radius:3px;\nborder-width:2px;");
    m_ToolButton->setPopupMode(QToolButton::MenuButtonPopup);
    m_ToolButton->setArrowType(Qt::DownArrow);
    m_SpinBox = new QDoubleSpinBox(this);
    m_SpinBox->setObjectName("MagnificationSpinBox");
    m_SpinBox->setGeometry(16, 2, 84, 23);
    m_SpinBox->setFixedSize(84, 23);
    m_SpinBox->setFont(font);
    m_SpinBox->setFocusPolicy(Qt::StrongFocus);
    m_SpinBox->setFrame(true);
    m_SpinBox->setAlignment(Qt::AlignCenter);
    m_SpinBox->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_SpinBox->setRange(1, 1000);
    RetranslateUi();
    // Binds the child named MagnificationSpinBox to on_MagnificationSpinBox_editingFinished. It
    // works by object name, so the child must exist and be named before this call.
    QMetaObject::connectSlotsByName(this);
}

void MagnificationComboBox::RetranslateUi() {
    m_ToolButton->setText(TrMagnificationComboBox("..."));
    m_SpinBox->setSuffix(TrMagnificationComboBox("%"));
}

void MagnificationComboBox::BuildPresets(bool rightToLeft) {
    m_Group = new QActionGroup(m_ToolButton);
    m_Group->setExclusive(true);
    m_Menu = new QMenu;
    QFont font = m_Menu->font();
    font.setFamily("Meiryo");
    m_Menu->setFont(font);
    m_Count = 0;
    for (const Preset& p : kPresets) {
        const QString caption = rightToLeft ? "%" + locale().toString(p.percent) : TrMagnificationComboBox(p.caption);
        auto* action = new QAction(caption, this);
        action->setCheckable(true);
        action->setData(p.factor);
        m_Group->addAction(action);
        m_Menu->addAction(action);
        m_Presets[m_Count++] = action;
    }
    // The null counts too: eleven presets give an m_Count of 12, so loops over m_Count also test
    // the entry.
    m_Presets[m_Count++] = nullptr;
    m_ToolButton->setMenu(m_Menu);
    connect(m_Menu, &QMenu::triggered, this, &MagnificationComboBox::on_Action_triggered);
}

QList<QAction*> MagnificationComboBox::GetPresets() const {
    QList<QAction*> list;
    for (int i = 0; i < m_Count && m_Presets[i]; ++i) list.append(m_Presets[i]);
    return list;
}

void MagnificationComboBox::UncheckPreset() {
    if (QAction* checked = m_Group ? m_Group->checkedAction() : nullptr) checked->setChecked(false);
}

void MagnificationComboBox::CheckMatchingPreset() {
    const double factor = m_SpinBox->value() / 100.0;
    for (int i = 0; i < m_Count && m_Presets[i]; ++i) {
        // An exact comparison is enough for the presets: 25 / 100.0 is the same double as 0.25. A
        // value such as 33% matches none and leaves the menu without a check mark.
        if (m_Presets[i]->data().toDouble() == factor) {
            m_Presets[i]->setChecked(true);
            return;
        }
    }
}

// The old check mark is removed first because CheckMatchingPreset leaves it alone when nothing
// matches. The spin box limits the value to 1-1000% and rounds to two decimals, so a factor of 1/3
// shows as 33.33.
void MagnificationComboBox::SetScale(double factor) {
    UncheckPreset();
    m_SpinBox->setValue(factor * 100.0);
    CheckMatchingPreset();
}

// Qt sends editingFinished on Enter and on loss of focus, so setValue can repeat the factor
// already in use.
void MagnificationComboBox::on_MagnificationSpinBox_editingFinished() {
    UncheckPreset();
    CheckMatchingPreset();
    emit setValue(m_SpinBox->value() / 100.0);
}

void MagnificationComboBox::on_Action_triggered(QAction* action) {
    if (!action) return;
    const double factor = action->data().toDouble();
    m_SpinBox->setValue(factor * 100.0);
    emit setValue(factor);
}

// Checking an action does not fire the menu's triggered signal, so the spin box and setValue are
// served here.
void MagnificationComboBox::TakePreset(QAction* action) {
    action->setChecked(true);
    const double factor = action->data().toDouble();
    m_SpinBox->setValue(factor * 100.0);
    emit setValue(factor);
}

void MagnificationComboBox::ZoomIn() {
    for (int i = 0; i < m_Count && m_Presets[i]; ++i) {
        // Strictly larger, so 100% goes on to 150% and a typed 33% goes to 50%.
        if (m_Presets[i]->data().toDouble() * 100.0 > m_SpinBox->value()) {
            TakePreset(m_Presets[i]);
            return;
        }
    }
}

void MagnificationComboBox::ZoomOut() {
    // Starts at the closing null entry, hence the test for null before the data is read; 120% goes
    // down to 100%.
    for (int i = m_Count - 1; i >= 0; --i) {
        if (m_Presets[i] && m_Presets[i]->data().toDouble() * 100.0 < m_SpinBox->value()) {
            TakePreset(m_Presets[i]);
            return;
        }
    }
}
