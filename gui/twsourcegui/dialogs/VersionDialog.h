// The version panel of the detailed settings window's About page. The
// version page itself (driver version, logos, the ISIS information) belongs
// to the secondary dialogs; until it exists the panel shows the driver name
// it is given and no version: Update fills nothing.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"

#include <QWidget>

class QLabel;
class QString;

class TWSOURCEGUI_API VersionDialog : public QWidget {
    Q_OBJECT
public:
    // A plain child widget of parent.
    explicit VersionDialog(QWidget* parent);

    // The driver name shown on the panel.
    void SetProductText(const QString& text);
    // Would fill the page for the application kind (0 TWAIN, 1 ISIS) from
    // the version texts; shows no version yet.
    void Update(int dsType, const char* firstText, int count);

private:
    QLabel* m_Product;
};
