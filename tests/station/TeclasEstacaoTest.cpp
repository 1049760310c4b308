/*
 * Checks the station's pure decision functions against tables of cases: which action a key and its
 * modifiers give for a state of the screen, that each action has a row in the key map, which
 * buttons a production state enables, how the product is identified, and which production day and
 * printed date result. No form or database is involved. Each case fills an input struct, calls one
 * function and compares fields of its result under a SCOPED_TRACE that names the case.
 */
#include <gtest/gtest.h>

#include "TeclasEstacao.h"

#include <set>

namespace norix::station {
namespace {

constexpr Qt::KeyboardModifiers kNada = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;
// Shift+Alt is a combination of its own: the cases show that the tare row, which takes Alt alone,
// does not match it.
const Qt::KeyboardModifiers kShiftAlt = Qt::ShiftModifier | Qt::AltModifier;

// Turns on every visibility and enable flag the key map reads. The focus and lot-panel flags keep
// the type's defaults, so a case only switches off, or on, what it tests.
SituacaoTeclas comTudo() {
    SituacaoTeclas s;
    s.palletVisivel = s.encerraPalletVisivel = s.reabrePalletVisivel = true;
    s.taraHabilitada = s.estornaUltimaHabilitada = true;
    s.painelEtiquetaVisivel = s.painelPararVisivel = true;
    return s;
}

// Copies the full situation and lets the lambda change it, so each case states only its difference
// from comTudo.
template <class F>
SituacaoTeclas com(F muda) {
    SituacaoTeclas s = comTudo();
    muda(s);
    return s;
}

// Rows are tried in order and the first match gives the action; these cases pin that order down.
// Alt+F11 with its button disabled misses its row and lands on the plain F11 row, giving Estorno.
// Shift+Alt+F6 misses the tare row and reaches the reopen-pallet row, so it gives Nenhuma only
// once the pallet panel is hidden as well.
TEST(MapaTeclas, FirstMatchingRowDecides) {
    const SituacaoTeclas tudo = comTudo();
    const struct {
        const char* caso;
        int tecla;
        Qt::KeyboardModifiers mods;
        // Each case carries a whole situation; SituacaoTeclas{} marks keys that must act whatever
        // the screen shows.
        SituacaoTeclas situacao;
        AcaoTecla acao;
    } casos[] = {
        {"F1", Qt::Key_F1, kNada, tudo, AcaoTecla::Producao},
        {"F2", Qt::Key_F2, kNada, tudo, AcaoTecla::Produto},
        {"F4 with the pallet's close button", Qt::Key_F4, kNada, tudo, AcaoTecla::EncerraPallet},
        {"F4, close button hidden", Qt::Key_F4, kNada, com([](auto& s) { s.encerraPalletVisivel = false; }),
         AcaoTecla::Nenhuma},
        {"F4, pallet panel hidden", Qt::Key_F4, kNada, com([](auto& s) { s.palletVisivel = false; }),
         AcaoTecla::Nenhuma},
        {"F5, lot confirmation can take the focus", Qt::Key_F5, kNada,
         com([](auto& s) { s.confirmaLotePodeFocar = true; }), AcaoTecla::ConfirmaLote},
        {"F5 otherwise confirms the weighing", Qt::Key_F5, kNada, tudo, AcaoTecla::Confirma},
        {"Alt+F6 opens the tare", Qt::Key_F6, kAlt, tudo, AcaoTecla::Tara},
        {"Alt+F6 with the tare disabled is not the tare", Qt::Key_F6, kAlt,
         com([](auto& s) { s.taraHabilitada = s.palletVisivel = false; }), AcaoTecla::Nenhuma},
        {"Shift+Alt+F6 is not the tare", Qt::Key_F6, kShiftAlt, com([](auto& s) { s.palletVisivel = false; }),
         AcaoTecla::Nenhuma},
        {"Shift+Alt+F6 reaches the pallet's row", Qt::Key_F6, kShiftAlt, tudo, AcaoTecla::ReabrePallet},
        {"F6 reopens the pallet", Qt::Key_F6, kNada, tudo, AcaoTecla::ReabrePallet},
        {"F6, reopen button hidden", Qt::Key_F6, kNada, com([](auto& s) { s.reabrePalletVisivel = false; }),
         AcaoTecla::Nenhuma},
        {"F6, pallet panel hidden", Qt::Key_F6, kNada, com([](auto& s) { s.palletVisivel = false; }),
         AcaoTecla::Nenhuma},
        {"F7 with the label-scan panel", Qt::Key_F7, kNada, tudo, AcaoTecla::FocaEtiqueta},
        {"F7 without it", Qt::Key_F7, kNada, com([](auto& s) { s.painelEtiquetaVisivel = false; }),
         AcaoTecla::Nenhuma},
        {"F8", Qt::Key_F8, kNada, tudo, AcaoTecla::UltimaEtiqueta},
        {"F10 whatever the buttons", Qt::Key_F10, kNada, SituacaoTeclas{}, AcaoTecla::SegundaVia},
        {"F11 whatever the buttons", Qt::Key_F11, kNada, SituacaoTeclas{}, AcaoTecla::Estorno},
        {"Alt+F11 reverses the last label", Qt::Key_F11, kAlt, tudo, AcaoTecla::EstornaUltima},
        {"Alt+F11 with its button disabled falls to F11", Qt::Key_F11, kAlt,
         com([](auto& s) { s.estornaUltimaHabilitada = false; }), AcaoTecla::Estorno},
        {"F3 on the lot panel", Qt::Key_F3, kNada, com([](auto& s) { s.painelLoteVisivel = true; }),
         AcaoTecla::UltimoLoteInformado},
        {"F3 without it", Qt::Key_F3, kNada, tudo, AcaoTecla::PecasOuEtiquetas},
        {"Alt+F3 belongs to the menu", Qt::Key_F3, kAlt, tudo, AcaoTecla::Replicar},
        {"Alt+F9 changes the lot", Qt::Key_F9, kAlt, tudo, AcaoTecla::TrocaLote},
        {"Shift+Alt+F9 reads a pre-label", Qt::Key_F9, kShiftAlt, tudo, AcaoTecla::PreEtiqueta},
        {"F9 reads a pre-label", Qt::Key_F9, kNada, tudo, AcaoTecla::PreEtiqueta},
        {"F12 with the stop panel", Qt::Key_F12, kNada, tudo, AcaoTecla::Parar},
        {"F12 without it", Qt::Key_F12, kNada, com([](auto& s) { s.painelPararVisivel = false; }),
         AcaoTecla::Nenhuma},
        {"F12 in the lot-number box", Qt::Key_F12, kNada, com([](auto& s) { s.focoNumeroLote = true; }),
         AcaoTecla::Nenhuma},
        {"F12 in the pieces box", Qt::Key_F12, kNada, com([](auto& s) { s.focoPecasLote = true; }),
         AcaoTecla::Nenhuma},
        {"Left in the pieces box", Qt::Key_Left, kNada, com([](auto& s) { s.focoPecasLote = true; }),
         AcaoTecla::LoteParaNumero},
        {"Left elsewhere goes to the control", Qt::Key_Left, kNada, tudo, AcaoTecla::Nenhuma},
        {"Right in the lot-number box", Qt::Key_Right, kNada, com([](auto& s) { s.focoNumeroLote = true; }),
         AcaoTecla::LoteParaPecas},
        {"Right in the pieces box goes to the control", Qt::Key_Right, kNada,
         com([](auto& s) { s.focoPecasLote = true; }), AcaoTecla::Nenhuma},
        {"Up in the lot grid", Qt::Key_Up, kNada, com([](auto& s) { s.focoPecasLote = true; }),
         AcaoTecla::LoteAcima},
        {"Down in the lot grid", Qt::Key_Down, kNada, com([](auto& s) { s.focoNumeroLote = true; }),
         AcaoTecla::LoteAbaixo},
        {"Down elsewhere goes to the control", Qt::Key_Down, kNada, tudo, AcaoTecla::Nenhuma},
        {"Esc leaves", Qt::Key_Escape, kNada, tudo, AcaoTecla::Sair},
        {"a letter goes to the control", Qt::Key_A, kNada, tudo, AcaoTecla::Nenhuma},
        {"Enter goes to the control", Qt::Key_Return, kNada, tudo, AcaoTecla::Nenhuma},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        // A key no row takes gives Nenhuma, as the cases for a letter, Enter, and arrows outside
        // the lot grid expect.
        EXPECT_EQ(AcaoDaTecla(caso.tecla, caso.mods, caso.situacao), caso.acao);
    }
}

// Every action of the station has its key, so none is reachable by mouse alone.
TEST(MapaTeclas, EveryActionHasARow) {
    // Collects every action that some row of the map produces.
    std::set<AcaoTecla> comTecla;
    for (const LinhaMapaTeclas& linha : MapaTeclas())
        comTecla.insert(linha.acao);
    // Walks the enum as integers from Sair to LoteAbaixo, so it checks only the values numbered in
    // that range; an action declared outside it would go unchecked.
    for (int a = int(AcaoTecla::Sair); a <= int(AcaoTecla::LoteAbaixo); ++a)
        EXPECT_TRUE(comTecla.count(AcaoTecla(a))) << a;
}

// ---- button states -------------------------------------------------------------------------------

TEST(EstadoBotoes, ReadyToProduce) {
    // Each case is a product in production (situacao 1) with the date marked on a line of origin
    // M. The right in tipoPermissaoEstorno decides reversal: T enables both reversals, U only the
    // last label's, and an empty right neither.
    const struct {
        const char* caso;
        int informarQtdePecas;
        bool exigeLeitura;
        QString direito;
        bool porCodigoBarras;
        bool pecas;
        bool estorno;
        bool estornaUltima;
    } casos[] = {
        {"pieces typed, full reversal", 1, false, "T", false, true, true, true},
        {"pieces fixed", 0, false, "U", false, false, false, true},
        {"pieces from the internal labels", 1, true, "", true, false, false, false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        EntradaBotoes e;
        e.situacao = 1;
        e.dataMarcada = true;
        e.informarQtdePecas = caso.informarQtdePecas;
        e.produtoExigeLeituraEtiqueta = caso.exigeLeitura;
        e.tipoPermissaoEstorno = caso.direito;
        e.identificacao.porCodigoBarras = caso.porCodigoBarras;
        e.origem = QStringLiteral("M");
        const EstadoBotoes b = Habilita_Desabilita_Botoes(e);
        EXPECT_TRUE(b.produtoHabilitado);
        EXPECT_TRUE(b.dataHabilitada);
        // Pieces are enabled only when they are typed and the product does not require reading
        // labels. The colour follows: window colour when editable, button face when not.
        EXPECT_EQ(b.pecasHabilitadas, caso.pecas);
        EXPECT_EQ(b.corPecas, caso.pecas ? CorCampo::Janela : CorCampo::FaceBotao);
        // An empty optional leaves its control as it is. Here confirmation is set to true, while
        // the production button stays untouched.
        EXPECT_EQ(b.confirmaHabilitado, std::optional<bool>(true));
        EXPECT_TRUE(b.loteHabilitado);
        EXPECT_EQ(b.estornoHabilitado, caso.estorno);
        EXPECT_EQ(b.estornaUltimaHabilitado, caso.estornaUltima);
        // Identification by barcode greys the product field, whatever the pieces.
        EXPECT_EQ(b.corProduto, caso.porCodigoBarras ? CorCampo::FaceBotao : CorCampo::Janela);
        EXPECT_TRUE(b.ultimaEtiquetaHabilitada);
        EXPECT_FALSE(b.limpaCampos);
        EXPECT_FALSE(b.producaoHabilitada.has_value());
        EXPECT_FALSE(b.AbortaProcesso);
    }
}

// Idle: only the production button and the label scan stay; the confirmation is left alone for
// deboning and sausage lines and while several labels are made of one weighing.
TEST(EstadoBotoes, Idle) {
    // With situacao 0 the fields are cleared and everything tied to a product is disabled.
    // Confirmation is forced off for origins M and T, and left unset for D, for E and whenever
    // replicar is on.
    const struct {
        const char* origem;
        bool replicar;
        std::optional<bool> confirma;
    } casos[] = {{"M", false, false},
                 {"T", false, false},
                 {"D", false, std::nullopt},
                 {"E", false, std::nullopt},
                 {"M", true, std::nullopt}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::string(caso.origem) + (caso.replicar ? " replicating" : ""));
        EntradaBotoes e;
        e.situacao = 0;
        e.tipoPermissaoEstorno = QStringLiteral("T");
        e.informarQtdePecas = 1;
        e.replicar = caso.replicar;
        e.origem = QString::fromLatin1(caso.origem);
        const EstadoBotoes b = Habilita_Desabilita_Botoes(e);
        EXPECT_TRUE(b.limpaCampos);
        EXPECT_FALSE(b.dataHabilitada);
        EXPECT_FALSE(b.produtoHabilitado);
        EXPECT_FALSE(b.pecasHabilitadas);
        EXPECT_EQ(b.confirmaHabilitado, caso.confirma);
        EXPECT_FALSE(b.loteHabilitado);
        EXPECT_FALSE(b.estornoHabilitado) << "reversal waits for a product, whatever the right";
        EXPECT_FALSE(b.estornaUltimaHabilitado);
        EXPECT_FALSE(b.ultimaEtiquetaHabilitada);
        EXPECT_EQ(b.producaoHabilitada, std::optional<bool>(true));
        EXPECT_EQ(b.etiquetaHabilitada, std::optional<bool>(true));
        EXPECT_TRUE(b.AbortaProcesso);
    }
}

// With localiza 1, a label-scan line, the product never counts as identified by barcode, even with
// B. Otherwise B means barcode: the product box is read-only for a serial reader or with
// pre-weighing, and editable for a keyboard reader. A typed code leaves it editable, except with
// pre-weighing, where the box is left as it is.
TEST(EstadoBotoes, ProductIdentifiedByBarcode) {
    const struct {
        const char* caso;
        int localiza;
        const char* identifica;
        const char* leitor;
        bool prePesagem;
        bool porCodigo;
        std::optional<bool> somenteLeitura;
    } casos[] = {
        {"barcode, serial reader", 0, "B", "S", false, true, true},
        {"barcode, keyboard reader", 0, "B", "U", false, true, false},
        {"barcode, pre-weighing", 0, "B", "U", true, true, true},
        {"typed code", 0, "C", "S", false, false, false},
        {"typed code, pre-weighing leaves the box", 0, "C", "S", true, false, std::nullopt},
        {"label-scan line", 1, "B", "S", false, false, false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        const IdentificacaoProduto id =
            ProdutoIdentificadoPorCodigoBarras(caso.localiza, QString::fromLatin1(caso.identifica),
                                               QString::fromLatin1(caso.leitor), caso.prePesagem);
        EXPECT_EQ(id.porCodigoBarras, caso.porCodigo);
        EXPECT_EQ(id.edit2SomenteLeitura, caso.somenteLeitura);
    }
}

// ---- production date -----------------------------------------------------------------------------

TEST(DataProducao, ProductionDayAroundTheStartOfDay) {
    // With the day starting at 05:00, any server time before it belongs to the day before: 03:10
    // and 04:59 give the previous day, while 05:00 and 23:59 give the same day. An empty start
    // keeps the calendar day, even at 00:30.
    const QDate hoje(2026, 3, 10);
    const struct {
        QTime hora;
        QString inicio;
        QDate dia;
    } casos[] = {
        {QTime(3, 10), QStringLiteral("05:00"), hoje.addDays(-1)},
        {QTime(4, 59), QStringLiteral("05:00"), hoje.addDays(-1)},
        {QTime(5, 0), QStringLiteral("05:00"), hoje},
        {QTime(23, 59), QStringLiteral("05:00"), hoje},
        {QTime(0, 30), QString(), hoje},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.hora.toString().toStdString() + " " + caso.inicio.toStdString());
        EntradaDataProducao e;
        e.origem = QStringLiteral("D");
        e.Operacao = QStringLiteral("PR");
        e.servidor = QDateTime(hoje, caso.hora);
        e.horaInicioDia = caso.inicio;
        const DataProducao d = AtualizaDataProducao(e);
        EXPECT_EQ(d.DataDiaProducao, caso.dia);
        EXPECT_EQ(d.data, caso.dia);
    }
}

// Every case allows changing the date and runs at 10:00 with no start of day, so with no product
// both results are today. With all product dates, the production day comes from the production
// date and the printed date from the label date. Without a label date and with
// DataProducaoDataAbate set, the production date gives both. The slaughter date reaches the
// printed date only when asked for and nothing earlier applies. Fixar swaps in the typed date but
// keeps the product's day; RE and origin T ignore the product.
TEST(DataProducao, TheProductsDatesFixarAndTheOperation) {
    const QDate hoje(2026, 3, 10);
    const QDate etiqueta(2026, 3, 2), producao(2026, 3, 5), abate(2026, 3, 1), digitada(2026, 2, 20);
    // A null QVariant stands for a date the product lacks; {} is the case with no product at all.
    DatasProduto completo{true, etiqueta, producao, abate};
    DatasProduto soAbate{true, QVariant(), QVariant(), abate};
    const struct {
        const char* caso;
        QString origem;
        QString operacao;
        DatasProduto produto;
        bool dataAbate;
        bool fixar;
        QDate dia;
        QDate data;
    } casos[] = {
        {"no product", "D", "PR", {}, false, false, hoje, hoje},
        {"label date first", "D", "PR", completo, false, false, producao, etiqueta},
        {"then the production date",
         "D",
         "PR",
         {true, QVariant(), producao, abate},
         true,
         false,
         producao,
         producao},
        {"slaughter date when it is the production date", "D", "PR", soAbate, true, false, hoje, abate},
        {"slaughter date not asked for", "D", "PR", soAbate, false, false, hoje, hoje},
        {"Fixar keeps the typed date", "D", "PR", completo, false, true, producao, digitada},
        {"reprint ignores the product", "D", "RE", completo, false, false, hoje, hoje},
        {"Tendal ignores the product", "T", "PR", completo, false, false, hoje, hoje},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        EntradaDataProducao e;
        e.origem = caso.origem;
        e.permiteAlterarData = 1;
        e.Operacao = caso.operacao;
        e.produto = caso.produto;
        e.DataProducaoDataAbate = caso.dataAbate;
        e.fixar = caso.fixar;
        e.dataDigitada = digitada;
        e.servidor = QDateTime(hoje, QTime(10, 0));
        const DataProducao d = AtualizaDataProducao(e);
        EXPECT_EQ(d.DataDiaProducao, caso.dia);
        EXPECT_EQ(d.data, caso.data);
    }
}

// Date controls show on origin T whether or not permiteAlterarData is set, and on D only when it
// is; origin M with 0 stays hidden.
TEST(DataProducao, DateControlsShownOnTendalLinesOrWhenTheLineAllows) {
    const struct {
        const char* origem;
        int permite;
        bool visiveis;
    } casos[] = {{"T", 0, true}, {"T", 1, true}, {"D", 1, true}, {"D", 0, false}, {"M", 0, false}};
    for (const auto& caso : casos) {
        EntradaDataProducao e;
        e.origem = QString::fromLatin1(caso.origem);
        e.permiteAlterarData = caso.permite;
        e.servidor = QDateTime(QDate(2026, 3, 10), QTime(10, 0));
        EXPECT_EQ(AtualizaDataProducao(e).controlesVisiveis, caso.visiveis) << caso.origem << caso.permite;
    }
}

}  // namespace
}  // namespace norix::station
