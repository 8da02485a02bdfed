// The stored form of the GUI's passwords (Config/DialogSwitchString and
// Config/SettingFileString of the all-users settings file): a salted
// PBKDF2-HMAC-SHA256 digest, never the password itself. A value written
// by an older installation in clear text is still recognised, so that an
// existing restriction keeps working until the configuration saves it again,
// but only from a file that no user but an administrator can have written.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"

#include <QString>

#include <string>

namespace twsourcegui {

// "pbkdf2-sha256$<iterations>$<salt>$<digest>" (salt and digest in base64)
// for a non-empty password with a fresh random salt; empty for an empty one.
TWSOURCEGUI_API QString MakeStoredPassword(const QString& password);
// True when the value has the stored (digest) form.
TWSOURCEGUI_API bool IsStoredPasswordDigest(const QString& stored);
// The stored form of a value: a digest stays as it is, clear text (an older
// file) is digested; empty stays empty.
TWSOURCEGUI_API QString ToStoredPassword(const QString& value);
// True when the entered text is the password of the stored value (a digest,
// or clear text compared case-sensitively when clearTextTrusted: the value
// comes from where only an administrator writes); an empty stored value (no
// password) matches nothing, nor does a damaged digest or one whose round
// count is out of bounds.
TWSOURCEGUI_API bool StoredPasswordMatches(const QString& stored, const QString& entered, bool clearTextTrusted);
// Whether a value read from the file at path may be clear text: only an
// administrator can have written the file.
TWSOURCEGUI_API bool ClearTextTrustedIn(const std::string& path);

}  // namespace twsourcegui
