#pragma once

#include "StationContext.h"
#include "database/Query.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <memory>

namespace norix::login {

// The login's datasets without its screen, with the login's own statements and opened in the
// login's order for a user of a company: the rights (which kinds of line are listed), the lines,
// the processes of the current line (a line with process steps), the user's reversal rights. A
// station is built on them as the login builds it; programs that open a station without the
// login's screen (tests, benchmarks) use them. The queries belong to `dono` and run on
// "Data_Base".
class DadosLogin {
public:
    explicit DadosLogin(QObject* dono);

    // Opens the rights and the lines, and moves to the first line; false when no line is listed.
    bool abre(const QVariant& codigoEmpresa, const QString& usuario);
    // Opens the user's rights and the lines of the company (the processes of the first line come
    // with it); false when no line is listed.
    bool abreLinhas(const QVariant& codigoEmpresa, const QString& usuario);
    // Moves to a listed line, with its processes and the reversal rights of its company; false
    // when the line is not listed.
    bool naLinha(const QVariant& idLinha);
    // The processes of the current line when it has process steps, the first one chosen.
    void abreProcessos();
    // The reversal rights of the user for the current line's company.
    void abreDireitosEstorno();
    // The station's context on the current line, for this session's terminal.
    std::unique_ptr<station::StationContext> contexto(const QString& nomeTerminal) const;

    db::Query* Q_Direitos = nullptr;
    db::Query* Q_Linha = nullptr;
    db::Query* Q_Processo = nullptr;
    db::Query* Q_DireitosUsuarioEstorno = nullptr;

private:
    QString usuario_;
    QVariant empresa_;
};

}  // namespace norix::login
