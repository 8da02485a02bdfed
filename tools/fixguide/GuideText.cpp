/*
 * Tries the bytes as UTF-8 first; a single invalid sequence rejects that result, and the whole
 * string is converted from code page 932 instead.
 */
#include "tools/fixguide/GuideText.h"

#include "platform/base/Text.h"

#include <QStringDecoder>

namespace fixguide {

QString FileText(const std::string& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (!utf8.hasError()) return text;
    return QString::fromStdString(plat::Cp932ToUtf8(bytes));
}

}  // namespace fixguide
