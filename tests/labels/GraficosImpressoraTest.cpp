// Printer graphics (GRF) without widgets, on both backends: the graphics port file, the packages
// the order's layouts need, and the files sent to a loopback printer one by one with their log.
#include <gtest/gtest.h>

#include "ImpressaoGRF.h"
#include "LabelFixture.h"
#include "ScriptedSeam.h"
#include "U_PortaImpressao.h"
#include "U_RotinasBanco.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>

namespace norix::labels {
namespace {

class GraficosImpressora : public test::LabelFixture {
protected:
    void SetUp() override {
        LabelFixture::SetUp();
        // The module's private folder lives under the user's cache folder.
        qputenv("XDG_CACHE_HOME", (folder + QStringLiteral("/cache")).toLocal8Bit());
        for (int id : {30, 31, 32})
            layout(id, QStringLiteral("SELECT 1 FROM DUAL"));
        pacote(1, QStringLiteral("Logotipos"));
        pacote(2, QStringLiteral("Selos"));
        pacote(3, QStringLiteral("Avulsos"));
        arquivo(11, 1, QStringLiteral("LOGO.GRF"), kLogo);
        arquivo(12, 1, QStringLiteral("FAIXA.GRF"), QString(400, u'F'));
        arquivo(21, 2, QStringLiteral("SIF.GRF"), kSelo);
        arquivo(31, 3, QStringLiteral("AVULSO.GRF"), QStringLiteral("~DGR:AVULSO.GRF,2,1,FF"));
        // Layouts 30 and 31 both need package 1; 31 needs package 2 too; 32 needs none.
        vinculo(30, 1);
        vinculo(31, 1);
        vinculo(31, 2);
    }

    void pacote(int id, const QString& descricao) {
        db().execute(
            QStringLiteral("INSERT INTO NORIX_PCP.PACOTE_GRF (ID_PACOTE_GRF, DESCRICAO) VALUES (:id, :d)"),
            {{QStringLiteral("id"), id}, {QStringLiteral("d"), descricao}});
    }
    void arquivo(int id, int pacote, const QString& nome, const QString& conteudo) {
        db().execute(QStringLiteral("INSERT INTO NORIX_PCP.ARQUIVOS_GRF (ID_ARQUIVOS_GRF, ID_PACOTE_GRF, "
                                    "NOME_ARQUIVO, ARQUIVO) VALUES (:id, :p, :n, :a)"),
                     {{QStringLiteral("id"), id},
                      {QStringLiteral("p"), pacote},
                      {QStringLiteral("n"), nome},
                      {QStringLiteral("a"), conteudo}});
    }
    void vinculo(int layout, int pacote) {
        db().execute(QStringLiteral("INSERT INTO NORIX_VEN.LAYOUT_EXP_GRF (ID_LAYOUT_EXP, ID_PACOTE_GRF) "
                                    "VALUES (:l, :p)"),
                     {{QStringLiteral("l"), layout}, {QStringLiteral("p"), pacote}});
    }
    // The layouts of the current order, as the station lists them.
    static void layoutsDaOrdem(std::initializer_list<int> layouts) {
        module::LimpaClausulaIn(99);
        for (int id : layouts)
            module::InsereClausulaIn(99, id);
    }
    static QList<int> selecionados(const db::Query& q) {
        QList<int> s;
        for (int i = 0; i < q.recordCount(); ++i)
            s << q.value(i, q.fieldIndex(QStringLiteral("SELECIONADO"))).toInt();
        return s;
    }
    static QStringList coluna(const db::Query& q, const QString& campo) {
        QStringList s;
        for (int i = 0; i < q.recordCount(); ++i)
            s << q.value(i, q.fieldIndex(campo)).toString();
        return s;
    }
    int registros() {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM NORIX_PCP.ARQUIVOS_GRF_IMPRESSAO")).toInt();
    }
    // The package form shown for layouts 30 and 31, every package ticked, the port chosen and
    // "&Arquivos" pressed: the files LOGO, FAIXA (package 1), SIF (package 2), AVULSO (package 3).
    std::optional<QString> arquivosProntos(ImpressaoGRF& grf, const QString& porta) {
        layoutsDaOrdem({30, 31});
        EXPECT_TRUE(GravaPortaGRF(porta));
        grf.AbrePacotes();
        grf.SelecionarTodos();
        return grf.PreparaArquivos();
    }

    static inline const QString kLogo = QStringLiteral("~DGR:LOGO.GRF,4,1,F0F0F0F0");
    static inline const QString kSelo = QStringLiteral("~DGR:SIF.GRF,2,1,AAAA");
};

// The port file holds one line, "[PORTA] " and the port; the port is read from the eighth
// character on, trimmed. It lives in the module's private folder beside (never in) PORT.INI.
TEST_P(GraficosImpressora, PortFileReadsThePortFromTheEighthCharacter) {
    const QString arquivo = ArquivoPortaGRF();
    ASSERT_FALSE(arquivo.isEmpty());
    EXPECT_TRUE(arquivo.startsWith(folder + QStringLiteral("/cache/norix/")));
    EXPECT_TRUE(arquivo.endsWith(QStringLiteral("/PORTA-GRF.INI")));
    EXPECT_FALSE(LePortaGRF(arquivo)) << "no file: no port";

    struct Caso {
        QByteArray conteudo;
        std::optional<QString> porta;
    };
    const Caso casos[] = {
        {"[PORTA] LPT2   ", QStringLiteral("LPT2")},
        {"[PORTA] 127.0.0.1:9100\r\nsegunda linha", QStringLiteral("127.0.0.1:9100")},
        {"[PORTA]    COM1", QStringLiteral("COM1")},
        {"[PORTA] ", std::nullopt},
        {"", std::nullopt},
    };
    for (const Caso& c : casos) {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.conteudo);
        f.close();
        EXPECT_EQ(LePortaGRF(arquivo), c.porta) << c.conteudo.constData();
    }

    ASSERT_TRUE(GravaPortaGRF(QStringLiteral("COM1")));
    QFile gravado(arquivo);
    ASSERT_TRUE(gravado.open(QIODevice::ReadOnly));
    EXPECT_EQ(gravado.readAll(), QByteArray("[PORTA] COM1"));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/cache/norix/PORT.INI")));
}

// The port form keeps only ports a printer channel of this terminal takes ("GENERIC" is kept, as
// the form offers it, and refused when sending).
TEST_P(GraficosImpressora, PortFormKeepsOnlyPrinterPorts) {
    const QString caminho = folder + QStringLiteral("/saida.grf");
    const struct {
        QString porta;
        bool aceita;
    } casos[] = {
        {QStringLiteral("LPT2"), true},
        {QStringLiteral("COM3"), true},
        {QStringLiteral("TSPRN"), true},
        {QStringLiteral("GENERIC"), true},
        {printer.address(), true},
        {caminho, false},
        {QStringLiteral("10.9.9.9:9100"), false},
        {QStringLiteral("saida.grf"), false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(!RecusaPortaGRF(c.porta).has_value(), c.aceita) << c.porta.toStdString();
    EXPECT_TRUE(
        RecusaPortaGRF(caminho)->contains(QStringLiteral("não tem permissão para imprimir na porta")));
}

// The port form as the operator uses it: nothing chosen, a file path (refused: no file is made),
// then the printer's host:port, which the next showing of the form offers again.
TEST_P(GraficosImpressora, PortFormRefusesAFilePathAndKeepsAHostPort) {
    const QString caminho = folder + QStringLiteral("/saida.grf");
    {
        TF_PortaImpressao form;
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Porta Impressão"));
        EXPECT_EQ(form.ComboBox1->count(), 11);
        test::ScriptedSeam seam;
        seam.expectMessage(QStringLiteral("A porta de impressão não foi selecionada!"));
        form.b_OK->click();
        form.ComboBox1->setEditText(caminho);
        seam.expectMessageContaining(QStringLiteral("não tem permissão para imprimir na porta \"") + caminho);
        form.b_OK->click();
        EXPECT_FALSE(QFile::exists(caminho));
        EXPECT_FALSE(QFile::exists(ArquivoPortaGRF()));
        form.ComboBox1->setEditText(printer.address());
        form.b_OK->click();
        EXPECT_TRUE(seam.done());
    }
    EXPECT_EQ(LePortaGRF(), printer.address());
    TF_PortaImpressao form;
    form.FormShow();
    EXPECT_EQ(form.ComboBox1->currentText(), printer.address());
}

// Every package any of the order's layouts needs is ticked, once however many layouts share it;
// the selection buttons tick, untick and invert every package.
TEST_P(GraficosImpressora, PackagesOfTheOrdersLayoutsArePreselected) {
    ImpressaoGRF grf;
    layoutsDaOrdem({30, 31});
    EXPECT_TRUE(grf.AbrePacotes());
    EXPECT_EQ(coluna(*grf.Q_Grf, QStringLiteral("ID_PACOTE_GRF")), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(selecionados(*grf.Q_Grf), (QList<int>{1, 1, 0}));
    EXPECT_EQ(coluna(*grf.Q_Layout, QStringLiteral("ID_LAYOUT_EXP")), (QStringList{"30", "31"}));
    EXPECT_EQ(grf.Q_Grf->recNo(), 0);

    grf.InverterSelecao();
    EXPECT_EQ(selecionados(*grf.Q_Grf), (QList<int>{0, 0, 1}));
    grf.SelecionarTodos();
    EXPECT_EQ(selecionados(*grf.Q_Grf), (QList<int>{1, 1, 1}));
    grf.DesmarcarTodos();
    EXPECT_EQ(selecionados(*grf.Q_Grf), (QList<int>{0, 0, 0}));
}

// No package linked to the order's layouts: nothing is ticked, and asking for the files says a
// package must be chosen; without a port file it says so first.
TEST_P(GraficosImpressora, NothingTickedOrNoPortAsksForThem) {
    ImpressaoGRF grf;
    layoutsDaOrdem({32});
    EXPECT_TRUE(grf.AbrePacotes());
    EXPECT_EQ(selecionados(*grf.Q_Grf), (QList<int>{0, 0, 0}));
    {
        test::ScriptedSeam seam;
        seam.expectMessage(QStringLiteral("A porta de impressão não foi selecionada!"));
        EXPECT_FALSE(grf.PreparaArquivos());
    }
    ASSERT_TRUE(GravaPortaGRF(printer.address()));
    {
        test::ScriptedSeam seam;
        seam.expectMessage(QStringLiteral("É Necessário selecionar ao menos um pacote com arquivo!"));
        EXPECT_FALSE(grf.PreparaArquivos());
    }
    // A package without files is no package with files either.
    pacote(4, QStringLiteral("Vazio"));
    grf.AbrePacotes();
    ASSERT_TRUE(grf.Q_Grf->locate(QStringLiteral("ID_PACOTE_GRF"), 4));
    grf.Q_Grf->setFieldValue(QStringLiteral("SELECIONADO"), 1);
    test::ScriptedSeam seam;
    seam.expectMessage(QStringLiteral("É Necessário selecionar ao menos um pacote com arquivo!"));
    EXPECT_FALSE(grf.PreparaArquivos());
}

// Three files, the second failing at the printer: a success, a failure and a success line, the
// warning box, only the second still ticked, and only the two sent are logged. Sending again sends
// the second alone.
TEST_P(GraficosImpressora, ThreeFilesTheSecondFailing) {
    ImpressaoGRF grf;
    layoutsDaOrdem({30, 31});
    ASSERT_TRUE(GravaPortaGRF(printer.address()));
    grf.AbrePacotes();
    const auto porta = grf.PreparaArquivos();
    ASSERT_EQ(porta, printer.address());
    ASSERT_EQ(coluna(*grf.Q_GrfItem, QStringLiteral("NOME_ARQUIVO")),
              (QStringList{"LOGO.GRF", "FAIXA.GRF", "SIF.GRF"}));
    EXPECT_EQ(selecionados(*grf.Q_GrfItem), (QList<int>{1, 1, 1}));

    // The printer resets a connection that brings more than 100 bytes: FAIXA.GRF has 400.
    printer.setMode(tools::PrinterCapture::Mode::ResetAfter);
    printer.setResetAfter(100);
    ResultadoEnvioGRF resultado;
    {
        test::ScriptedSeam seam;
        seam.expectMessage(
            QStringLiteral("Procedimento de Envio concluído com falhas, verifique e tente novamente!"));
        resultado = grf.EnviaArquivos(*porta);
        ImpressaoGRF::AvisaConclusao(resultado);
    }
    ASSERT_EQ(resultado.linhas.size(), 3);
    EXPECT_EQ(resultado.linhas[0], QStringLiteral("SUCESSO: Arquivo LOGO.GRF OK!"));
    EXPECT_TRUE(resultado.linhas[1].startsWith(QStringLiteral("FALHA: ")))
        << resultado.linhas[1].toStdString();
    EXPECT_TRUE(resultado.linhas[1].endsWith(QStringLiteral(". Arquivo FAIXA.GRF")));
    EXPECT_EQ(resultado.linhas[2], QStringLiteral("SUCESSO: Arquivo SIF.GRF OK!"));
    EXPECT_EQ(resultado.falhas, 1);
    EXPECT_EQ(selecionados(*grf.Q_GrfItem), (QList<int>{0, 1, 0}));
    EXPECT_EQ(coluna(*grf.Q_GrfItem, QStringLiteral("STATUS")),
              (QStringList{"Enviado com sucesso!", "Falhou", "Enviado com sucesso!"}));
    ASSERT_TRUE(printer.waitForJobs(3));
    EXPECT_TRUE(printer.jobs().contains(kLogo.toUtf8()));
    EXPECT_TRUE(printer.jobs().contains(kSelo.toUtf8()));

    // The log: one row per file sent, with the port, the terminal and the user.
    db::Query log(db());
    log.setSql(
        QStringLiteral("SELECT ID_ARQUIVOS_GRF, DESCRICAO_PACOTE, NOME_ARQUIVO, USUARIO_IMPRESSAO, "
                       "ESTACAO_TRABALHO, PORTA_IMPRESSAO, DATA_IMPRESSAO "
                       "FROM NORIX_PCP.ARQUIVOS_GRF_IMPRESSAO ORDER BY ID_ARQUIVOS_GRF_IMPRESSAO"));
    log.open();
    ASSERT_EQ(log.recordCount(), 2);
    EXPECT_EQ(coluna(log, QStringLiteral("ID_ARQUIVOS_GRF")), (QStringList{"11", "21"}));
    EXPECT_EQ(coluna(log, QStringLiteral("DESCRICAO_PACOTE")), (QStringList{"Logotipos", "Selos"}));
    EXPECT_EQ(log.asString(QStringLiteral("USUARIO_IMPRESSAO")), db().currentUser());
    EXPECT_EQ(log.asString(QStringLiteral("ESTACAO_TRABALHO")), module::NomeTerminal());
    EXPECT_EQ(log.asString(QStringLiteral("PORTA_IMPRESSAO")), printer.address());
    EXPECT_LT(qAbs(log.asDateTime(QStringLiteral("DATA_IMPRESSAO")).secsTo(db().serverTime())), 300);

    // "&Enviar" again: only the file still ticked goes.
    printer.setMode(tools::PrinterCapture::Mode::Accept);
    test::ScriptedSeam seam;
    seam.expectMessage(QStringLiteral("Procedimento de Envio concluído!"));
    resultado = grf.EnviaArquivos(*porta);
    ImpressaoGRF::AvisaConclusao(resultado);
    EXPECT_EQ(resultado.linhas, QStringList{QStringLiteral("SUCESSO: Arquivo FAIXA.GRF OK!")});
    EXPECT_EQ(selecionados(*grf.Q_GrfItem), (QList<int>{0, 0, 0}));
    EXPECT_EQ(registros(), 3);

    // Nothing ticked: nothing to send.
    seam.expectMessage(QStringLiteral("É Necessário selecionar ao menos um arquivo!"));
    EXPECT_TRUE(grf.EnviaArquivos(*porta).linhas.isEmpty());
    ASSERT_TRUE(printer.waitForJobs(4));
    EXPECT_EQ(printer.jobs().size(), 4);
}

// A port that would name a file, a device that is none, or "GENERIC": every file fails, nothing
// is created or overwritten, nothing is logged.
TEST_P(GraficosImpressora, PortsThatAreNoPrinterFailEveryFile) {
    const QString novo = folder + QStringLiteral("/novo.grf");
    const QString existente = folder + QStringLiteral("/existente.grf");
    {
        QFile f(existente);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("mantido");
    }
    const QString acessoNegado = QStringLiteral("FALHA: Acesso Negado. Arquivo ");
    const struct {
        QString porta;
        QString falha;  // before the file's name
        bool caixaDeErro;
    } casos[] = {
        {novo, acessoNegado, false},
        {existente, acessoNegado, false},
        {QStringLiteral("LPT9"), acessoNegado, false},  // /dev/usb/lp8: no such device here
        {QStringLiteral("GENERIC"), QStringLiteral("FALHA: Porta inválida! (GENERIC). Arquivo "), true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.porta.toStdString());
        ImpressaoGRF grf;
        // The file is written as the port form would not: the send checks the port itself.
        QFile f(ArquivoPortaGRF());
        QDir().mkpath(QFileInfo(f).path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write((QStringLiteral("[PORTA] ") + c.porta).toUtf8());
        f.close();
        layoutsDaOrdem({31});
        grf.AbrePacotes();
        grf.DesmarcarTodos();
        ASSERT_TRUE(grf.Q_Grf->locate(QStringLiteral("ID_PACOTE_GRF"), 2));
        grf.Q_Grf->setFieldValue(QStringLiteral("SELECIONADO"), 1);
        const auto porta = grf.PreparaArquivos();
        ASSERT_EQ(porta, c.porta);
        test::ScriptedSeam seam;
        if (c.caixaDeErro)
            seam.expectMessage(QStringLiteral("Porta inválida! (GENERIC)"));
        seam.expectMessage(
            QStringLiteral("Procedimento de Envio concluído com falhas, verifique e tente novamente!"));
        const ResultadoEnvioGRF resultado = grf.EnviaArquivos(*porta);
        ImpressaoGRF::AvisaConclusao(resultado);
        EXPECT_EQ(resultado.linhas, QStringList{c.falha + QStringLiteral("SIF.GRF")});
        EXPECT_EQ(selecionados(*grf.Q_GrfItem), QList<int>{1});
    }
    EXPECT_FALSE(QFile::exists(novo));
    QFile f(existente);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("mantido"));
    EXPECT_EQ(registros(), 0);
    EXPECT_TRUE(printer.jobs().isEmpty());
}

// A file the printer took whose log row cannot be written is reported as sent but not logged on
// its own line, unticked (never sent again for it), and is no failure of the sending.
TEST_P(GraficosImpressora, AFileSentButNotLoggedIsNotSentAgain) {
    // The log's next key is taken already.
    db().execute(
        QStringLiteral("INSERT INTO NORIX_PCP.ARQUIVOS_GRF_IMPRESSAO (ID_ARQUIVOS_GRF_IMPRESSAO, "
                       "NOME_ARQUIVO) VALUES (1, 'OUTRO.GRF')"));
    ImpressaoGRF grf;
    const auto porta = arquivosProntos(grf, printer.address());
    ASSERT_TRUE(porta);
    for (const QString& nome :
         {QStringLiteral("FAIXA.GRF"), QStringLiteral("SIF.GRF"), QStringLiteral("AVULSO.GRF")}) {
        ASSERT_TRUE(grf.Q_GrfItem->locate(QStringLiteral("NOME_ARQUIVO"), nome));
        grf.Q_GrfItem->setFieldValue(QStringLiteral("SELECIONADO"), 0);
    }
    test::ScriptedSeam seam;
    seam.expectMessage(QStringLiteral("Procedimento de Envio concluído!"));
    const ResultadoEnvioGRF resultado = grf.EnviaArquivos(*porta);
    ImpressaoGRF::AvisaConclusao(resultado);
    ASSERT_EQ(resultado.linhas.size(), 1);
    EXPECT_TRUE(resultado.linhas[0].startsWith(
        QStringLiteral("SUCESSO: Arquivo LOGO.GRF OK! Envio não registrado: ")))
        << resultado.linhas[0].toStdString();
    EXPECT_EQ(resultado.falhas, 0);
    EXPECT_EQ(resultado.semRegistro, 1);
    ASSERT_TRUE(grf.Q_GrfItem->locate(QStringLiteral("NOME_ARQUIVO"), QStringLiteral("LOGO.GRF")));
    EXPECT_EQ(grf.Q_GrfItem->fieldByName(QStringLiteral("SELECIONADO")).toInt(), 0);
    EXPECT_EQ(grf.Q_GrfItem->asString(QStringLiteral("STATUS")), QStringLiteral("Enviado, sem registro!"));
    ASSERT_TRUE(printer.waitForJobs(1));
    EXPECT_EQ(printer.jobs().value(0), kLogo.toUtf8());
    EXPECT_EQ(registros(), 1);
}

NORIX_INSTANTIATE_BACKENDS(GraficosImpressora);

}  // namespace
}  // namespace norix::labels
