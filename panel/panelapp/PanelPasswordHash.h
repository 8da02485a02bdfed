// The stored form of the panel's administrator password: a salted,
// iterated PBKDF2-HMAC-SHA256 digest on one line,
// "pbkdf2-sha256$<iterations>$<salt>$<digest>" (salt and digest in base64).
#pragma once

#include <string>

// The stored form of a non-empty password with a fresh random salt.
std::string MakePanelPasswordHash(const std::string& password);
// Whether a stored value has the digest form.
bool IsPanelPasswordHash(const std::string& stored);
// Whether the entered text is the password of a stored value: a digest is
// checked by hashing the text with its salt and count; any other non-empty
// value is a password an earlier version kept in clear text and is compared
// directly, but only when clearTextTrusted (it comes from a file only an
// administrator can have written). An empty stored value matches nothing,
// nor does a damaged digest.
bool PanelPasswordMatches(const std::string& stored, const std::string& entered, bool clearTextTrusted);
// Whether the file at path is one only an administrator can have written.
bool PanelClearTextTrustedIn(const std::string& path);
