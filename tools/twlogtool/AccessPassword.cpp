/*
 * Hashes an entered password with SHA-256 and compares the hexadecimal text with the one in the
 * registry, or with the built-in hash that the read is given as its default.
 */
#include "tools/twlogtool/AccessPassword.h"

#include "platform/base/Text.h"
#include "platform/config/Registry.h"

#include <QByteArray>
#include <QCryptographicHash>

namespace twlogtool {

namespace {
// The hash of the shipped password.
constexpr char kShippedHash[] = "cef9988615c6062f3ef951115c68366d7927d7a2be4b953a36b00fa6d4b9311c";
}  // namespace

std::string PasswordHash(const std::string& password) {
    const QByteArray hash = QCryptographicHash::hash(QByteArray(password.data(), static_cast<qsizetype>(password.size())),
                                                     QCryptographicHash::Sha256);
    return hash.toHex().toStdString();
}

bool IsAccessPassword(const std::string& entered) {
    // QByteArray::toHex gives lower-case digits, so the wanted text is lowered too; a hash stored
    // in capitals still matches.
    const std::string wanted =
        plat::ToLowerAscii(plat::RegReadString(plat::HKEY_LOCAL_MACHINE, kPasswordKey, kPasswordValue, kShippedHash));
    return PasswordHash(entered) == wanted;
}

}  // namespace twlogtool
