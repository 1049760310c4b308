/*
 * Tests the lookup dialogs against a product table that is created again for every test on every
 * database backend. In each test the operator's steps go into a ScriptedSeam lambda that
 * expectDialog runs while the modal Open call is showing the dialog, and the test then checks what
 * Open returned. Open returns true and puts the chosen row's value for the given 1-based column
 * into result; on cancel it returns false and leaves result null. The searches, sorting, quoting
 * of field names, keys, the pop-up menu and error reporting are checked on TF_PesquisaGlobal5, and
 * further tests cover the older TF_PesquisaGlobal2, the prepared-query TF_PesquisaGlobal and the
 * multi-select report. NORIX_INSTANTIATE_BACKENDS runs each TEST_P once per backend.
 */
#include <gtest/gtest.h>

#include "C_PesquisaGlobal.h"
#include "C_PesquisaGlobal2.h"
#include "C_PesquisaGlobal5.h"
#include "C_PesquisaGlobal5Report.h"
#include "ScriptedSeam.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "database/Query.h"
#include "errors/UnexpectedErrors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace norix;
using namespace norix::forms;

namespace {

// Sorted by CODIGO, so codes() returns 1 to 5 in that order until the dialog filters or sorts
// again.
const QString produtos =
    QStringLiteral("SELECT CODIGO, DESCRICAO, PESO, ATIVO FROM NORIX_PCP.PESQUISA_PRODUTO ORDER BY CODIGO");

class LookupTest : public test::DatabaseTest {
protected:
    // When the base fixture skips the backend, the table is not created. The rows mix letter case,
    // an accented letter, single and double quotes and decimal weights, so each search case has
    // something to match or miss.
    void SetUp() override {
        DatabaseTest::SetUp();
        if (IsSkipped())
            return;
        db().executeScript(
            QStringLiteral("CREATE TABLE NORIX_PCP.PESQUISA_PRODUTO (CODIGO INTEGER PRIMARY KEY, "
                           "DESCRICAO VARCHAR(60), PESO NUMERIC(12,3), ATIVO VARCHAR(1))"));
        // The weights 12.5, 3, 7, 10 and 10.25 put two rows near 10, so "= 10" has to tell code 4
        // apart from code 5.
        const struct {
            int codigo;
            const char* descricao;
            double peso;
            const char* ativo;
        } rows[] = {
            {1, "Lombo Suíno", 12.5, "S"},       {2, "LINGUIÇA toscana", 3, "S"},
            {3, "Costela \"especial\"", 7, "N"}, {4, "Paleta d'Ouro", 10, "S"},
            {5, "Bisteca", 10.25, "S"},
        };
        for (const auto& row : rows)
            db().execute(QStringLiteral("INSERT INTO NORIX_PCP.PESQUISA_PRODUTO VALUES (:c, :d, :p, :a)"),
                         {{QStringLiteral("c"), row.codigo},
                          {QStringLiteral("d"), QString::fromUtf8(row.descricao)},
                          {QStringLiteral("p"), row.peso},
                          {QStringLiteral("a"), QString::fromUtf8(row.ativo)}});
    }

    // Each search test checks that the count is still 5, proving that no search or order text
    // changed the table.
    int rowCount() {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM NORIX_PCP.PESQUISA_PRODUTO")).toInt();
    }

    // Reads CODIGO from every record in the query's own order, so a comparison with a list also
    // checks the sorting.
    static QList<int> codes(const db::Query& query) {
        QList<int> list;
        const int column = query.fieldIndex(QStringLiteral("CODIGO"));
        for (int row = 0; row < query.recordCount(); ++row)
            list.append(query.value(row, column).toInt());
        return list;
    }

    // Item texts are compared ignoring case because the backend may report field names in a
    // different case. If nothing matches, the combo keeps its current column; if several match,
    // the last one wins.
    static void chooseColumn(TF_PesquisaGlobal5& d, const QString& field) {
        for (int i = 0; i < d.ComboBox1->count(); ++i)
            if (d.ComboBox1->itemText(i).compare(field, Qt::CaseInsensitive) == 0)
                d.ComboBox1->setCurrentIndex(i);
    }
};

// One search, as the operator types it.
struct SearchCase {
    const char* name;
    const char* column;
    const char* op;
    int caseOption;  // 0 Maiúsculas, 1 Minúsculas, 2 Idêntico
    const char* word;
    QList<int> found;
};

// Worked examples: "PESO < 9" finds 3 and 7, so codes {2, 3}; compared as text, "12.5" and "10"
// would also sort below "9". "10,25" with a decimal comma is read as 10.25, so ">=" finds 12.5 and
// 10.25, codes {1, 5}. The cases with SQL text in the word match nothing, because the word is only
// compared as a value.
const SearchCase searchCases[] = {
    {"LowerCaseWordFindsAnyCase", "DESCRICAO", "Contendo", 0, "lombo", {1}},
    {"AccentedLettersChangeCaseToo", "DESCRICAO", "Contendo", 0, "linguiça", {2}},
    {"StartsWithIdenticalCase", "DESCRICAO", "Iniciado", 2, "Lo", {1}},
    {"StartsWithWrongCaseIdentical", "DESCRICAO", "Iniciado", 2, "lo", {}},
    {"EndsWith", "DESCRICAO", "Finalizado", 0, "TOSCANA", {2}},
    {"EqualInLowerCase", "DESCRICAO", "=", 1, "BISTECA", {5}},
    {"SingleQuoteInTheWord", "DESCRICAO", "Contendo", 0, "d'ouro", {4}},
    {"DoubleQuoteInTheWord", "DESCRICAO", "Contendo", 0, "\"especial\"", {3}},
    {"SqlInTheWordIsJustText", "DESCRICAO", "Contendo", 0, "x' OR '1'='1", {}},
    {"StatementInTheWordIsJustText",
     "DESCRICAO",
     "=",
     0,
     "'; DELETE FROM NORIX_PCP.PESQUISA_PRODUTO; --",
     {}},
    {"NumbersCompareAsNumbers", "PESO", "<", 0, "9", {2, 3}},
    {"NumberEqualWithScale", "PESO", "=", 0, "10", {4}},
    {"NumberWithComma", "PESO", ">=", 0, "10,25", {1, 5}},
    {"DifferentFromCode", "CODIGO", "<>", 0, "1", {2, 3, 4, 5}},
    {"ContainsOnANumber", "CODIGO", "Contendo", 0, "3", {3}},
};

using LookupDialog = LookupTest;

// A single dialog object is reused for every case, with a new seam each time. When exactly one row
// matches, the search accepts the dialog by itself; otherwise the script cancels so that Open
// returns.
TEST_P(LookupDialog, SearchFindsTheRowsAndChangesNothingElse) {
    TF_PesquisaGlobal5 lookup;
    for (const SearchCase& c : searchCases) {
        SCOPED_TRACE(c.name);
        const QString word = QString::fromUtf8(c.word);
        QList<int> found;
        bool closedAtOnce = false;
        test::ScriptedSeam seam;
        seam.expectDialog<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5& d) {
            chooseColumn(d, QString::fromLatin1(c.column));
            d.ComboBox2->setCurrentText(QString::fromLatin1(c.op));
            (c.caseOption == 0   ? d.RB_Maiusculas
             : c.caseOption == 1 ? d.RB_Minusculas
                                 : d.RB_Identico)
                ->setChecked(true);
            d.Word_Search->setText(word);
            d.B_LocalizaClick();
            found = codes(*d.Query);
            EXPECT_FALSE(d.Query->sqlText().contains(word)) << "the word is bound, never written";
            // result() reads Accepted only when the search itself closed the dialog, which this
            // loop expects for the single-row cases and for no others.
            closedAtOnce = d.result() == QDialog::Accepted;
            if (!closedAtOnce)
                d.B_CancelaClick();
        });
        QVariant result;
        const bool chosen = lookup.Open(produtos, 1, result);
        EXPECT_EQ(found, c.found);
        // One matching row chooses itself, without a further key.
        EXPECT_EQ(closedAtOnce, c.found.size() == 1);
        EXPECT_EQ(chosen, c.found.size() == 1);
        // Column 1 is CODIGO, so a single match returns its code, and every other case returns a
        // null QVariant.
        EXPECT_EQ(result, c.found.size() == 1 ? QVariant(c.found.first()) : QVariant());
        EXPECT_EQ(rowCount(), 5);
    }
}

// With ROWID as column 1, the combo offers only CODIGO and DESCRICAO, and grid column 0 is hidden.
// B_Localiza is enabled only while the search box holds text. Cancel turns the result, preset to
// 99, into null, so Open clears it rather than leaving it as it was.
TEST_P(LookupDialog, OpensWithTheDefaultsAndLeavesRowIdOut) {
    TF_PesquisaGlobal5 lookup;
    test::ScriptedSeam seam;
    seam.expectDialog<TF_PesquisaGlobal5>([](TF_PesquisaGlobal5& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Pesquisa "));
        QStringList offered;
        for (int i = 0; i < d.ComboBox1->count(); ++i)
            offered.append(d.ComboBox1->itemText(i).toUpper());
        EXPECT_EQ(offered, (QStringList{QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO")}));
        EXPECT_EQ(d.ComboBox1->currentText().toUpper(),
                  QStringLiteral("CODIGO"));  // column 2 of the statement
        EXPECT_EQ(d.ComboBox2->currentText(), QStringLiteral("Contendo"));
        EXPECT_TRUE(d.DBGrid1->isColumnHidden(0));
        EXPECT_FALSE(d.DBGrid1->isColumnHidden(1));
        EXPECT_FALSE(d.B_Localiza->isEnabled());
        d.Word_Search->setText(QStringLiteral("x"));
        EXPECT_TRUE(d.B_Localiza->isEnabled());
        d.Word_Search->clear();
        EXPECT_FALSE(d.B_Localiza->isEnabled());
        // Sorting keeps the id column hidden.
        d.DBGrid1TitleClick(2);
        EXPECT_TRUE(d.DBGrid1->isColumnHidden(0));
        d.B_CancelaClick();
    });
    QVariant result = 99;
    // A row identity is selected portably as a column named ROWID.
    EXPECT_FALSE(lookup.Open(
        QStringLiteral("SELECT CODIGO AS ROWID, CODIGO, DESCRICAO FROM NORIX_PCP.PESQUISA_PRODUTO"), 2,
        result));
    EXPECT_TRUE(result.isNull());
}

// The search excludes Bisteca (code 5). Sorting by DESCRICAO then gives Costela, LINGUIÇA, Lombo,
// Paleta, that is {3, 2, 1, 4}, and sorting by PESO gives 3, 7, 10, 12.5, that is {2, 3, 4, 1}.
// After two sorts there is exactly one ORDER BY line, so a sort replaces the previous one instead
// of adding to it.
TEST_P(LookupDialog, TitleClickSortsByThatColumnKeepingTheSearch) {
    TF_PesquisaGlobal5 lookup;
    test::ScriptedSeam seam;
    seam.expectDialog<TF_PesquisaGlobal5>([](TF_PesquisaGlobal5& d) {
        d.ComboBox2->setCurrentText(QStringLiteral("<>"));
        d.Word_Search->setText(QStringLiteral("Bisteca"));
        d.B_LocalizaClick();
        d.DBGrid1TitleClick(1);  // DESCRICAO
        EXPECT_EQ(codes(*d.Query), (QList<int>{3, 2, 1, 4}));
        d.DBGrid1TitleClick(2);                                // PESO
        EXPECT_EQ(codes(*d.Query), (QList<int>{2, 3, 4, 1}));  // the search still holds
        EXPECT_EQ(d.Query->sql().filter(QRegularExpression(QStringLiteral("^ORDER BY"))).size(), 1);
        d.B_CancelaClick();
    });
    QVariant result;
    lookup.Open(QStringLiteral("SELECT CODIGO, DESCRICAO, PESO FROM NORIX_PCP.PESQUISA_PRODUTO"), 1, result,
                QString(), pgWordSearch, 3, 2);
}

// " descricao " is trimmed and matched ignoring case, so the rows open ordered by description:
// Bisteca 5, Costela 3, LINGUIÇA 2, Lombo 1, Paleta 4. An order text that is not a field of the
// statement throws db::DatabaseError, and the table still has its 5 rows.
TEST_P(LookupDialog, OrderColumnMustBeAFieldOfTheStatement) {
    TF_PesquisaGlobal5 lookup;
    QVariant result;
    {
        test::ScriptedSeam seam;
        seam.expectDialog<TF_PesquisaGlobal5>([](TF_PesquisaGlobal5& d) {
            EXPECT_EQ(codes(*d.Query), (QList<int>{5, 3, 2, 1, 4}));
            d.B_CancelaClick();
        });
        lookup.Open(QStringLiteral("SELECT CODIGO, DESCRICAO FROM NORIX_PCP.PESQUISA_PRODUTO"), 1, result,
                    QStringLiteral(" descricao "));
    }
    test::ScriptedSeam seam;  // no dialog: the call fails before showing anything
    EXPECT_THROW(lookup.Open(produtos, 1, result,
                             QStringLiteral("CODIGO\"; DELETE FROM NORIX_PCP.PESQUISA_PRODUTO; --")),
                 db::DatabaseError);
    EXPECT_EQ(rowCount(), 5);
}

// The awkward name is both the alias and the initial order column, so Bisteca (code 5) comes
// first. A title click on column 0 sorts by CODIGO and puts code 1 first; a click on column 1
// sorts by the name again. "paleta" in the default name column matches one row, which is chosen,
// and column 1 returns code 4.
TEST_P(LookupDialog, FieldNamesAreQuotedEverywhere) {
    // Qt's SQLite driver drops double quotes from column names, so there the name carries other
    // characters that need quoting.
    const QString name =
        isSqlite() ? QStringLiteral("Nome; do produto") : QStringLiteral("Nome \"do\" produto");
    TF_PesquisaGlobal5 lookup;
    test::ScriptedSeam seam;
    seam.expectDialog<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5& d) {
        EXPECT_EQ(d.ComboBox1->currentText(), name);
        EXPECT_EQ(codes(*d.Query).first(), 5);
        d.DBGrid1TitleClick(0);
        EXPECT_EQ(codes(*d.Query).first(), 1);
        d.DBGrid1TitleClick(1);
        EXPECT_EQ(codes(*d.Query).first(), 5);
        d.Word_Search->setText(QStringLiteral("paleta"));
        d.B_LocalizaClick();  // one row: chosen
    });
    QVariant result;
    EXPECT_TRUE(lookup.Open(QStringLiteral("SELECT CODIGO, DESCRICAO AS %1 FROM NORIX_PCP.PESQUISA_PRODUTO")
                                .arg(lookup::quoteName(name)),
                            1, result, name));
    EXPECT_EQ(result.toInt(), 4);
}

// The three scripted dialogs are used in order by the three Open calls. Return on grid row 2 gives
// code 3. A double-click on row 3, with column 2 asked for, gives "Paleta d'Ouro". The dialog
// opens with focus in the search box, and Escape there cancels, which turns the previous result
// into null.
TEST_P(LookupDialog, EnterAndDoubleClickChooseTheCurrentRowEscCancels) {
    TF_PesquisaGlobal5 lookup;
    QVariant result;
    test::ScriptedSeam seam;
    seam.expectDialog<TF_PesquisaGlobal5>([](TF_PesquisaGlobal5& d) {
        d.DBGrid1->setFocus();
        d.DBGrid1->setCurrentIndex(d.DBGrid1->model()->index(2, 1));
        QTest::keyClick(d.DBGrid1, Qt::Key_Return);
    });
    seam.expectDialog<TF_PesquisaGlobal5>([](TF_PesquisaGlobal5& d) {
        d.DBGrid1->setCurrentIndex(d.DBGrid1->model()->index(3, 0));
        emit d.DBGrid1->doubleClicked(d.DBGrid1->currentIndex());
    });
    seam.expectDialog<TF_PesquisaGlobal5>([](TF_PesquisaGlobal5& d) {
        EXPECT_EQ(QApplication::focusWidget(), d.Word_Search);
        QTest::keyClick(d.Word_Search, Qt::Key_Escape);
    });
    EXPECT_TRUE(lookup.Open(produtos, 1, result));
    EXPECT_EQ(result.toInt(), 3);
    EXPECT_TRUE(lookup.Open(produtos, 2, result));
    EXPECT_EQ(result.toString(), QStringLiteral("Paleta d'Ouro"));
    EXPECT_FALSE(lookup.Open(produtos, 1, result));
    EXPECT_TRUE(result.isNull());
}

// The lower-case "s" matches the stored "S" values under the default case option, giving {1, 2, 4,
// 5}. Return in the search box runs the search and moves focus to the grid on record 0; Down and
// then Return choose the second row, code 2.
TEST_P(LookupDialog, EnterInTheSearchBoxSearchesAndMovesToTheGrid) {
    TF_PesquisaGlobal5 lookup;
    test::ScriptedSeam seam;
    seam.expectDialog<TF_PesquisaGlobal5>([](TF_PesquisaGlobal5& d) {
        chooseColumn(d, QStringLiteral("ATIVO"));
        d.ComboBox2->setCurrentText(QStringLiteral("="));
        QTest::keyClicks(d.Word_Search, QStringLiteral("s"));
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
        EXPECT_EQ(codes(*d.Query), (QList<int>{1, 2, 4, 5}));
        EXPECT_EQ(QApplication::focusWidget(), d.DBGrid1);
        EXPECT_EQ(d.Query->recNo(), 0);
        QTest::keyClick(d.DBGrid1, Qt::Key_Down);
        QTest::keyClick(d.DBGrid1, Qt::Key_Return);
    });
    QVariant result;
    EXPECT_TRUE(lookup.Open(produtos, 1, result));
    EXPECT_EQ(result.toInt(), 2);
}

// The search box's own pop-up menu is the one with "Localizar", not the standard edit menu.
TEST_P(LookupDialog, SearchBoxPopUpOffersLocalizar) {
    // What the offscreen platform says about any pop-up menu.
    test::expectMessage(QStringLiteral("This plugin does not support raise()"));
    test::expectMessage(QStringLiteral("This plugin does not support grabbing the keyboard"));
    TF_PesquisaGlobal5 lookup;
    test::ScriptedSeam seam;
    seam.expectDialog<TF_PesquisaGlobal5>([](TF_PesquisaGlobal5& d) {
        // A menu that runs its own loop is closed from inside it; one that just pops up is read here.
        QPointer<QWidget> mostrado;
        // The single-shot timer with a zero delay runs inside the menu's own event loop if the
        // menu has one. There it records the active pop-up and closes it so that sendEvent can
        // return.
        QTimer fecha;
        fecha.setSingleShot(true);
        QObject::connect(&fecha, &QTimer::timeout, [&mostrado] {
            mostrado = QApplication::activePopupWidget();
            if (mostrado)
                mostrado->close();
        });
        fecha.start(0);
        QContextMenuEvent evento(QContextMenuEvent::Mouse, QPoint(4, 4),
                                 d.Word_Search->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(d.Word_Search, &evento);
        if (!mostrado)
            mostrado = QApplication::activePopupWidget();
        // QPointer becomes null if the menu is deleted when it closes, so the comparison and the
        // close that follows never touch a widget that has already been freed.
        EXPECT_EQ(mostrado.data(), d.PopupMenu2);
        if (mostrado)
            mostrado->close();
        d.B_Cancela->click();
    });
    QVariant result;
    EXPECT_FALSE(lookup.Open(produtos, 1, result));
}

// With pgSingle the search panel and its button are hidden and the grid starts with focus. OK
// takes the current row, which is the first row in CODIGO order, and column 2 gives "Lombo Suíno".
TEST_P(LookupDialog, SingleStyleShowsOnlyTheGrid) {
    TF_PesquisaGlobal5 lookup;
    test::ScriptedSeam seam;
    seam.expectDialog<TF_PesquisaGlobal5>([](TF_PesquisaGlobal5& d) {
        EXPECT_FALSE(d.Panel1->isVisible());
        EXPECT_FALSE(d.B_Localiza->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), d.DBGrid1);
        d.B_OKClick();
    });
    QVariant result;
    EXPECT_TRUE(lookup.Open(produtos, 2, result, QString(), pgSingle));
    EXPECT_EQ(result.toString(), QStringLiteral("Lombo Suíno"));
}

// The seam scripts no dialog: the statement fails while Open is running and before any window is
// shown, and the exception reaches the caller.
TEST_P(LookupDialog, AnErrorInTheCallersStatementReachesTheCaller) {
    TF_PesquisaGlobal5 lookup;
    test::ScriptedSeam seam;
    QVariant result;
    EXPECT_THROW(lookup.Open(QStringLiteral("SELECT NADA FROM NORIX_PCP.NAO_EXISTE"), 1, result),
                 db::DatabaseError);
}

// A search or a sort that the database refuses while the window is open (here: the table went
// away) goes to the error dialog, not through the window's event handling; the window stays open
// and Cancel still answers Null.
TEST_P(LookupDialog, AnErrorWhileOpenIsReportedAndTheWindowStays) {
    // The sort case emits the header's sectionClicked signal rather than calling
    // DBGrid1TitleClick, so it also goes through the signal connection.
    const struct {
        const char* caso;
        std::function<void(TF_PesquisaGlobal5&)> acao;
    } casos[] = {
        {"search",
         [](TF_PesquisaGlobal5& d) {
             d.Word_Search->setText(QStringLiteral("lombo"));
             d.B_Localiza->click();
         }},
        {"sort", [](TF_PesquisaGlobal5& d) { emit d.DBGrid1->horizontalHeader()->sectionClicked(1); }},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        // The table is created again for every case because the previous case dropped it while its
        // dialog was open.
        db().executeScript(
            QStringLiteral("CREATE TABLE NORIX_PCP.PESQUISA_SUMIDA (CODIGO INTEGER, NOME VARCHAR(20))"));
        db().execute(QStringLiteral("INSERT INTO NORIX_PCP.PESQUISA_SUMIDA VALUES (1, 'lombo')"));
        QStringList relatados;
        errors::setHandler([&relatados](const QString& mensagem) { relatados << mensagem; });
        TF_PesquisaGlobal5 lookup;
        test::ScriptedSeam seam;
        seam.expectDialog<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5& d) {
            db().executeScript(QStringLiteral("DROP TABLE NORIX_PCP.PESQUISA_SUMIDA"));
            caso.acao(d);
            EXPECT_TRUE(d.isVisible());
            d.B_Cancela->click();
        });
        QVariant result = 0;
        bool escolheu = true;
        EXPECT_NO_THROW(escolheu = lookup.Open(
                            QStringLiteral("SELECT CODIGO, NOME FROM NORIX_PCP.PESQUISA_SUMIDA"), 1, result));
        // Resets the handler before the list it writes to goes out of scope; exactly one report
        // per case shows that a failure is reported once.
        errors::setHandler({});
        EXPECT_FALSE(escolheu);
        EXPECT_TRUE(result.isNull());
        EXPECT_EQ(relatados.size(), 1);
    }
}

// The older dialog labels its button "&Pesquisar" and also starts with Contendo; "costela" matches
// one row, which is chosen, and column 1 gives 3.
TEST_P(LookupDialog, OlderLookupStartsWithContendo) {
    TF_PesquisaGlobal2 lookup;
    EXPECT_EQ(lookup.B_Localiza->text(), QStringLiteral("&Pesquisar"));
    test::ScriptedSeam seam;
    seam.expectDialog<TF_PesquisaGlobal2>([](TF_PesquisaGlobal2& d) {
        EXPECT_EQ(d.ComboBox2->currentText(), QStringLiteral("Contendo"));
        d.Word_Search->setText(QStringLiteral("costela"));
        chooseColumn(d, QStringLiteral("DESCRICAO"));
        d.B_LocalizaClick();
    });
    QVariant result;
    EXPECT_TRUE(lookup.Open(produtos, 1, result));
    EXPECT_EQ(result.toInt(), 3);
}

// The caller prepares the query with ATIVO bound to 'N', which leaves only code 3. Open(1, result)
// runs that prepared query, and GetResults holds all three columns of the chosen row.
TEST_P(LookupDialog, PreparedQueryLookupKeepsTheWholeChosenRow) {
    TF_PesquisaGlobal lookup;
    lookup.Query->setSql(
        QStringLiteral("SELECT CODIGO, DESCRICAO, ATIVO FROM NORIX_PCP.PESQUISA_PRODUTO WHERE ATIVO = :ATIVO "
                       "ORDER BY CODIGO"));
    lookup.Query->setParam(QStringLiteral("ATIVO"), QStringLiteral("N"));
    test::ScriptedSeam seam;
    seam.expectDialog<TF_PesquisaGlobal>([](TF_PesquisaGlobal& d) {
        EXPECT_EQ(codes(*d.Query), (QList<int>{3}));
        d.B_OKClick();
    });
    QVariant result;
    EXPECT_TRUE(lookup.Open(1, result));
    EXPECT_EQ(result.toInt(), 3);
    ASSERT_EQ(lookup.GetResults().size(), 3);
    EXPECT_EQ(lookup.GetResults().at(1).toString(), QStringLiteral("Costela \"especial\""));
    EXPECT_EQ(lookup.Query->sql().size(), 1);  // as the caller left it
}

// In the first dialog, unchecking cbAtivos hides the active rows: row 0 is hidden and row 2 (code
// 3, inactive) is shown. Once only active rows are shown, "mark all" marks codes 1, 2, 4 and 5.
// Unmarking code 2 and inverting twice leaves {1, 4, 5}, so the marking keeps to the rows the
// filter shows. In the second dialog only row 4 is checked, and column 2 gives "Bisteca".
TEST_P(LookupDialog, ReportSelectsSeveralRowsWithinTheActiveFilter) {
    TF_PesquisaGlobal5Report lookup;
    test::ScriptedSeam seam;
    seam.expectDialog<TF_PesquisaGlobal5Report>([](TF_PesquisaGlobal5Report& d) {
        d.cbAtivos->setChecked(false);
        EXPECT_TRUE(d.DBGrid1->isRowHidden(0));
        EXPECT_FALSE(d.DBGrid1->isRowHidden(2));  // code 3 is inactive
        d.cbAtivos->setChecked(true);
        d.cbInativos->setChecked(false);
        d.btnMarcarTodosClick();
        d.Selecao->setSelected(1, false);
        d.btnInverterClick();
        d.btnInverterClick();
        d.B_OKClick();
    });
    seam.expectDialog<TF_PesquisaGlobal5Report>([](TF_PesquisaGlobal5Report& d) {
        d.btnMarcarTodosClick();
        d.btnDesmarcarTodosClick();
        d.Selecao->setData(d.Selecao->index(4, 0), Qt::Checked, Qt::CheckStateRole);
        d.B_OKClick();
    });
    QVariantList chosen;
    EXPECT_TRUE(lookup.Open(produtos, 1, chosen));
    EXPECT_EQ(chosen, (QVariantList{1, 4, 5}));
    EXPECT_TRUE(lookup.Open(produtos, 2, chosen));
    EXPECT_EQ(chosen, (QVariantList{QStringLiteral("Bisteca")}));
}

NORIX_INSTANTIATE_BACKENDS(LookupDialog);

}  // namespace
