// A tab bar whose tabs stand for GUI items: each tab carries its item's id,
// and a user change of the current tab reports that id with
// ValueChanged(QtUiUniqueID). The bar's own changes report nothing.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"
#include "gui/twsourcegui/widgets/WidgetIdentity.h"

#include <QString>
#include <QTabBar>

class TWSOURCEGUI_API CustomTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit CustomTabBar(QWidget* parent = nullptr);

    void AddTab(QtUiUniqueID id, const QString& text);
    void SetCurrentIndexSilently(int index);
    void SetCaption(const QString& caption) { m_Caption = caption; }
    QString GetCaption() const { return m_Caption; }

signals:
    void ValueChanged(QtUiUniqueID id);

private slots:
    void on_TabBar_currentChanged(int index);

private:
    bool m_Notify;
    QString m_Caption;
};

// The text of the bar's current tab (any tab bar).
TWSOURCEGUI_API QString GetCurrentTabText(const QTabBar* bar);
