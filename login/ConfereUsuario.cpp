#include "ConfereUsuario.h"

#include "database/Query.h"
#include "users/Users.h"

namespace norix::login {

QString NomeUsuario(const QString& digitado) {
    return digitado.trimmed().toUpper();
}

bool SenhaConfere(const QString& usuario, const QString& senha) {
    try {
        const db::Database& sessao = db::aliases::get(db::kDataBase);
        return suite::checkPassword(sessao, NomeUsuario(usuario), senha.toLower());
    } catch (...) {
        // Whatever went wrong, the credentials were not proven.
        return false;
    }
}

QVariant CodigoUsuario(const QString& usuario) {
    db::Query q;
    q.setSql(QStringList{QStringLiteral("SELECT /*PRG# 4901*/ user_id id FROM all_users"),
                         QStringLiteral("WHERE  username = :usuario ")});
    q.setParam(QStringLiteral("usuario"), NomeUsuario(usuario));
    q.open();
    return q.isEmpty() ? QVariant() : q.fieldByName(QStringLiteral("ID"));
}

}  // namespace norix::login
