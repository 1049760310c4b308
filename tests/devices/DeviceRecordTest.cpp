// The device record of a terminal loaded from the plant database (both backends), and the port
// detection that stores the port where the scale was found.
#include <gtest/gtest.h>

#include "DeviceTestSupport.h"
#include "Rotinas.h"
#include "TestDatabase.h"

namespace norix {
namespace {

// Fixture that seeds one company, one scale model and three terminals before each test, so every
// TEST_P below reads the same plant data on whichever backend it is instantiated for.
class DeviceRecord : public test::DatabaseTest {
protected:
    void SetUp() override {
        // The base setup runs first so that db() is ready before the seed rows are inserted.
        DatabaseTest::SetUp();
        // TERMINAL01 (terminal 10) has full settings and two items: item 100 is the default serial
        // item with model 1, and item 101 is a network item with no model. TERMINAL02 has no
        // items. TERMINAL03 has item 300 with PADRAO 0 and item 301 with PADRAO NULL.
        const char* seed[] = {
            "INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'FRIGORIFICO')",
            "INSERT INTO NORIX_PCP.BALANCA (ID_BALANCA, NOME_MODELO_BALANCA, ROTINA, FORMA_ENVIO_PESO, "
            "POSICAO_INICIO_SEQ_PESAGEM, TAMANHO_SEQ_PESAGEM) VALUES (1, 'lider', 'l', 1, 5, 4)",
            "INSERT INTO NORIX_PCP.PARAMETRO_BALANCA (ID_PARAMETRO_BALANCA, ESTACAO, CODIGO_EMPRESA, "
            "BALANCA, "
            "PORTA, BITS_SEGUNDOS, BITS_DADOS, BITS_PARADA, PARIDADE, CONTROLE_FLUXO, CARACTER_ESTAB, "
            "CARACTER_ZERADA, SLEEP, UTILIZA_ESTABILIZACAO_BALANCA, UTILIZA_ESTABILIZACAO_BALANCAO, "
            "QUANTIDADE_VERIFICACAO_PESO, POSICOES_PESO, POSICOES_ESTAB, TAMANHO_STRING, NUMERO_DECIMAIS, "
            "INICIO_STRING, FIM_STRING, VARIACAO_VERIFICACAO_PESO, ARMAZENA_BUFFER, PORTA_LEITOR, "
            "TIPO_LEITOR, "
            "STRING_FIM_LEITOR, BITS_SEGUNDOS_LEITOR, PARIDADE_LEITOR, PORTA_IMPRESSORA_1, "
            "TERMINAL_SEM_PORTA_SERIAL, TROCAR_PROD_BALANCA_ZERADA, USA_SPOOL_IMPRESSAO_ETIQUETA, "
            "EQUIP_CLAS_BITS_PARADA, EQUIP_CLAS_PARIDADE, EQUIP_CLAS_INICIO_TOUCINHO, PORTA_LEITOR_PH, "
            "TAMANHO_MEDICAO_PH, ATIVA_LEITOR_2, CONTROLE_FLUXO_LEITOR_2) "
            "VALUES (10, 'TERMINAL01', 1, 'toledo', 'com3', 9600, 8, 1, 'ímpar', 'hardware', 'EST', 'OSC', "
            "20, 0, "
            "0, 3, 4, 1, 6, 3, 2, 3, 2.4, 1, 'com2', 'S', '#', 19200, 'PAR', 'LPT1', 0, 1, 1, 2, 'marca', 7, "
            "'com4', "
            "5, 1, 'software')",
            "INSERT INTO NORIX_PCP.PARAMETRO_BALANCA_ITEM (ID_PARAMETRO_BALANCA_ITEM, ID_PARAMETRO_BALANCA, "
            "ID_BALANCA, PADRAO, COMUNICACAO, PORTA, BITS_SEGUNDOS, PARIDADE, TAMANHO_BUFFER, "
            "COMANDO_LEITURA_BALANCA, PROTOCOLO_CAPTURA_PESO, DETECTAR_PORTA_SERIAL, TAMANHO_SEQ_PESAGEM) "
            "VALUES (100, 10, 1, 1, 'S', 'com7', 4800, 'xyz', 20, 5, 1, 1, 6)",
            "INSERT INTO NORIX_PCP.PARAMETRO_BALANCA_ITEM (ID_PARAMETRO_BALANCA_ITEM, ID_PARAMETRO_BALANCA, "
            "PADRAO, COMUNICACAO, IP, IP_PORTA) VALUES (101, 10, 0, 'I', '127.0.0.1', 40001)",
            "INSERT INTO NORIX_PCP.PARAMETRO_BALANCA (ID_PARAMETRO_BALANCA, ESTACAO, CODIGO_EMPRESA, PORTA) "
            "VALUES (20, 'TERMINAL02', 1, 'COM1')",
            "INSERT INTO NORIX_PCP.PARAMETRO_BALANCA (ID_PARAMETRO_BALANCA, ESTACAO, CODIGO_EMPRESA, PORTA) "
            "VALUES (30, 'TERMINAL03', 1, 'COM1')",
            "INSERT INTO NORIX_PCP.PARAMETRO_BALANCA_ITEM (ID_PARAMETRO_BALANCA_ITEM, ID_PARAMETRO_BALANCA, "
            "PADRAO, PORTA) VALUES (300, 30, 0, 'COM5')",
            "INSERT INTO NORIX_PCP.PARAMETRO_BALANCA_ITEM (ID_PARAMETRO_BALANCA_ITEM, ID_PARAMETRO_BALANCA, "
            "PADRAO, PORTA) VALUES (301, 30, NULL, 'COM6')",
        };
        // Statements run in array order, so the company, model and terminal rows exist before the
        // items that refer to them by id.
        for (const char* statement : seed)
            db().execute(QString::fromUtf8(statement));
    }
};

// Loading with no item number picks TERMINAL01's default item 100. The expectations trace where
// each value comes from: BitsSegundos is the item's 4800 rather than the terminal's 9600.
// TamanhoIndicadorPesagem is the item's 6 rather than the model's 4. PosicaoInicioIndicadorPesagem
// is the model's 5 because the item has none. CaracterEstab keeps only the first letter of 'EST'.
TEST_P(DeviceRecord, DefaultItemFallsBackToTerminalAndModel) {
    const TParametrizacaoPeriferico r = CarregaParametrizacaoPeriferico(1, QStringLiteral("TERMINAL01"));
    // Each row holds a field name, the value read and the expected value as QVariants, so fields
    // of different types fit one table. The name labels any failing comparison.
    const struct {
        const char* campo;
        QVariant lido;
        QVariant esperado;
    } campos[] = {
        {"Parametrizado", r.Parametrizado, true},
        // Item values where the item has them, else the terminal's; upper-cased where the record says.
        {"PortaComunicacao", r.PortaComunicacao, QStringLiteral("COM7")},
        {"BitsSegundos", r.BitsSegundos, 4800},
        {"BitsDados", r.BitsDados, 8},
        {"BitsParada", r.BitsParada, 1.0},
        {"Paridade", r.Paridade, ppEspaco},  // the item's unknown text
        {"ControleFluxo", r.ControleFluxo, cfHardware},
        {"CaracterEstab", r.CaracterEstab, QStringLiteral("E")},
        {"CaracterOsc", r.CaracterOsc, QStringLiteral("O")},
        {"TempoEspera", r.TempoEspera, 20},
        {"UtilizaEstabilizacaoBalanca", r.UtilizaEstabilizacaoBalanca, 0},
        {"UtilizaEstabilizacaoBalancao", r.UtilizaEstabilizacaoBalancao, 0},
        {"QuantidadeVerificacaoPeso", r.QuantidadeVerificacaoPeso, 3},
        {"PosicoesInicioPeso", r.PosicoesInicioPeso, 4},
        {"PosicoesInicioEstab", r.PosicoesInicioEstab, 1},
        {"TamanhoString", r.TamanhoString, 6},
        {"NumeroDecimais", r.NumeroDecimais, 3},
        {"CaracterInicio", r.CaracterInicio, 2},
        {"CaracterFim", r.CaracterFim, 3},
        {"VariacaoVerificacaoPeso", r.VariacaoVerificacaoPeso, 2.0},  // a whole number
        {"ArmazenaBuffer", r.ArmazenaBuffer, true},
        // The model's name and routine; the weighing-sequence settings from the item, else the model.
        {"Balanca", r.Balanca, QStringLiteral("LIDER")},
        {"TipoRotinaBalanca", r.TipoRotinaBalanca, QStringLiteral("L")},
        {"FormaEnvioPeso", r.FormaEnvioPeso, 1},
        {"PosicaoInicioIndicadorPesagem", r.PosicaoInicioIndicadorPesagem, 5},
        {"TamanhoIndicadorPesagem", r.TamanhoIndicadorPesagem, 6},
        // Item only.
        {"TamanhoBuffer", r.TamanhoBuffer, 20},
        {"ComandoLeituraPrix", r.ComandoLeituraPrix, 5},
        {"protocoloBalancaPrix", r.protocoloBalancaPrix, 1},
        {"protocoloCapturaPeso", r.protocoloCapturaPeso, 1},
        {"balancaComunicacao", r.balancaComunicacao, QStringLiteral("S")},
        {"detectar_porta_serial", r.detectar_porta_serial, 1},
        {"id_parametro_balanca_item", r.id_parametro_balanca_item, QVariant(100.0)},
        {"id_parametro_balanca", r.id_parametro_balanca, QVariant(10.0)},
        // Terminal only.
        {"PortaComunicacaoLeitor", r.PortaComunicacaoLeitor, QStringLiteral("COM2")},
        {"TipoLeitor", r.TipoLeitor, QStringLiteral("S")},
        {"StringFimLeitor", r.StringFimLeitor, QStringLiteral("#")},
        {"BitsSegundosLeitor", r.BitsSegundosLeitor, 19200},
        {"ParidadeLeitor", r.ParidadeLeitor, ppPar},
        {"AtivaLeitor2", r.AtivaLeitor2, 1},
        {"ControleFluxoLeitor2", r.ControleFluxoLeitor2, cfSoftware},
        {"PortaComunicacaoLeitorPH", r.PortaComunicacaoLeitorPH, QStringLiteral("COM4")},
        {"TamanhoMedicaoPH", r.TamanhoMedicaoPH, 5},
        {"portaImpressora1", r.portaImpressora1, QStringLiteral("LPT1")},
        {"trocarProdBalancaZerada", r.trocarProdBalancaZerada, 1},
        {"UsaSpoolImpressaoEtiqueta", r.UsaSpoolImpressaoEtiqueta, true},
        {"EquipClasBitsParada", r.EquipClasBitsParada, 2.0},
        {"EquipClasParidade", r.EquipClasParidade, ppMarca},
        {"PosicaoInicialToucinho", r.PosicaoInicialToucinho, 7},
    };
    // Every row is checked even after a failure, because EXPECT_EQ does not stop the test.
    for (const auto& c : campos)
        EXPECT_EQ(c.lido, c.esperado) << c.campo;
}

// Loads by company, terminal name and item number. An item number of 0 asks for the default item.
TEST_P(DeviceRecord, RecordsOfTerminalsAndItems) {
    // Each case lists the inputs and the fields that show which row was picked. An empty string or
    // 0 marks a field left at its default.
    const struct {
        const char* estacao;
        int empresa;
        int item;
        bool parametrizado;
        const char* porta;
        double itemId;
        const char* comunicacao;
        int tamanhoBuffer;
        const char* modelo;
        const char* rotina;
    } cases[] = {
        {"TERMINAL01", 1, 101, true, "COM3", 101, "I", 0, "TOLEDO", "G"},  // a network item without a model
        {"TERMINAL02", 1, 0, true, "COM1", 0, "", 0, "", "G"},             // no scale item at all
        {"TERMINAL02", 1, 7, false, "", 0, "", 0, "", ""},                 // an item it does not have
        {"TERMINAL03", 1, 0, true, "COM6", 301, "", 0, "", "G"},           // PADRAO null counts as default
        {"TERMINAL01", 2, 0, false, "", 0, "", 0, "", ""},                 // another company
        {"terminal01", 1, 0, false, "", 0, "", 0, "", ""},                 // names are kept upper case
    };
    // Worked cases: item 101 has no PORTA, so the port is TERMINAL01's 'com3' upper-cased to COM3.
    // It has no model either, so Balanca falls back to the terminal's 'toledo', and the routine
    // becomes "G". TERMINAL03's default is item 301, whose PADRAO is NULL, not item 300.
    for (const auto& c : cases) {
        // The trace names the terminal and item, so a failure inside the loop shows which case
        // failed.
        SCOPED_TRACE(std::string(c.estacao) + " item " + std::to_string(c.item));
        const TParametrizacaoPeriferico r =
            CarregaParametrizacaoPeriferico(c.empresa, QString::fromLatin1(c.estacao), c.item);
        EXPECT_EQ(r.Parametrizado, c.parametrizado);
        EXPECT_EQ(r.PortaComunicacao, QString::fromLatin1(c.porta));
        EXPECT_EQ(r.id_parametro_balanca_item.toDouble(), c.itemId);
        EXPECT_EQ(r.balancaComunicacao, QString::fromLatin1(c.comunicacao));
        EXPECT_EQ(r.TamanhoBuffer, c.tamanhoBuffer);
        EXPECT_EQ(r.Balanca, QString::fromLatin1(c.modelo));
        EXPECT_EQ(r.TipoRotinaBalanca, QString::fromLatin1(c.rotina));
        // A record that found nothing keeps its initial values. The two stabilisation flags stay
        // 1, and the terminal id stays 0 rather than the 10 or 20 of a real row.
        if (!c.parametrizado) {  // as before loading
            EXPECT_EQ(r.UtilizaEstabilizacaoBalanca, 1);
            EXPECT_EQ(r.UtilizaEstabilizacaoBalancao, 1);
            EXPECT_EQ(r.id_parametro_balanca, QVariant(0));
        }
    }
    // A network port above 32767.
    EXPECT_EQ(CarregaParametrizacaoPeriferico(1, QStringLiteral("TERMINAL01"), 101).balancaIpPorta, 40001);
}

// Detection: the record says COM3, where nothing answers; the scale talks on COM7.
class PortDetection : public DeviceRecord {
protected:
    // Every COM port is first mapped to nothing, so only the ports a test maps explicitly can be
    // opened. Item 100's port is then rewritten from com7 to COM3, so the stored record points at
    // COM3.
    void SetUp() override {
        DeviceRecord::SetUp();
        environment.mapAllComToNothing();
        db().execute(
            QStringLiteral("UPDATE NORIX_PCP.PARAMETRO_BALANCA_ITEM SET PORTA = 'COM3' "
                           "WHERE ID_PARAMETRO_BALANCA_ITEM = 100"));
    }
    // Reads item 100's PORTA directly from the database, to see what detection stored.
    QString portaGravada() {
        return db()
            .scalar(QStringLiteral("SELECT PORTA FROM NORIX_PCP.PARAMETRO_BALANCA_ITEM "
                                   "WHERE ID_PARAMETRO_BALANCA_ITEM = 100"))
            .toString();
    }
    // The environment holds the COM-to-device mapping that the tests fill in with mapCom.
    test::DeviceEnvironment environment;
    // The seam is built with Time::Real, unlike the default seams in the supervisor tests.
    test::ScriptedSeam seam{test::ScriptedSeam::Time::Real};
};

// COM3 opens on a pseudo-terminal that never sends anything, while the simulator answers on COM7.
// Opening COM3 succeeds, so detection must notice the silence and move to COM7. It then leaves the
// port open there and writes COM7 into the item row.
TEST_P(PortDetection, ScaleFoundOnAnotherPortIsStored) {
    test::TestPty silenciosa;
    test::ScaleSimulator simulador({"--pty", "--interval", "5"});
    environment.mapCom(3, silenciosa.path());
    environment.mapCom(7, simulador.address());
    TParametrizacaoPeriferico p = CarregaParametrizacaoPeriferico(1, QStringLiteral("TERMINAL01"), 100);
    // This guards the precondition: detection starts from the port the record names.
    ASSERT_EQ(p.PortaComunicacao, QStringLiteral("COM3"));
    p.BitsSegundos = 9600;  // what a pseudo-terminal takes
    serial::ComPort porta;
    ASSERT_TRUE(AbrePortaBalanca(porta, p));
    DetectaPortaSerialBalanca(p, porta);
    EXPECT_EQ(porta.port(), QStringLiteral("COM7"));
    EXPECT_TRUE(porta.connected());
    EXPECT_EQ(portaGravada(), QStringLiteral("COM7"));
}

// The scale answers on the recorded COM3. Detection keeps that port, and the stored row stays
// COM3.
TEST_P(PortDetection, ScaleOnItsOwnPortStoresNothing) {
    test::ScaleSimulator simulador({"--pty", "--interval", "5"});
    environment.mapCom(3, simulador.address());
    TParametrizacaoPeriferico p = CarregaParametrizacaoPeriferico(1, QStringLiteral("TERMINAL01"), 100);
    p.BitsSegundos = 9600;
    serial::ComPort porta;
    ASSERT_TRUE(AbrePortaBalanca(porta, p));
    DetectaPortaSerialBalanca(p, porta);
    EXPECT_EQ(porta.port(), QStringLiteral("COM3"));
    EXPECT_EQ(portaGravada(), QStringLiteral("COM3"));
    AtualizaPortaSerialBalanca(p, QStringLiteral("  "));  // a blank name is never stored
    EXPECT_EQ(portaGravada(), QStringLiteral("COM3"));
}

// Each fixture is instantiated once per database backend, so every TEST_P above runs against both.
NORIX_INSTANTIATE_BACKENDS(DeviceRecord);
// PortDetection inherits DeviceRecord's seed, so it needs its own instantiation to run on both
// backends.
NORIX_INSTANTIATE_BACKENDS(PortDetection);

}  // namespace
}  // namespace norix
