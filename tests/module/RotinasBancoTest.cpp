/*
 * Tests the database and text helpers of U_RotinasBanco, the terminal rights and name rules, and
 * HabilitaControles. The database tests run on each backend against a fixture table
 * NORIX_PCP.AMOSTRA with two rows, one of them holding a quote. They cover next sequence values,
 * single-value lookups by key, the NORIX.CLAUSULA_IN value table, switching marked SQL sections,
 * the company name, config values and the layout's use date. The later plain tests need no
 * database: text substitution, hex text, value after '=', the terminal name from settings or a
 * remote client, and which widget kinds HabilitaControles disables or makes read-only.
 */
#include <gtest/gtest.h>

#include "DireitosTerminal.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "U_HabilitaControles.h"
#include "U_RotinasBanco.h"
#include "settings/TerminalSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QHostInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>
#include <functional>

using namespace norix;
using namespace norix::module;

namespace {

// Runs `work` and returns the text of a UserError or the driver text of a DatabaseError, or "no
// error" when nothing is thrown; any other exception propagates to the test.
QString errorText(const std::function<void()>& work) {
    try {
        work();
    } catch (const db::UserError& error) {
        return error.text();
    } catch (const db::DatabaseError& error) {
        return error.driverText();
    }
    return QStringLiteral("no error");
}

class RotinasBancoTest : public test::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // A backend skipped by the base fixture gets no table.
        if (IsSkipped())
            return;
        db().executeScript(QStringLiteral(
            "CREATE TABLE NORIX_PCP.AMOSTRA (ID INTEGER PRIMARY KEY, NOME VARCHAR(40), ATIVO INTEGER)"));
        db().execute(QStringLiteral("INSERT INTO NORIX_PCP.AMOSTRA VALUES (1, 'Paleta', 1)"));
        // The doubled quote stores the name O'Brien, used later to show the key is bound, not
        // spliced into the SQL.
        db().execute(QStringLiteral("INSERT INTO NORIX_PCP.AMOSTRA VALUES (2, 'O''Brien', 0)"));
    }
    // Reads column `coluna` of every CLAUSULA_IN row with CHAVE = `chave`, in the order the query
    // returns them. The column name is spliced with arg, so callers pass only the fixed column
    // names used here.
    QVariantList clausulaIn(const QString& coluna, int chave) {
        db::Query q(db());
        q.setSql(QStringLiteral("SELECT %1 V FROM NORIX.CLAUSULA_IN WHERE CHAVE = :c").arg(coluna));
        q.setParam(QStringLiteral("c"), chave);
        q.open();
        QVariantList values;
        for (; !q.eof(); q.next())
            values << q.fieldByName(QStringLiteral("V"));
        return values;
    }
};

TEST_P(RotinasBancoTest, SequenceNamesAreTrimmedAndErrorsNameTheSequence) {
    // Spaces around the name are trimmed; the second call must return exactly one more than the
    // first.
    const double first = ProximoValorSequence(QStringLiteral("  NORIX_PCP.SQ_PALLET "));
    EXPECT_EQ(ProximoValorSequence(QStringLiteral("NORIX_PCP.SQ_PALLET")), first + 1);
    // The error names the trimmed sequence.
    EXPECT_EQ(errorText([] { ProximoValorSequence(QStringLiteral(" NORIX_PCP.SQ_NADA ")); }),
              QStringLiteral("Sequence NORIX_PCP.SQ_NADA não existe!"));
    // Trailing SQL is taken as part of the name, so the whole text is reported as a sequence that
    // does not exist.
    EXPECT_EQ(errorText([] { ProximoValorSequence(QStringLiteral("NORIX_PCP.SQ_PALLET; DELETE FROM X")); }),
              QStringLiteral("Sequence NORIX_PCP.SQ_PALLET; DELETE FROM X não existe!"));
}

TEST_P(RotinasBancoTest, BuscaValorWithAndWithoutCondition) {
    // BuscaValor(table, field, key field, key) returns `field` of the row whose key field equals
    // the key.
    EXPECT_EQ(BuscaValor(QStringLiteral("NORIX_PCP.AMOSTRA"), QStringLiteral("NOME"), QStringLiteral("ID"), 1)
                  .toString(),
              QStringLiteral("Paleta"));
    // Row 1 has ATIVO = 1, so the extra condition excludes it and the result is null.
    EXPECT_TRUE(BuscaValor(QStringLiteral("NORIX_PCP.AMOSTRA"), QStringLiteral("NOME"), QStringLiteral("ID"),
                           1, QStringLiteral("ATIVO = 0"))
                    .isNull());
    // No row with ID 9: a null QVariant, not an error.
    EXPECT_TRUE(
        BuscaValor(QStringLiteral("NORIX_PCP.AMOSTRA"), QStringLiteral("NOME"), QStringLiteral("ID"), 9)
            .isNull());
    // The key value is bound, never spliced: a quote or SQL text only fails to match.
    EXPECT_EQ(BuscaValor(QStringLiteral("NORIX_PCP.AMOSTRA"), QStringLiteral("ID"), QStringLiteral("NOME"),
                         QStringLiteral("O'Brien"))
                  .toInt(),
              2);
    EXPECT_TRUE(BuscaValor(QStringLiteral("NORIX_PCP.AMOSTRA"), QStringLiteral("ID"), QStringLiteral("NOME"),
                           QStringLiteral("x' OR '1'='1"))
                    .isNull());
    // The key field may be an expression: upper(NOME) = 'PALETA' finds row 1.
    EXPECT_EQ(BuscaValor(QStringLiteral("NORIX_PCP.AMOSTRA"), QStringLiteral("ID"),
                         QStringLiteral("upper(NOME)"), QStringLiteral("PALETA"))
                  .toInt(),
              1);
    // A field name carrying a comment, a second statement or a subquery is refused with UserError,
    // by both BuscaValor and LeConfig.
    for (const char* unsafe :
         {"NOME FROM NORIX_PCP.AMOSTRA --", "ID; DELETE FROM NORIX_PCP.AMOSTRA", "(SELECT 1)"}) {
        EXPECT_THROW(BuscaValor(QStringLiteral("NORIX_PCP.AMOSTRA"), QString::fromUtf8(unsafe),
                                QStringLiteral("ID"), 1),
                     db::UserError)
            << unsafe;
        EXPECT_THROW(LeConfig(QString::fromUtf8(unsafe)), db::UserError) << unsafe;
    }
    // Still two rows: the DELETE text in the refused names never ran.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM NORIX_PCP.AMOSTRA")).toInt(), 2);
}

// The key is bound with its own type, so a timestamp or numeric column matches only a value of the
// same kind and size.
TEST_P(RotinasBancoTest, BuscaValorBindsTheKeyWithItsOwnType) {
    db().executeScript(QStringLiteral(
        "CREATE TABLE NORIX_PCP.AMOSTRA_TIPOS (QUANDO TIMESTAMP, PESO NUMERIC(12,3), NOME VARCHAR(20))"));
    const QDateTime quando(QDate(2026, 12, 15), QTime(6, 30));
    db().execute(QStringLiteral("INSERT INTO NORIX_PCP.AMOSTRA_TIPOS VALUES (:q, :p, 'Paleta')"),
                 {{QStringLiteral("q"), quando}, {QStringLiteral("p"), 12.5}});
    const QVariant paleta = QStringLiteral("Paleta");
    struct Case {
        const char* campoChave;
        QVariant chave;
        QVariant achado;
    };
    const Case cases[] = {
        {"QUANDO", quando, paleta},
        {"QUANDO", quando.date(), QVariant()},  // the day's start is not 06:30
        {"PESO", 12.5, paleta},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuscaValor(QStringLiteral("NORIX_PCP.AMOSTRA_TIPOS"), QStringLiteral("NOME"),
                             QString::fromLatin1(c.campoChave), c.chave),
                  c.achado)
            << c.campoChave << " " << c.chave.toString().toStdString();
}

// The value's type picks the CLAUSULA_IN column it lands in: text in CARACTER, integer and double
// in NUMERO, a date in DATA.
TEST_P(RotinasBancoTest, ClausulaInColumnFollowsTheValueType) {
    // Key 0 is cleared first so the single CARACTER row read later is this test's own.
    LimpaClausulaIn(0);
    InsereClausulaIn(0, QStringLiteral("D"));
    InsereClausulaIn(9, 4711);
    InsereClausulaIn(9, 12.5);
    InsereClausulaIn(1, QDate(2026, 12, 15));
    EXPECT_EQ(clausulaIn(QStringLiteral("CARACTER"), 0), QVariantList{QStringLiteral("D")});
    EXPECT_EQ(clausulaIn(QStringLiteral("NUMERO"), 9).size(), 2);
    EXPECT_EQ(clausulaIn(QStringLiteral("NUMERO"), 9).value(0).toInt(), 4711);
    // A date is stored as a timestamp at midnight.
    EXPECT_EQ(clausulaIn(QStringLiteral("DATA"), 1).value(0).toDateTime(),
              QDateTime(QDate(2026, 12, 15), QTime(0, 0)));

    // A bool, a null and a list are each refused with the same text.
    for (const QVariant& invalid : {QVariant(true), QVariant(), QVariant(QVariantList{1, 2})}) {
        EXPECT_EQ(errorText([&] { InsereClausulaIn(5, invalid); }), QStringLiteral("Tipo de dado inválido!"));
    }
    // A refused value writes no row.
    EXPECT_TRUE(clausulaIn(QStringLiteral("CHAVE"), 5).isEmpty());

    // Clearing key 9 removes only its rows; key 0 keeps its value.
    LimpaClausulaIn(9);
    EXPECT_TRUE(clausulaIn(QStringLiteral("NUMERO"), 9).isEmpty());
    EXPECT_EQ(clausulaIn(QStringLiteral("CARACTER"), 0).size(), 1);
}

TEST_P(RotinasBancoTest, SwitchedOffSectionLosesItsParameters) {
    db::Query q(db());
    q.setSql(QStringList{QStringLiteral("SELECT ID FROM NORIX_PCP.AMOSTRA TMP WHERE ID > :minimo"),
                         QStringLiteral("/*FILTRO(I)*/ AND NOME = :nome /*FILTRO(F)*/"),
                         QStringLiteral("/*DESCRICAO(I)*/ ORDER BY TMP.NOME /*DESCRICAO(F)*/")});
    const QString before = q.sqlText();
    // Two parameters before switching: minimo and nome.
    EXPECT_EQ(q.params().size(), 2);
    AlternaMarcasSQL(q, {QStringLiteral("FILTRO"), QStringLiteral("DESCRICAO")}, false);
    EXPECT_TRUE(q.sqlText().contains(QStringLiteral("/*DESCRICAO(R) ORDER BY TMP.NOME DESCRICAO(R)*/")));
    EXPECT_TRUE(q.sqlText().contains(QStringLiteral("AND NOME = ::nome")));
    ASSERT_EQ(q.params().size(), 1);
    q.setParam(QStringLiteral("minimo"), 0);
    // Only minimo is left to bind, and with the filter commented out both rows come back.
    q.open();  // the switched-off text runs
    EXPECT_EQ(q.recordCount(), 2);

    // Switching off an already switched-off section changes nothing.
    AlternaMarcasSQL(q, {QStringLiteral("FILTRO")}, false);  // already off: unchanged
    // Switching back on restores the exact text and both parameters.
    AlternaMarcasSQL(q, {QStringLiteral("FILTRO"), QStringLiteral("DESCRICAO")}, true);
    EXPECT_EQ(q.sqlText(), before);
    EXPECT_EQ(q.params().size(), 2);
}

// NomeEmpresa returns the company's RAZAO_SOCIAL in upper case.
TEST_P(RotinasBancoTest, CompanyConfigAndLayoutUse) {
    db().execute(QStringLiteral(
        "INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (3, 'Frigorífico Sul')"));
    EXPECT_EQ(NomeEmpresa(3), QStringLiteral("FRIGORÍFICO SUL"));
    // A company with no row throws, because its field cannot be read.
    EXPECT_THROW(NomeEmpresa(4), db::DatabaseError);  // no row: the field cannot be read

    // The config field name is matched whatever its case; with no config row the value is null.
    EXPECT_TRUE(LeConfig(QStringLiteral("arquivo_balanca")).isNull());  // no row yet
    db().execute(QStringLiteral(
        "INSERT INTO NORIX.CONFIG_NORIX (ID_CONFIG_NORIX, ARQUIVO_BALANCA, UTILIZA_RENDIMENTO) "
        "VALUES (1, '/tmp/peso.txt', 1)"));
    EXPECT_EQ(LeConfig(QStringLiteral("arquivo_balanca")).toString(), QStringLiteral("/tmp/peso.txt"));
    EXPECT_EQ(LeConfig(QStringLiteral("UTILIZA_RENDIMENTO")).toInt(), 1);
    // The column exists but the row leaves it NULL: null.
    EXPECT_TRUE(LeConfig(QStringLiteral("permite_data_abate_impres_etq")).isNull());

    db().execute(
        QStringLiteral("INSERT INTO NORIX_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO) VALUES (7, 'Caixa')"));
    // Sets layout 7's DATA_UTILIZACAO to the current time.
    AtualizaDataUtilizacaoLayout(QStringLiteral("data_base"), 7);
    const QDateTime usado =
        db().scalar(
                QStringLiteral("SELECT DATA_UTILIZACAO FROM NORIX_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = 7"))
            .toDateTime();
    // Within a minute of the local clock either way, to allow for the test's own run time.
    EXPECT_LT(std::abs(usado.secsTo(QDateTime::currentDateTime())), 60);
    EXPECT_EQ(EmpresaAtual().isNull(), true);  // the session has no company until one is set
}

// A machine's rights are the rows plant IT wrote for it, read in one statement; a machine without a
// row gets the defaults, and another machine's rows are never its own.
TEST_P(RotinasBancoTest, TerminalRightsAreThoseOfTheMachine) {
    // Reads a machine's rights and checks that exactly one statement ran to get them.
    const auto le = [&](const QString& maquina) {
        const quint64 antes = db().statementCounts().run;
        const settings::TerminalRights direitos = LeDireitosTerminal(db(), maquina);
        EXPECT_EQ(db().statementCounts().run - antes, 1u) << maquina.toStdString();
        return direitos;
    };
    // An unknown machine gets the defaults: not granted, every list empty, and its name
    // upper-cased.
    const settings::TerminalRights nenhum = le(QStringLiteral("pc-a"));
    EXPECT_FALSE(nenhum.granted);
    EXPECT_EQ(nenhum.machine, QStringLiteral("PC-A"));
    EXPECT_FALSE(nenhum.simulationFile);
    EXPECT_TRUE(nenhum.spoolFolders.isEmpty());
    EXPECT_TRUE(nenhum.lptDevices.isEmpty());
    EXPECT_TRUE(nenhum.printerHosts.isEmpty());

    // PC-B has a row with no terminal name and the scale-file flag off.
    db().execute(
        QStringLiteral("INSERT INTO NORIX_PCP.DIREITOS_TERMINAL (MAQUINA, NOME_TERMINAL, "
                       "PERMITE_ARQUIVO_BALANCA) VALUES ('PC-A', 'balanca07', 1), ('PC-B', NULL, 0)"));
    // PC-A's items include a spool folder with a trailing slash, a relative one, an LPT2 mapping
    // and a printer host; PC-B has one folder of its own.
    db().execute(QStringLiteral(
        "INSERT INTO NORIX_PCP.DIREITOS_TERMINAL_ITEM (MAQUINA, TIPO, CHAVE, VALOR) VALUES "
        "('PC-A', 'PASTA_SPOOL', '/srv/etiquetas/', NULL), ('PC-A', 'LPT', 'LPT2', '/dev/usb/lp5'), "
        "('PC-A', 'HOST_IMPRESSORA', 'impressora-3.planta', NULL), "
        "('PC-A', 'PASTA_SPOOL', 'relativa', NULL), ('PC-B', 'PASTA_SPOOL', '/srv/outra', NULL)"));
    const settings::TerminalRights a = le(QStringLiteral("PC-A"));
    EXPECT_TRUE(a.granted);
    EXPECT_EQ(a.terminalName, QStringLiteral("BALANCA07"));
    EXPECT_TRUE(a.simulationFile);
    // The trailing slash is dropped and the relative folder left out.
    EXPECT_EQ(a.spoolFolders, QStringList{QStringLiteral("/srv/etiquetas")})
        << "a relative folder is no folder";
    // LPT2 becomes key 2 of the device map.
    EXPECT_EQ(a.lptDevices, (QMap<int, QString>{{2, QStringLiteral("/dev/usb/lp5")}}));
    // Hosts are kept in upper case and compared whatever the case of the asked name.
    EXPECT_EQ(a.printerHosts, QStringList{QStringLiteral("IMPRESSORA-3.PLANTA")});
    EXPECT_TRUE(a.allowsPrinterHost(QStringLiteral("Impressora-3.planta")));
    EXPECT_FALSE(a.allowsPrinterHost(QStringLiteral("impressora-4.planta")));

    // PC-B gets only its own row and folder, none of PC-A's.
    const settings::TerminalRights b = le(QStringLiteral("PC-B"));
    EXPECT_TRUE(b.granted);
    EXPECT_TRUE(b.terminalName.isEmpty());
    EXPECT_FALSE(b.simulationFile);
    EXPECT_EQ(b.spoolFolders, QStringList{QStringLiteral("/srv/outra")});

    // Only the kinds of right the station knows, and an LPT entry names its device.
    EXPECT_THROW(db().execute(QStringLiteral("INSERT INTO NORIX_PCP.DIREITOS_TERMINAL_ITEM (MAQUINA, TIPO, "
                                             "CHAVE) VALUES ('PC-A', 'QUALQUER', 'x')")),
                 db::DatabaseError);
    // An LPT entry without a device (VALOR) is refused by the table itself, as is an unknown kind
    // just above.
    EXPECT_THROW(db().execute(QStringLiteral("INSERT INTO NORIX_PCP.DIREITOS_TERMINAL_ITEM (MAQUINA, TIPO, "
                                             "CHAVE) VALUES ('PC-A', 'LPT', 'LPT3')")),
                 db::DatabaseError);

    // The name plant IT gives the machine is the terminal's name, whatever its settings file says.
    const QString file = test::temporaryFolder() + QStringLiteral("/terminal.ini");
    // Points the terminal settings at a file in the test's folder.
    qputenv("NORIX_TERMINAL_SETTINGS", file.toLocal8Bit());
    QSettings(file, QSettings::IniFormat).setValue(settings::kTerminalName, QStringLiteral("outra"));
    // With no rights set, the settings file's name is used, upper-cased.
    EXPECT_EQ(NomeTerminal(), QStringLiteral("OUTRA"));
    settings::setTerminalRights(a);
    // Rights with a terminal name override the settings file.
    EXPECT_EQ(NomeTerminal(), QStringLiteral("BALANCA07"));
    settings::setTerminalRights(b);
    // Rights with an empty terminal name fall back to the settings file.
    EXPECT_EQ(NomeTerminal(), QStringLiteral("OUTRA"));
    // Resets the process-wide rights and the variable so later tests see neither.
    settings::setTerminalRights({});
    qunsetenv("NORIX_TERMINAL_SETTINGS");
}

NORIX_INSTANTIATE_BACKENDS(RotinasBancoTest);

// SubstituiTexto replaces occurrences left to right without overlap and with case respected: in
// "aaa" only the first "aa" is replaced, giving "ba", and "a" does not match "A".
TEST(RotinasTexto, SubstituteHexAndValueAfterEquals) {
    EXPECT_EQ(SubstituiTexto(QStringLiteral("aXbXc"), QStringLiteral("X"), QStringLiteral("YY")),
              QStringLiteral("aYYbYYc"));
    EXPECT_EQ(SubstituiTexto(QStringLiteral("aaa"), QStringLiteral("aa"), QStringLiteral("b")),
              QStringLiteral("ba"));
    EXPECT_EQ(SubstituiTexto(QStringLiteral("Abc"), QStringLiteral("a"), QStringLiteral("x")),
              QStringLiteral("Abc"));

    EXPECT_EQ(ConverteHexParaTexto("41004200"), QStringLiteral("AB"));
    EXPECT_EQ(ConverteHexParaTexto("E700E3004"), QStringLiteral("çã"));  // odd length: last digit ignored
    EXPECT_EQ(ConverteHexParaTexto(""), QString());

    // ValorAposIgual returns what follows the first '=', and no more than 22 characters of it.
    EXPECT_EQ(ValorAposIgual(QStringLiteral("CODIGO=123")), QStringLiteral("123"));
    EXPECT_EQ(ValorAposIgual(QStringLiteral("A=B=C")), QStringLiteral("B=C"));
    // Without an '=' the whole text is taken, cut the same way: 26 digits give the first 22.
    EXPECT_EQ(ValorAposIgual(QStringLiteral("12345678901234567890123456")),
              QStringLiteral("1234567890123456789012"));
    EXPECT_EQ(ValorAposIgual(QStringLiteral("X=12345678901234567890123456")),
              QStringLiteral("1234567890123456789012"));
}

// Company 0 or any negative code means all companies, named without touching the database.
TEST(RotinasTexto, CompanyNameOfAllCompaniesNeedsNoDatabase) {
    EXPECT_EQ(NomeEmpresa(0), QStringLiteral("<Todas>"));
    EXPECT_EQ(NomeEmpresa(-3), QStringLiteral("<Todas>"));
}

// The terminal's name: settings first, then a remote client's name where the settings allow it.
TEST(NomeTerminalTest, Rules) {
    // Each case rewrites this file, which NomeTerminal reads through the variable.
    const QString file = test::temporaryFolder() + QStringLiteral("/terminal.ini");
    qputenv("NORIX_TERMINAL_SETTINGS", file.toLocal8Bit());
    // The fallback name: the local host name cut to 15 characters and upper-cased.
    const QString host = QHostInfo::localHostName().left(15).toUpper();
    struct Case {
        const char* configured;
        bool remote;
        const char* client;  // null: not set
        QString expected;
    };
    // A configured name wins. Otherwise ClientName is used only when remote sessions are allowed,
    // trimmed and upper-cased. Per these cases, a two-letter name, "Console", a name with spaces
    // or one with '?' falls back to the host name.
    const Case cases[] = {
        {"balanca-07", false, "cli001", QStringLiteral("BALANCA-07")},
        {"", false, "cli001", host},  // remote sessions not allowed: the variable is ignored
        {"", true, "cli001", QStringLiteral("CLI001")},
        {"", true, "  term22  ", QStringLiteral("TERM22")},
        {"", true, "ab", host},
        {"", true, "Console", host},
        {"", true, "MS Sans Serif", host},
        {"", true, "cl?ent", host},
        {"", true, nullptr, host},
    };
    for (const Case& c : cases) {
        {
            // The inner block destroys the QSettings, writing the file before NomeTerminal reads
            // it.
            QSettings s(file, QSettings::IniFormat);
            s.clear();
            s.setValue(settings::kTerminalName, QString::fromUtf8(c.configured));
            s.setValue(settings::kRemoteSessions, c.remote);
        }
        // ClientName is set or removed each time so no case sees the previous one's value.
        if (c.client)
            qputenv("ClientName", c.client);
        else
            qunsetenv("ClientName");
        EXPECT_EQ(NomeTerminal(), c.expected) << c.configured << " " << (c.client ? c.client : "(unset)");
    }
    // Removes both variables so no later test reads them.
    qunsetenv("ClientName");
    qunsetenv("NORIX_TERMINAL_SETTINGS");
}

// Which controls HabilitaControles switches, by kind: read-only for single-line edits, enabled for
// the input controls it names, untouched for everything else.
struct ControlCase {
    // Names the case in failure output.
    const char* kind;
    // Creates the control under the given parent.
    std::function<QWidget*(QWidget*)> make;
    bool disabled;  // after HabilitaControles(false)
    // After HabilitaControles(false), expected only for QLineEdit.
    bool readOnly;
};

// Makes a factory that builds a W under the parent and, when `classe` is given, tags it with
// classeControleProperty so HabilitaControles treats it as that class.
template <class W>
std::function<QWidget*(QWidget*)> cria(const char* classe = nullptr) {
    return [classe](QWidget* parent) {
        QWidget* widget = new W(parent);
        if (classe)
            widget->setProperty(classeControleProperty, QString::fromLatin1(classe));
        return widget;
    };
}

// Single-line edits become read-only instead of disabled. Controls of the listed kinds or tagged
// classes are disabled. Plain combo boxes, single radio buttons, plain grids, labels, group boxes
// and TcxButton stay as they were.
TEST(HabilitaControlesTest, SwitchesOnlyTheControlsItNames) {
    const ControlCase cases[] = {
        {"single-line edit", cria<QLineEdit>(), false, true},
        {"spin edit", cria<QSpinBox>(), true, false},
        {"date edit", cria<QDateEdit>("TcxDateEdit"), true, false},
        {"memo", cria<QPlainTextEdit>(), true, false},
        {"push button", cria<QPushButton>(), true, false},
        {"speed button", cria<QToolButton>(), true, false},
        {"check box", cria<QCheckBox>(), true, false},
        {"radio group", cria<QGroupBox>("TRadioGroup"), true, false},
        {"component library radio group", cria<QGroupBox>("TcxRadioGroup"), true, false},
        {"lookup combo box", cria<QComboBox>("TDBLookupComboBox"), true, false},
        {"component library grid", cria<QTableView>("TcxGrid"), true, false},
        {"component library button", cria<QPushButton>("TcxButton"), false, false},
        {"plain combo box", cria<QComboBox>(), false, false},
        {"single radio button", cria<QRadioButton>(), false, false},
        {"plain grid", cria<QTableView>(), false, false},
        {"label", cria<QLabel>(), false, false},
        {"group box", cria<QGroupBox>(), false, false},
    };
    for (const ControlCase& c : cases) {
        QWidget form;
        auto* panel = new QFrame(&form);  // inside a container: children are handled too
        QWidget* control = c.make(panel);
        HabilitaControles(&form, false);
        // Each case builds a fresh form, so one control's state cannot leak into another.
        EXPECT_EQ(!control->isEnabled(), c.disabled) << c.kind;
        auto* edit = qobject_cast<QLineEdit*>(control);
        EXPECT_EQ(edit && edit->isReadOnly(), c.readOnly) << c.kind;
        // The container itself is never disabled, only the controls inside it.
        EXPECT_TRUE(panel->isEnabled()) << c.kind;
        HabilitaControles(&form, true);
        EXPECT_TRUE(control->isEnabled()) << c.kind;
        // Switching back on enables the control and clears read-only.
        EXPECT_FALSE(edit && edit->isReadOnly()) << c.kind;
    }
}

// An editable lookup combo box is disabled as a whole; its inner line edit is not made read-only
// as a separate edit.
TEST(HabilitaControlesTest, AComboBoxEditIsPartOfItsComboBox) {
    QWidget form;
    auto* combo = new QComboBox(&form);
    combo->setProperty(classeControleProperty, QStringLiteral("TDBLookupComboBox"));
    combo->setEditable(true);
    HabilitaControles(&form, false);
    EXPECT_FALSE(combo->isEnabled());
    EXPECT_FALSE(combo->lineEdit()->isReadOnly());
}

}  // namespace
