#pragma once
// How a run's values are written into the store and read back: times as ISO 8601 UTC text,
// block words as four hex digits each, and the SHA-256 of a block and of a file.

#include <QDateTime>
#include <QString>
#include <QVector>

#include <optional>

namespace zuvo {

// "2025-01-31T10:15:00.123Z"; empty for an invalid time.
QString utcText(const QDateTime& time);
// The time of `utcText`'s text (any ISO 8601 form with a zone); invalid when it is none.
QDateTime utcOfText(const QString& text);

// "00FA 1234 ...": the words in order.
QString blockWordsText(const QVector<quint16>& words);
// The words of `blockWordsText`'s text; nothing when it is not such a text.
std::optional<QVector<quint16>> blockWordsOfText(const QString& text);

// SHA-256 in lowercase hex of the words as bytes, high byte first.
QString blockHash(const QVector<quint16>& words);
// SHA-256 in lowercase hex of a file's content; empty when it cannot be read.
QString fileHash(const QString& path);

} // namespace zuvo
