// The titles of the settings GUI's windows and messages and its window icon,
// from the data source's identity and personality.
#pragma once

#include <QIcon>
#include <QString>

class CTWAINDS_Vondra;

class DriverTitleName {
public:
    explicit DriverTitleName(CTWAINDS_Vondra* source);
    virtual ~DriverTitleName() = default;

    // The source's product family, read on every call.
    QString GetMessageTitle() const;
    // "<product family> (TWAIN x64 | TWAIN | ISIS)", computed once.
    QString GetDriverTitle();
    // The driver title, " - " and the model text, computed once.
    QString GetWindowTitle();
    static QIcon GetWindowIcon();

private:
    CTWAINDS_Vondra* m_Source;
    char m_ModelText[32];
    QString m_WindowTitle;
    QString m_DriverTitle;
};
