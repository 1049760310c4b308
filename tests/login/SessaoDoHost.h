#pragma once

#include "HostSession.h"
#include "database/Database.h"

#include <QString>
#include <memory>

namespace norix::test {

// The session the host opens for `usuario` on the test's database: the SQLite file itself, or the
// PostgreSQL server as that user's own role.
inline std::unique_ptr<db::Database> abreSessaoDoHost(const db::ConnectionSettings& banco,
                                                      const QString& usuario, const QString& senha) {
    host::SessionRequest pedido;
    pedido.location = banco.backend == db::Backend::SQLite ? banco.database
                                                           : QStringLiteral("postgresql://%1@127.0.0.1:%2/%3")
                                                                 .arg(usuario.toLower())
                                                                 .arg(banco.port)
                                                                 .arg(banco.database);
    pedido.user = usuario;
    pedido.password = senha;
    return host::openSession(pedido);
}

}  // namespace norix::test
