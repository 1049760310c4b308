/*
 * Exercises the database layer against each backend the fixture is instantiated for. It covers
 * typed values written through named parameters and read back through Query, cursor moves and the
 * afterScroll signal, errors that carry driver text, statement and backend code, sequences shared
 * by concurrent connections, session-private rows, transactions, the statement cache, and the
 * reset and row signals of QueryModel. Each TEST_P starts from DatabaseTest::SetUp, which here
 * also creates the AMOSTRA table, and most tests fill that table through insert before querying. A
 * standalone test checks how raw SQLite text is mapped to date-times.
 */
#include <gtest/gtest.h>

#include "TestDatabase.h"
#include "TestSupport.h"
#include "database/Query.h"
#include "database/QueryModel.h"
#include "database/ValueMapping.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <ctime>
#include <set>
#include <thread>

using namespace norix;
using norix::db::Query;

namespace {

// SQLite keeps date-times as 'YYYY-MM-DD HH:MM:SS' text: only that exact form of a real date and
// time is read back as a date-time; any other text stays text.
TEST(StoredDateTimeTest, OnlyTheStoredFormOfARealMomentIsADateTime) {
    // Each case pairs raw driver text with what it must become; an invalid default QDateTime means
    // the text must come back unchanged as a QString.
    const struct {
        const char16_t* texto;
        QDateTime esperado;
    } casos[] = {
        {u"2026-12-15 23:59:58", QDateTime(QDate(2026, 12, 15), QTime(23, 59, 58))},
        {u"0001-01-01 00:00:00", QDateTime(QDate(1, 1, 1), QTime(0, 0))},
        {u"2026-02-30 10:00:00", {}},       // no such day
        {u"2026-12-15 24:00:00", {}},       // no such hour
        {u"2026-12-15T23:59:58", {}},       // another separator
        {u"2026-12-15 23:59:5x", {}},       // not a digit
        {u"2026-12-15 23:59:58 ", {}},      // longer
        {u"2026-12-15 23:59", {}},          // shorter
        {u"\u0662026-12-15 23:59:58", {}},  // a digit of another script
    };
    for (const auto& caso : casos) {
        // Built from UTF-16 so the case with a digit of another script keeps that exact code unit
        // instead of an ASCII digit.
        const QString texto = QString::fromUtf16(caso.texto);
        const QVariant lido = db::fromDriverValue(texto, db::Backend::SQLite);
        // The validity of the expected value picks the comparison: a valid date-time must match
        // exactly, otherwise the result must equal the original text, not a null or invalid
        // QVariant.
        if (caso.esperado.isValid())
            EXPECT_EQ(lido, QVariant(caso.esperado)) << texto.toStdString();
        else
            EXPECT_EQ(lido, QVariant(texto)) << texto.toStdString();
    }
    // The server's own text columns are never taken for dates.
    EXPECT_EQ(db::fromDriverValue(QStringLiteral("2026-12-15 23:59:58"), db::Backend::PostgreSQL),
              QVariant(QStringLiteral("2026-12-15 23:59:58")));
}

// Fixture parameterized by backend; SetUp gives every test the AMOSTRA table with an integer key,
// a 40-character text, a numeric with three decimals and a timestamp column.
class QueryTest : public test::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // A skipped backend has no database to run the script on, so SetUp stops before creating
        // the table.
        if (IsSkipped())
            return;
        db().executeScript(QStringLiteral(
            "CREATE TABLE NORIX_PCP.AMOSTRA (ID INTEGER PRIMARY KEY, TEXTO VARCHAR(40), PESO NUMERIC(12,3), "
            "QUANDO TIMESTAMP)"));
    }

    // Writes one row through named parameters, so each value goes through the same binding as
    // application code. Row 2 of TypedValuesRoundTrip shows that invalid QVariants read back as
    // Null. A duplicate ID makes execSql throw db::DatabaseError, which
    // ErrorCarriesDriverTextAndStatement relies on.
    void insert(int id, const QVariant& texto, const QVariant& peso, const QVariant& quando) {
        Query q(db());
        q.setSql(QStringLiteral(
            "INSERT INTO NORIX_PCP.AMOSTRA (ID, TEXTO, PESO, QUANDO) VALUES (:id, :texto, :peso, :quando)"));
        q.setParam(QStringLiteral("id"), id);
        q.setParam(QStringLiteral("texto"), texto);
        q.setParam(QStringLiteral("peso"), peso);
        q.setParam(QStringLiteral("quando"), quando);
        q.execSql();
    }
};

TEST_P(QueryTest, TypedValuesRoundTrip) {
    const QDateTime when(QDate(2026, 12, 15), QTime(23, 59, 58));
    insert(1, QStringLiteral("Lombo suíno"), 12.345, when);
    insert(2, QString(), QVariant(), QVariant());
    insert(3, QStringLiteral(""), 0.0, QDate(2026, 1, 31));  // empty text is stored as Null

    // Built with no connection, yet it is expected to read the rows inserted through db().
    Query q;
    q.setSql(QStringLiteral("SELECT ID, TEXTO, PESO, QUANDO FROM NORIX_PCP.AMOSTRA ORDER BY ID"));
    q.open();
    ASSERT_EQ(q.recordCount(), 3);
    // Field lookup ignores case: texto, PESO and Quando all name columns declared in upper case.
    EXPECT_EQ(q.asString(QStringLiteral("texto")), QStringLiteral("Lombo suíno"));
    EXPECT_DOUBLE_EQ(q.asFloat(QStringLiteral("PESO")), 12.345);
    // The timestamp column must come back typed as QDateTime on every backend, not as the driver's
    // text.
    EXPECT_EQ(q.fieldByName(QStringLiteral("Quando")).typeId(), QMetaType::QDateTime);
    EXPECT_EQ(q.asDateTime(QStringLiteral("QUANDO")), when);
    q.next();
    EXPECT_TRUE(q.fieldByName(QStringLiteral("TEXTO")).isNull());
    EXPECT_TRUE(q.fieldByName(QStringLiteral("PESO")).isNull());
    EXPECT_TRUE(q.fieldByName(QStringLiteral("QUANDO")).isNull());
    q.next();
    EXPECT_TRUE(q.fieldByName(QStringLiteral("TEXTO")).isNull());
    // A bare QDate bound into the timestamp column reads back as that day at midnight.
    EXPECT_EQ(q.asDateTime(QStringLiteral("QUANDO")), QDateTime(QDate(2026, 1, 31), QTime(0, 0)));
    // On the last row eof is still false; only a next past it sets eof.
    EXPECT_FALSE(q.eof());
    q.next();
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.asInteger(QStringLiteral("ID")), 3);  // Eof stays on the last row
}

// Row 1 is at 06:00 the day before the parameter and row 2 at 06:00 on its day, so a midnight
// bound keeps only row 2 when the comparison is made as date-times.
TEST_P(QueryTest, DateParametersCompareWithStoredDates) {
    insert(1, QStringLiteral("a"), 1, QDateTime(QDate(2026, 12, 14), QTime(6, 0)));
    insert(2, QStringLiteral("b"), 2, QDateTime(QDate(2026, 12, 15), QTime(6, 0)));
    Query q(db());
    q.setSql(QStringLiteral("SELECT ID FROM NORIX_PCP.AMOSTRA WHERE QUANDO >= :desde ORDER BY ID"));
    // DESDE binds :desde in the SQL, since parameter names ignore case.
    q.setParam(QStringLiteral("DESDE"), QDateTime(QDate(2026, 12, 15), QTime(0, 0)));
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.asInteger(QStringLiteral("ID")), 2);
}

TEST_P(QueryTest, RepeatedParameterAndLiteralColonAndQuotes) {
    insert(1, QStringLiteral("x:y"), 1, QVariant());
    Query q(db());
    q.setSql(QStringList{QStringLiteral("SELECT ID, TEXTO FROM NORIX_PCP.AMOSTRA"),
                         QStringLiteral("WHERE (ID = :id OR ID = :ID + 100) AND TEXTO = 'x:y'")});
    // :id and :ID count as one parameter, and the colon inside the quoted 'x:y' is not taken as
    // one, so exactly one parameter is found.
    EXPECT_EQ(q.params().size(), 1);
    q.setParam(QStringLiteral("id"), 1);
    // With id = 1 the first branch matches, and the quoted literal must reach the server untouched
    // to equal the stored x:y.
    q.open();
    EXPECT_EQ(q.recordCount(), 1);
    // 'x' || '::' || 'y' builds x::y, which differs from the stored x:y, so a match here would
    // mean the quoted colons were rewritten.
    q.setSql(QStringLiteral("SELECT ID FROM NORIX_PCP.AMOSTRA WHERE TEXTO = 'x' || '::' || 'y'"));
    q.open();
    EXPECT_EQ(q.recordCount(), 0);  // '::' in quotes is two colons
    q.setSql(QStringLiteral(
        "SELECT ID FROM NORIX_PCP.AMOSTRA WHERE TEXTO = 'x' || CAST(:c AS VARCHAR(5)) || 'y'"));
    // Here the colon arrives as a bound value, building x:y again, so the row matches.
    q.setParam(QStringLiteral("c"), QStringLiteral(":"));
    q.open();
    EXPECT_EQ(q.recordCount(), 1);
}

TEST_P(QueryTest, MovesLocatesAndSignalsScroll) {
    for (int i = 1; i <= 3; ++i)
        insert(i, QStringLiteral("Item %1").arg(i), i, QVariant());
    Query q(db());
    q.setSql(QStringLiteral("SELECT ID, TEXTO FROM NORIX_PCP.AMOSTRA ORDER BY ID"));
    int scrolls = 0;
    // Counts every afterScroll emission; only a lower bound is checked below, so the exact number
    // each move emits may change.
    QObject::connect(&q, &Query::afterScroll, [&] { ++scrolls; });
    q.open();
    // With true, ITEM 2 finds the stored Item 2, so that comparison ignores case.
    EXPECT_TRUE(q.locate(QStringLiteral("texto"), QStringLiteral("ITEM 2"), true));
    EXPECT_EQ(q.asInteger(QStringLiteral("ID")), 2);
    // A missing value returns false; the position it leaves is not checked.
    EXPECT_FALSE(q.locate(QStringLiteral("ID"), 9));
    // A double 3.0 still matches the integer ID 3.
    EXPECT_TRUE(q.locate(QStringLiteral("ID"), 3.0));
    // last sets eof at once, unlike TypedValuesRoundTrip, where eof came only after a next past
    // the last row.
    q.last();
    EXPECT_TRUE(q.eof());
    q.first();
    EXPECT_TRUE(q.bof());
    // prior on the first row keeps bof set and does not move before the first row.
    q.prior();
    EXPECT_TRUE(q.bof());
    EXPECT_GE(scrolls, 5);
    // An unknown field name throws instead of returning an empty value.
    EXPECT_THROW(q.fieldByName(QStringLiteral("NAO_EXISTE")), db::DatabaseError);

    // The model reads its rows from q, and moving the model's current row moves q's cursor, so row
    // 1 is the record with ID 2.
    db::QueryModel model(&q);
    EXPECT_EQ(model.rowCount(), 3);
    model.setCurrentRow(1);
    EXPECT_EQ(q.asInteger(QStringLiteral("ID")), 2);
    // Closing the query empties the model.
    q.close();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_P(QueryTest, ErrorCarriesDriverTextAndStatement) {
    insert(1, QStringLiteral("a"), 1, QVariant());
    try {
        insert(1, QStringLiteral("b"), 1, QVariant());
        // Reaching this line means the second insert with ID 1 was accepted.
        FAIL() << "duplicate key accepted";
    } catch (const db::DatabaseError& error) {
        // driverText holds the backend's own message, which for a key violation mentions unique on
        // both backends; the match ignores case.
        EXPECT_TRUE(error.driverText().contains(QStringLiteral("unique"), Qt::CaseInsensitive))
            << error.driverText().toStdString();
        // statement() keeps the SQL that failed, so the message can show what was sent.
        EXPECT_TRUE(error.statement().contains(QStringLiteral("INSERT INTO NORIX_PCP.AMOSTRA")));
    }
    Query q(db());
    q.setSql(QStringLiteral("SELECT NAO_EXISTE FROM NORIX_PCP.AMOSTRA"));
    // An unknown column fails when the query is opened.
    EXPECT_THROW(q.open(), db::DatabaseError);
}

TEST_P(QueryTest, SequencesGiveDistinctValuesToConcurrentConnections) {
    constexpr int perThread = 40;
    std::vector<qint64> first, second;
    // The session is read on the test thread and each worker opens its own connection from it, so
    // no connection is shared between threads.
    const auto session = db().workerSession();
    auto take = [&session](std::vector<qint64>* out) {
        try {
            auto connection = db::Database::connectWorker(session);
            for (int i = 0; i < perThread; ++i)
                out->push_back(connection->nextSequenceValue(QStringLiteral("NORIX_PCP.SQ_NUMERO_CAIXA")));
        } catch (const std::exception& error) {
            // A failure inside a thread is recorded with ADD_FAILURE; an exception that escaped
            // the std::thread function would call std::terminate.
            ADD_FAILURE() << error.what();
        }
    };
    std::thread a(take, &first), b(take, &second);
    a.join();
    b.join();
    // With 40 values per thread, a set of 80 means no value went to both threads or twice to one.
    std::set<qint64> all(first.begin(), first.end());
    all.insert(second.begin(), second.end());
    EXPECT_EQ(all.size(), size_t(2 * perThread));
    // Values one connection takes are only checked to rise, not to be consecutive, since the other
    // thread takes values in between.
    EXPECT_TRUE(std::is_sorted(first.begin(), first.end()));
    // An unknown sequence throws.
    EXPECT_THROW(db().nextSequenceValue(QStringLiteral("NORIX_PCP.SQ_NAO_EXISTE")), db::DatabaseError);
}

TEST_P(QueryTest, ClausulaInAndSessionRowsArePrivateToTheirSession) {
    auto other = connectAgain();
    // Each connection writes key 0 with its own letter (D through db, E through the other) and a
    // NORIX_SESSION row under the same name.
    for (db::Database* connection : {&db(), other.get()}) {
        Query q(*connection);
        q.setSql(QStringLiteral("INSERT INTO NORIX.CLAUSULA_IN (CHAVE, CARACTER) VALUES (0, :c)"));
        q.setParam(QStringLiteral("c"), connection == &db() ? QStringLiteral("D") : QStringLiteral("E"));
        q.execSql();
        connection->execute(QStringLiteral(
            "INSERT INTO NORIX.NORIX_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('*BDE*X', 'v', 1)"));
    }
    auto rows = [](db::Database& connection, const QString& sql) {
        Query q(connection);
        q.setSql(sql);
        q.open();
        QStringList values;
        for (; !q.eof(); q.next())
            values << q.fieldByName(QStringLiteral("V")).toString();
        return values;
    };
    const QString inList = QStringLiteral("SELECT CARACTER V FROM NORIX.CLAUSULA_IN WHERE CHAVE = 0");
    // Each connection sees only its own CLAUSULA_IN row, although both used key 0.
    EXPECT_EQ(rows(db(), inList), QStringList{"D"});
    EXPECT_EQ(rows(*other, inList), QStringList{"E"});

    // Deleting through db removes only db's rows: the other connection's CLAUSULA_IN and
    // NORIX_SESSION rows are read back unchanged below.
    db().execute(QStringLiteral("DELETE FROM NORIX.CLAUSULA_IN WHERE CHAVE = 0"));
    db().execute(QStringLiteral("DELETE FROM NORIX.NORIX_SESSION WHERE NAME LIKE '*BDE*%'"));
    EXPECT_TRUE(rows(db(), inList).isEmpty());
    EXPECT_EQ(rows(*other, inList), QStringList{"E"});
    EXPECT_EQ(rows(*other, QStringLiteral("SELECT C_VALUE V FROM NORIX.NORIX_SESSION")), QStringList{"v"});
}

TEST_P(QueryTest, TransactionRollsBackUnlessCommitted) {
    {
        // The scope ends without commit, so the insert is rolled back and the count is 0.
        db::WriteTransaction transaction(db());
        insert(1, QStringLiteral("a"), 1, QVariant());
    }
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM NORIX_PCP.AMOSTRA")).toInt(), 0);
    {
        db::WriteTransaction transaction(db());
        insert(1, QStringLiteral("a"), 1, QVariant());
        // commit before the scope ends keeps the row.
        transaction.commit();
    }
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM NORIX_PCP.AMOSTRA")).toInt(), 1);
}

TEST_P(QueryTest, ServerTimeAndUser) {
    const QDateTime server = db().serverTime();
    // The server time must be within a minute of the station's clock.
    EXPECT_LT(std::abs(server.secsTo(QDateTime::currentDateTime())), 60);
    EXPECT_FALSE(db().currentUser().isEmpty());
    // currentUser comes back in upper case.
    EXPECT_EQ(db().currentUser(), db().currentUser().toUpper());
}

TEST_P(QueryTest, ARepeatedStatementIsPreparedOnceAndCounted) {
    insert(1, QStringLiteral("a"), 1.5, QVariant());
    insert(2, QStringLiteral("b"), 2.5, QVariant());
    const QString select = QStringLiteral("SELECT TEXTO FROM NORIX_PCP.AMOSTRA WHERE ID = :id");
    struct Case {
        int capacity;
        quint64 preparedPerRun;
    };
    // Capacity 64 keeps the statement prepared by the warm-up call, so the six runs prepare
    // nothing; capacity 0 caches nothing, so each run prepares once.
    for (const Case c : {Case{64, 0}, Case{0, 1}}) {
        db().setStatementCacheCapacity(c.capacity);
        // Warm-up: with a cache, this first run prepares the statement the loop then reuses.
        db().scalar(select, {{QStringLiteral("id"), 1}});  // known from now on when cached
        const auto before = db().statementCounts();
        // IDs alternate 1, 2, 1, … so i = 0 expects a and i = 1 expects b, showing a reused
        // statement is bound again each run.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(db().scalar(select, {{QStringLiteral("id"), 1 + i % 2}}).toString(),
                      i % 2 ? QStringLiteral("b") : QStringLiteral("a"));
        const auto after = db().statementCounts();
        EXPECT_EQ(after.run - before.run, 6u) << c.capacity;
        // The expected difference is 6 × 0 = 0 with the cache and 6 × 1 = 6 without.
        EXPECT_EQ(after.prepared - before.prepared, 6 * c.preparedPerRun) << c.capacity;
    }
}

TEST_P(QueryTest, AStatementStillBeingReadIsNotReused) {
    insert(1, QStringLiteral("a"), 1, QVariant());
    insert(2, QStringLiteral("b"), 2, QVariant());
    const QString select = QStringLiteral("SELECT ID FROM NORIX_PCP.AMOSTRA WHERE ID >= :id ORDER BY ID");
    // Builds the parameter lookup run takes: a function from parameter name to value, here giving
    // the same id for any name.
    auto valueOf = [](int id) { return [id](const QString&) { return QVariant(id); }; };
    QSqlQuery outer = db().run(select, valueOf(1));  // not read to its end yet
    const auto before = db().statementCounts();
    QSqlQuery inner = db().run(select, valueOf(2));  // the same text: a statement of its own
    // Because outer is still being read, the same text gets a freshly prepared statement instead
    // of the cached one.
    EXPECT_EQ(db().statementCounts().prepared - before.prepared, 1u);
    ASSERT_TRUE(inner.next());
    EXPECT_EQ(inner.value(0).toInt(), 2);
    // Both results are finished explicitly so neither statement stays active after the test.
    inner.finish();
    outer.finish();
}

TEST_P(QueryTest, ErrorsKeepTheBackendsCodeAndATerminatedSessionConnectsAgain) {
    insert(1, QStringLiteral("a"), 1, QVariant());
    struct Case {
        const char* sql;
        const char* sqliteCode;
        const char* postgresCode;
    };
    // Each case carries the code expected from SQLite and from PostgreSQL; error.code() is
    // compared as text.
    const Case cases[] = {
        {"INSERT INTO NORIX_PCP.AMOSTRA (ID) VALUES (1)", "1555", "23505"},  // duplicate key
        {"SELECT FROM WHERE", "1", "42601"},                                 // syntax
        {"SELECT NADA FROM NORIX_PCP.AMOSTRA", "1", "42703"},                // unknown column
    };
    for (const Case& c : cases) {
        try {
            db().execute(QString::fromLatin1(c.sql));
            ADD_FAILURE() << c.sql;
        } catch (const db::DatabaseError& error) {
            EXPECT_EQ(error.code(), QString::fromLatin1(isSqlite() ? c.sqliteCode : c.postgresCode)) << c.sql;
            // None of these errors may be taken as a lost connection.
            EXPECT_FALSE(error.connectionLost()) << c.sql;
        }
    }
    // The rest needs a server session that another connection can end.
    if (isSqlite())
        return;
    // The server ends this idle session: the next statement notices before it is sent and
    // connects again (a loss found by a statement itself is tested with a connection cut).
    test::expectMessage(QStringLiteral("Unable to free statement"));
    // The server process of db's session, used both to end it and to tell the new session apart.
    const QVariant pid = db().scalar(QStringLiteral("SELECT pg_backend_pid()"));
    auto outra = connectAgain();
    outra->scalar(QStringLiteral("SELECT pg_terminate_backend(:pid)"), {{QStringLiteral("pid"), pid}});
    // Waits up to 10 s until the server no longer lists that process, so db's next statement is
    // sure to meet an ended session.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return outra
                       ->scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = :pid"),
                                {{QStringLiteral("pid"), pid}})
                       .toInt() == 0;
        },
        10000));
    // A different process id shows db connected again and ran the statement on a new session
    // without throwing.
    EXPECT_NE(db().scalar(QStringLiteral("SELECT pg_backend_pid()")), pid);
    EXPECT_FALSE(db().isLost());
}

TEST_P(QueryTest, DateParametersAreTypedEvenWhereTheStatementDoesNotSay) {
    const QDateTime noon(QDate(2026, 12, 15), QTime(12, 0));
    insert(1, QStringLiteral("a"), 1, noon);
    insert(2, QStringLiteral("b"), 1, noon.addDays(-2));
    Query q(db());
    // In :desde IS NULL and COALESCE(:ate, QUANDO), the parameter has no column beside it to take
    // a type from, so the binding itself must carry the date-time type, even for a Null.
    q.setSql(
        QStringLiteral("SELECT COUNT(*) N FROM NORIX_PCP.AMOSTRA WHERE (:desde IS NULL OR QUANDO >= :desde) "
                       "AND COALESCE(:ate, QUANDO) >= QUANDO"));
    struct Case {
        QVariant desde;
        QVariant ate;
        int rows;
    };
    // Row 1 is at noon, row 2 two days earlier at noon. From yesterday keeps row 1; the bare date
    // of row 2's day counts from midnight, so both rows pass; up to yesterday keeps row 2; from
    // and up to noon keeps row 1.
    const Case cases[] = {
        {QDateTime(), QDateTime(), 2},          // typed Null: every row
        {noon.addDays(-1), QDateTime(), 1},     // from yesterday
        {QDate(2026, 12, 13), QDateTime(), 2},  // a day counts from its start
        {QDateTime(), noon.addDays(-1), 1},     // up to yesterday
        {noon, noon, 1},
    };
    for (const Case& c : cases) {
        // The same Query is reopened with new values for each case.
        q.setParam(QStringLiteral("desde"), c.desde);
        q.setParam(QStringLiteral("ate"), c.ate);
        q.open();
        EXPECT_EQ(q.asInteger(QStringLiteral("N")), c.rows)
            << c.desde.toString().toStdString() << " " << c.ate.toString().toStdString();
    }
}

// Two connections to one SQLite file: a reader still in its transaction makes the writer's COMMIT
// fail busy (rollback journal); the writer's transaction is still open and commits later.
TEST_P(QueryTest, AFailedCommitLeavesTheTransactionOpen) {
    if (!isSqlite())
        GTEST_SKIP() << "a failed COMMIT always ends the transaction on PostgreSQL";
    db().scalar(QStringLiteral("PRAGMA journal_mode=DELETE"));
    // A 50 ms busy timeout keeps the failing COMMIT from waiting long on the reader.
    db().scalar(QStringLiteral("PRAGMA busy_timeout=50"));
    // A connection name tied to this fixture object, so it does not collide with another
    // registered QSqlDatabase.
    const QString readerName = QStringLiteral("reader-") + QString::number(quintptr(this));
    {
        // A plain Qt SQLite connection to the same file, outside the db layer, acting as the
        // second reader.
        QSqlDatabase reader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), readerName);
        reader.setDatabaseName(settings().database);
        ASSERT_TRUE(reader.open());
        QSqlQuery read(reader);
        // The SELECT inside BEGIN holds the reader's lock until its COMMIT.
        ASSERT_TRUE(read.exec(QStringLiteral("BEGIN")));
        ASSERT_TRUE(read.exec(QStringLiteral("SELECT COUNT(*) FROM NORIX_PCP_AMOSTRA")));
        ASSERT_TRUE(read.next());

        db().beginWrite();
        insert(1, QStringLiteral("a"), 1, QVariant());
        // The commit fails busy, yet the writer's transaction must still be open.
        EXPECT_THROW(db().commit(), db::DatabaseError);
        EXPECT_TRUE(db().inTransaction());

        // Releasing the reader's statement and committing frees the lock, so the writer's second
        // commit succeeds.
        read.finish();
        ASSERT_TRUE(read.exec(QStringLiteral("COMMIT")));
        db().commit();
        EXPECT_FALSE(db().inTransaction());
    }
    // Removed only after the scope, once reader and read are destroyed; Qt warns when a connection
    // still in use is removed.
    QSqlDatabase::removeDatabase(readerName);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM NORIX_PCP.AMOSTRA")).toInt(), 1);
}

TEST_P(QueryTest, TheModelBeginsItsResetBeforeTheRowsChange) {
    insert(1, QStringLiteral("a"), 1, QVariant());
    insert(2, QStringLiteral("b"), 1, QVariant());
    Query q(db());
    db::QueryModel model(&q);
    QList<int> rowsAtBegin;
    // Records the row count at each modelAboutToBeReset, that is, before the rows change.
    QObject::connect(&model, &QAbstractItemModel::modelAboutToBeReset,
                     [&] { rowsAtBegin.append(model.rowCount()); });
    q.setSql(QStringLiteral("SELECT ID FROM NORIX_PCP.AMOSTRA WHERE ID <= :id"));
    q.setParam(QStringLiteral("id"), 1);
    q.open();
    q.setParam(QStringLiteral("id"), 2);
    q.open();  // closes (1 row), then opens with 2
    q.close();
    // 0: the first open, from an empty model; 1: the second open first closes the one-row result;
    // 0: then it opens the two rows; 2: close, from two rows.
    EXPECT_EQ(rowsAtBegin, (QList<int>{0, 1, 0, 2}));
    EXPECT_EQ(model.rowCount(), 0);
}

// A list read again with every box: the model in place tells its views only the rows that changed,
// came or went, never a reset after the first read, and always shows the query's rows.
TEST_P(QueryTest, AModelInPlaceTellsOnlyTheRowsThatChanged) {
    insert(1, QStringLiteral("a"), 1, QVariant());
    insert(2, QStringLiteral("b"), 1, QVariant());
    Query q(db());
    // DESC LIMIT 3 keeps the newest IDs on top, so a new row shifts every row down and, with three
    // rows shown, pushes the last one out.
    q.setSql(QStringLiteral("SELECT ID, TEXTO FROM NORIX_PCP.AMOSTRA ORDER BY ID DESC LIMIT 3"));
    db::QueryModel model(&q);
    model.setUpdatesInPlace(true);
    QStringList told;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { told << QStringLiteral("reset"); });
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& a, const QModelIndex& b) {
                         told << QStringLiteral("changed %1-%2").arg(a.row()).arg(b.row());
                     });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int a, int b) {
        told << QStringLiteral("inserted %1-%2").arg(a).arg(b);
    });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&](const QModelIndex&, int a, int b) {
        told << QStringLiteral("removed %1-%2").arg(a).arg(b);
    });
    const auto shown = [&] {
        QStringList rows;
        for (int r = 0; r < model.rowCount(); ++r)
            rows << model.index(r, 0).data().toString() + u'=' + model.index(r, 1).data().toString();
        return rows.join(u' ');
    };
    // In place, the close and open pair is reported as row changes instead of a reset.
    const auto readAgain = [&] {
        told.clear();
        q.close();
        q.open();
    };

    q.open();
    EXPECT_EQ(told, QStringList{QStringLiteral("reset")}) << "the first read has new fields";
    EXPECT_EQ(shown(), QStringLiteral("2=b 1=a"));

    // Trace: 2,1 becoming 3,2,1 changes rows 0-1 and inserts row 2; 3,2,1 becoming 4,3,2 keeps
    // three rows, so only changed 0-2; deleting IDs from 3 up turns 4,3,2 into 2,1, changing 0-1
    // and removing 2.
    const struct {
        const char* what;
        const char* sql;
        QStringList told;
        const char* shown;
    } cases[] = {
        {"the same rows", nullptr, {}, "2=b 1=a"},
        {"a new label on top, the list not full",
         "INSERT INTO NORIX_PCP.AMOSTRA (ID, TEXTO) VALUES (3, 'c')",
         {QStringLiteral("changed 0-1"), QStringLiteral("inserted 2-2")},
         "3=c 2=b 1=a"},
        {"a new label on top of a full list",
         "INSERT INTO NORIX_PCP.AMOSTRA (ID, TEXTO) VALUES (4, 'd')",
         {QStringLiteral("changed 0-2")},
         "4=d 3=c 2=b"},
        {"one row changed",
         "UPDATE NORIX_PCP.AMOSTRA SET TEXTO = 'x' WHERE ID = 3",
         {QStringLiteral("changed 1-1")},
         "4=d 3=x 2=b"},
        {"rows gone",
         "DELETE FROM NORIX_PCP.AMOSTRA WHERE ID >= 3",
         {QStringLiteral("changed 0-1"), QStringLiteral("removed 2-2")},
         "2=b 1=a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.sql)
            db().execute(QString::fromLatin1(c.sql));
        readAgain();
        EXPECT_EQ(told, c.told);
        EXPECT_EQ(shown(), QString::fromLatin1(c.shown));
    }

    // A row of the screen's own on top of a list kept at its length: the rows change, none comes.
    told.clear();
    q.first();
    // Afterwards the query holds two rows, 9=p on top and 2=b, with 1=a gone, so rows 0-1 change
    // in place and nothing is inserted.
    q.insertLocalRow({{QStringLiteral("ID"), 9}, {QStringLiteral("TEXTO"), QStringLiteral("p")}}, 2);
    EXPECT_EQ(told, QStringList{QStringLiteral("changed 0-1")});
    EXPECT_EQ(shown(), QStringLiteral("9=p 2=b"));
    EXPECT_EQ(q.recordCount(), 2);

    // A close left standing (no fields, no rows) is told once the event loop runs.
    told.clear();
    q.close();
    // Until events run, the model still shows the old rows after the close.
    EXPECT_EQ(shown(), QStringLiteral("9=p 2=b"));
    QCoreApplication::processEvents();
    EXPECT_EQ(told, QStringList{QStringLiteral("reset")});
    EXPECT_EQ(model.rowCount(), 0);
}

// What the server's clock reads in the session's time zone is what the station gets, whatever the
// zone of the station's own process.
TEST_P(QueryTest, ServerTimeIsTheServersLocalTime) {
    if (isSqlite())
        GTEST_SKIP() << "SQLite's server time is the process's clock";
    const QByteArray savedZone = qgetenv("TZ");
    // The station's zone differs from the session's, so any conversion between them would show in
    // the reading.
    qputenv("TZ", "America/Sao_Paulo");
    tzset();
    // The session's zone is set to +05:30, so LOCALTIMESTAMP is the server's wall time in that
    // zone.
    db().executeScript(QStringLiteral("SET TIME ZONE INTERVAL '+05:30' HOUR TO MINUTE"));
    // LOCALTIMESTAMP read just before and after serverTime brackets the reading; the yyyy-MM-dd
    // HH:mm:ss strings sort like the times they hold.
    const QString before =
        db().scalar(QStringLiteral("SELECT CAST(LOCALTIMESTAMP(0) AS VARCHAR(19))")).toString();
    const QDateTime server = db().serverTime();
    const QString after =
        db().scalar(QStringLiteral("SELECT CAST(LOCALTIMESTAMP(0) AS VARCHAR(19))")).toString();
    // TZ is restored before any check, so the zone is back to normal for later tests whatever the
    // outcome.
    if (savedZone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", savedZone);
    tzset();
    const QString read = server.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    EXPECT_TRUE(read >= before && read <= after)
        << read.toStdString() << " not in " << before.toStdString() << " .. " << after.toStdString();
    // The reading is a local wall time, not a UTC or offset value.
    EXPECT_EQ(server.timeSpec(), Qt::LocalTime);
}

// Runs every TEST_P of QueryTest once per backend.
NORIX_INSTANTIATE_BACKENDS(QueryTest);

}  // namespace
