#pragma once

#include <QString>
#include <stdexcept>

namespace norix::db {

// A failed statement: carries the driver's own text, the statement that failed, the backend's
// error code (the SQLSTATE on PostgreSQL, the extended result code on SQLite; empty when the
// failure did not come from the backend) and whether the connection was lost, so that callers can
// tell a duplicate key from a server gone away.
class DatabaseError : public std::runtime_error {
public:
    DatabaseError(const QString& driverText, const QString& statement, QString code = QString(),
                  bool connectionLost = false)
        : std::runtime_error((driverText + QStringLiteral("\n") + statement).toStdString()),
          driverText_(driverText),
          statement_(statement),
          code_(std::move(code)),
          connectionLost_(connectionLost) {}
    DatabaseError(const DatabaseError&) = default;
    DatabaseError& operator=(const DatabaseError&) = default;
    ~DatabaseError() override;

    const QString& driverText() const { return driverText_; }
    const QString& statement() const { return statement_; }
    QString message() const { return driverText_; }
    const QString& code() const { return code_; }
    bool connectionLost() const { return connectionLost_; }

private:
    QString driverText_;
    QString statement_;
    QString code_;
    bool connectionLost_ = false;
};

// An error raised by the system itself with a text meant for the operator.
class UserError : public std::runtime_error {
public:
    explicit UserError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    UserError(const UserError&) = default;
    UserError& operator=(const UserError&) = default;
    ~UserError() override;
    const QString& text() const { return text_; }

private:
    QString text_;
};

}  // namespace norix::db
