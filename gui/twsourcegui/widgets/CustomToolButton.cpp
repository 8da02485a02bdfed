/*
 * Builds a tool button whose menu is filled step by step: AddAction puts each action into
 * whichever sub-menu and group are open at that moment. It also records the action with its id in
 * m_Actions, which the setters search and which turns a triggered QAction back into an id. One
 * connection on the top menu serves the sub-menus too, since Qt passes their triggers up.
 */
#include "gui/twsourcegui/widgets/CustomToolButton.h"

#include "gui/twsourcegui/widgets/WidgetHelpers.h"

#include <QAction>
#include <QActionGroup>
#include <QColor>
#include <QIcon>
#include <QMenu>
#include <QPixmap>

namespace {
// Only the family changes, so the menu keeps its default size. The menu has no parent, so its
// creator must delete it.
QMenu* NewMenu(const QString& title = QString()) {
    auto* menu = new QMenu(title);
    QFont font = menu->font();
    font.setFamily(QStringLiteral("Meiryo"));
    menu->setFont(font);
    return menu;
}
}  // namespace

CustomToolButton::CustomToolButton(QWidget* owner)
    : SettingStyleSheetToolButton(owner), m_Owner(owner), m_Menu(NewMenu()), m_SubMenu(nullptr), m_Group(nullptr) {
    setMenu(m_Menu);
    connect(m_Menu, SIGNAL(triggered(QAction*)), this, SLOT(on_Action_triggered(QAction*)));
    setCheckable(true);
}

CustomToolButton::~CustomToolButton() {
    // setMenu and addMenu take no ownership and the menus have no parent, so they are deleted
    // here. The action groups belong to m_Owner and are left to it.
    for (const ActionRecord& r : m_Actions) delete r.action;
    qDeleteAll(m_SubMenus);
    delete m_Menu;
    m_Actions.clear();
}

QAction* CustomToolButton::AddAction(ToolButtonID id, const QString& text, bool checkable) {
    auto* action = new QAction(text, m_Owner);
    action->setCheckable(checkable);
    (m_SubMenu ? m_SubMenu : m_Menu)->addAction(action);
    if (m_Group) m_Group->addAction(action);
    m_Actions.append(ActionRecord{action, id, text, checkable});
    return action;
}

// The new menu hangs on the top menu even while another sub-menu is open, so sub-menus do not
// nest.
void CustomToolButton::AddSubMenu(const QString& title) {
    m_SubMenu = NewMenu(title);
    m_SubMenus.append(m_SubMenu);
    m_Menu->addMenu(m_SubMenu);
}

void CustomToolButton::EndSubMenu() { m_SubMenu = nullptr; }

void CustomToolButton::BeginActionGroup() {
    m_Group = new QActionGroup(m_Owner);
    m_Groups.append(m_Group);
}

void CustomToolButton::EndActionGroup() { m_Group = nullptr; }

void CustomToolButton::AddSeparator() { m_Menu->addSeparator(); }

const CustomToolButton::ActionRecord* CustomToolButton::Find(ToolButtonID id) const {
    for (const ActionRecord& r : m_Actions)
        if (r.id == id) return &r;
    return nullptr;
}

void CustomToolButton::SetActionChecked(ToolButtonID id, bool checked) {
    if (const ActionRecord* r = Find(id)) r->action->setChecked(checked);
}

void CustomToolButton::SetActionEnabled(ToolButtonID id, bool enabled) {
    if (const ActionRecord* r = Find(id)) r->action->setEnabled(enabled);
}

void CustomToolButton::SetActionColorIcon(ToolButtonID id, const QColor& colour) {
    const ActionRecord* r = Find(id);
    if (!r) return;
    QPixmap square(16, 16);
    square.fill(colour);
    r->action->setIcon(QIcon(square));
}

// Counts each action's own visible flag, which does not depend on the menu being open; with no
// actions the button hides.
void CustomToolButton::UpdateVisibility() {
    int visible = 0;
    for (const ActionRecord& r : m_Actions)
        if (r.action->isVisible()) ++visible;
    setVisible(visible > 0);
}

QList<CustomToolButton::ActionRecord> CustomToolButton::GetCheckedActionTexts() const {
    QList<ActionRecord> checked;
    for (const ActionRecord& r : m_Actions)
        if (r.action->isChecked()) checked.append(r);
    return checked;
}

void CustomToolButton::on_Action_triggered(QAction* action) {
    for (const ActionRecord& r : m_Actions)
        if (r.action == action) emit ToolButtonTriggered(r.id, action->isChecked());
}
