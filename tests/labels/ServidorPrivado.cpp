/*
 * Runs a PostgreSQL server private to one test, driving it through bash. inicia and para call the
 * script named by NORIX_PG_TEST_SERVER on the folder, and reinicia runs pg_ctl directly on the
 * same folder and port. executa runs each command and, on success, copies the NORIX_TEST_PG_*
 * pairs it prints into the port, socket, user and password fields that every later call reuses.
 * criaBanco lends those four values to the environment only while the test database factory builds
 * a database.
 */
#include "ServidorPrivado.h"

#include "TestDatabase.h"

#include <QProcess>
#include <QRegularExpression>

namespace norix::test {

namespace {

// The order must match the nossos array in criaBanco, because both are walked by the same index.
const char* const kVariaveis[] = {"NORIX_TEST_PG_PORT", "NORIX_TEST_PG_SOCKET", "NORIX_TEST_PG_USER",
                                  "NORIX_TEST_PG_PASSWORD"};

// pg_ctl of the newest server installed, run as the server's owner when the test runs as root.
const char* const kReinicia =
    "bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1); "
    "as_pg() { if [ \"$(id -u)\" -eq 0 ]; then runuser -u postgres -- \"$@\"; else \"$@\"; fi; }; "
    "as_pg \"$bin/pg_ctl\" -D \"$1/data\" -l \"$1/server.log\" -w "
    "-o \"-p $2 -k $1 -c listen_addresses=127.0.0.1 -c max_connections=50 -c fsync=off\" start";

}  // namespace

ServidorPrivado::ServidorPrivado(QString pasta) : pasta_(std::move(pasta)) {}

ServidorPrivado::~ServidorPrivado() {
    para();
}

bool ServidorPrivado::executa(const QStringList& argumentos) {
    QProcess processo;
    processo.start(QStringLiteral("bash"), argumentos);
    // On a timeout or a non-zero exit the output is not parsed, so the fields keep their earlier
    // values.
    if (!processo.waitForFinished(120000) || processo.exitCode() != 0)
        return false;
    const QString saida = QString::fromLocal8Bit(processo.readAllStandardOutput());
    // Each value ends at the first whitespace. A name printed twice keeps its last value.
    static const QRegularExpression par(QStringLiteral("(NORIX_TEST_PG_[A-Z]+)=(\\S+)"));
    for (auto it = par.globalMatch(saida); it.hasNext();) {
        const auto m = it.next();
        const QString nome = m.captured(1);
        // Any captured name not ending in PORT, SOCKET or USER lands in senha_, which covers
        // NORIX_TEST_PG_PASSWORD.
        QString* destino = nome.endsWith(u"PORT")     ? &porta_
                           : nome.endsWith(u"SOCKET") ? &socket_
                           : nome.endsWith(u"USER")   ? &usuario_
                                                      : &senha_;
        *destino = m.captured(2);
    }
    return true;
}

bool ServidorPrivado::inicia() {
    // The script must succeed and also print a port, since para and reinicia rely on porta_.
    return executa({QStringLiteral(NORIX_PG_TEST_SERVER), QStringLiteral("start"), pasta_}) &&
           !porta_.isEmpty();
}

bool ServidorPrivado::para() {
    // If no port was ever captured, nothing is run and the call counts as success. The destructor
    // relies on this when the server never started.
    return porta_.isEmpty() ||
           executa({QStringLiteral(NORIX_PG_TEST_SERVER), QStringLiteral("stop"), pasta_});
}

bool ServidorPrivado::reinicia() {
    // With bash -c, "reinicia" becomes $0, the folder becomes $1 and the port becomes $2, which is
    // how kReinicia reads them.
    return executa(
        {QStringLiteral("-c"), QString::fromLatin1(kReinicia), QStringLiteral("reinicia"), pasta_, porta_});
}

// The test database factory reads the server from the environment: pointed here for the time
// of the creation only.
db::ConnectionSettings ServidorPrivado::criaBanco() {
    // The previous values are restored on both paths below, so later tests see their own server
    // again.
    QByteArray antes[4];
    for (int i = 0; i < 4; ++i)
        antes[i] = qgetenv(kVariaveis[i]);
    const QString nossos[] = {porta_, socket_, usuario_, senha_};
    for (int i = 0; i < 4; ++i)
        qputenv(kVariaveis[i], nossos[i].toLocal8Bit());
    db::ConnectionSettings settings;
    try {
        settings = TestDatabaseFactory::createDatabase(db::Backend::PostgreSQL);
    } catch (...) {
        for (int i = 0; i < 4; ++i)
            qputenv(kVariaveis[i], antes[i]);
        throw;
    }
    for (int i = 0; i < 4; ++i)
        qputenv(kVariaveis[i], antes[i]);
    return settings;
}

}  // namespace norix::test
