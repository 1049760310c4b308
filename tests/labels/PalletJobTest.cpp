// Boxes of an order item that builds pallets, registered by label jobs on both backends: each box
// goes onto the pallet open when it is registered, the box that fills a pallet closes it (its
// label is asked for once), and two terminals sharing a pallet with queued jobs at the boundary
// never overfill it, close it twice or open two.
#include <gtest/gtest.h>

#include "LabelFixture.h"
#include "PalletsItem.h"
#include "ScriptedSeam.h"
#include "TrabalhoEtiquetas.h"
#include "U_GeraEtiquetaProducao.h"
#include "database/Query.h"

#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <iostream>
#include <map>
#include <set>

namespace norix::labels {
namespace {

const QString kModelo = QStringLiteral("^XA^FD<<CAIXA>>^XZ");
const QString kDados = QStringLiteral("SELECT CAST(:NUMERO_CAIXA AS VARCHAR(30)) AS CAIXA FROM DUAL");

// The station's side of a job: the pallets it was told to label.
class Tela : public TelaEtiquetas {
public:
    void PalletConcluido(qint64 idPallet) override { concluidos << idPallet; }
    void MostraMensagem(const QString& texto, int, bool) override { mensagens << texto; }
    QList<qint64> concluidos;
    QStringList mensagens;
};

class PalletJob : public test::LabelFixture {
protected:
    void SetUp() override {
        LabelFixture::SetUp();
        for (const char* sql : {
                 "INSERT INTO NORIX_PCP.LINHA_PRODUCAO (ID_LINHA_PRODUCAO, CODIGO_EMPRESA, DESCRICAO, "
                 "CODIGO_FABRICA) VALUES (1, 1, 'Desossa', '7')",
                 "INSERT INTO NORIX_PCP.TABELA_PCP (ID_TABELA_PCP, ID_LINHA_PRODUCAO, SITUACAO) VALUES (500, "
                 "1, 'A')",
                 "INSERT INTO NORIX_PCP.ITEM_TABELA_PCP (ID_ITEM_TABELA_PCP, ID_TABELA_PCP, "
                 "SEQUENCIAL_PRODUTO, "
                 "SITUACAO, QUANTIDADE_PRODUZIR, QUANTIDADE_PRODUZIDA, IMPRIME_ETIQUETA_PALLET, "
                 "QUANTIDADE_PRODUZIDA_PALLET, UNIDADE_PRODUZIDA_PALLET, PALLET_DISTINTO) "
                 "VALUES (600, 500, 101, 'A', 100000, 0, 1, 4, 'C', 0)",
                 "INSERT INTO NORIX_PCP.PARAMETRO_LOTE (ID_PARAMETRO_LOTE, CODIGO_EMPRESA, NUMERO_LOTE, "
                 "DESCRICAO) VALUES (1, 1, 42, 'Lote 42')",
             })
            db().execute(QString::fromUtf8(sql));
        layout(30, kDados, kModelo);
        ambiente.pastaTemporaria = folder;
        ambiente.diario = folder + QStringLiteral("/cancelamentos.jsonl");
        ambiente.pastaDiario = folder + QStringLiteral("/diario");
        ambiente.esperaConfirmacao = 0;
    }

    TEtiqueta caixa(const QString& terminal = QStringLiteral("BALANCA-01")) const {
        TEtiqueta e = test::CaixaDaPlanta(printer.address());
        e.montaPallet = true;
        e.codigoAlmoxarifadoPallet = 3;
        e.nomeTerminal = terminal;
        return e;
    }
    // The box registered only: no label checks and no printing (whose process-wide lock would run
    // the two workers of this process one after the other): nothing but the pallet keeps the two
    // terminals' registrations apart.
    static TEtiqueta soRegistro(TEtiqueta e) {
        e.validaTesteira = false;
        e.imprimeTesteira = false;
        e.usaSpoolImpressora = true;
        return e;
    }
    void executa(const TEtiqueta& e) {
        auto job = TGeraEtiquetaTesteira::CriarEtq(e, false);
        job->Execute(db(), tela, ambiente);
    }
    void item(const QString& colunas) {
        db().execute(QStringLiteral("UPDATE NORIX_PCP.ITEM_TABELA_PCP SET ") + colunas);
    }
    // Pallet, situation, terminal and its boxes, by pallet.
    struct Pallet {
        QString situacao;
        QString terminal;
        int caixas = 0;
        double peso = 0;
        QVariant endereco, camara;
        QString almoxarifado;
    };
    std::map<qint64, Pallet> pallets() {
        std::map<qint64, Pallet> mapa;
        db::Query q(db());
        q.setSql(QStringLiteral(
            "SELECT P.ID_PALLET, P.SITUACAO, P.NOME_TERMINAL, P.ID_ENDERECO_ALMOXARIFADO, P.ID_CAMARA, "
            "P.CODIGO_ALMOXARIFADO, (SELECT COUNT(*) FROM NORIX_PCP.LOTE_ENTRADA L WHERE L.ID_PALLET = "
            "P.ID_PALLET), (SELECT SUM(L.PESO) FROM NORIX_PCP.LOTE_ENTRADA L WHERE L.ID_PALLET = "
            "P.ID_PALLET) "
            "FROM NORIX_PCP.PALLET P ORDER BY P.ID_PALLET"));
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            Pallet p;
            p.situacao = q.value(q.recNo(), 1).toString();
            p.terminal = q.value(q.recNo(), 2).toString();
            p.endereco = q.value(q.recNo(), 3);
            p.camara = q.value(q.recNo(), 4);
            p.almoxarifado = q.value(q.recNo(), 5).toString();
            p.caixas = q.value(q.recNo(), 6).toInt();
            p.peso = q.value(q.recNo(), 7).toDouble();
            mapa[q.value(q.recNo(), 0).toLongLong()] = p;
        }
        return mapa;
    }
    int caixasSemPallet() {
        return db()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM NORIX_PCP.LOTE_ENTRADA WHERE ID_PALLET IS NULL"))
            .toInt();
    }

    test::ScriptedSeam seam;
    Tela tela;
    AmbienteTrabalho ambiente;
};

// Programmed 4 boxes: the 4th box closes its pallet (its label asked for once, after the commit)
// and the 5th opens the next; a pallet opened for a box gets the station's storage.
TEST_P(PalletJob, TheBoxThatFillsAPalletClosesIt) {
    for (int i = 0; i < 5; ++i)
        executa(caixa());
    const auto p = pallets();
    ASSERT_EQ(p.size(), 2u);
    const auto primeiro = p.begin();
    const auto segundo = std::next(primeiro);
    EXPECT_EQ(primeiro->second.situacao, QStringLiteral("C"));
    EXPECT_EQ(primeiro->second.caixas, 4);
    EXPECT_EQ(segundo->second.situacao, QStringLiteral("I"));
    EXPECT_EQ(segundo->second.caixas, 1);
    EXPECT_EQ(primeiro->second.almoxarifado, QStringLiteral("3"));
    EXPECT_EQ(tela.concluidos, QList<qint64>{primeiro->first});
    EXPECT_EQ(caixasSemPallet(), 0);
    EXPECT_TRUE(tela.mensagens.isEmpty()) << tela.mensagens.join(u'\n').toStdString();
}

// Kilograms: the box whose weight reaches the programmed weight closes the pallet; an item that
// stores its pallets has each closed pallet allocated at its address and the address's chamber.
TEST_P(PalletJob, WeightProgrammedPalletsAndTheirStorage) {
    db().execute(
        QStringLiteral("INSERT INTO NORIX_MAT.ENDERECO_ALMOXARIFADO (ID_ENDERECO_ALMOXARIFADO, "
                       "DESCRICAO, ID_CAMARA) VALUES (70, 'Rua 7', 9)"));
    item(
        QStringLiteral("UNIDADE_PRODUZIDA_PALLET = 'K', QUANTIDADE_PRODUZIDA_PALLET = 30, "
                       "ENDERECAR_AUTOMATICAMENTE = 1, ID_ENDERECO_ALMOXARIFADO = 70"));
    for (int i = 0; i < 3; ++i)  // 12.5 kg each: 25 kg, then 37.5 kg closes it
        executa(caixa());
    const auto p = pallets();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p.begin()->second.situacao, QStringLiteral("C"));
    EXPECT_DOUBLE_EQ(p.begin()->second.peso, 37.5);
    EXPECT_EQ(p.begin()->second.endereco.toInt(), 70);
    EXPECT_EQ(p.begin()->second.camara.toInt(), 9);

    // An address that does not exist: the box is not registered (no box without its pallet
    // closed and stored as the item asks), and the operator is told.
    item(QStringLiteral("ID_ENDERECO_ALMOXARIFADO = 71, QUANTIDADE_PRODUZIDA_PALLET = 10"));
    executa(caixa());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM NORIX_PCP.LOTE_ENTRADA")).toInt(), 3);
    EXPECT_EQ(pallets().size(), 1u) << "the pallet opened for the box went back with it";
    ASSERT_EQ(tela.mensagens.size(), 1);
    EXPECT_TRUE(tela.mensagens.first().contains(QStringLiteral("71")))
        << tela.mensagens.first().toStdString();
}

// "Reabrir" discards the empty current pallet only while it is empty and open: a box registered
// on it in the meantime (a queued job) keeps it, and the previous pallet stays closed.
TEST_P(PalletJob, ReopeningNeverDiscardsAPalletWithABox) {
    item(QStringLiteral("QUANTIDADE_PRODUZIDA_PALLET = 1"));
    executa(caixa());  // pallet 1 full and closed
    executa(caixa());  // pallet 2 full and closed
    const auto antes = pallets();
    ASSERT_EQ(antes.size(), 2u);
    const qint64 primeiro = antes.begin()->first;
    const qint64 segundo = std::next(antes.begin())->first;
    // The empty pallet a station opened after the second one.
    db::WriteTransaction abre(db());
    PalletsItem estacao(db(), 600, QStringLiteral("BALANCA-01"));
    ASSERT_TRUE(estacao.trava());
    const qint64 vazio = estacao.abre({101, 3, 0}, db().serverTime());
    abre.commit();
    item(QStringLiteral("QUANTIDADE_PRODUZIDA_PALLET = 10"));
    executa(caixa());  // the queued box lands on the empty pallet first
    db::WriteTransaction reabre(db());
    ASSERT_TRUE(estacao.trava());
    EXPECT_FALSE(estacao.reabre(vazio, segundo));
    reabre.commit();
    const auto depois = pallets();
    EXPECT_EQ(depois.at(vazio).situacao, QStringLiteral("I"));
    EXPECT_EQ(depois.at(vazio).caixas, 1);
    EXPECT_EQ(depois.at(segundo).situacao, QStringLiteral("C"));
    EXPECT_EQ(depois.at(primeiro).situacao, QStringLiteral("C"));
}

// A pallet label the printer refuses: the pallet stays closed and the operator is told how to print
// its label again.
TEST_P(PalletJob, AFailedPalletLabelLeavesThePalletClosedAndSaysSo) {
    item(QStringLiteral("QUANTIDADE_PRODUZIDA_PALLET = 1"));
    executa(caixa());
    ASSERT_EQ(tela.concluidos.size(), 1);
    const qint64 id = tela.concluidos.first();
    layout(31, QStringLiteral("SELECT CAST(:ID_PALLET AS INTEGER) AS CAIXA FROM DUAL"), kModelo);
    TEtiqueta e;
    e.imprimeTesteira = true;
    e.qtdEtiquetas = 1;
    e.portaImpressora = printer.address();
    e.idLinhaProducao = 1;
    e.idLayoutImpressao = 31;
    e.idPallet = id;
    e.codigoEmpresa = 1;
    e.numeroCaixa = QStringLiteral("ISENTO");
    e.nomeTerminal = QStringLiteral("BALANCA-01");
    e.ImprimePallet = true;
    printer.setMode(tools::PrinterCapture::Mode::Refuse);
    executa(e);
    ASSERT_FALSE(tela.mensagens.isEmpty());
    EXPECT_EQ(tela.mensagens.last(), MensagemEtiquetaPalletNaoImpressa(id));
    EXPECT_EQ(pallets().at(id).situacao, QStringLiteral("C"));
    printer.setMode(tools::PrinterCapture::Mode::Accept);
    tela.mensagens.clear();
    executa(e);
    EXPECT_TRUE(tela.mensagens.isEmpty()) << tela.mensagens.join(u'\n').toStdString();
    ASSERT_TRUE(printer.waitForJobs(2));
    EXPECT_EQ(QString::fromUtf8(printer.jobs().last()).trimmed(), QStringLiteral("^XA^FD%1^XZ").arg(id));
}

// Statements a pallet box adds to its label's transaction: the item's pallets locked, and the open
// pallet with its boxes (a box that closes or opens a pallet adds those writes).
TEST_P(PalletJob, StatementsPerPalletLabel) {
    item(QStringLiteral("QUANTIDADE_PRODUZIDA_PALLET = 1000"));
    executa(caixa());  // the pallet is open, the statements prepared
    const auto statements = [&](bool pallet) {
        TEtiqueta e = caixa();
        e.montaPallet = pallet;
        e.qtdEtiquetas = 3;
        const quint64 antes = db().statementCounts().run;
        executa(e);
        return int(db().statementCounts().run - antes);
    };
    const int simples = statements(false);
    const int comPallet = statements(true);
    std::cout << "statements: 3 plain labels " << simples << ", 3 pallet labels " << comPallet << std::endl;
    EXPECT_EQ(comPallet - simples, 3 * 2);
}

// Two terminals sharing one pallet (PALLET_DISTINTO 0), each with its own worker connection and a
// queue of boxes at the boundary: every pallet closes with exactly its programmed boxes, each is
// labelled by exactly one terminal, and never two are open. With PALLET_DISTINTO 1 each terminal
// fills its own pallets.
TEST_P(PalletJob, TwoTerminalsWithQueuedBoxes) {
    for (const int distinto : {0, 1}) {
        SCOPED_TRACE(distinto ? "own pallets" : "one shared pallet");
        db().execute(QStringLiteral("DELETE FROM NORIX_PCP.LOTE_ENTRADA"));
        db().execute(QStringLiteral("DELETE FROM NORIX_PCP.PALLET"));
        item(QStringLiteral("PALLET_DISTINTO = %1").arg(distinto));
        const QString terminais[] = {QStringLiteral("BALANCA-01"), QStringLiteral("BALANCA-02")};
        std::unique_ptr<ExecutorEtiquetas> estacoes[2];
        std::unique_ptr<QSignalSpy> rotulos[2];
        for (int t = 0; t < 2; ++t) {
            AmbienteTrabalho a = ambiente;
            a.pastaDiario = folder + QStringLiteral("/diario-") + terminais[t];
            estacoes[t] = std::make_unique<ExecutorEtiquetas>(db().workerSession(), a);
            rotulos[t] =
                std::make_unique<QSignalSpy>(&estacoes[t]->tela(), &PonteTelaEtiquetas::palletConcluido);
        }
        constexpr int kCaixas = 11;  // per terminal: 22 boxes, 5 full pallets of 4 and one of 2
        std::vector<std::shared_ptr<EstadoTrabalho>> trabalhos;
        for (int i = 0; i < kCaixas; ++i)
            for (int t = 0; t < 2; ++t)
                trabalhos.push_back(estacoes[t]->Envia(soRegistro(caixa(terminais[t]))));
        for (const auto& trabalho : trabalhos)
            ASSERT_TRUE(QTest::qWaitFor([&] { return trabalho->processoTerminado(); }, 60000));
        QTest::qWait(50);  // the last queued reports

        std::set<qint64> rotulados;
        int relatos = 0;
        for (const auto& spy : rotulos)
            for (const QList<QVariant>& sinal : *spy) {
                ++relatos;
                rotulados.insert(sinal.at(0).toLongLong());
            }
        EXPECT_EQ(relatos, int(rotulados.size())) << "no pallet is labelled twice";
        const auto p = pallets();
        int caixas = 0;
        std::map<QString, int> abertos;
        for (const auto& [id, pallet] : p) {
            caixas += pallet.caixas;
            if (pallet.situacao == u"C") {
                EXPECT_EQ(pallet.caixas, 4) << "pallet " << id;
                EXPECT_TRUE(rotulados.count(id)) << "pallet " << id << " has its label";
            } else {
                EXPECT_EQ(pallet.situacao, QStringLiteral("I"));
                EXPECT_LT(pallet.caixas, 4);
                ++abertos[pallet.terminal];
            }
            if (distinto) {
                const int deles =
                    db().scalar(QStringLiteral("SELECT COUNT(*) FROM NORIX_PCP.LOTE_ENTRADA "
                                               "WHERE ID_PALLET = :p AND NOME_TERMINAL <> :t"),
                                {{QStringLiteral("p"), id}, {QStringLiteral("t"), pallet.terminal}})
                        .toInt();
                EXPECT_EQ(deles, 0) << "pallet " << id << " holds its terminal's boxes only";
            }
        }
        EXPECT_EQ(caixas, 2 * kCaixas);
        EXPECT_EQ(caixasSemPallet(), 0);
        EXPECT_EQ(
            int(rotulados.size()),
            int(std::count_if(p.begin(), p.end(), [](const auto& x) { return x.second.situacao == u"C"; })));
        if (distinto) {
            EXPECT_EQ(p.size(), 6u);  // per terminal: 2 full pallets and one of 3
            EXPECT_EQ(abertos.size(), 2u);
        } else {
            EXPECT_EQ(p.size(), 6u);
            EXPECT_EQ(abertos.size(), 1u) << "one open pallet for both";
        }
        for (const auto& [terminal, n] : abertos)
            EXPECT_EQ(n, 1) << terminal.toStdString();
    }
}

NORIX_INSTANTIATE_BACKENDS(PalletJob);

}  // namespace
}  // namespace norix::labels
