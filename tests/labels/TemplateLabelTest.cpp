// Template labels on both backends, sent to a loopback TCP printer.
#include <gtest/gtest.h>

#include "LabelFixture.h"
#include "TestSupport.h"
#include "U_EtiquetaZPL.h"
#include "database/Query.h"
#include "routines/SuiteRoutines.h"

namespace norix::labels {
namespace {

// This station is written into PARAMETRO_BALANCA.ESTACAO and passed to every print, so the row
// that resolucao inserts is the one the print finds.
const QString kTerminal = QStringLiteral("BALANCA-01");

class TemplateLabel : public test::LabelFixture {
protected:
    // The id 5 is the value that ParameterSetFollowsTheDeclaredNames expects as MAQUINA. In these
    // tests, code "2" selects the 300 dpi template, "3" the 600 dpi one, and "9" is rejected.
    void resolucao(const QString& codigo) {
        db().execute(QStringLiteral("INSERT INTO NORIX_PCP.PARAMETRO_BALANCA (ID_PARAMETRO_BALANCA, ESTACAO, "
                                    "CODIGO_EMPRESA, RESOLUCAO_IMPRESSORA_ZEBRA) VALUES (5, :e, 1, :r)"),
                     {{QStringLiteral("e"), kTerminal}, {QStringLiteral("r"), codigo}});
    }
    // These are the only names the routine offers. A layout SQL binding any other name, such as
    // :LOTE in layout 10, is refused.
    TParametrosEtiquetaList parametros() {
        TParametrosEtiquetaList lista;
        lista.Add(QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("101"), ftString);
        lista.Add(QStringLiteral("NUMERO_CAIXA"), QStringLiteral("000123"), ftString);
        return lista;
    }
    void imprime(int id, const QString& sqlFixa = {}) {
        ImprimirEtiquetaZPL(db(), parametros(), printer.address(), sqlFixa, id, QString(), kTerminal);
    }
    // The operator's message of a failed print; empty when it printed.
    QString falha(int id, const QString& sqlFixa = {}) {
        try {
            imprime(id, sqlFixa);
        } catch (const db::UserError& e) {
            return e.text();
        } catch (const db::DatabaseError& e) {
            return QStringLiteral("database: ") + e.driverText();
        }
        return QString();
    }
    // The count is checked as a failure that does not stop the test, so whatever jobs did arrive
    // are still returned and the comparison shows the difference.
    QList<QByteArray> jobs(int count) {
        EXPECT_TRUE(printer.waitForJobs(count));
        return printer.jobs();
    }

    // CODIGO_PRODUTO arrives as the text "101" and is cast to match the integer column.
    // NUMERO_CAIXA comes back unchanged as CAIXA, for example "000123".
    const QString umProduto = QStringLiteral(
        "SELECT P.DESCRICAO, CAST(:NUMERO_CAIXA AS VARCHAR(20)) AS CAIXA FROM NORIX_VEN.PRODUTO P "
        "WHERE P.CODIGO_PRODUTO = CAST(:CODIGO_PRODUTO AS INTEGER)");
};

TEST_P(TemplateLabel, LayoutMessages) {
    // With the trailing 0, layout 7 is stored but the print reports it as not found.
    layout(7, umProduto, QStringLiteral("^XA^XZ"), {}, {}, 0);
    // SQL made only of spaces counts as empty.
    layout(8, QStringLiteral("  "), QStringLiteral("^XA^XZ"));
    // The 300 dpi template is blank. It only matters once resolucao("2") selects it below.
    layout(9, umProduto, QStringLiteral("^XA<<DESCRICAO>>^XZ"), QStringLiteral(" "));
    layout(10, QStringLiteral("SELECT P.DESCRICAO FROM NORIX_VEN.PRODUTO P WHERE P.CODIGO_PRODUTO = :LOTE"),
           QStringLiteral("^XA^XZ"));
    EXPECT_EQ(falha(7), QStringLiteral("Layout Etiqueta (7) não localizado. Por favor verifique."));
    EXPECT_EQ(falha(8),
              QStringLiteral("O campo Comando SQL do Layout Etiqueta (8) está vazio. Por favor verifique."));
    EXPECT_EQ(falha(10),
              QStringLiteral("Parâmetro (LOTE) informado no SQL do Layout de Etiqueta (10) não previsto "
                             "na Rotina de Impressão"));
    // PESO is declared ftFloat. The text "doze" cannot be bound as a number, and the message
    // quotes the type as a number.
    layout(11, QStringLiteral("SELECT 1 AS X FROM NORIX_VEN.PRODUTO WHERE CAST(:PESO AS NUMERIC) > 0"),
           QStringLiteral("<<X>>"));
    TParametrosEtiquetaList invalido;
    invalido.Add(QStringLiteral("PESO"), QStringLiteral("doze"), ftFloat);
    try {
        ImprimirEtiquetaZPL(db(), invalido, printer.address(), {}, 11, QString(), kTerminal);
        ADD_FAILURE() << "a value that is not a number was bound as one";
    } catch (const db::UserError& e) {
        EXPECT_EQ(e.text(),
                  QStringLiteral("Atenção Problemas no parâmetro PESO com valor doze e tipo de dados 6"));
    }
    resolucao(QStringLiteral("2"));
    // The blank template is rejected before anything is sent.
    EXPECT_EQ(falha(9),
              QStringLiteral("O campo Código ZPL 300 dpi do Layout Etiqueta (9) está vazio. Por favor "
                             "verifique."));
    // None of the refusals above reached the printer.
    EXPECT_TRUE(printer.jobs().isEmpty());
}

TEST_P(TemplateLabel, ResolutionChoosesTheTemplate) {
    layout(9, umProduto, QStringLiteral("203 <<DESCRICAO>>"), QStringLiteral("300 <<DESCRICAO>>"),
           QStringLiteral("600 <<DESCRICAO>>"));
    // The first print runs before resolucao, with no row for the station, so it uses the 203 dpi
    // template. The second uses code "3", which selects 600 dpi. Every job ends with "\r\n".
    imprime(9);  // no row for the terminal: 203 dpi
    resolucao(QStringLiteral("3"));
    imprime(9);
    EXPECT_EQ(jobs(2), (QList<QByteArray>{"203 Picanha\r\n", "600 Picanha\r\n"}));
    // The UPDATE has no WHERE because the table holds only the row inserted above.
    db().execute(QStringLiteral("UPDATE NORIX_PCP.PARAMETRO_BALANCA SET RESOLUCAO_IMPRESSORA_ZEBRA = '9'"));
    EXPECT_EQ(falha(9),
              QStringLiteral("Resolução de impressora (9) inválida para o Layout Etiqueta (9). Por favor "
                             "verifique."));
}

TEST_P(TemplateLabel, EveryRowIsOneLabelAndOneUseMark) {
    layout(11,
           QStringLiteral("select descricao, codigo_produto from NORIX_VEN.PRODUTO where CAST(:numero_caixa "
                          "AS VARCHAR(20)) is "
                          "not null order by codigo_produto"),
           QStringLiteral("^XA^FD<<DESCRICAO>>^FS<<codigo_produto>>^XZ"));
    // The query returns the three products, each rendered as one job in the query's order.
    imprime(11);
    // Column names come upper case, as the suite's server gives them: a placeholder written
    // only in lower case is not found.
    EXPECT_EQ(jobs(3), (QList<QByteArray>{"^XA^FDPicanha^FS<<codigo_produto>>^XZ\r\n",
                                          "^XA^FDAlcatra^FS<<codigo_produto>>^XZ\r\n",
                                          "^XA^FDMaminha^FS<<codigo_produto>>^XZ\r\n"}));
    // Printing also stamps the layout's use date.
    EXPECT_FALSE(db().scalar(QStringLiteral("SELECT DATA_UTILIZACAO FROM NORIX_VEN.LAYOUT_EXP")).isNull());
}

// The description carries printer commands plus a placeholder. Inside the ^FH field the carets
// become _5E. In the plain field they become blanks. The <<CAIXA>> inside the value stays as text,
// while the template's own <<CAIXA>> is filled with 000123.
TEST_P(TemplateLabel, ADescriptionCannotCommandThePrinter) {
    db().execute(
        QStringLiteral("UPDATE NORIX_VEN.PRODUTO SET DESCRICAO = '^XA^IDR:*.*^FS<<CAIXA>>' "
                       "WHERE CODIGO_PRODUTO = 101"));
    layout(12, umProduto,
           QStringLiteral("^XA^FO9,9^FH^FD<<DESCRICAO>>^FS^FO9,40^FD<<DESCRICAO>>^FS^FD<<CAIXA>>^FS^XZ"));
    imprime(12);
    EXPECT_EQ(jobs(1).value(0), QByteArray("^XA^FO9,9^FH^FD_5EXA_5EIDR:*.*_5EFS<<CAIXA>>^FS"
                                           "^FO9,40^FD XA IDR:*.* FS<<CAIXA>>^FS^FD000123^FS^XZ\r\n"));
}

// The midnight value prints as a date only, and 14:05:09 prints with its time. 1e20 prints as all
// its digits, not as an exponent.
TEST_P(TemplateLabel, DatesAndNumbersHaveOneTextOnEveryBackend) {
    // Dates "dd/MM/yyyy", with the time when the value has one; numbers with "." and never an
    // exponent, however large or small.
    db().execute(
        QStringLiteral("INSERT INTO NORIX_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, CRACHA, DATA_ABATE, "
                       "CODIGO_EMPRESA) VALUES (1, 'A', :a, 1), (2, 'B', :b, 1)"),
        {{QStringLiteral("a"), QDateTime(QDate(2026, 3, 1), QTime(0, 0))},
         {QStringLiteral("b"), QDateTime(QDate(2026, 12, 31), QTime(14, 5, 9))}});
    layout(17,
           QStringLiteral("SELECT R.DATA_ABATE AS DIA, CAST(1e20 AS DOUBLE PRECISION) AS GRANDE, "
                          "CAST(0.000001 AS DOUBLE PRECISION) AS PEQUENO, CAST(1234.5 AS DOUBLE PRECISION) "
                          "AS PESO, R.ID_REGISTRO_ABATE AS ID FROM NORIX_PEC.REGISTRO_ABATE R "
                          "ORDER BY R.ID_REGISTRO_ABATE"),
           QStringLiteral("^XA^FD<<DIA>>|<<GRANDE>>|<<PEQUENO>>|<<PESO>>|<<ID>>^FS^XZ"));
    imprime(17);
    EXPECT_EQ(jobs(2), (QList<QByteArray>{
                           "^XA^FD01/03/2026|100000000000000000000|0.000001|1234.5|1^FS^XZ\r\n",
                           "^XA^FD31/12/2026 14:05:09|100000000000000000000|0.000001|1234.5|2^FS^XZ\r\n"}));
}

// The aliases are mixed case, yet the upper-case placeholders are filled. Compare
// EveryRowIsOneLabelAndOneUseMark, where a placeholder written in lower case is not.
TEST_P(TemplateLabel, AMixedCaseColumnFillsItsPlaceholderOnEveryBackend) {
    layout(
        18,
        QStringLiteral("SELECT P.DESCRICAO AS Descricao, CAST(:NUMERO_CAIXA AS VARCHAR(20)) AS Caixa "
                       "FROM NORIX_VEN.PRODUTO P WHERE P.CODIGO_PRODUTO = CAST(:CODIGO_PRODUTO AS INTEGER)"),
        QStringLiteral("^XA^FD<<DESCRICAO>>^FS^FD<<CAIXA>>^FS^XZ"));
    imprime(18);
    EXPECT_EQ(jobs(1).value(0), QByteArray("^XA^FDPicanha^FS^FD000123^FS^XZ\r\n"));
}

TEST_P(TemplateLabel, NothingSentIsNeverPrinted) {
    layout(13, QStringLiteral("SELECT DESCRICAO FROM NORIX_VEN.PRODUTO WHERE CODIGO_PRODUTO = 0"),
           QStringLiteral("^XA<<DESCRICAO>>^XZ"));
    // No rows means no label, reported as an operator message rather than a silent success.
    EXPECT_EQ(falha(13),
              QStringLiteral("O SQL do Layout Etiqueta (13) não retornou dados. Etiqueta não impressa."));
    layout(14, QStringLiteral("SELECT '' AS VAZIO FROM NORIX_VEN.PRODUTO WHERE CODIGO_PRODUTO = 101"),
           QStringLiteral("<<VAZIO>>"));
    // A row that renders to an empty text is refused.
    EXPECT_EQ(falha(14),
              QStringLiteral("O Layout Etiqueta (14) gerou uma etiqueta vazia. Por favor verifique."));
    // Every row is rendered before the first goes out: a blank second row sends nothing at all.
    layout(
        17,
        QStringLiteral("SELECT CASE WHEN CODIGO_PRODUTO = 101 THEN 'A' ELSE '' END AS X "
                       "FROM NORIX_VEN.PRODUTO WHERE CODIGO_PRODUTO IN (101, 102) ORDER BY CODIGO_PRODUTO"),
        QStringLiteral("<<X>>"));
    EXPECT_EQ(falha(17),
              QStringLiteral("O Layout Etiqueta (17) gerou uma etiqueta vazia. Por favor verifique."));
    // This shows that even the first row of layout 17, which rendered "A", was never sent.
    EXPECT_TRUE(printer.jobs().isEmpty());
}

TEST_P(TemplateLabel, LayoutQueriesOnlyRead) {
    // The database refuses the DELETE, and the error comes back through the "database: " branch of
    // falha.
    layout(15, QStringLiteral("DELETE FROM NORIX_VEN.PRODUTO"), QStringLiteral("^XA^XZ"));
    EXPECT_TRUE(falha(15).startsWith(QStringLiteral("database: ")));
    const QString twoStatements =
        QStringLiteral("SELECT DESCRICAO FROM NORIX_VEN.PRODUTO; DELETE FROM NORIX_VEN.PRODUTO");
    layout(16, QStringLiteral("SELECT 1 AS X FROM NORIX_VEN.PRODUTO"), QStringLiteral("<<X>>"));
    // The extra sqlFixa holding two statements is refused too. The count of three afterwards shows
    // that neither DELETE removed any rows.
    EXPECT_TRUE(falha(16, twoStatements).startsWith(QStringLiteral("database: ")));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM NORIX_VEN.PRODUTO")).toInt(), 3);
    EXPECT_TRUE(printer.jobs().isEmpty());
}

TEST_P(TemplateLabel, SendingFailuresSayThePort) {
    try {
        // Text made only of spaces and a line break is refused before sending, so enviada() is
        // false.
        EnviaTextoImpressora(QStringLiteral("  \r\n"), printer.address());
        ADD_FAILURE() << "a blank label counted as printed";
    } catch (const FalhaEnvioImpressora& e) {
        EXPECT_FALSE(e.enviada()) << "a blank label is never sent";
    }
    const auto mensagem = [](const QString& porta) {
        try {
            EnviaTextoImpressora(QStringLiteral("^XA^XZ"), porta);
        } catch (const db::UserError& e) {
            return e.text();
        }
        return QString();
    };
    // A port that is not a reachable address fails while the connection is opened.
    EXPECT_EQ(mensagem(QStringLiteral("tsprn")),
              QStringLiteral("Problemas ao abrir conexão com a porta tsprn da impressora !"));
    // With the head open, the printer's state is appended after a "\r" to the opening message,
    // with the port quoted in both parts.
    printer.setState({.headOpen = true});
    EXPECT_EQ(
        mensagem(printer.address()),
        QStringLiteral("Problemas ao abrir conexão com a porta %1 da impressora !\rImpressora %1 não está "
                       "pronta: cabeça aberta.")
            .arg(printer.address()));

    // A printer that resets once the label is in: sent, never confirmed.
    printer.setState({});
    // The capture resets after one label, so the label is sent but never confirmed: enviada() is
    // true and the message says so.
    printer.setMode(tools::PrinterCapture::Mode::ResetAfter);
    printer.setResetAfter(1);
    try {
        EnviaTextoImpressora(QStringLiteral("^XA^XZ"), printer.address());
        ADD_FAILURE() << "a label the printer never confirmed counted as printed";
    } catch (const FalhaEnvioImpressora& e) {
        EXPECT_TRUE(e.enviada());
        EXPECT_TRUE(e.text().startsWith(
            QStringLiteral("A etiqueta foi enviada para a impressora %1, mas a impressão não foi confirmada!")
                .arg(printer.address())))
            << e.text().toStdString();
    }
}

// The layout's use is marked after the label printed: a mark that fails is logged and the label
// stays printed (it is on the box).
TEST_P(TemplateLabel, AUseMarkThatFailsNeverUndoesAPrintedLabel) {
    layout(18, umProduto, QStringLiteral("^XA^FD<<DESCRICAO>>^FS^XZ"));
    // Renaming the column makes the use-mark write fail after the label has already gone out.
    db().executeScript(
        QStringLiteral("ALTER TABLE NORIX_VEN.LAYOUT_EXP RENAME COLUMN DATA_UTILIZACAO TO DATA_USO"));
    // The log line is expected before the print that emits it.
    test::expectMessage(QStringLiteral("layout 18: its use could not be recorded"));
    // An empty result means no exception reached the caller.
    EXPECT_EQ(falha(18), QString());
    EXPECT_EQ(jobs(1).value(0), QByteArray("^XA^FDPicanha^FS^XZ\r\n"));
}

TEST_P(TemplateLabel, ParameterSetFollowsTheDeclaredNames) {
    db().execute(
        QStringLiteral(
            "INSERT INTO NORIX_PCP.PARAMETRO_BALANCA (ID_PARAMETRO_BALANCA, ESTACAO, CODIGO_EMPRESA) "
            "VALUES (5, :e, 1)"),
        {{QStringLiteral("e"), kTerminal}});
    // The station is given in lower case, yet MAQUINA resolves to the row's id 5 written under the
    // upper-case name.
    TEtiqueta e;
    e.nomeTerminal = kTerminal.toLower();
    e.pesoLiquido = 12.5;
    e.codigoEmpresa = 3;
    e.dataProducao = QDateTime(QDate(2026, 3, 1), QTime(6, 0));
    e.parametrosAdicionais = {{QStringLiteral("TURNO"), QStringLiteral("B")}};
    const QStringList declarados{QStringLiteral("peso"), QStringLiteral("Maquina"), QStringLiteral("DATA"),
                                 QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("DATA_VALIDADE")};
    const auto nomes = [](const TParametrosEtiquetaList& l) {
        QStringList n;
        for (int i = 0; i < l.Count(); ++i)
            n << l.Get(i)->nome;
        return n;
    };
    const auto modelo = MontaParametrosEtiqueta(db(), e, declarados, TipoLayout::Modelo);
    // The names come back in upper case and in the routine's own order, not the declared one. The
    // extra TURNO is added at the end for a Modelo layout.
    EXPECT_EQ(nomes(modelo),
              (QStringList{"MAQUINA", "DATA", "PESO", "DATA_VALIDADE", "CODIGO_EMPRESA", "TURNO"}));
    EXPECT_EQ(modelo.GetParam(QStringLiteral("maquina"))->valor.toInt(), 5);
    EXPECT_EQ(modelo.GetParam(QStringLiteral("PESO"))->valor.toDouble(), 12.5);
    // CODIGO_EMPRESA takes the label's 3, not the 1 stored in the station row.
    EXPECT_EQ(modelo.GetParam(QStringLiteral("CODIGO_EMPRESA"))->valor.toInt(), 3)
        << "no line: the label's company";
    EXPECT_TRUE(modelo.GetParam(QStringLiteral("DATA_VALIDADE"))->valor.isNull());
    const auto registro = MontaParametrosEtiqueta(db(), e, declarados, TipoLayout::RegistroCampo);
    // A RegistroCampo layout drops DATA and the extra TURNO. DATA_VALIDADE stays null but is still
    // typed as a date.
    EXPECT_EQ(nomes(registro), (QStringList{"MAQUINA", "PESO", "DATA_VALIDADE", "CODIGO_EMPRESA"}));
    EXPECT_EQ(registro.GetParam(QStringLiteral("DATA_VALIDADE"))->tipoDados, ftDate);
}

// Each TEST_P above runs once per database backend.
NORIX_INSTANTIATE_BACKENDS(TemplateLabel);

// An empty list returns nullptr. Otherwise the first entry of a name wins, compared ignoring case,
// including the accented ÇÃ/çã.
TEST(ParametrosEtiquetaList, FirstOfANameIgnoringCase) {
    TParametrosEtiquetaList lista;
    EXPECT_EQ(lista.GetParam(QStringLiteral("PESO")), nullptr);
    lista.Add(QStringLiteral("Peso"), 1, ftFloat);
    lista.Add(QStringLiteral("PESO"), 2, ftFloat);
    lista.Add(QStringLiteral("AÇÃO"), 3, ftFloat);
    EXPECT_EQ(lista.GetParam(QStringLiteral("peso"))->valor.toInt(), 1);
    EXPECT_EQ(lista.GetParam(QStringLiteral("ação"))->valor.toInt(), 3);
    // A whole number prints without decimals, and a fraction uses ".".
    EXPECT_EQ(textoId(7), QStringLiteral("7"));
    EXPECT_EQ(textoId(7.25), QStringLiteral("7.25"));
}

}  // namespace
}  // namespace norix::labels
