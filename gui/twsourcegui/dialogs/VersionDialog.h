// The version panel of the detailed settings window's About page: for the
// TWAIN application kind the driver name, its version and the maker's line.
// The ISIS information and the logos are not drawn here yet: for ISIS the
// panel shows the driver name it was given.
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
    // Fills the page for the application kind (0 TWAIN, 1 ISIS): for TWAIN
    // the version of the installation (ProductInfo.ini, else the file
    // version of twsource); other kinds show no version.
    void Update(int dsType, const char* firstText, int count);

    // "1.2.3.4" as "1.2.3 (Build 4)"; any other text as it is (empty parts
    // dropped first).
    static QString FormatVersion(const char* text);

private:
    QLabel* m_Product;
    QWidget* m_VersionRow;
    QLabel* m_Version;
    QLabel* m_Legal;
};
