#include "ConfereUsuario.h"

#include "database/Query.h"
#include "seam/Seam.h"
#include "users/Users.h"

#include <QHash>
#include <QMutex>
#include <algorithm>

namespace norix::login {

namespace {

// Failed checks in a row, per user: after the fifth each check waits first, twice as long as the
// one before, so passwords cannot be tried at speed.
QMutex& mutexFalhas() {
    static QMutex mutex;
    return mutex;
}
QHash<QString, int>& falhas() {
    static QHash<QString, int> contagem;
    return contagem;
}

}  // namespace

int EsperaAntesDaConferencia(int falhasSeguidas) {
    if (falhasSeguidas < kFalhasSemEspera)
        return 0;
    const int expoente = std::min(falhasSeguidas - kFalhasSemEspera, 5);
    return std::min(1000 << expoente, kEsperaMaximaMs);
}

QString NomeUsuario(const QString& digitado) {
    return digitado.trimmed().toUpper();
}

bool SenhaConfere(const QString& usuario, const QString& senha) {
    const QString nome = NomeUsuario(usuario);
    int anteriores;
    {
        QMutexLocker lock(&mutexFalhas());
        anteriores = falhas().value(nome);
    }
    if (const int espera = EsperaAntesDaConferencia(anteriores))
        seam::sleep(espera, true);
    bool confere = false;
    try {
        const db::Database& sessao = db::aliases::get(db::kDataBase);
        confere = suite::checkPassword(sessao, nome, senha.toLower());
    } catch (...) {
        // Whatever went wrong, the credentials were not proven.
        confere = false;
    }
    QMutexLocker lock(&mutexFalhas());
    if (confere)
        falhas().remove(nome);
    else
        ++falhas()[nome];
    return confere;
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
