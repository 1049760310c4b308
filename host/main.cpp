// The host program: stands in for the suite's host. It opens the plant database as the operator,
// leaves the session rows for the station module, loads the module and calls its entry points.
#include "HostSession.h"
#include "ModuleLoader.h"
#include "SinaisDoHost.h"

#include <termios.h>
#include <unistd.h>
#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>
#include <cstdio>

namespace {

// Reads the password without echo from the terminal (or NORIX_PASSWORD when set).
QString readPassword() {
    // The variable wins even when a terminal is present.
    const QString fromEnvironment = qEnvironmentVariable("NORIX_PASSWORD");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    // With neither a terminal nor the variable the password is empty, and openSession's checks
    // decide what that means.
    if (!isatty(STDIN_FILENO))
        return QString();
    std::fputs("Senha: ", stderr);
    // Echo is off only for the one line read and is restored afterwards; the newline is printed
    // because the operator's Enter was not echoed.
    termios saved{};
    tcgetattr(STDIN_FILENO, &saved);
    termios silent = saved;
    silent.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &silent);
    QTextStream in(stdin);
    const QString password = in.readLine();
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    std::fputs("\n", stderr);
    return password;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("norix-host"));
    // The application object must exist first, since the signal notifier is parented to it.
    norix::host::instalaSinais(app);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Abre a estação de saída da produção."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("database"),
                      QStringLiteral("Arquivo SQLite ou postgresql://usuario@host:porta/banco."),
                      QStringLiteral("local")});
    parser.addOption({QStringLiteral("user"), QStringLiteral("Usuário."), QStringLiteral("nome")});
    parser.addOption(
        {QStringLiteral("company"), QStringLiteral("Empresa da sessão."), QStringLiteral("codigo")});
    parser.addOption({QStringLiteral("language"), QStringLiteral("Idioma (1 português)."),
                      QStringLiteral("n"), QStringLiteral("1")});
    parser.addOption(
        {QStringLiteral("module"), QStringLiteral("Biblioteca da estação."), QStringLiteral("arquivo")});
    parser.process(app);

    norix::host::SessionRequest request;
    request.location = parser.value(QStringLiteral("database"));
    request.user = parser.value(QStringLiteral("user"));
    // A value that is not a number becomes 0: language defaults to "1", and a missing company
    // becomes 0, which means the user's first company.
    request.language = parser.value(QStringLiteral("language")).toInt();
    request.company = parser.value(QStringLiteral("company")).toInt();
    // Exits with the database failure code, 2, before any password is asked.
    if (request.location.isEmpty()) {
        std::fputs("Informe o banco de dados (--database).\n", stderr);
        return int(norix::host::Falha::Banco);
    }
    try {
        request.password = readPassword();
        auto session = norix::host::openSession(request);
        // The password is no longer needed once the session is open and is overwritten.
        request.password.fill(u'\0');
        const QString modulePath = parser.isSet(QStringLiteral("module"))
                                       ? parser.value(QStringLiteral("module"))
                                       : norix::host::ModuleLoader::defaultPath();
        norix::host::ModuleLoader module(modulePath);
        // The station runs modally; LibExit is called only after run returns.
        module.run(*session, true);
        module.libExit();
        return 0;
    } catch (const norix::host::HostError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.mensagem()));
        return int(error.falha());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
