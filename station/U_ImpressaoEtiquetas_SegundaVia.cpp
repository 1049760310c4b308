// The second copy (F10) and the last-label reprint (F8): a supervisor confirms, the detail dialog
// (F10) or the terminal's newest label (F8) names the label, and its label goes to the printer
// through the station's label worker as any label does. What is read and decided lives in the core
// (SegundaViaEstacao); these handlers pause the scale, ask, show and send.
#include "U_ImpressaoEtiquetas.h"

#include "U_ImpressaoEtiquetasDetalhe.h"
#include "U_MensagemPadrao.h"
#include "errors/UnexpectedErrors.h"
#include "seam/Seam.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace norix::station {

namespace {

// Runs `acao` when it leaves scope: what each operation ends with on every way out.
template <class F>
struct AoSairDaOperacao {
    // The destructor runs the action, so the cleanup happens on early returns as well as at the
    // end. The deduction guide lets `AoSairDaOperacao fim{lambda}` deduce F from the lambda.
    F acao;
    ~AoSairDaOperacao() { acao(); }
};
template <class F>
AoSairDaOperacao(F) -> AoSairDaOperacao<F>;

void desabilitaCinza(QWidget* w) {
    w->setEnabled(false);
    QPalette p = w->palette();
    // The disabled field's base colour is set to the button colour, so it reads as grey rather
    // than white.
    p.setColor(QPalette::Base, p.color(QPalette::Button));
    w->setPalette(p);
}

}  // namespace

void TF_ImpressaoEtiquetas::LigaSegundaVia() {
    if (!contexto_)
        return;
    ligaEvento("B_SegundaViaClick", B_SegundaVia, &QPushButton::clicked,
               errors::guard(this, &TF_ImpressaoEtiquetas::B_SegundaViaClick));
    ligaEvento("B_UltimaEtiquetaClick", B_UltimaEtiqueta, &QPushButton::clicked,
               errors::guard(this, &TF_ImpressaoEtiquetas::B_UltimaEtiquetaClick));
}

SegundaViaEstacao& TF_ImpressaoEtiquetas::segundaViaEstacao() {
    // LigaImpressao runs before the first creation, because the constructor takes *impressao. The
    // object is then reused.
    LigaImpressao();
    if (!segundaVia)
        segundaVia = std::make_unique<SegundaViaEstacao>(*contexto_, estado, *parametros, *impressao, this);
    return *segundaVia;
}

void TF_ImpressaoEtiquetas::PausaPesagem() {
    // Weighing is marked inactive only when a serial or socket scale is connected. The serial
    // reader is closed in either case.
    const bool conectada =
        (ComPortBalanca && ComPortBalanca->connected()) || (ssClientBalanca && ssClientBalanca->active());
    if (conectada)
        estado.pesagemAtiva = false;
    if (ComPortLeitor->connected())
        FechaLeitorSerial();
}

void TF_ImpressaoEtiquetas::BloqueiaEntradaAposReimpressao() {
    desabilitaCinza(Edit2);
    SpeedButton1->setEnabled(false);
    desabilitaCinza(AdrockSpinEdit1);
    const QString origem = contexto_->v_origem;
    // The confirm button and its LED stay usable only when replicar is 1 or the origin is D or E.
    if (estado.replicar != 1 && origem != u"D" && origem != u"E") {
        BitBtn3->setEnabled(false);
        LedConfirma->setEnabled(false);
    }
}

void TF_ImpressaoEtiquetas::EnviaReimpressao(const labels::TEtiqueta& etiqueta) {
    // The worker's handle is kept and tracked until the job finishes.
    v_gera_etiqueta = executorEtiquetas().Envia(etiqueta);
    trabalhosEtiqueta.acompanha(v_gera_etiqueta);  // "&Logoff" waits for it
}

void TF_ImpressaoEtiquetas::B_SegundaViaClick() {
    // No weight reaches the station while the operation runs.
    ComDataPacketBalanca->setComPort(nullptr);
    // On every way out, the scale port is reattached and BitBtn3 disabled, whatever path the
    // operation took.
    AoSairDaOperacao fim{[this] {
        BitBtn3->setEnabled(false);
        ComDataPacketBalanca->setComPort(ComPortBalanca);
    }};
    // Only segunda_via is set while the copy runs; producao is set true again at the end, on every
    // path that reaches it.
    estado.segunda_via = true;
    estado.producao = estado.reimpressao = estado.reprocessa = false;
    estado.reclassifica = estado.ultima_etiqueta = estado.Estorno = false;

    // rearma becomes false only on an abort warning. A disabled button, a cancelled confirmation
    // or a refused permission still re-arms weighing below.
    bool rearma = true;
    if (B_SegundaVia->isEnabled()) {
        PausaPesagem();
        const std::optional<QString> usuario =
            contexto_->confirmacaoUsuario ? contexto_->confirmacaoUsuario->Confirma() : std::nullopt;
        if (usuario) {
            if (!SegundaViaEstacao::VerificaPermissaoSegundaVia(*usuario)) {
                MensagemEstacao(SegundaViaEstacao::kSemPermissaoSegundaVia, 12, true);
            } else {
                Habilita_Desabilita_Botoes(0);
                {
                    TF_ImpressaoEtiquetasDetalhe detalhe(this, &estado, contexto_);
                    detalhe.setWindowTitle(QStringLiteral("Segunda Via"));
                    detalhe.empresaLinha = contexto_->empresa();
                    if (detalhe.ShowModal() == QDialog::Accepted) {
                        const QString numero = detalhe.NumeroEtiqueta();
                        if (!numero.isEmpty()) {
                            SegundaViaEstacao& copia = segundaViaEstacao();
                            const PassoSegundaVia passo = copia.SegundaVia(numero);
                            if (!passo.aviso.isEmpty()) {
                                seam::message(QStringLiteral("Atenção"), passo.aviso, seam::Icon::Warning);
                                rearma = false;  // an abort: weighing stays paused
                            } else {
                                // The limit message is informational: printing still follows when
                                // passo.imprime is set.
                                if (!passo.limite.isEmpty())
                                    MensagemEstacao(passo.limite, 15);
                                if (passo.imprime)
                                    EnviaReimpressao(copia.Requisicao(numero, true, detalhe.Edit3->text(),
                                                                      detalhesProduto(),
                                                                      !pnlProcesso->isHidden()));
                            }
                        }
                    }
                }
                Habilita_Desabilita_Botoes(1);
                BloqueiaEntradaAposReimpressao();
            }
        }
    }
    if (rearma && contexto_->arquivo_balanca.isEmpty()) {
        estado.pesagemAtiva = true;
        LimpaBuffersBalanca();
    }
    estado.producao = true;
}

void TF_ImpressaoEtiquetas::B_UltimaEtiquetaClick() {
    ComDataPacketBalanca->setComPort(nullptr);
    AoSairDaOperacao fim{[this] {
        BitBtn3->setEnabled(false);
        ComDataPacketBalanca->setComPort(ComPortBalanca);
    }};
    // The enabled check, confirmation and permission all come before PausaPesagem, so a refusal
    // leaves the scale running and the state flags untouched.
    if (!B_UltimaEtiqueta->isEnabled())
        return;
    const std::optional<QString> usuario =
        contexto_->confirmacaoUsuario ? contexto_->confirmacaoUsuario->Confirma() : std::nullopt;
    if (!usuario)
        return;
    if (!SegundaViaEstacao::VerificaPermissaoReimpressao(*usuario)) {
        forms::MostraMensagemPadrao(SegundaViaEstacao::kSemPermissaoReimpressao, 24, true);
        return;
    }
    PausaPesagem();
    // The button is checked again after the confirmation dialog before the operation flags are
    // set.
    if (B_UltimaEtiqueta->isEnabled()) {
        estado.ultima_etiqueta = true;
        estado.producao = estado.segunda_via = estado.reimpressao = estado.reprocessa = false;
        estado.reclassifica = estado.Estorno = false;
        Habilita_Desabilita_Botoes(0);
        SegundaViaEstacao& reimpressao = segundaViaEstacao();
        const PassoUltimaEtiqueta passo = reimpressao.UltimaEtiqueta();
        // A message shows and re-enables production without printing, and a standard message
        // likewise prints nothing. Only the case with no message at all sends the reprint.
        if (!passo.mensagem.isEmpty()) {
            MensagemEstacao(passo.mensagem, 15);
            B_Producao->setEnabled(true);
        } else if (!passo.aviso.isEmpty()) {
            seam::message(QStringLiteral("Atenção"), passo.aviso, seam::Icon::Warning);
            return;  // an abort: weighing stays paused
        } else if (!passo.padrao.isEmpty()) {
            forms::MostraMensagemPadrao(passo.padrao, 24, true);
        } else {
            EnviaReimpressao(reimpressao.Requisicao(reimpressao.numeroUltimaEtiqueta(), false, QVariant(),
                                                    detalhesProduto(), !pnlProcesso->isHidden()));
            Habilita_Desabilita_Botoes(1);
            BloqueiaEntradaAposReimpressao();
        }
    }
    // Reached on every path except the abort, which returns early while the guard still reattaches
    // the port. Weighing re-arms only when no scale file is configured.
    if (contexto_->arquivo_balanca.isEmpty()) {
        estado.pesagemAtiva = true;
        LimpaBuffersBalanca();
    }
}

}  // namespace norix::station
