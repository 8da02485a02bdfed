// The dialog that lists the detailed window's current values: a text view
// and tables of the settings by stream. Its form, views and save commands
// belong to the secondary dialogs; until they exist the dialog cannot be
// shown: exec answers Rejected and show leaves it hidden, and what it is
// given is dropped.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class GuiCurrentValues;
class QIcon;

class TWSOURCEGUI_API GuiCurrentValueDialog : public QDialog {
    Q_OBJECT
public:
    // parent null: the dialog of the process, shown without blocking.
    GuiCurrentValueDialog(QWidget* parent, const QIcon& icon);

    void SetText(const QString& text);
    void SetTable(const QStringList& rows);
    void SetStreamHeaders(const QStringList& streamCaptions);
    void SetCapTable(const QList<QStringList>& streams);
    void SetValues(GuiCurrentValues* values);
    void HideOptionControls();

    int exec() override;
    void setVisible(bool visible) override;
};
