// A tool button with a drop-down menu of actions, each with the id its
// owner chose, in optional exclusive groups and titled sub-menus. A chosen
// action is reported with ToolButtonTriggered(ToolButtonID,bool): its id
// and its checked state after the trigger. Concrete buttons say which style
// sheet they apply.
#pragma once

#include "gui/twsourcegui/widgets/SettingStyleSheet.h"

#include <QList>
#include <QString>

#include <cstdint>

class QAction;
class QActionGroup;
class QColor;
class QMenu;

typedef int32_t ToolButtonID;

class TWSOURCEGUI_API CustomToolButton : public SettingStyleSheetToolButton {
    Q_OBJECT
public:
    struct ActionRecord {
        QAction* action;
        ToolButtonID id;
        QString text;
        bool checkable;
    };

    explicit CustomToolButton(QWidget* owner);
    ~CustomToolButton() override;

    // A new action in the current sub-menu (else the menu) and the current
    // exclusive group, if any.
    QAction* AddAction(ToolButtonID id, const QString& text, bool checkable);
    // Later actions go into a new titled sub-menu until EndSubMenu.
    void AddSubMenu(const QString& title);
    void EndSubMenu();
    // Later actions form one exclusive group until EndActionGroup.
    void BeginActionGroup();
    void EndActionGroup();
    // A separator at the end of the top-level menu.
    void AddSeparator();
    // The first action with the id; nothing when none has it. Never reports.
    void SetActionChecked(ToolButtonID id, bool checked);
    void SetActionEnabled(ToolButtonID id, bool enabled);
    void SetActionColorIcon(ToolButtonID id, const QColor& colour);
    // Shows the button when at least one of its actions is visible.
    void UpdateVisibility();
    QList<ActionRecord> GetCheckedActionTexts() const;

signals:
    void ToolButtonTriggered(ToolButtonID id, bool checked);

private slots:
    void on_Action_triggered(QAction* action);

private:
    const ActionRecord* Find(ToolButtonID id) const;

    QWidget* m_Owner;
    QMenu* m_Menu;
    QMenu* m_SubMenu;
    QActionGroup* m_Group;
    QList<ActionRecord> m_Actions;
    QList<QMenu*> m_SubMenus;
    QList<QActionGroup*> m_Groups;
};
