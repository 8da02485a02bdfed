// PBKDF2-HMAC-SHA256 digests of the administrator password.
#include "panel/panelapp/PanelPasswordHash.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace {

constexpr char kPanelHashScheme[] = "pbkdf2-sha256";
constexpr int kPanelHashIterations = 20000;
constexpr int kPanelHashSaltBytes = 16;
constexpr int kPanelHashMaxIterations = 10000000;  // a larger count in a file is refused, not run

// One 32-byte block of PBKDF2 with HMAC-SHA256.
QByteArray PanelDerive(const QByteArray& password, const QByteArray& salt, int iterations) {
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    mac.addData(salt);
    mac.addData(QByteArray("\0\0\0\1", 4));
    QByteArray u = mac.result();
    QByteArray t = u;
    for (int i = 1; i < iterations; ++i) {
        mac.reset();
        mac.addData(u);
        u = mac.result();
        for (int k = 0; k < t.size(); ++k) t[k] = static_cast<char>(t[k] ^ u[k]);
    }
    return t;
}

// Compares without stopping at the first difference.
bool PanelSameBytes(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

struct PanelHashParts {
    int iterations = 0;
    QByteArray salt;
    QByteArray digest;
};

bool PanelSplitHash(const std::string& stored, PanelHashParts& parts) {
    const QList<QByteArray> fields = QByteArray::fromStdString(stored).split('$');
    if (fields.size() != 4 || fields[0] != kPanelHashScheme) return false;
    bool ok = false;
    parts.iterations = fields[1].toInt(&ok);
    if (!ok || parts.iterations < 1 || parts.iterations > kPanelHashMaxIterations) return false;
    const auto salt = QByteArray::fromBase64Encoding(fields[2], QByteArray::AbortOnBase64DecodingErrors);
    const auto digest = QByteArray::fromBase64Encoding(fields[3], QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !digest || salt.decoded.isEmpty() || digest.decoded.size() != 32) return false;
    parts.salt = salt.decoded;
    parts.digest = digest.decoded;
    return true;
}

}  // namespace

std::string MakePanelPasswordHash(const std::string& password) {
    QByteArray salt(kPanelHashSaltBytes, '\0');
    QRandomGenerator* random = QRandomGenerator::system();
    for (char& c : salt) c = static_cast<char>(random->bounded(256));
    const QByteArray digest = PanelDerive(QByteArray::fromStdString(password), salt, kPanelHashIterations);
    return std::string(kPanelHashScheme) + "$" + std::to_string(kPanelHashIterations) + "$" +
           salt.toBase64().toStdString() + "$" + digest.toBase64().toStdString();
}

bool IsPanelPasswordHash(const std::string& stored) {
    return stored.rfind(std::string(kPanelHashScheme) + "$", 0) == 0;
}

bool PanelPasswordMatches(const std::string& stored, const std::string& entered) {
    if (stored.empty()) return false;
    if (!IsPanelPasswordHash(stored)) {
        // Clear text of an earlier version: compared whole, case-sensitively.
        return PanelSameBytes(QByteArray::fromStdString(stored), QByteArray::fromStdString(entered));
    }
    PanelHashParts parts;
    if (!PanelSplitHash(stored, parts)) return false;
    return PanelSameBytes(PanelDerive(QByteArray::fromStdString(entered), parts.salt, parts.iterations), parts.digest);
}
