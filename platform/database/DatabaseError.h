#pragma once

#include <QString>
#include <stdexcept>

namespace norix::db {

// A failed statement: carries the driver's own text and the statement that failed.
class DatabaseError : public std::runtime_error {
public:
    DatabaseError(const QString& driverText, const QString& statement)
        : std::runtime_error((driverText + QStringLiteral("\n") + statement).toStdString()),
          driverText_(driverText),
          statement_(statement) {}

    const QString& driverText() const { return driverText_; }
    const QString& statement() const { return statement_; }
    QString message() const { return driverText_; }

private:
    QString driverText_;
    QString statement_;
};

// An error raised by the system itself with a text meant for the operator.
class UserError : public std::runtime_error {
public:
    explicit UserError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

}  // namespace norix::db
