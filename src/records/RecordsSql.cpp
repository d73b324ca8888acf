#include "records/RecordsSql.h"

#include <QSqlDriver>
#include <QSqlError>

namespace zuvo {

bool isPostgres(const QSqlDatabase& db) {
    return db.driverName() == QLatin1String("QPSQL");
}

QString sqlErrorText(const QSqlError& error) {
    QString text = error.databaseText().trimmed();
    if (text.isEmpty()) {
        text = error.text().trimmed();
    }
    if (text.isEmpty()) {
        text = error.driverText().trimmed();
    }
    return text.simplified();
}

bool execBound(QSqlDatabase& db, const QString& sql, const QVariantList& values, QString* error,
               QSqlQuery* result) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // PostgreSQL prepares no schema statements; a statement without values needs no preparing.
    if (values.isEmpty()) {
        if (!query.exec(sql)) {
            if (error) {
                *error = sqlErrorText(query.lastError());
            }
            return false;
        }
        if (result) {
            *result = std::move(query);
        }
        return true;
    }
    if (!query.prepare(sql)) {
        if (error) {
            *error = sqlErrorText(query.lastError());
        }
        return false;
    }
    for (const QVariant& value : values) {
        query.addBindValue(value);
    }
    if (!query.exec()) {
        if (error) {
            *error = sqlErrorText(query.lastError());
        }
        return false;
    }
    if (result) {
        *result = std::move(query);
    }
    return true;
}

WriteTransaction::WriteTransaction(QSqlDatabase& db) : db_(db) {
    if (isPostgres(db_)) {
        began_ = db_.transaction();
        if (!began_) {
            error_ = sqlErrorText(db_.lastError());
        }
        return;
    }
    // SQLite: a deferred transaction that reads first cannot wait for the lock when it starts to
    // write; IMMEDIATE takes the lock now, waiting up to the busy timeout.
    QSqlQuery query(db_);
    began_ = query.exec(QStringLiteral("BEGIN IMMEDIATE"));
    if (!began_) {
        error_ = sqlErrorText(query.lastError());
    }
}

WriteTransaction::~WriteTransaction() {
    if (began_ && !done_) {
        if (isPostgres(db_)) {
            db_.rollback();
        } else {
            QSqlQuery(db_).exec(QStringLiteral("ROLLBACK"));
        }
    }
}

bool WriteTransaction::commit(QString* error) {
    if (!began_ || done_) {
        return false;
    }
    bool committed = false;
    if (isPostgres(db_)) {
        committed = db_.commit();
        if (!committed && error) {
            *error = sqlErrorText(db_.lastError());
        }
    } else {
        QSqlQuery query(db_);
        committed = query.exec(QStringLiteral("COMMIT"));
        if (!committed && error) {
            *error = sqlErrorText(query.lastError());
        }
    }
    // A failed COMMIT leaves SQLite's transaction open; the destructor rolls it back.
    done_ = committed;
    return committed;
}

} // namespace zuvo
