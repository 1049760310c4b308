// Production stop control at the station: created with the form, started on show when the
// company controls stops, told of line changes, raised by "<F12> Parar". Its "&Logoff" waits for
// the station's label jobs and then closes the station, which hands control back to the login
// and the host in order.
#include "U_ImpressaoEtiquetas.h"

#include "U_ControleParadaProducao.h"
#include "errors/UnexpectedErrors.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace norix::station {

namespace {

// The application ends by closing the station: the login that opened it closes after it, the
// module returns to the host and the host exits.
class EncerramentoEstacao : public stops::EncerramentoAplicacao {
public:
    explicit EncerramentoEstacao(TF_ImpressaoEtiquetas& estacao) : estacao_(&estacao) {}
    void encerraAplicacao() override {
        // After the stop screen has closed and its caller returned.
        QMetaObject::invokeMethod(
            estacao_.data(),
            [estacao = estacao_] {
                if (estacao)
                    estacao->done(QDialog::Rejected);
            },
            Qt::QueuedConnection);
    }

private:
    QPointer<TF_ImpressaoEtiquetas> estacao_;
};

}  // namespace

void TF_ImpressaoEtiquetas::LigaParadas() {
    F_ControleParadaProducao = new stops::TF_ControleParadaProducao(this);
    encerramento_ = std::make_unique<EncerramentoEstacao>(*this);
    F_ControleParadaProducao->setTrabalhoEtiqueta(&trabalhosEtiqueta);
    F_ControleParadaProducao->setEncerramento(encerramento_.get());
    ligaEvento("b_pararClick", b_parar, &QPushButton::clicked,
               errors::guard(this, &TF_ImpressaoEtiquetas::b_pararClick));
    lotesAbate = std::make_unique<LotesAbate>(this);
    LigaLotesAbate();
}

void TF_ImpressaoEtiquetas::IniciaLotesEParadas() {
    ConfiguraPainelLoteAbate();
    CarregaLotesAbateOrdem(0);
    edtEtiqueta->setEnabled(false);
    pnlParar->setVisible(parametros->inteiro(QStringLiteral("UTILIZA_CONTROLE_PARADAS")) == 1);
    if (!pnlParar->isHidden())
        F_ControleParadaProducao->gerenciarParada(stops::SaidaProducao, contexto_->idLinha().toLongLong());
}

void TF_ImpressaoEtiquetas::AtualizaLinhaParada() {
    if (!pnlParar->isHidden())
        F_ControleParadaProducao->atualizaLinhaProducao(contexto_->idLinha().toLongLong());
}

void TF_ImpressaoEtiquetas::b_pararClick() {
    if (pnlParar->isHidden())
        return;
    F_ControleParadaProducao->setIdTabelaPCP(ordens->ordemSelecionada());
    F_ControleParadaProducao->ativaParadaProducao();
}

}  // namespace norix::station
