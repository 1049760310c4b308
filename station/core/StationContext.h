#pragma once

#include "ConfirmacaoUsuario.h"
#include "Rotinas.h"
#include "database/Query.h"

#include <QObject>
#include <QString>
#include <QVariant>

namespace norix::station {

// Who runs the station: the session's user and company and this terminal's name.
struct StationSession {
    QString usuario;
    QVariant empresa;
    QString nomeTerminal;
};

// What the login hands to the station when the operator confirms: the login's datasets (the
// current line of `Q_Linha` is the station's line, and choosing a line or process in the station
// moves these datasets), the reversal rights, the fields the station reads and writes (`v_origem`),
// the terminal's device record and printer port, and the session. The login keeps the datasets and
// the owner of the scale connections alive while the station runs.
class StationContext {
public:
    StationContext(db::Query& linhas, db::Query& processos, db::Query& direitosEstorno)
        : Q_Linha(linhas), Q_Processo(processos), Q_DireitosUsuarioEstorno(direitosEstorno) {}

    db::Query& Q_Linha;
    db::Query& Q_Processo;
    db::Query& Q_DireitosUsuarioEstorno;

    TParametrizacaoPeriferico parametroPeriferico;  // the terminal's default record, as the login loaded it
    QString v_origem;                               // TIPO_PROCESSO of the line last applied
    QString arquivo_balanca;                        // non-empty: the scale reads a simulation file
    QString portaImpressora;                        // the printer port chosen at the login
    StationSession sessao;
    QObject* donoConexoes = nullptr;  // owns the scale connection objects (the login)
    // The supervisor confirmation (the login's) of the second copy, the last-label reprint and
    // the pallet label again; without one nothing is confirmed.
    ConfirmacaoUsuario* confirmacaoUsuario = nullptr;
    // The release login (the login's) of the change of lot: the user who typed their password.
    ConfirmacaoUsuario* liberacaoLote = nullptr;

    // The current line (Null or empty when the line list is empty).
    bool temLinha() const { return !Q_Linha.isEmpty(); }
    QVariant linha(const QString& coluna) const;
    int linhaInt(const QString& coluna) const { return linha(coluna).toInt(); }
    QVariant idLinha() const { return linha(QStringLiteral("ID_LINHA_PRODUCAO")); }
    int empresa() const { return linhaInt(QStringLiteral("CODIGO_EMPRESA")); }
    QString descricaoLinha() const { return linha(QStringLiteral("DESCRICAO")).toString(); }
    QString tipoProcesso() const { return linha(QStringLiteral("TIPO_PROCESSO")).toString(); }
    bool possuiEtapas() const { return linhaInt(QStringLiteral("POSSUI_ETAPAS_PRODUCAO")) == 1; }

    // The process chosen on the current line, 0 when there is none.
    qint64 idProcesso() const;
    // The process the station's statements filter by: the chosen one on lines with process steps,
    // else 0 ("any").
    qint64 processoDaLinha() const { return possuiEtapas() ? idProcesso() : 0; }

    // TIPO_PERMISSAO_ESTORNO of the user for the line's company ("T", "U", anything else none).
    QString tipoPermissaoEstorno() const;

    // Moves the login's datasets to a row of their lists, as a data-bound selector does.
    void selecionaLinha(int linha);
    void selecionaProcesso(int linha);
};

}  // namespace norix::station
