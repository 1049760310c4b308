/*
 * Builds, for each login test, a company and a freshly created database operator. SetUp creates
 * the user, opens that user's own session and publishes it under the kDataBase alias. It then
 * seeds the company, scale and parameter rows through the fixture's own connection, db(). The
 * helper methods add rights, lines, orders, processes, locations and printer ports through that
 * same seeding connection. TearDown detaches the alias before dropping the session.
 */
#include "LoginFixture.h"

#include "U_RotinasBanco.h"
#include "routines/SuiteRoutines.h"
#include "users/Users.h"

#include <QUuid>

namespace norix::test {

void LoginFixture::SetUp() {
    DatabaseTest::SetUp();
    // When the base setup has marked the test skipped, no user is created and nothing is seeded.
    if (IsSkipped())
        return;
    // Each run gets a fresh name, "op_" plus the first 10 characters of a new UUID without braces,
    // so repeated runs never reuse a user.
    const QString nome = QStringLiteral("op_") + QUuid::createUuid().toString(QUuid::Id128).left(10);
    suite::createUser(db(), nome, kSenha);
    // Kept in upper case, and the seeded rows that name the operator use this form; localProducao
    // is the exception and writes it in lower case.
    operador_ = nome.toUpper();

    // On SQLite the session reuses the fixture's settings with only the user changed. On
    // PostgreSQL it connects over TCP as the new role with its password, so that role's own grants
    // apply.
    db::ConnectionSettings conexao =
        isSqlite() ? settings()
                   : TestDatabaseFactory::postgresTcp(settings().database, nome.toLower(), kSenha);
    conexao.user = isSqlite() ? operador_ : nome.toLower();
    sessao_ = db::Database::connect(conexao);
    suite::setEmpresa(*sessao_, kEmpresa);
    // From here on, the code under test finds the operator's session under kDataBase. TearDown
    // must detach it before the session is destroyed.
    db::aliases::attach(db::kDataBase, sessao_.get());

    // Seeded through db(), the fixture's connection, not through the operator's session.
    execute(QStringLiteral(
                "INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (:e, 'Frigorífico')"),
            {{QStringLiteral("e"), kEmpresa}});
    execute(QStringLiteral("INSERT INTO NORIX.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES (:u, :e)"),
            {{QStringLiteral("u"), operador_}, {QStringLiteral("e"), kEmpresa}});
    // CONFIG_NORIX row 1 supplies the scale file path that the login loads into arquivo_balanca.
    execute(QStringLiteral(
        "INSERT INTO NORIX.CONFIG_NORIX (ID_CONFIG_NORIX, ARQUIVO_BALANCA) VALUES (1, '/tmp/peso.txt')"));
    // PRODUCAO_POR_LOCAL starts off (0) and producaoPorLocal switches it. localProducao refers to
    // this row as ID_PARAMETROS 1.
    execute(
        QStringLiteral(
            "INSERT INTO NORIX_PCP.PARAMETROS (ID_PARAMETROS, CODIGO_EMPRESA, PRODUCAO_POR_LOCAL, PRODUCAO)"
            " VALUES (1, :e, 0, 1)"),
        {{QStringLiteral("e"), kEmpresa}});
    // The station row is keyed by this terminal's name and stores port 'GENERIC'. That is the
    // value the printer box shows first and portaImpressoraGravada reads back while nothing else
    // is stored.
    execute(QStringLiteral(
                "INSERT INTO NORIX_PCP.PARAMETRO_BALANCA (ID_PARAMETRO_BALANCA, ESTACAO, CODIGO_EMPRESA,"
                " PORTA_IMPRESSORA_1) VALUES (:id, :estacao, :e, 'GENERIC')"),
            {{QStringLiteral("id"), kParametroBalanca},
             {QStringLiteral("estacao"), module::NomeTerminal()},
             {QStringLiteral("e"), kEmpresa}});
    // The terminal's scale, so that the station opens without a warning.
    execute(QStringLiteral("INSERT INTO NORIX_PCP.PARAMETRO_BALANCA_ITEM (ID_PARAMETRO_BALANCA_ITEM,"
                           " ID_PARAMETRO_BALANCA, DESCRICAO_BALANCA, PADRAO, COMUNICACAO, PORTA)"
                           " VALUES (:id, :id, 'BALANÇA 1', 1, 'S', 'COM9')"),
            {{QStringLiteral("id"), kParametroBalanca}});
    // Every label right is granted here; tests narrow the rights by calling direitos again.
    direitos(1, 1, 1, 1, 1);
}

void LoginFixture::TearDown() {
    // Detaching first means the alias never points at a destroyed session.
    db::aliases::detach(db::kDataBase);
    sessao_.reset();
    DatabaseTest::TearDown();
}

void LoginFixture::execute(const QString& sql, const QVariantMap& params) {
    db().execute(sql, params);
}

// Deletes the operator's FUNCIONARIO row before inserting, so repeated calls replace the rights
// instead of adding rows. Each argument is stored as given; the tests use 1 to grant and 0 to deny
// a line type.
void LoginFixture::direitos(int desossa, int miudos, int tendal, int embutidos, int industrializado) {
    execute(QStringLiteral("DELETE FROM NORIX_RH.FUNCIONARIO WHERE USERNAME = :u"),
            {{QStringLiteral("u"), operador_}});
    execute(QStringLiteral("INSERT INTO NORIX_RH.FUNCIONARIO (USERNAME, IMPRIMIR_ETIQUETA_DESOSSA,"
                           " IMPRIMIR_ETIQUETA_MIUDOS, IMPRIMIR_ETIQUETA_TENDAL, IMPRIMIR_ETIQUETA_EMBUTIDOS,"
                           " IMPRIMIR_ETIQ_INDUSTRIALIZADO) VALUES (:u, :d, :m, :t, :e, :i)"),
            {{QStringLiteral("u"), operador_},
             {QStringLiteral("d"), desossa},
             {QStringLiteral("m"), miudos},
             {QStringLiteral("t"), tendal},
             {QStringLiteral("e"), embutidos},
             {QStringLiteral("i"), industrializado}});
}

// Inserts line id for the company and, when atribuida, assigns it to the operator. Every line also
// gets an order numbered id*100 with a closing time and history 'A'. With ordemAtiva it gets a
// second order, id*100+1, with no closing time and history 'S'. For id 10 these are orders 1000
// and 1001, and the history rows reuse the same numbers.
void LoginFixture::linha(int id, const QString& descricao, const QString& tipo, bool ativa, bool ordemAtiva,
                         int etapas, int localizaPorEtiqueta, bool atribuida) {
    execute(QStringLiteral(
                "INSERT INTO NORIX_PCP.LINHA_PRODUCAO (ID_LINHA_PRODUCAO, CODIGO_EMPRESA, DESCRICAO, ATIVA,"
                " TIPO_PROCESSO, POSSUI_ETAPAS_PRODUCAO, LOCALIZA_OP_SAID_PROD_CODBARRA)"
                " VALUES (:id, :e, :d, :a, :t, :etapas, :localiza)"),
            {{QStringLiteral("id"), id},
             {QStringLiteral("e"), kEmpresa},
             {QStringLiteral("d"), descricao},
             {QStringLiteral("a"), ativa ? 1 : 0},
             {QStringLiteral("t"), tipo},
             {QStringLiteral("etapas"), etapas},
             {QStringLiteral("localiza"), localizaPorEtiqueta}});
    if (atribuida)
        execute(
            QStringLiteral(
                "INSERT INTO NORIX_PCP.USUARIO_LINHA_PRODUCAO (USUARIO, ID_LINHA_PRODUCAO) VALUES (:u, :id)"),
            {{QStringLiteral("u"), operador_}, {QStringLiteral("id"), id}});
    // An order closed long ago never counts; a running one only when asked for.
    execute(QStringLiteral("INSERT INTO NORIX_PCP.TABELA_PCP (ID_TABELA_PCP, ID_LINHA_PRODUCAO, SITUACAO,"
                           " DATA_ENCERRAMENTO) VALUES (:op, :id, 'A', :fim)"),
            {{QStringLiteral("op"), id * 100},
             {QStringLiteral("id"), id},
             {QStringLiteral("fim"), QDateTime(QDate(2020, 1, 1), QTime(8, 0))}});
    execute(QStringLiteral("INSERT INTO NORIX_PCP.HISTORICO_HORAS_TABELA_PCP (ID_HISTORICO_HORAS_TABELA_PCP,"
                           " ID_TABELA_PCP, SITUACAO) VALUES (:h, :op, 'A')"),
            {{QStringLiteral("h"), id * 100}, {QStringLiteral("op"), id * 100}});
    if (ordemAtiva) {
        execute(QStringLiteral("INSERT INTO NORIX_PCP.TABELA_PCP (ID_TABELA_PCP, ID_LINHA_PRODUCAO, SITUACAO)"
                               " VALUES (:op, :id, 'A')"),
                {{QStringLiteral("op"), id * 100 + 1}, {QStringLiteral("id"), id}});
        execute(
            QStringLiteral("INSERT INTO NORIX_PCP.HISTORICO_HORAS_TABELA_PCP (ID_HISTORICO_HORAS_TABELA_PCP,"
                           " ID_TABELA_PCP, SITUACAO) VALUES (:h, :op, 'S')"),
            {{QStringLiteral("h"), id * 100 + 1}, {QStringLiteral("op"), id * 100 + 1}});
    }
}

// Registers process idProcesso and links it to line idLinha. The link id is idProcesso*10, input
// weighing is 'M' and output weighing is saida. The tests rely on sequencia to put Corte (sequence
// 2) before Embalagem (sequence 3).
void LoginFixture::processo(int idLinha, int idProcesso, const QString& descricao, int sequencia,
                            const QString& saida) {
    execute(
        QStringLiteral("INSERT INTO NORIX_PCP.PROCESSO (ID_PROCESSO, DESCRICAO_PROCESSO) VALUES (:p, :d)"),
        {{QStringLiteral("p"), idProcesso}, {QStringLiteral("d"), descricao}});
    execute(QStringLiteral("INSERT INTO NORIX_PCP.LINHA_PRODUCAO_PROCESSO (ID_LINHA_PRODUCAO_PROCESSO,"
                           " ID_LINHA_PRODUCAO, ID_PROCESSO, SEQUENCIA, PESAGEM_ENTRADA, PESAGEM_SAIDA)"
                           " VALUES (:lp, :l, :p, :s, 'M', :saida)"),
            {{QStringLiteral("lp"), idProcesso * 10},
             {QStringLiteral("l"), idLinha},
             {QStringLiteral("p"), idProcesso},
             {QStringLiteral("s"), sequencia},
             {QStringLiteral("saida"), saida}});
}

// There is no WHERE clause, so every PARAMETROS row changes; here that is the single row seeded in
// SetUp.
void LoginFixture::producaoPorLocal(bool ligada) {
    execute(QStringLiteral("UPDATE NORIX_PCP.PARAMETROS SET PRODUCAO_POR_LOCAL = :p"),
            {{QStringLiteral("p"), ligada ? 1 : 0}});
}

// Links the location to PARAMETROS row 1 and to the operator, whose name is written in lower case
// here.
void LoginFixture::localProducao(int id, const QString& descricao) {
    execute(QStringLiteral(
                "INSERT INTO NORIX_PCP.LOCAL_PRODUCAO (ID_LOCAL_PRODUCAO, DESCRICAO) VALUES (:id, :d)"),
            {{QStringLiteral("id"), id}, {QStringLiteral("d"), descricao}});
    execute(QStringLiteral(
                "INSERT INTO NORIX_PCP.LOCAL_PRODUCAO_USUARIO (ID_PARAMETROS, ID_LOCAL_PRODUCAO, USUARIO)"
                " VALUES (1, :id, :u)"),
            {{QStringLiteral("id"), id}, {QStringLiteral("u"), operador_.toLower()}});
}

// Overwrites the port of every station row; only kParametroBalanca is seeded. Callers may pass a
// null QVariant, as the empty-port test does.
void LoginFixture::portaImpressora(const QVariant& porta) {
    execute(QStringLiteral("UPDATE NORIX_PCP.PARAMETRO_BALANCA SET PORTA_IMPRESSORA_1 = :p"),
            {{QStringLiteral("p"), porta}});
}

// Reads the stored port straight from the table through the fixture's connection, so tests see
// what the login wrote rather than what its box shows.
QVariant LoginFixture::portaImpressoraGravada() {
    return db().scalar(QStringLiteral("SELECT PORTA_IMPRESSORA_1 FROM NORIX_PCP.PARAMETRO_BALANCA WHERE"
                                      " ID_PARAMETRO_BALANCA = :id"),
                       {{QStringLiteral("id"), kParametroBalanca}});
}

}  // namespace norix::test
