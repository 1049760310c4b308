// The screen's connection to the plant database: shown while lost, and the pending boxes looked at
// again once it is back.
#include "U_ImpressaoEtiquetas.h"

#include <QGridLayout>
#include <QLabel>

namespace norix::station {

void TF_ImpressaoEtiquetas::LigaVigiaConexao() {
    if (vigiaConexao)
        return;
    lblConexao = new QLabel(VigiaConexao::Mensagem(), this);
    lblConexao->setObjectName(QStringLiteral("lblConexao"));
    lblConexao->setStyleSheet(QStringLiteral("color: white; background: #b00000; font-weight: bold;"));
    lblConexao->setWordWrap(true);
    lblConexao->setVisible(false);
    // A row of its own under the function keys: shown, it moves no key.
    if (auto* grade = pnlBotoes ? qobject_cast<QGridLayout*>(pnlBotoes->layout()) : nullptr)
        grade->addWidget(lblConexao, grade->rowCount(), 0, 1, -1);
    vigiaConexao = new VigiaConexao(db::aliases::get(db::kDataBase), this);
    connect(vigiaConexao, &VigiaConexao::perdeu, this, &TF_ImpressaoEtiquetas::ConexaoPerdida);
    connect(vigiaConexao, &VigiaConexao::restabeleceu, this, &TF_ImpressaoEtiquetas::ConexaoRestabelecida);
    if (vigiaConexao->perdida())
        ConexaoPerdida();
}

void TF_ImpressaoEtiquetas::ConexaoPerdida() {
    lblConexao->setVisible(true);
}

void TF_ImpressaoEtiquetas::ConexaoRestabelecida() {
    lblConexao->setVisible(false);
    // Boxes a job could not settle while the server was away are settled now, once the station's
    // own jobs are done (theirs are not pending: they are still running).
    if (pendenciasAgendadas)
        return;
    pendenciasAgendadas = true;
    trabalhosEtiqueta.aoTerminar([this] {
        pendenciasAgendadas = false;
        VerificaCaixasPendentes();
    });
}

}  // namespace norix::station
