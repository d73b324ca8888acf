#include "records/RunFields.h"

#include <QCryptographicHash>
#include <QFile>
#include <QStringList>

namespace zuvo {

QString utcText(const QDateTime& time) {
    return time.isValid() ? time.toUTC().toString(Qt::ISODateWithMs) : QString();
}

QDateTime utcOfText(const QString& text) {
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    return time.isValid() ? time.toUTC() : QDateTime();
}

QString blockWordsText(const QVector<quint16>& words) {
    QStringList parts;
    parts.reserve(words.size());
    for (const quint16 word : words) {
        parts << QStringLiteral("%1").arg(word, 4, 16, QLatin1Char('0')).toUpper();
    }
    return parts.join(QLatin1Char(' '));
}

std::optional<QVector<quint16>> blockWordsOfText(const QString& text) {
    QVector<quint16> words;
    if (text.isEmpty()) {
        return words;
    }
    for (const QString& part : text.split(QLatin1Char(' '))) {
        bool ok = false;
        const uint word = part.toUInt(&ok, 16);
        if (!ok || part.size() != 4 || word > 0xFFFF) {
            return std::nullopt;
        }
        words << quint16(word);
    }
    return words;
}

QString blockHash(const QVector<quint16>& words) {
    QByteArray bytes;
    bytes.reserve(words.size() * 2);
    for (const quint16 word : words) {
        bytes.append(char(word >> 8));
        bytes.append(char(word & 0xFF));
    }
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString fileHash(const QString& path) {
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) {
        return {};
    }
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace zuvo
