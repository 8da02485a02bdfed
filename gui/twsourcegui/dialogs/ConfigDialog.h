// The configuration dialog of the settings GUI: which window opens, who may
// switch windows and change profiles, error messages, scanner buttons and
// the colour theme. Its form and its writing of the Config keys belong to
// the secondary dialogs; until they exist the dialog cannot be run: exec
// answers Rejected without showing anything, so nothing is written.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"

#include <QDialog>

class QT_UI;

class TWSOURCEGUI_API ConfigDialog : public QDialog {
    Q_OBJECT
public:
    ConfigDialog(QT_UI* ui, QWidget* parent = nullptr);

    int exec() override;

public slots:
    // The user activated an entry of the colour-theme list: entry 1 ("White
    // on Black") selects theme 1, any other entry theme 0. Restyles nothing.
    void on_DialogColorThemeCombo_activated(int index);

private:
    QT_UI* m_Ui;
};
