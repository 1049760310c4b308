// norix-demo: creates the demonstration plant in a SQLite file or a PostgreSQL database.
#include "DemoPlant.h"
#include "routines/SuiteRoutines.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

using namespace norix;

namespace {

// One stream on stderr, made on first use and kept for the whole run, so every error message goes
// through the same writer.
QTextStream& err() {
    static QTextStream stream(stderr);
    return stream;
}

// The password: the first line of the file, else the environment. Never an argument (it would
// show in the process list) and never a built-in value.
QString readPassword(const QString& file) {
    // A given file takes precedence over the environment even when its first line is empty; main
    // then refuses the empty password.
    if (!file.isEmpty()) {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
            throw db::UserError(QStringLiteral("Cannot read the password file %1.").arg(file));
        // readLine keeps the line end. Both CR and LF are removed so the password is the same
        // whatever line ending the file has.
        return QString::fromUtf8(in.readLine()).remove(u'\n').remove(u'\r');
    }
    // Empty when the variable is unset; main reports that with exit code 2.
    return qEnvironmentVariable("NORIX_DEMO_PASSWORD");
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("norix-demo"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Creates the demonstration plant (schema, companies, lines, users, terminal, products, today's "
        "orders). The demo users' password comes from --password-file or NORIX_DEMO_PASSWORD."));
    parser.addHelpOption();
    // Has no default, so whether it was given is checked with isSet below.
    const QCommandLineOption database(QStringLiteral("database"),
                                      QStringLiteral("SQLite file, or postgresql://user@host:port/db."),
                                      QStringLiteral("location"));
    // The default makes value() return "1000" when --size is not given.
    const QCommandLineOption size(QStringLiteral("size"),
                                  QStringLiteral("Production rows to add (default 1000)."),
                                  QStringLiteral("rows"), QStringLiteral("1000"));
    const QCommandLineOption passwordFile(
        QStringLiteral("password-file"), QStringLiteral("File whose first line is the demo users' password."),
        QStringLiteral("file"));
    const QCommandLineOption terminal(QStringLiteral("terminal"),
                                      QStringLiteral("Terminal name (default: this computer's name)."),
                                      QStringLiteral("name"));
    const QCommandLineOption userPrefix(QStringLiteral("user-prefix"),
                                        QStringLiteral("Text put before the demo user names."),
                                        QStringLiteral("text"));
    parser.addOptions({database, size, passwordFile, terminal, userPrefix});
    // Handles --help and unknown options itself and ends the process there, before any check below
    // runs.
    parser.process(app);

    // Exit codes: 2 for a usage or user error, 1 for any other failure, 0 for success, including
    // when the plant already existed.
    if (!parser.isSet(database)) {
        err() << "norix-demo: --database is required\n";
        return 2;
    }
    bool sizeOk = false;
    // toLongLong fails on text such as "1e3" or "10 rows". Zero is accepted and negative counts
    // are refused.
    const qint64 rows = parser.value(size).toLongLong(&sizeOk);
    if (!sizeOk || rows < 0) {
        err() << "norix-demo: --size must be a whole number of rows\n";
        return 2;
    }
    try {
        suite::DemoOptions options;
        options.password = readPassword(parser.value(passwordFile));
        if (options.password.isEmpty()) {
            err() << "norix-demo: no password for the demo users: give --password-file or set "
                     "NORIX_DEMO_PASSWORD\n";
            return 2;
        }
        options.terminal = parser.value(terminal);
        options.userPrefix = parser.value(userPrefix);
        options.productionRows = rows;
        // Throws db::UserError, which the handler below turns into exit code 2.
        suite::checkDemoOptions(options);  // before anything is created

        db::ConnectionSettings settings = db::ConnectionSettings::fromLocation(parser.value(database));
        // mkpath creates every missing folder on the way to the SQLite file, so a location in a
        // new folder can be used.
        if (settings.backend == db::Backend::SQLite) {
            const QFileInfo file(settings.database);
            QDir().mkpath(file.absolutePath());
        }
        // Called before the connection is opened.
        suite::installSessionSupport();
        auto connection = db::Database::connect(settings);
        const suite::DemoResult result = suite::createDemoPlant(*connection, options);

        QTextStream out(stdout);
        // Notes are printed even when nothing was created, so the reason for each skip is always
        // shown.
        for (const QString& note : result.notes)
            out << note << '\n';
        // When the database already held a plant, only the notes appear and the exit code is still
        // 0.
        if (result.created) {
            out << "Demo plant created in " << settings.describe() << "\n"
                << "  terminal: " << result.terminal << "\n"
                << "  users:    " << result.users.join(QStringLiteral(", ")) << "\n"
                << "  production rows: " << result.productionRows << '\n'
                << "  pre-labels of the conveyor line (read with F9 at \"ESTEIRA DESOSSA\"):\n";
            for (const QString& codigo : suite::demoPreLabels())
                out << "    " << codigo << '\n';
        }
        return 0;
    } catch (const db::UserError& e) {
        err() << "norix-demo: " << e.text() << '\n';
        return 2;
    } catch (const std::exception& e) {
        err() << "norix-demo: " << QString::fromUtf8(e.what()) << '\n';
        return 1;
    }
}
