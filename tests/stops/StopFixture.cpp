/*
 * Seeds, for every test, a plant with stop control and a terminal name given through a settings
 * file, then creates the stop controller. The helpers write production labels, read back the
 * single stop row, seed a stop left open by an earlier session, and script the answer to the next
 * stop screen. TearDown destroys the controller before the terminal setting and the database are
 * restored.
 */
#include "StopFixture.h"

#include "GradeBlocos.h"
#include "TestSupport.h"
#include "database/Query.h"
#include "routines/SuiteRoutines.h"

#include <QPushButton>
#include <QSettings>
#include <tuple>
#include <utility>

namespace norix::test {

const QString StopFixture::kTerminal = QStringLiteral("BALANCA01");

namespace {

// Builds an INSERT from the map's keys, with one named parameter per column: {A: 1, B: 2} gives
// "INSERT INTO T (A,B) VALUES (:A,:B)". QVariantMap keeps its keys sorted, so both key lists come
// out in the same order, and the map itself supplies the values.
void insere(db::Database& database, const QString& tabela, const QVariantMap& linha) {
    QStringList parametros;
    for (const QString& coluna : linha.keys())
        parametros.append(u':' + coluna);
    database.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(tabela, linha.keys().join(u','), parametros.join(u',')),
                     linha);
}

}  // namespace

void StopFixture::SetUp() {
    DatabaseTest::SetUp();
    // A skipped backend seeds nothing.
    if (IsSkipped())
        return;
    // The database fixture forgot what the scripted seam announced: the offscreen platform says so
    // whenever a window with size limits is shown.
    expectMessage(QStringLiteral("This plugin does not support propagateSizeHints()"));
    const QString ini = temporaryFolder() + QStringLiteral("/terminal.ini");
    // Kept so that TearDown can restore the variable.
    settingsBefore_ = qgetenv("NORIX_TERMINAL_SETTINGS");
    // The name is stored in lower case, while the tests expect the stop's ESTACAO_TRABALHO to be
    // the upper-case kTerminal.
    QSettings(ini, QSettings::IniFormat).setValue(QStringLiteral("terminal/name"), kTerminal.toLower());
    qputenv("NORIX_TERMINAL_SETTINGS", ini.toUtf8());

    auto& d = db();
    suite::setEmpresa(d, 1);
    insere(d, QStringLiteral("NORIX_FIS.EMPRESA"), {{"CODIGO_EMPRESA", 1}, {"RAZAO_SOCIAL", "FRIGORÍFICO"}});
    insere(d, QStringLiteral("NORIX_PCP.PARAMETROS"),
           {{"ID_PARAMETROS", 1},
            {"CODIGO_EMPRESA", 1},
            {"UTILIZA_CONTROLE_PARADAS", 1},
            {"TEMPO_OCIOSO_CTRL_PARADAS", 10}});
    insere(d, QStringLiteral("NORIX_PCP.PARAMETRO_BALANCA"),
           {{"ID_PARAMETRO_BALANCA", 1},
            {"ESTACAO", kTerminal},
            {"CODIGO_EMPRESA", 1},
            {"NOME_ALIAS", "BALANÇA 1"}});
    for (const auto& [linha, descricao] : {std::pair{kLinha, "DESOSSA"}, std::pair{kOutraLinha, "MIÚDOS"}})
        insere(d, QStringLiteral("NORIX_PCP.LINHA_PRODUCAO"),
               {{"ID_LINHA_PRODUCAO", linha},
                {"CODIGO_EMPRESA", 1},
                {"DESCRICAO", QString::fromUtf8(descricao)}});
    const QDateTime ontem = servidor().addDays(-1);
    // All three orders have situation "A"; the closed one differs only by an end date of
    // yesterday.
    for (const auto& [ordem, linha, encerrada] :
         {std::tuple{kOrdem, kLinha, false}, std::tuple{kOrdemEncerrada, kLinha, true},
          std::tuple{kOrdemOutraLinha, kOutraLinha, false}})
        insere(d, QStringLiteral("NORIX_PCP.TABELA_PCP"),
               {{"ID_TABELA_PCP", ordem},
                {"ID_LINHA_PRODUCAO", linha},
                {"SITUACAO", "A"},
                {"DATA_ENCERRAMENTO", encerrada ? QVariant(ontem) : QVariant()}});
    insere(d, QStringLiteral("NORIX_PCP.CATEGORIA_PARADA"),
           {{"ID_CATEGORIA_PARADA", kCategoriaManutencao}, {"DESCRICAO", QStringLiteral("MANUTENÇÃO")}});
    insere(d, QStringLiteral("NORIX_PCP.CATEGORIA_PARADA"),
           {{"ID_CATEGORIA_PARADA", kCategoriaLimpeza}, {"DESCRICAO", "LIMPEZA"}});
    // The ids are cast to int so all three tuples have the same type in the initializer list.
    // Motive 22 has no constant and is only listed.
    for (const auto& [motivo, categoria, descricao] :
         {std::tuple{22, kCategoriaManutencao, "TROCA DE FACA"},
          std::tuple{int(kMotivoBalanca), kCategoriaManutencao, "AJUSTE DA BALANÇA"},
          std::tuple{int(kMotivoLimpeza), kCategoriaLimpeza, "LIMPEZA DA LINHA"}})
        insere(d, QStringLiteral("NORIX_PCP.CATEGORIA_PARADA_MOTIVO"),
               {{"ID_CATEGORIA_PARADA_MOTIVO", motivo},
                {"ID_CATEGORIA_PARADA", categoria},
                {"DESCRICAO", QString::fromUtf8(descricao)}});

    // Created last, after the data it reads is in place.
    controle_ = std::make_unique<stops::TF_ControleParadaProducao>();
}

void StopFixture::TearDown() {
    // The controller goes before the database fixture tears down.
    controle_.reset();
    qputenv("NORIX_TERMINAL_SETTINGS", settingsBefore_);
    DatabaseTest::TearDown();
}

// caixa_ makes every label unique and later than the one before: the third call writes id 3, box
// "100003" and a label time of 08:00:03 on dia.
void StopFixture::produz(qint64 ordem, const QDate& dia, const QString& terminal) {
    ++caixa_;
    insere(db(), QStringLiteral("NORIX_PCP.LOTE_ENTRADA"),
           {{"ID_LOTE_ENTRADA", caixa_},
            {"NUMERO_CAIXA", QString::number(100000 + caixa_)},
            {"DATA_PRODUCAO", dia.startOfDay()},
            {"ID_TABELA_PCP", ordem},
            {"NOME_TERMINAL", terminal},
            {"DATA_ETIQUETA", QDateTime(dia, QTime(8, 0)).addSecs(caixa_)}});
}

// Fails the test unless exactly one stop row exists. Column names are upper-cased so lookups such
// as "DATA_HORA_FINAL" work whatever case the backend reports.
QVariantMap StopFixture::parada() {
    db::Query q(db());
    q.setSql(QStringLiteral("SELECT * FROM NORIX_PCP.CONTROLE_PARADA_PRODUCAO"));
    q.open();
    EXPECT_EQ(q.recordCount(), 1);
    QVariantMap linha;
    for (const QString& campo : q.fieldNames())
        linha.insert(campo.toUpper(), q.fieldByName(campo));
    return linha;
}

qint64 StopFixture::paradaAbertaDe(const QString& operador, const QDateTime& inicio) {
    // The id is drawn from the sequence, so the controller's later ids do not collide with it. The
    // row gets no end time, so it is open.
    const qint64 id = db().nextSequenceValue(QStringLiteral("NORIX_PCP.SQ_CONTROLE_PARADA_PRODUCAO"));
    insere(db(), QStringLiteral("NORIX_PCP.CONTROLE_PARADA_PRODUCAO"),
           {{"ID_CONTROLE_PARADA_PRODUCAO", id},
            {"ID_LINHA_PRODUCAO", kLinha},
            {"ID_TABELA_PCP", kOrdem},
            {"ESTACAO_TRABALHO", kTerminal},
            {"DATA_HORA_INICIO", inicio},
            {"OPERADOR", operador},
            {"ORIGEM_PARADA", 1}});
    return id;
}

// Queues an expectation for the next stop dialog. When it is shown, acao runs and the dialog's
// result is returned as its answer.
void StopFixture::naTela(std::function<void(stops::TF_ControleParadaProducao&)> acao) {
    seam_.expectDialog<stops::TF_ControleParadaProducao>(
        [acao = std::move(acao)](stops::TF_ControleParadaProducao& tela) {
            acao(tela);
            return tela.result();
        });
}

// The motive tile is clicked after its category, because the motive grid shows only the chosen
// category's motives.
void StopFixture::escolheEVolta(stops::TF_ControleParadaProducao& tela, qint64 categoria, qint64 motivo) {
    tela.DBCtrlGrid1->bloco(categoria)->click();
    tela.DBCtrlGrid2->bloco(motivo)->click();
    tela.btnVoltar->click();
}

}  // namespace norix::test
