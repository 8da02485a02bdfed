/*
 * Turns a password into a self-describing string and checks entered text against such a string.
 * MakeStoredPassword writes the scheme, round count, salt and digest separated by '$';
 * StoredPasswordMatches splits them again and repeats the derivation with the count and salt it
 * finds there. Stored values thus stay valid when kIterations changes, as long as their count is
 * within kMaxIterations.
 */
#include "gui/twsourcegui/helpers/PasswordHash.h"

#include "platform/base/Paths.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>

namespace twsourcegui {

namespace {

constexpr char kScheme[] = "pbkdf2-sha256";
constexpr int kIterations = 20000;
constexpr int kSaltBytes = 16;
// A larger count in a file is refused, not run: one check stays well under
// a second.
constexpr int kMaxIterations = 200000;

// PBKDF2 with HMAC-SHA256, one block (32 bytes).
QByteArray Derive(const QByteArray& password, const QByteArray& salt, int iterations) {
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    mac.addData(salt);
    // The block number 1 as four big-endian bytes. The length is given because the text begins
    // with zero bytes, where a plain C string would end.
    mac.addData(QByteArray("\0\0\0\1", 4));
    QByteArray u = mac.result();
    QByteArray t = u;
    // The first round is done above, so the loop starts at 1 and a count of 1 returns the first
    // MAC unchanged. reset() drops the data but keeps the key.
    for (int i = 1; i < iterations; ++i) {
        mac.reset();
        mac.addData(u);
        u = mac.result();
        for (int k = 0; k < t.size(); ++k) t[k] = static_cast<char>(t[k] ^ u[k]);
    }
    return t;
}

// Compares without stopping at the first difference.
bool SameBytes(const QByteArray& a, const QByteArray& b) {
    // The early return tells nothing about the content: the one caller passes 32 bytes on both
    // sides.
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace

QString MakeStoredPassword(const QString& password) {
    if (password.isEmpty()) return QString();
    QByteArray salt(kSaltBytes, '\0');
    QRandomGenerator* random = QRandomGenerator::system();
    for (char& c : salt) c = static_cast<char>(random->bounded(256));
    const QByteArray digest = Derive(password.toUtf8(), salt, kIterations);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(QLatin1String(kScheme))
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(digest.toBase64()));
}

// Looks at the prefix alone; a damaged remainder is refused later by StoredPasswordMatches.
bool IsStoredPasswordDigest(const QString& stored) { return stored.startsWith(QLatin1String(kScheme) + '$'); }

QString ToStoredPassword(const QString& value) {
    return value.isEmpty() || IsStoredPasswordDigest(value) ? value : MakeStoredPassword(value);
}

bool ClearTextTrustedIn(const std::string& path) { return !path.empty() && plat::IsAdministratorFile(path); }

bool StoredPasswordMatches(const QString& stored, const QString& entered, bool clearTextTrusted) {
    if (stored.isEmpty() || entered.isEmpty()) return false;
    if (!IsStoredPasswordDigest(stored)) return clearTextTrusted && stored == entered;
    const QStringList parts = stored.split('$');
    // Base64 has no '$', so a well-formed value splits into exactly four parts.
    if (parts.size() != 4) return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1 || iterations > kMaxIterations) return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray digest = QByteArray::fromBase64(parts[3].toLatin1());
    // fromBase64 skips invalid characters instead of failing, so damage shows up here as a wrong
    // length.
    if (salt.isEmpty() || digest.size() != 32) return false;
    return SameBytes(Derive(entered.toUtf8(), salt, iterations), digest);
}

}  // namespace twsourcegui
