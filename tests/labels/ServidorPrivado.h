#pragma once

#include "database/Database.h"

#include <QString>

namespace norix::test {

// A PostgreSQL server of one test's own (started by the test run's script in a folder of the
// test), which the test may stop and start again on the same port and data.
class ServidorPrivado {
public:
    explicit ServidorPrivado(QString pasta);
    ~ServidorPrivado();
    ServidorPrivado(const ServidorPrivado&) = delete;
    ServidorPrivado& operator=(const ServidorPrivado&) = delete;

    bool inicia();
    bool para();
    bool reinicia();
    // A fresh plant database on this server, with the schema applied.
    db::ConnectionSettings criaBanco();

private:
    bool executa(const QStringList& argumentos);

    QString pasta_;
    QString porta_, socket_, usuario_, senha_;
};

}  // namespace norix::test
