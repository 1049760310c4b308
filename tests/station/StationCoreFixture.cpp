/*
 * Shared database fixture for the station tests: it seeds a company, two movement types,
 * parameters, three production lines, two products, per-origin lots and the session user's rights,
 * then builds the login, its context, the station state, the parameters and the production orders
 * on one owner QObject. Helpers insert orders, order items, boxes and scale items, and read
 * scalars and counts. SetUp must run before any helper, because ordem reads hoje_, etiqueta reads
 * agora_, and naLinha reopens login_. TearDown releases these objects in the reverse order of
 * their creation before the database test's own teardown.
 */
#include "StationCoreFixture.h"

namespace norix::test {

void StationCoreFixture::execute(const QString& sql, const QVariantMap& params) {
    db().execute(sql, params);
}

QVariant StationCoreFixture::valor(const QString& sql, const QVariantMap& params) {
    return db().scalar(sql, params);
}

// Only boxes whose NOME_TERMINAL equals `terminal` are counted, so boxes seeded without a terminal
// name never add to the result.
int StationCoreFixture::caixasRegistradas(const QString& terminal) {
    return valor(QStringLiteral("SELECT COUNT(*) FROM NORIX_PCP.LOTE_ENTRADA WHERE NOME_TERMINAL = :t"),
                 {{QStringLiteral("t"), terminal}})
        .toInt();
}

void StationCoreFixture::SetUp() {
    DatabaseTest::SetUp();
    if (IsSkipped())
        return;
    // Dates are taken from the database server's clock rather than the local one, so dates the
    // tests write and the dates the server compares them with share one time base; hoje_ is
    // midnight of that server day.
    agora_ = db().serverTime();
    hoje_ = QDateTime(agora_.date(), QTime(0, 0));
    const char* seed[] = {
        "INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Frigorífico')",
        "INSERT INTO NORIX_MAT.TIPO_MOVIMENTACAO (CODIGO_TIPO_MOVIMENTACAO, DESCRICAO, CODIGO_ESPECIE) "
        "VALUES (101, 'PRODUÇÃO', 'PRD')",
        "INSERT INTO NORIX_MAT.TIPO_MOVIMENTACAO (CODIGO_TIPO_MOVIMENTACAO, DESCRICAO, CODIGO_ESPECIE) "
        "VALUES (102, 'REPROCESSO', 'REP')",
        "INSERT INTO NORIX_PCP.PARAMETROS (ID_PARAMETROS, CODIGO_EMPRESA, PRODUCAO, REPROCESSAMENTO, "
        "UTILIZA_CONTROLE_PRODUCAO) VALUES (1, 1, 101, 102, 0)",
        "INSERT INTO NORIX_PCP.LINHA_PRODUCAO (ID_LINHA_PRODUCAO, CODIGO_EMPRESA, DESCRICAO, ATIVA, "
        "TIPO_PROCESSO, PERMITE_SELECIONAR_OP, POSSUI_ETAPAS_PRODUCAO) VALUES (1, 1, 'DESOSSA', 1, 'D', 1, "
        "0)",
        "INSERT INTO NORIX_PCP.LINHA_PRODUCAO (ID_LINHA_PRODUCAO, CODIGO_EMPRESA, DESCRICAO, ATIVA, "
        "TIPO_PROCESSO, PERMITE_SELECIONAR_OP, POSSUI_ETAPAS_PRODUCAO) VALUES (2, 1, 'INDUSTRIALIZADOS', 1, "
        "'I', 0, 0)",
        "INSERT INTO NORIX_PCP.LINHA_PRODUCAO (ID_LINHA_PRODUCAO, CODIGO_EMPRESA, DESCRICAO, ATIVA, "
        "TIPO_PROCESSO, PERMITE_SELECIONAR_OP, POSSUI_ETAPAS_PRODUCAO) VALUES (3, 1, 'MIÚDOS', 1, 'M', 1, 0)",
        "INSERT INTO NORIX_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, TIPO_UNIDADE_MEDIDA) "
        "VALUES (1, 10101, 'PERNIL', 'P')",
        "INSERT INTO NORIX_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, TIPO_UNIDADE_MEDIDA) "
        "VALUES (2, 10102, 'LINGUIÇA', 'U')",
        "INSERT INTO NORIX_VEN.PRODUTO_EAN (SEQUENCIAL_PRODUTO, CODIGO_EMPRESA, CODIGO_EAN, PADRAO) "
        "VALUES (1, 1, '7891234567895', '13')",
    };
    // The seed rows are inserted in the order listed, each through execute with no parameters.
    for (const char* sql : seed)
        execute(QString::fromUtf8(sql));
    // A production lot per origin for production and for reprints, all of this session's user:
    // product entry finds the station's default lot (an order item's lot is its origin's one).
    for (int i = 0; i < kOrigensLote.size(); ++i)
        for (const QString& operacao : {QStringLiteral("PR"), QStringLiteral("RE")}) {
            // Each origin gets two lots, one for production and one for reprints; with origin
            // index 1 they are lot 910 (PR) and lot 911 (RE), and NUMERO_LOTE repeats that id.
            const int id = loteFixture(kOrigensLote.at(i), operacao);
            execute(
                QStringLiteral("INSERT INTO NORIX_PCP.PARAMETRO_LOTE (ID_PARAMETRO_LOTE, CODIGO_EMPRESA, "
                               "NUMERO_LOTE, DESCRICAO, OPERACAO, ORIGEM) VALUES (:id, 1, :id, :d, :op, :o)"),
                {{QStringLiteral("id"), id},
                 {QStringLiteral("d"), QStringLiteral("LOTE %1 %2").arg(kOrigensLote.at(i), operacao)},
                 {QStringLiteral("op"), operacao},
                 {QStringLiteral("o"), QString(kOrigensLote.at(i))}});
            // Each lot is linked to the session user, so the lots are visible to the login this
            // fixture opens.
            execute(
                QStringLiteral("INSERT INTO NORIX_PCP.PARAMETRO_LOTE_USUARIO (ID_PARAMETRO_LOTE, USUARIO) "
                               "VALUES (:id, :u)"),
                {{QStringLiteral("id"), id}, {QStringLiteral("u"), db().currentUser()}});
        }

    // The session's user works for the company and may label every kind of line.
    execute(QStringLiteral("INSERT INTO NORIX.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES (:u, 1)"),
            {{QStringLiteral("u"), db().currentUser()}});
    // All five labelling flags are set to 1, so the user is allowed to label on every kind of
    // line.
    execute(QStringLiteral("INSERT INTO NORIX_RH.FUNCIONARIO (USERNAME, IMPRIMIR_ETIQUETA_DESOSSA, "
                           "IMPRIMIR_ETIQUETA_MIUDOS, IMPRIMIR_ETIQUETA_TENDAL, IMPRIMIR_ETIQUETA_EMBUTIDOS, "
                           "IMPRIMIR_ETIQ_INDUSTRIALIZADO) VALUES (:u, 1, 1, 1, 1, 1)"),
            {{QStringLiteral("u"), db().currentUser()}});

    // The login's own datasets and statements, wired as the login wires them.
    dono_ = std::make_unique<QObject>();
    // The fixture keeps its own handles on the login's datasets so tests can inspect them; the
    // login still owns them, and dono_ is their parent.
    login_ = std::make_unique<login::DadosLogin>(dono_.get());
    Q_Direitos_ = login_->Q_Direitos;
    linhas_ = login_->Q_Linha;
    processos_ = login_->Q_Processo;
    direitos_ = login_->Q_DireitosUsuarioEstorno;
    login_->abre(1, db().currentUser());  // the lines are assigned to the user below
    contexto_ = login_->contexto(kTerminal);
    estado_.nomeTerminal = kTerminal;
    estado_.Operacao = QStringLiteral("PR");
    // OrdensProducao is given references to *contexto_, estado_ and *parametros_, so all three
    // must outlive it; TearDown therefore resets ordens_ first.
    parametros_ = std::make_unique<station::ParametrosEstacao>(dono_.get());
    ordens_ = std::make_unique<station::OrdensProducao>(*contexto_, estado_, *parametros_, dono_.get());
    // This second open happens after the user is assigned the lines, and it also copies the line's
    // process type into v_origem.
    naLinha(kDesossa);
}

// The order reverses creation: orders drop their references before the context and parameters go,
// and the login goes before its owner.
void StationCoreFixture::TearDown() {
    ordens_.reset();
    parametros_.reset();
    contexto_.reset();
    login_.reset();
    dono_.reset();
    DatabaseTest::TearDown();
}

// The NOT EXISTS guard makes repeated calls harmless: a second call, or one after a test added
// lines, inserts only the pairs that are missing.
void StationCoreFixture::naLinha(int idLinha) {
    // The user is assigned every line of the plant (a test may have added some).
    execute(QStringLiteral("INSERT INTO NORIX_PCP.USUARIO_LINHA_PRODUCAO (USUARIO, ID_LINHA_PRODUCAO) "
                           "SELECT :u, L.ID_LINHA_PRODUCAO FROM NORIX_PCP.LINHA_PRODUCAO L "
                           "WHERE NOT EXISTS (SELECT 1 FROM NORIX_PCP.USUARIO_LINHA_PRODUCAO U "
                           "WHERE U.USUARIO = :u AND U.ID_LINHA_PRODUCAO = L.ID_LINHA_PRODUCAO)"),
            {{QStringLiteral("u"), db().currentUser()}});
    // As the login opens: the rights first (the kinds of line listed), then the lines.
    ASSERT_TRUE(login_->abre(1, db().currentUser()));
    // ASSERT_TRUE returns from this void helper on failure, so v_origem is then left as it was.
    ASSERT_TRUE(login_->naLinha(idLinha)) << "line " << idLinha << " is not in the login's list";
    // The guard skips the copy when no context exists.
    if (contexto_)
        contexto_->v_origem = contexto_->tipoProcesso();
}

// A null diasAtras leaves DATA_PROGRAMACAO NULL; otherwise the date counts back from midnight of
// the server day, so 2 gives midnight two days earlier.
void StationCoreFixture::ordem(int id, int linha, int prioridade, const QVariant& diasAtras,
                               const QString& situacao) {
    execute(QStringLiteral(
                "INSERT INTO NORIX_PCP.TABELA_PCP (ID_TABELA_PCP, ID_LINHA_PRODUCAO, DESCRICAO, SITUACAO, "
                "OPERACAO, PRIORIDADE, DATA_PROGRAMACAO) VALUES (:id, :linha, :descricao, :situacao, 'P', "
                ":prioridade, :data)"),
            {{QStringLiteral("id"), id},
             {QStringLiteral("linha"), linha},
             {QStringLiteral("descricao"), QStringLiteral("OP %1").arg(id)},
             {QStringLiteral("situacao"), situacao},
             {QStringLiteral("prioridade"), prioridade},
             {QStringLiteral("data"),
              diasAtras.isNull() ? QVariant() : QVariant(hoje_.addDays(-diasAtras.toInt()))}});
    // Every order gets one history row that reuses the order's id as its own id, with situation
    // 'A' starting at hoje_.
    execute(QStringLiteral("INSERT INTO NORIX_PCP.HISTORICO_HORAS_TABELA_PCP (ID_HISTORICO_HORAS_TABELA_PCP, "
                           "ID_TABELA_PCP, SITUACAO, DATA_INICIO) VALUES (:id, :id, 'A', :inicio)"),
            {{QStringLiteral("id"), id}, {QStringLiteral("inicio"), hoje_}});
}

// The id is 900 plus ten times the origin's position, plus 1 for "RE"; an origin missing from
// kOrigensLote has index -1 and yields 890 or 891.
int StationCoreFixture::loteFixture(QChar origem, const QString& operacao) {
    return 900 + 10 * int(kOrigensLote.indexOf(origem)) + (operacao == u"RE" ? 1 : 0);
}

void StationCoreFixture::item(int id, int ordem, int sequencialProduto, int prioridade, double quantidade,
                              const QString& situacao) {
    // The order's line decides the origin, and so which lot the item points to; this requires the
    // order to exist already, as created by ordem.
    const QString tipoLinha =
        valor(QStringLiteral(
                  "SELECT L.TIPO_PROCESSO FROM NORIX_PCP.TABELA_PCP T JOIN NORIX_PCP.LINHA_PRODUCAO L "
                  "ON L.ID_LINHA_PRODUCAO = T.ID_LINHA_PRODUCAO WHERE T.ID_TABELA_PCP = :ordem"),
              {{QStringLiteral("ordem"), ordem}})
            .toString();
    // An empty origin stores a NULL lot; otherwise the item gets the production ("PR") lot of the
    // origin's first character.
    const QString origem = station::OrigemDoTipo(tipoLinha).origem;
    execute(QStringLiteral(
                "INSERT INTO NORIX_PCP.ITEM_TABELA_PCP (ID_ITEM_TABELA_PCP, ID_TABELA_PCP, "
                "SEQUENCIAL_PRODUTO, SITUACAO, PRIORIDADE_PRODUCAO, QUANTIDADE_PRODUZIR, ID_PARAMETRO_LOTE) "
                "VALUES (:id, :ordem, :seq, :situacao, :prioridade, :quantidade, :lote)"),
            {{QStringLiteral("lote"),
              origem.isEmpty() ? QVariant() : QVariant(loteFixture(origem.at(0), u"PR"_qs))},
             {QStringLiteral("id"), id},
             {QStringLiteral("ordem"), ordem},
             {QStringLiteral("seq"), sequencialProduto},
             {QStringLiteral("situacao"), situacao},
             {QStringLiteral("prioridade"), prioridade},
             {QStringLiteral("quantidade"), quantidade}});
}

// Each call registers one produced box (PRODUCAO = 1) for the given order item.
void StationCoreFixture::etiqueta(int id, int ordem, int item, int sequencialProduto, double peso,
                                  const QString& terminal) {
    // NUMERO_CAIXA is the id zero-padded to nine digits, so id 42 gives "000000042"; DATA_ETIQUETA
    // is agora_ plus id seconds, so the boxes sort by time in id order.
    execute(QStringLiteral(
                "INSERT INTO NORIX_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, ID_TABELA_PCP, "
                "ID_ITEM_TABELA_PCP, SEQUENCIAL_PRODUTO, PESO, PRODUCAO, NOME_TERMINAL, DATA_ETIQUETA) "
                "VALUES (:id, :numero, :ordem, :item, :seq, :peso, 1, :terminal, :data)"),
            {{QStringLiteral("id"), id},
             {QStringLiteral("numero"), QStringLiteral("%1").arg(id, 9, 10, QLatin1Char('0'))},
             {QStringLiteral("ordem"), ordem},
             {QStringLiteral("item"), item},
             {QStringLiteral("seq"), sequencialProduto},
             {QStringLiteral("peso"), peso},
             {QStringLiteral("terminal"), terminal},
             {QStringLiteral("data"), agora_.addSecs(id)}});
}

// The scale header reuses the company code as its own id and is created, along with a missing
// company, only on the first call for that company; later calls only add items.
void StationCoreFixture::balanca(int idItem, int empresa, const QString& descricao, const QString& porta,
                                 const QString& ip, int ipPorta, int padrao) {
    if (valor(QStringLiteral(
                  "SELECT COUNT(*) FROM NORIX_PCP.PARAMETRO_BALANCA WHERE ID_PARAMETRO_BALANCA = :e"),
              {{QStringLiteral("e"), empresa}})
            .toInt() == 0) {
        if (valor(QStringLiteral("SELECT COUNT(*) FROM NORIX_FIS.EMPRESA WHERE CODIGO_EMPRESA = :e"),
                  {{QStringLiteral("e"), empresa}})
                .toInt() == 0)
            execute(QStringLiteral(
                        "INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (:e, 'Filial')"),
                    {{QStringLiteral("e"), empresa}});
        execute(QStringLiteral(
                    "INSERT INTO NORIX_PCP.PARAMETRO_BALANCA (ID_PARAMETRO_BALANCA, ESTACAO, CODIGO_EMPRESA, "
                    "TERMINAL_SEM_PORTA_SERIAL) VALUES (:e, :t, :e, 0)"),
                {{QStringLiteral("e"), empresa}, {QStringLiteral("t"), kTerminal}});
    }
    execute(
        QStringLiteral("INSERT INTO NORIX_PCP.PARAMETRO_BALANCA_ITEM (ID_PARAMETRO_BALANCA_ITEM, "
                       "ID_PARAMETRO_BALANCA, DESCRICAO_BALANCA, PADRAO, COMUNICACAO, PORTA, IP, IP_PORTA) "
                       "VALUES (:id, :e, :d, :padrao, :c, :porta, :ip, :ipporta)"),
        {{QStringLiteral("id"), idItem},
         {QStringLiteral("e"), empresa},
         {QStringLiteral("d"), descricao},
         {QStringLiteral("padrao"), padrao},
         {QStringLiteral("c"), porta.isEmpty() ? QStringLiteral("I") : QStringLiteral("S")},
         {QStringLiteral("porta"), porta.isEmpty() ? QVariant() : QVariant(porta)},
         {QStringLiteral("ip"), ip.isEmpty() ? QVariant() : QVariant(ip)},
         {QStringLiteral("ipporta"), ipPorta ? QVariant(ipPorta) : QVariant()}});
}

// Returns the NUMERO values filed under key 9 in ascending order; with no rows the list is empty.
QList<qint64> StationCoreFixture::candidatos() {
    db::Query q(db());
    q.setSql(QStringLiteral("SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 9 ORDER BY NUMERO"));
    q.open();
    QList<qint64> ids;
    for (int i = 0; i < q.recordCount(); ++i)
        ids.append(q.value(i, 0).toLongLong());
    return ids;
}

}  // namespace norix::test
