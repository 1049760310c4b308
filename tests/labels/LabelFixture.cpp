/*
 * Prepares the database and terminal that every label test works on. SetUp first runs the base
 * database setup, then gives the test a temporary folder and points NORIX_TERMINAL_SETTINGS at an
 * ini file inside it. It then writes the printer status timeout there and seeds company 1 with
 * products 101 to 103. The other helpers insert layouts, their records and fields, and per-test
 * settings. CaixaDaPlanta builds a box whose ids match those rows and the plant rows a test adds.
 */
#include "LabelFixture.h"

#include "TestSupport.h"
#include "printing/PrinterSettings.h"
#include "routines/SuiteRoutines.h"

#include <QSettings>

namespace norix::test {

void LabelFixture::SetUp() {
    DatabaseTest::SetUp();
    // folder has to be set before setting() is first called, because setting() writes to a path
    // built from it.
    folder = temporaryFolder();
    // Points the environment variable at the same terminal.ini that setting() writes, so settings
    // a test writes go to its own file.
    qputenv("NORIX_TERMINAL_SETTINGS", (folder + QStringLiteral("/terminal.ini")).toLocal8Bit());
    // Every test starts with a status timeout of 2000; FaultSuite writes shorter values over it.
    setting(printing::kTcpStatusTimeout, 2000);
    // Seeds the fixture's own database; empresaEProdutos is static so other tests can also seed a
    // private database with it.
    empresaEProdutos(db());
}

void LabelFixture::empresaEProdutos(db::Database& em) {
    em.execute(
        QStringLiteral("INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Frigo')"));
    // The company row is inserted before it is made the session's company.
    suite::setEmpresa(em, 1);
    // CODIGO_PRODUTO and SEQUENCIAL_PRODUTO are both bound from :c, so product 101 has code 101,
    // which is what CaixaDaPlanta sets for both.
    for (const auto& [codigo, descricao] : {std::pair{101, "Picanha"}, {102, "Alcatra"}, {103, "Maminha"}})
        em.execute(
            QStringLiteral("INSERT INTO NORIX_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO) "
                           "VALUES (:c, :c, :d)"),
            {{QStringLiteral("c"), codigo}, {QStringLiteral("d"), QString::fromUtf8(descricao)}});
}

void LabelFixture::setting(const QString& key, const QVariant& value) {
    // Each call opens the file anew; the temporary QSettings writes the value out when it is
    // destroyed at the end of the statement.
    QSettings(folder + QStringLiteral("/terminal.ini"), QSettings::IniFormat).setValue(key, value);
}

void LabelFixture::layout(int id, const QString& sql, const QString& t203, const QString& t300,
                          const QString& t600, int novo, int ativo) {
    layoutEm(db(), id, sql, t203, t300, t600, novo, ativo);
}

void LabelFixture::layoutEm(db::Database& em, int id, const QString& sql, const QString& t203,
                            const QString& t300, const QString& t600, int novo, int ativo) {
    // Every layout is described as 'Caixa'; a template left empty is stored as an empty string,
    // which the label job reports as an empty template.
    em.execute(
        QStringLiteral("INSERT INTO NORIX_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, SQL, ATIVO, NOVO_LAYOUT, "
                       "LAYOUT_ETIQUETA, LAYOUT_ETIQUETA_300DPI, LAYOUT_ETIQUETA_600DPI) "
                       "VALUES (:id, 'Caixa', :sql, :ativo, :novo, :a, :b, :c)"),
        {{QStringLiteral("id"), id},
         {QStringLiteral("sql"), sql},
         {QStringLiteral("ativo"), ativo},
         {QStringLiteral("novo"), novo},
         {QStringLiteral("a"), t203},
         {QStringLiteral("b"), t300},
         {QStringLiteral("c"), t600}});
}

void LabelFixture::registro(int layout, int id, int ordem, bool fixo) {
    db().execute(
        QStringLiteral("INSERT INTO NORIX_VEN.LAYOUT_EXP_REGISTRO (ID_LAYOUT_EXP_REGISTRO, ID_LAYOUT_EXP, "
                       "ORDEM, FIXO) VALUES (:id, :l, :o, :f)"),
        {{QStringLiteral("id"), id},
         {QStringLiteral("l"), layout},
         {QStringLiteral("o"), ordem},
         {QStringLiteral("f"), fixo ? 1 : 0}});
}

void LabelFixture::campo(int registro, int ordem, const QString& tipo, const QString& conteudo, int tamanho,
                         const QString& formato, bool apara) {
    // The field id is registro * 100 + ordem, e.g. record 3, order 2 gives 302; it is unique only
    // while ordem stays below 100.
    db().execute(
        QStringLiteral("INSERT INTO NORIX_VEN.LAYOUT_EXP_CAMPO (ID_LAYOUT_EXP_CAMPO, ID_LAYOUT_EXP_REGISTRO, "
                       "ORDEM, TIPO, CONTEUDO, FORMATO, TAMANHO, ELIMINA_ESPACO_VAZIO) "
                       "VALUES (:id, :r, :o, :t, :c, :f, :n, :a)"),
        {{QStringLiteral("id"), registro * 100 + ordem},
         {QStringLiteral("r"), registro},
         {QStringLiteral("o"), ordem},
         {QStringLiteral("t"), tipo},
         {QStringLiteral("c"), conteudo},
         {QStringLiteral("f"), formato},
         {QStringLiteral("n"), tamanho},
         {QStringLiteral("a"), apara ? 1 : 0}});
}

// The ids refer to rows that empresaEProdutos and LabelJob::planta insert. The production, printed
// and validity dates are taken from the clock, with validity 30 days later. The label count is
// left to the caller.
labels::TEtiqueta CaixaDaPlanta(const QString& impressora) {
    labels::TEtiqueta e;
    e.geraLoteEntrada = true;
    e.validaTesteira = true;
    e.imprimeTesteira = true;
    e.OrdemProducaoGenerica = true;
    e.idLayoutImpressao = 30;
    e.portaImpressora = impressora;
    e.idLinhaProducao = 1;
    e.idTabelaPcp = 500;
    e.idItemTabelaPcp = 600;
    e.numeroLote = 42;
    e.idParametroLote = 1;
    e.codigoProduto = QStringLiteral("101");
    e.sequencialProduto = 101;
    e.unidadeMedidaProduto = QStringLiteral("K");
    e.qtdPC = 10;
    e.pesoLiquido = 12.5;
    e.origemProcessoLinha = QStringLiteral("P");
    e.operacaoProcessoTela = QStringLiteral("PR");
    e.nomeTerminal = QStringLiteral("BALANCA-01");
    e.dataProducao = QDateTime::currentDateTime();
    e.dataImpressa = e.dataProducao;
    e.dataValidade = e.dataProducao.addDays(30);
    return e;
}

}  // namespace norix::test
