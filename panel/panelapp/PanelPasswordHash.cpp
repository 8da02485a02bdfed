// The administrator password's digests, in the stored form the settings
// window uses for its own passwords.
#include "panel/panelapp/PanelPasswordHash.h"

#include "gui/twsourcegui/helpers/PasswordHash.h"

#include <QString>

std::string MakePanelPasswordHash(const std::string& password) {
    return twsourcegui::MakeStoredPassword(QString::fromStdString(password)).toStdString();
}

bool IsPanelPasswordHash(const std::string& stored) {
    return twsourcegui::IsStoredPasswordDigest(QString::fromStdString(stored));
}

bool PanelPasswordMatches(const std::string& stored, const std::string& entered, bool clearTextTrusted) {
    return twsourcegui::StoredPasswordMatches(QString::fromStdString(stored), QString::fromStdString(entered),
                                              clearTextTrusted);
}

bool PanelClearTextTrustedIn(const std::string& path) { return twsourcegui::ClearTextTrustedIn(path); }
