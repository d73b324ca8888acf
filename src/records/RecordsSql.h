#pragma once
// The few ways the record store talks SQL: every value a bound parameter, errors as one line,
// and a write transaction that takes the write lock at its start (so that two processes
// recording into one SQLite file wait for each other instead of failing).

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>

namespace zuvo {

bool isPostgres(const QSqlDatabase& db);

// Runs `sql` with `values` bound in order. False with `error` set when it fails.
bool execBound(QSqlDatabase& db, const QString& sql, const QVariantList& values, QString* error,
               QSqlQuery* result = nullptr);

// The database's last error, or the query's, in one line.
QString sqlErrorText(const QSqlError& error);

class WriteTransaction {
public:
    // Begins; `ok()` tells whether it did, `error()` why not.
    explicit WriteTransaction(QSqlDatabase& db);
    ~WriteTransaction(); // rolls back unless committed
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;
    bool ok() const { return began_; }
    const QString& error() const { return error_; }
    bool commit(QString* error);

private:
    QSqlDatabase& db_;
    bool began_ = false;
    bool done_ = false;
    QString error_;
};

} // namespace zuvo
