// Record/field layouts on both backends: the compile table, the rendered bytes (the same on
// SQLite and PostgreSQL), and every way a label ends up not printed.
#include <gtest/gtest.h>

#include "LabelFixture.h"
#include "U_ImpressaoLayout.h"
#include "database/Query.h"
#include "settings/TerminalRights.h"

#include <QDir>
#include <QFile>

#include <functional>

namespace norix::labels {
namespace {

// Each case varies only whether the field is fixed, its type, its column kind and the trim flag. A
// "C" field compiles to a quoted literal with the apostrophe doubled ('o''k'). "V" and "U" fields
// compile to the quoted column. A fixed field is wrapped in RPAD to its size 5, unless trimming is
// on, in which case TRIM takes the place of the padding. TipoColuna::Outro compiles to an empty
// string.
TEST(MontaColunaCampo, EveryRowOfTheCompileTable) {
    struct Case {
        bool fixo;
        const char* tipo;
        TipoColuna coluna;
        bool apara;
        const char* esperado;
    };
    // The expected strings write the placeholder NLS, which the check below replaces with this
    // quoted parameter. Only Numero columns carry it; DataHora columns call TO_CHAR with the
    // format alone.
    const QString nls = QStringLiteral("'NLS_NUMERIC_CHARACTERS='',.'''");
    const Case cases[] = {
        {true, "C", TipoColuna::Texto, false, " RPAD('o''k', 5) AS X2_3"},
        {true, "C", TipoColuna::Texto, true, " TRIM('o''k') AS X2_3"},
        {true, "V", TipoColuna::Numero, false, " RPAD(TRIM(TO_CHAR(\"PESO\", '9G9', NLS)), 5) AS X2_3"},
        {true, "V", TipoColuna::Numero, true, " TRIM(TO_CHAR(\"PESO\", '9G9', NLS)) AS X2_3"},
        {true, "V", TipoColuna::DataHora, false, " RPAD(TO_CHAR(\"PESO\" , '9G9'), 5) AS X2_3"},
        {true, "V", TipoColuna::DataHora, true, " TRIM(TO_CHAR(\"PESO\" , '9G9')) AS X2_3"},
        {true, "V", TipoColuna::Texto, false, " RPAD(\"PESO\", 5) AS X2_3"},
        {true, "U", TipoColuna::Texto, true, " TRIM(\"PESO\") AS X2_3UNICODE"},
        {false, "C", TipoColuna::Texto, false, "'o''k' AS X2_3"},
        {false, "C", TipoColuna::Texto, true, " TRIM('o''k') AS X2_3"},
        {false, "V", TipoColuna::Numero, false, " TO_CHAR(\"PESO\", '9G9', NLS) AS X2_3"},
        {false, "V", TipoColuna::Numero, true, " TRIM( TO_CHAR(\"PESO\", '9G9', NLS)) AS X2_3"},
        {false, "V", TipoColuna::DataHora, false, " TO_CHAR(\"PESO\" , '9G9') AS X2_3"},
        {false, "U", TipoColuna::DataHora, true, " TRIM( TO_CHAR(\"PESO\" , '9G9')) AS X2_3UNICODE"},
        {false, "V", TipoColuna::Texto, false, " \"PESO\" AS X2_3"},
        {false, "V", TipoColuna::Texto, true, " TRIM(\"PESO\") AS X2_3"},
        {false, "V", TipoColuna::Outro, false, ""},
    };
    // Every field is record 2, order 3, format 9G9 and size 5, so each alias is X2_3, with UNICODE
    // appended only when the type is "U".
    for (const Case& c : cases) {
        CampoLayout campo;
        campo.ordemRegistro = 2;
        campo.ordem = 3;
        campo.fixo = c.fixo;
        campo.tipo = QString::fromUtf8(c.tipo);
        // Only "C" fields get a literal with an apostrophe, which exercises the quote doubling;
        // the others read the PESO column.
        campo.conteudo = campo.tipo == QStringLiteral("C") ? QStringLiteral("o'k") : QStringLiteral("PESO");
        campo.formato = QStringLiteral("9G9");
        campo.tamanho = 5;
        campo.eliminaEspacoVazio = c.apara;
        EXPECT_EQ(MontaColunaCampo(campo, c.coluna, QStringLiteral("PESO")),
                  QString::fromUtf8(c.esperado).replace(QStringLiteral("NLS"), nls))
            << c.esperado;
    }
}

// The job's side: messages and cancellations, kept in order.
class Contexto : public ContextoImpressao {
public:
    // Prefixes each message with its font and sound flag, so a test can assert the whole call as
    // one string, e.g. "20|1|texto".
    void MostraMensagem(const QString& texto, int fonte, bool som) override {
        mensagens << QStringLiteral("%1|%2|").arg(fonte).arg(som) + texto;
        ordem << QStringLiteral("mensagem");
    }
    // Both overrides append to ordem, so a test can check whether the cancellation came before or
    // after the message.
    void CancelaEtiqueta(const QString& motivo) override {
        cancelamentos << motivo;
        ordem << QStringLiteral("cancela");
    }
    QStringList mensagens;
    QStringList cancelamentos;
    QStringList ordem;
};

// Fixture for printing by record/field layouts. Each test adds records and fields to layout 20 and
// prints through a fresh TImpressaoLayout.
class RecordFieldLayout : public test::LabelFixture {
protected:
    void SetUp() override {
        LabelFixture::SetUp();
        // The single slaughter registration row starts with IMIPRIMIU 0; the marking tests read
        // this row back after each print.
        db().execute(
            QStringLiteral("INSERT INTO NORIX_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, CRACHA, DATA_ABATE, "
                           "CODIGO_EMPRESA, IMPRIMIU) VALUES (1, '0042A', :d, 1, 0)"),
            {{QStringLiteral("d"), QDateTime(QDate(2026, 3, 1), QTime(0, 0))}});
        // Print files are written to this private folder, and tests assert it is empty afterwards
        // to show the label file was removed.
        pasta = folder + QStringLiteral("/private");
        QDir().mkpath(pasta);
        etiqueta.idLayoutImpressao = 20;
        etiqueta.numeroCaixa = QStringLiteral("000123");
        etiqueta.codigoProduto = QStringLiteral("101");
        etiqueta.portaImpressora = printer.address();
        etiqueta.codigoEmpresa = 1;
        // kDados here is the member declared further down. Its in-class initializer has already
        // run when SetUp is called.
        layout(20, kDados, {}, {}, {}, 0);
    }
    // The demo layout: a fixed record and a free one.
    void layoutDemo() {
        // Record 1 is fixed, so each field is padded or cut to its size: DESCRICAO of size 4 turns
        // "Picanha" into "Pica", and PESO, formatted as "1.234,50", is padded to 10. Record 2 is
        // free and its fields keep their own length.
        registro(20, 1, 1, true);
        campo(1, 1, QStringLiteral("C"), QStringLiteral("^FD"), 5);
        campo(1, 2, QStringLiteral("V"), QStringLiteral("DESCRICAO"), 4);
        campo(1, 3, QStringLiteral("C"), QStringLiteral("|"), 1);
        campo(1, 4, QStringLiteral("V"), QStringLiteral("PESO"), 10, QStringLiteral("9G999D99"));
        campo(1, 5, QStringLiteral("V"), QStringLiteral("ABATE"), 12, QStringLiteral("DD/MM/YYYY"));
        registro(20, 2, 2, false);
        campo(2, 1, QStringLiteral("C"), QStringLiteral("Abate: "));
        campo(2, 2, QStringLiteral("V"), QStringLiteral("DATA_TEXTO"), 0, {}, true);
        campo(2, 3, QStringLiteral("C"), QStringLiteral(" ^XZ"));
    }
    // A new TImpressaoLayout is built on every call, so nothing such as envio carries over between
    // prints. secundario selects the label's secondary layout.
    bool imprime(bool secundario = false) {
        TImpressaoLayout impressao(db(), etiqueta, contexto, pasta);
        return impressao.ImprimeLayout(secundario);
    }
    // EXPECT rather than ASSERT, so a test still compares whatever jobs were captured when the
    // wait falls short.
    QList<QByteArray> jobs(int count) {
        EXPECT_TRUE(printer.waitForJobs(count));
        return printer.jobs();
    }

    // Gives one row per product, joined with the single registration row. PESO is a fixed 1234.5,
    // so its formatted text is the same on every backend.
    const QString kDados = QStringLiteral(
        "SELECT P.DESCRICAO, 1234.5 AS PESO, R.DATA_ABATE AS ABATE, TO_CHAR(R.DATA_ABATE, 'FMDD \"de\" "
        "Month') "
        "AS DATA_TEXTO FROM NORIX_VEN.PRODUTO P, NORIX_PEC.REGISTRO_ABATE R "
        "WHERE P.CODIGO_PRODUTO = CAST(:CODIGO_PRODUTO AS INTEGER) ORDER BY P.CODIGO_PRODUTO");
    TEtiqueta etiqueta;
    Contexto contexto;
    QString pasta;
};

// The replace swaps the two-byte UTF-8 sequence for a single byte. The printer is therefore
// expected to receive that character as one byte, not as UTF-8.
TEST_P(RecordFieldLayout, DemoLayoutRendersTheSameBytesOnEveryBackend) {
    layoutDemo();
    EXPECT_TRUE(imprime());
    // Through a port the lines are joined; the fixed record pads and cuts, the number takes the
    // comma as decimal and the period between thousands.
    EXPECT_EQ(jobs(1).value(0), QByteArray("^FD  Pica|1.234,50  01/03/2026Abate: 1 de Março ^XZ\r\n")
                                    .replace("Mar\xc3\xa7o", "Mar\xe7o"));
    EXPECT_TRUE(contexto.mensagens.isEmpty()) << contexto.mensagens.join(u'\n').toStdString();
    EXPECT_TRUE(QDir(pasta).isEmpty()) << "the label file is removed";
    // A successful print stamps the layout's DATA_UTILIZACAO.
    EXPECT_FALSE(db().scalar(QStringLiteral("SELECT DATA_UTILIZACAO FROM NORIX_VEN.LAYOUT_EXP")).isNull());
}

// sqlFixaImpressao, with its surrounding blanks, replaces the layout's data query. Its two rows,
// products 101 and 102, each render both records in query order, and all of it ends up on one
// line.
TEST_P(RecordFieldLayout, PartExamplesAndRowsInOrder) {
    registro(20, 1, 1, true);
    campo(1, 1, QStringLiteral("C"), QStringLiteral("AB"), 5);
    campo(1, 2, QStringLiteral("V"), QStringLiteral("SIGLA"), 3);
    registro(20, 2, 2, false);
    campo(2, 1, QStringLiteral("V"), QStringLiteral("DESCRICAO"));
    etiqueta.sqlFixaImpressao = QStringLiteral(
        "  SELECT DESCRICAO, SUBSTR(DESCRICAO, 1, 2) AS SIGLA FROM NORIX_VEN.PRODUTO WHERE CODIGO_PRODUTO < "
        "103 "
        "ORDER BY CODIGO_PRODUTO  ");
    // Writing to a folder port requires the folder to be listed among the terminal's spool
    // folders. The output then lands in a file whose name starts with "label-".
    settings::TerminalRights direitos;
    direitos.spoolFolders = QStringList{folder};
    settings::setTerminalRights(direitos);
    etiqueta.portaImpressora = folder;
    EXPECT_TRUE(imprime());
    const QStringList files = QDir(folder).entryList({QStringLiteral("label-*")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QFile f(folder + u'/' + files[0]);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("AB   PiPicanhaAB   AlAlcatra\r\n"));
}

// The description is stored as a hexadecimal string that the "U" field converts to text. The
// expected single job shows the converted text between the constant records.
TEST_P(RecordFieldLayout, UnicodeFieldsSendOneText) {
    db().execute(QStringLiteral(
        "UPDATE NORIX_VEN.PRODUTO SET DESCRICAO = '4F006C00E1002000' WHERE CODIGO_PRODUTO = 101"));
    registro(20, 1, 1, false);
    campo(1, 1, QStringLiteral("C"), QStringLiteral("^XA^FD"));
    campo(1, 2, QStringLiteral("U"), QStringLiteral("DESCRICAO"));
    registro(20, 2, 2, false);
    campo(2, 1, QStringLiteral("C"), QStringLiteral("^FS^XZ"));
    EXPECT_TRUE(imprime());
    EXPECT_EQ(jobs(1).value(0), QByteArray("^XA^FDOl\xc3\xa1 ^FS^XZ\r\n"));
    EXPECT_TRUE(QDir(pasta).isEmpty());
}

TEST_P(RecordFieldLayout, ValuesOfAZplLayoutNeverBecomeCommands) {
    // A ZPL layout (it starts a label with ^XA): a value under ^FH is written in hexadecimal
    // escapes, elsewhere its command characters become blanks. A text layout keeps them.
    registro(20, 1, 1, false);
    campo(1, 1, QStringLiteral("C"), QStringLiteral("^XA^FO10,10^FH^FD"));
    campo(1, 2, QStringLiteral("V"), QStringLiteral("DESCRICAO"));
    campo(1, 3, QStringLiteral("C"), QStringLiteral("^FS^FO10,50^FD"));
    campo(1, 4, QStringLiteral("V"), QStringLiteral("DESCRICAO"));
    campo(1, 5, QStringLiteral("C"), QStringLiteral("^FS^XZ"));
    // Layout 21 does not start with ^XA, so it is treated as text and its values are sent
    // unchanged.
    layout(21, kDados, {}, {}, {}, 0);
    registro(21, 2, 1, false);
    campo(2, 1, QStringLiteral("C"), QStringLiteral("Produto: "));
    campo(2, 2, QStringLiteral("V"), QStringLiteral("DESCRICAO"));
    struct Case {
        const char* descricao;
        const char* zpl;
        const char* texto;
    };
    // Under ^FH, ^ becomes _5E, ~ becomes _7E and _ becomes _5F, so an underscore in a value
    // cannot start an escape. After ^FD without ^FH, ^ and ~ become blanks.
    const Case cases[] = {
        {"^XZ^XA^IDR:*.*^FS",
         "^XA^FO10,10^FH^FD_5EXZ_5EXA_5EIDR:*.*_5EFS^FS^FO10,50^FD XZ XA IDR:*.* FS^FS^XZ",
         "Produto: ^XZ^XA^IDR:*.*^FS"},
        {"~JR~JA", "^XA^FO10,10^FH^FD_7EJR_7EJA^FS^FO10,50^FD JR JA^FS^XZ", "Produto: ~JR~JA"},
        {"a_b", "^XA^FO10,10^FH^FDa_5Fb^FS^FO10,50^FDa_b^FS^XZ", "Produto: a_b"},
    };
    // printer.jobs() keeps every job captured so far, so the count grows by two per case and the
    // last two entries belong to this case.
    int enviados = 0;
    for (const Case& c : cases) {
        db().execute(QStringLiteral("UPDATE NORIX_VEN.PRODUTO SET DESCRICAO = :d WHERE CODIGO_PRODUTO = 101"),
                     {{QStringLiteral("d"), QString::fromUtf8(c.descricao)}});
        etiqueta.idLayoutImpressao = 20;
        EXPECT_TRUE(imprime());
        etiqueta.idLayoutImpressao = 21;
        EXPECT_TRUE(imprime());
        enviados += 2;
        const QList<QByteArray> enviadas = jobs(enviados);
        EXPECT_EQ(enviadas.value(enviados - 2), QByteArray(c.zpl) + "\r\n") << c.descricao;
        EXPECT_EQ(enviadas.value(enviados - 1), QByteArray(c.texto) + "\r\n") << c.descricao;
    }
    EXPECT_TRUE(contexto.mensagens.isEmpty()) << contexto.mensagens.join(u'\n').toStdString();
}

// Column names X<record>_<order> group each row into one line per record. The flag list marks
// which columns are values. With the last argument true, the command characters in values become
// blanks while the constant "^XA^FD" stays. With false, the values keep them. The converted
// UNICODE column counts as a value.
TEST(LinhasRegistroCampo, RecordsLinesAndUnicodeColumns) {
    const QStringList nomes{QStringLiteral("X1_1"), QStringLiteral("X1_2UNICODE"), QStringLiteral("X2_1")};
    const QList<bool> valores{false, true, true};
    const QList<QStringList> linhas{{QStringLiteral("^XA^FD"), QStringLiteral("5E00"), QStringLiteral("~")},
                                    {QStringLiteral("a"), QStringLiteral("4100"), QStringLiteral("b")}};
    EXPECT_EQ(LinhasRegistroCampo(nomes, valores, linhas, true), (QStringList{"^XA^FD ", " ", "aA", "b"}));
    EXPECT_EQ(LinhasRegistroCampo(nomes, valores, linhas, false), (QStringList{"^XA^FD^", "~", "aA", "b"}));
}

TEST_P(RecordFieldLayout, PrinterResolutionIsTheLineCompanys) {
    // The session's company is 1; the label's line belongs to company 2, whose row for this
    // terminal says 600 dpi.
    db().execute(
        QStringLiteral("INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (2, 'Outra')"));
    db().execute(QStringLiteral(
        "INSERT INTO NORIX_PCP.LINHA_PRODUCAO (ID_LINHA_PRODUCAO, CODIGO_EMPRESA) VALUES (8, 2)"));
    // Both rows belong to terminal T1. Company 1's value '1' selects the first model ("203") and
    // company 2's value '3' selects the third ("600"), as the expected jobs show.
    db().execute(
        QStringLiteral("INSERT INTO NORIX_PCP.PARAMETRO_BALANCA (ID_PARAMETRO_BALANCA, ESTACAO, "
                       "CODIGO_EMPRESA, RESOLUCAO_IMPRESSORA_ZEBRA) VALUES (5, 'T1', 1, '1'), "
                       "(6, 'T1', 2, '3')"));
    layout(22,
           QStringLiteral("SELECT DESCRICAO FROM NORIX_VEN.PRODUTO WHERE CODIGO_PRODUTO = "
                          "CAST(:CODIGO_PRODUTO AS INTEGER)"),
           QStringLiteral("203 <<DESCRICAO>>"), QStringLiteral("300 <<DESCRICAO>>"),
           QStringLiteral("600 <<DESCRICAO>>"));
    etiqueta.idLayoutImpressao = 22;
    etiqueta.nomeTerminal = QStringLiteral("T1");
    etiqueta.idLinhaProducao = 8;
    EXPECT_TRUE(imprime());
    etiqueta.idLinhaProducao = 0;  // no line: the label's company
    EXPECT_TRUE(imprime());
    EXPECT_EQ(jobs(2), (QList<QByteArray>{"600 Picanha\r\n", "203 Picanha\r\n"}));
    EXPECT_TRUE(contexto.mensagens.isEmpty()) << contexto.mensagens.join(u'\n').toStdString();
}

// Walks one cause of failure per step. contexto is reset between steps so each step asserts only
// its own messages and cancellations.
TEST_P(RecordFieldLayout, EveryFailureCancelsWithItsReason) {
    layoutDemo();
    // Font 9 with sound. startsWith is used because the error text continues after this prefix.
    const QString erro =
        QStringLiteral("9|1|Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !\r20 - Caixa!\r\r");

    // No data row: cancelled with code 02, naming the layout and listing the bound parameters and
    // their count.
    etiqueta.codigoProduto = QStringLiteral("999");  // no row
    EXPECT_FALSE(imprime());
    ASSERT_EQ(contexto.cancelamentos.size(), 1);
    EXPECT_TRUE(contexto.cancelamentos[0].startsWith(QStringLiteral(
        "02-Etiqueta não impressa, faça a pesagem novamente.Layout (20) ! Parametros: CODIGO_PRODUTO = "
        "999\rTotal parametros: 1")))
        << contexto.cancelamentos[0].toStdString();

    etiqueta.codigoProduto = QStringLiteral("101");
    // A port that cannot be opened: code 04, plus a font-20 message naming the port.
    etiqueta.portaImpressora = QStringLiteral("tsprn");
    contexto = {};
    EXPECT_FALSE(imprime());
    EXPECT_EQ(contexto.cancelamentos, QStringList{QStringLiteral("04-Falha na impressão")});
    EXPECT_EQ(
        contexto.mensagens,
        QStringList{QStringLiteral("20|1|Problemas ao abrir conexão com a porta tsprn da impressora !")});

    // A field on a column the query lacks makes the layout fail. The cancellation is code 03
    // followed by the same message with its 4-character "9|1|" prefix removed by mid(4).
    campo(2, 4, QStringLiteral("V"), QStringLiteral("NAO_EXISTE"));
    contexto = {};
    EXPECT_FALSE(imprime());
    ASSERT_EQ(contexto.mensagens.size(), 1);
    EXPECT_TRUE(contexto.mensagens[0].startsWith(erro)) << contexto.mensagens[0].toStdString();
    EXPECT_EQ(contexto.cancelamentos, QStringList{QStringLiteral("03-") + contexto.mensagens[0].mid(4)});

    // An inactive layout produces two messages: first the notice, then the generic error followed
    // by the notice. The single code-03 cancellation repeats the second message.
    db().execute(QStringLiteral("UPDATE NORIX_VEN.LAYOUT_EXP SET ATIVO = 0"));
    contexto = {};
    EXPECT_FALSE(imprime());
    const QString inativo =
        QStringLiteral("O Layout Informado(20) encontra-se inativo! Por favor, verifique!");
    EXPECT_EQ(contexto.mensagens, (QStringList{QStringLiteral("20|1|") + inativo, erro + inativo}));
    EXPECT_EQ(contexto.cancelamentos, QStringList{QStringLiteral("03-") + erro.mid(4) + inativo});
    // None of these failures left a file behind or sent a job.
    EXPECT_TRUE(QDir(pasta).isEmpty());
    EXPECT_TRUE(printer.jobs().isEmpty());
}

// How the label leaves the printer decides the rest: only a confirmed print marks the layout's use
// and the carcass; a label not sent is cancelled before the operator is told; one sent and never
// confirmed is told and never cancelled.
TEST_P(RecordFieldLayout, OnlyAConfirmedPrintMarksAndOnlyANotSentOneCancels) {
    layoutDemo();
    etiqueta.setaImpressaoClassificacaoFinalRastreabilidade = true;
    etiqueta.cracha = QStringLiteral("0042-9");
    etiqueta.dataAbate = QDateTime(QDate(2026, 3, 1), QTime(10, 0));
    using M = tools::PrinterCapture::Mode;
    struct Case {
        const char* nome;
        std::function<void(tools::PrinterCapture&)> cue;
        Envio envio;
        QStringList cancelamentos;
    };
    const QStringList nenhum;
    const QStringList falha{QStringLiteral("04-Falha na impressão")};
    // Each case sets up the printer before the print. "Refuse" and paper out count as not sent and
    // cancel. A reset after the data, or a busy status that never clears, counts as sent but
    // unconfirmed and does not cancel.
    const Case cases[] = {
        {"printer closes the connection", [](tools::PrinterCapture& p) { p.setMode(M::Refuse); },
         Envio::NaoEnviado, falha},
        {"paper out", [](tools::PrinterCapture& p) { p.setState({.paperOut = true}); }, Envio::NaoEnviado,
         falha},
        {"reset after the data",
         [](tools::PrinterCapture& p) {
             p.setMode(M::ResetAfter);
             p.setResetAfter(1);
         },
         Envio::NaoConfirmado, nenhum},
        {"status that never clears", [](tools::PrinterCapture& p) { p.setBusyPolls(-1); },
         Envio::NaoConfirmado, nenhum},
        {"printed", {}, Envio::Confirmado, nenhum},
    };
    // Limits how long the unconfirmed cases wait for a confirmation.
    setting(QStringLiteral("printers/tcpConfirmTimeoutMs"), 300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nome);
        // The marks and the printer's cues are reset on every pass so one case's outcome cannot
        // leak into the next.
        db().execute(QStringLiteral("UPDATE NORIX_PEC.REGISTRO_ABATE SET IMPRIMIU = 0"));
        db().execute(QStringLiteral("UPDATE NORIX_VEN.LAYOUT_EXP SET DATA_UTILIZACAO = NULL"));
        printer.setMode(M::Accept);
        printer.setState({});
        printer.setBusyPolls(0);
        if (c.cue)
            c.cue(printer);
        contexto = {};
        TImpressaoLayout impressao(db(), etiqueta, contexto, pasta);
        // ImprimeLayout returns true only for Envio::Confirmado. envio tells the two failure kinds
        // apart.
        EXPECT_EQ(impressao.ImprimeLayout(false), c.envio == Envio::Confirmado);
        EXPECT_EQ(impressao.envio, c.envio);
        EXPECT_EQ(contexto.cancelamentos, c.cancelamentos);
        EXPECT_EQ(contexto.mensagens.isEmpty(), c.envio == Envio::Confirmado) << "the operator is told";
        if (!c.cancelamentos.isEmpty()) {
            EXPECT_EQ(contexto.ordem.value(0), QStringLiteral("cancela")) << "cancelled before the message";
        }
        if (c.envio == Envio::NaoConfirmado) {
            EXPECT_TRUE(contexto.mensagens.value(0).contains(QStringLiteral("não foi confirmada")))
                << contexto.mensagens.value(0).toStdString();
        }
        const bool marcada = c.envio == Envio::Confirmado;
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT IMPRIMIU FROM NORIX_PEC.REGISTRO_ABATE")).toInt(),
                  marcada ? 1 : 0);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT DATA_UTILIZACAO FROM NORIX_VEN.LAYOUT_EXP")).isNull(),
                  !marcada);
    }
}

// A layout whose lines all come out blank prints nothing and is never taken as printed.
TEST_P(RecordFieldLayout, BlankOutputIsNotSent) {
    // Record 1 is free text made only of spaces. Record 2 is fixed with an empty constant padded
    // to 4 blanks. The result is all blank, so the job is cancelled with code 03 and no file or
    // job remains.
    registro(20, 1, 1, false);
    campo(1, 1, QStringLiteral("C"), QStringLiteral("   "));
    registro(20, 2, 2, true);
    campo(2, 1, QStringLiteral("C"), QString(), 4);
    TImpressaoLayout impressao(db(), etiqueta, contexto, pasta);
    EXPECT_FALSE(impressao.ImprimeLayout(false));
    EXPECT_EQ(impressao.envio, Envio::NaoEnviado);
    ASSERT_EQ(contexto.cancelamentos.size(), 1);
    EXPECT_TRUE(contexto.cancelamentos[0].startsWith(QStringLiteral("03-")));
    EXPECT_TRUE(contexto.cancelamentos[0].endsWith(
        QStringLiteral("O Layout Etiqueta (20) gerou uma etiqueta vazia. Por favor verifique.")))
        << contexto.cancelamentos[0].toStdString();
    EXPECT_TRUE(QDir(pasta).isEmpty());
    EXPECT_TRUE(printer.jobs().isEmpty());
}

// A print file that cannot be read, or holds nothing, sends nothing and is a failure.
TEST_P(RecordFieldLayout, AFileThatCannotBeReadOrIsBlankSendsNothing) {
    // The file holds only blanks and line breaks.
    const QString vazio = pasta + QStringLiteral("/vazio");
    {
        QFile f(vazio);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("  \r\n\r\n");
    }
    TImpressaoLayout impressao(db(), etiqueta, contexto, pasta);
    // On Linux this path opens but reading it from the start fails. Both calls still return true;
    // the failure shows only in the messages and in the absence of jobs.
    EXPECT_TRUE(impressao.ImprimirArquivoPorta(QStringLiteral("/proc/self/mem"), printer.address()));
    EXPECT_TRUE(impressao.ImprimirArquivoPorta(vazio, printer.address()));
    EXPECT_EQ(
        contexto.mensagens,
        (QStringList{
            QStringLiteral("20|1|Problemas ao ler o arquivo de impressão \"/proc/self/mem\"!"),
            QStringLiteral("20|1|O arquivo de impressão \"%1\" está vazio: nada foi enviado!").arg(vazio)}));
    EXPECT_TRUE(printer.jobs().isEmpty());
}

// A secondary layout id of 0 prints nothing and still returns true. An unknown id raises
// TrabalhoAbortado after a font-20 message naming it.
TEST_P(RecordFieldLayout, MissingOrAbsentLayouts) {
    etiqueta.idLayoutImpressaoSecundaria = 0;
    EXPECT_TRUE(imprime(true));
    etiqueta.idLayoutImpressao = 77;
    EXPECT_THROW(imprime(), TrabalhoAbortado);
    EXPECT_EQ(contexto.mensagens,
              QStringList{QStringLiteral("20|1|Verifique a existência do Layout Informado(77)!")});
}

TEST_P(RecordFieldLayout, SlaughterRegistrationMarks) {
    layoutDemo();
    etiqueta.setaImpressaoClassificacaoFinalRastreabilidade = true;
    etiqueta.cracha = QStringLiteral("0042-9");
    etiqueta.dataAbate = QDateTime(QDate(2026, 3, 1), QTime(10, 0));
    // Returns IMPRIMIU and SEGUNDA_VIA as "a/b", with a NULL shown as empty.
    const auto marcas = [this] {
        db::Query q(db());
        q.setSql(QStringLiteral("SELECT IMPRIMIU, SEGUNDA_VIA FROM NORIX_PEC.REGISTRO_ABATE"));
        q.open();
        return QStringLiteral("%1/%2").arg(q.asString(QStringLiteral("IMPRIMIU")),
                                           q.asString(QStringLiteral("SEGUNDA_VIA")));
    };
    etiqueta.seta2ViaImpressa = true;  // not printed before: a second copy marks it printed
    imprime();
    EXPECT_EQ(marcas(), QStringLiteral("1/"));
    // Once the row is already printed, the second-copy flag now sets SEGUNDA_VIA.
    imprime();
    EXPECT_EQ(marcas(), QStringLiteral("1/1"));
}

// Runs each TEST_P case on every backend. The two plain TEST cases above run once.
NORIX_INSTANTIATE_BACKENDS(RecordFieldLayout);

}  // namespace
}  // namespace norix::labels
