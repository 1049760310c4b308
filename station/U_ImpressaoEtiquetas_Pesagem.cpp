/*
 * Scale frames reach the station through the serial packet reader or the TCP client, are decoded
 * by AquisicaoPeso into a LeituraPeso, and are shown on the weight labels, the confirm button and
 * the cycle start in `ciclo`. A confirmation is always queued and run later through
 * estado.confirmacao, which also keeps the newest frame that arrived meanwhile. Timer2 reads
 * weights from a simulation file in place of the scale, and B_ProducaoClick sets up the scale,
 * resets the state and arms weighing for the first box. The pieces field checks its count against
 * the product's range and reloads the tare. LigaPesagem creates the acquisition object, the packet
 * reader, the timers and the labels, so it must run before any of the other methods.
 */
#include "U_ImpressaoEtiquetas.h"

#include "FiltroFoco.h"
#include "Rotinas.h"
#include "U_MensagemPadrao.h"
#include "U_RotinasBanco.h"
#include "database/Query.h"
#include "errors/UnexpectedErrors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextStream>

namespace norix::station {

namespace {

// Line break that joins the two sentences of a message.
const QString kCR = QStringLiteral("\r");
const QString kAguardando = QStringLiteral("Aguardando pesagem...");

// A box's cycle starts at the frame that settled it. While weighing is armed for the next box, a
// frame that is not settled forgets an earlier one, so a box refused or taken off does not lend its
// start to the next.
void marcaEstabilidade(labels::TemposCiclo& ciclo, bool estavel, bool armada) {
    // Armed and unsettled gives 0; settled with 0 stores the current time; settled with a time
    // already stored keeps it, so the cycle counts from the first settled frame.
    if (!estavel && armada)
        ciclo.estavel = 0;
    else if (estavel && ciclo.estavel == 0)
        ciclo.estavel = seam::monotonicMilliseconds();
}

// Example with lider: -1.5 gives "1.500", padded to "001.500", so "-001.500"; 12.3456 gives
// "012.346". Padding never cuts a longer text: 1234.5 stays "1234.500". Without lider, -1.5 gives
// "-1.500".
QString formataPeso(double peso, bool lider) {
    QString texto = QString::number(peso, 'f', 3);
    if (lider) {
        const bool negativo = peso < 0;
        QString absoluto = QString::number(std::abs(peso), 'f', 3).rightJustified(7, u'0');
        texto = negativo ? QStringLiteral("-") + absoluto : absoluto;
    }
    return texto;
}

// The confirm lamp shows whether the confirm button can be pressed, whoever enables or disables it.
class LampadaDoBotao : public QObject {
public:
    // Parented to the button, so it is deleted with it; the lamp is set once here from the
    // button's current state.
    LampadaDoBotao(QWidget* botao, Lampada* lampada) : QObject(botao), botao_(botao), lampada_(lampada) {
        botao->installEventFilter(this);
        lampada_->setAceso(botao_->isEnabled());
    }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (objeto == botao_ && evento->type() == QEvent::EnabledChange)
            lampada_->setAceso(botao_->isEnabled());
        // Never consumes the event, so the button still gets its enable change.
        return QObject::eventFilter(objeto, evento);
    }

private:
    QWidget* botao_;
    Lampada* lampada_;
};

// Runs `acao` when it leaves scope: the steps the confirmation runs on every way out.
template <class F>
struct AoSair {
    F acao;
    // The action runs on every way out of the scope, early returns and exceptions included.
    ~AoSair() { acao(); }
};
// Lets `AoSair fim{lambda}` deduce the lambda's type.
template <class F>
AoSair(F) -> AoSair<F>;

// Enter in a field moves on to another control; the field's own exit runs as the focus leaves.
class EnterMoveFoco : public QObject {
public:
    EnterMoveFoco(QWidget* campo, QWidget* proximo) : QObject(campo), proximo_(proximo) {
        campo->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (evento->type() == QEvent::KeyPress) {
            const int tecla = static_cast<QKeyEvent*>(evento)->key();
            if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
                proximo_->setFocus(Qt::TabFocusReason);
                // Enter and Return are consumed, so the field never sees them; moving the focus
                // away is what runs the field's exit.
                return true;
            }
        }
        return QObject::eventFilter(objeto, evento);
    }

private:
    QWidget* proximo_;
};

}  // namespace

void TF_ImpressaoEtiquetas::LigaPesagem() {
    aquisicao = std::make_unique<AquisicaoPeso>(estado);
    ComDataPacketBalanca = new serial::ComDataPacket(this);
    ComDataPacketBalanca->setIncludeStrings(true);
    connect(ComDataPacketBalanca, &serial::ComDataPacket::packet, this,
            [this](const QString& pacote) { errors::guarded([&] { ComDataPacketBalancaPacket(pacote); }); });

    // Timer1 (500 ms, repeating) drives the status lamp; Timer2 (500 ms, repeating) polls the
    // simulation file once Liga starts it; TimerEtiquetaLida fires once after 4 s;
    // TimerLeituraBalanca is started with the scale's wait as its interval.
    auto timer = [this](int intervalo, bool unico) {
        auto* t = new seam::Timer(this);
        t->setInterval(intervalo);
        t->setSingleShot(unico);
        return t;
    };
    Timer1 = timer(500, false);
    Timer2 = timer(500, false);
    TimerEtiquetaLida = timer(4000, true);
    TimerLeituraBalanca = timer(0, true);
    connect(Timer1, &seam::Timer::timeout, this, errors::guard(this, &TF_ImpressaoEtiquetas::Timer1Timer));
    connect(Timer2, &seam::Timer::timeout, this, errors::guard(this, &TF_ImpressaoEtiquetas::Timer2Timer));
    // When it fires, confirming is possible again, the waiting text shows and weighing is active.
    connect(TimerEtiquetaLida, &seam::Timer::timeout, this, [this] {
        HabilitaConfirmacao(true);
        MostraAguardandoPesagem();
        estado.pesagemAtiva = true;
    });
    connect(TimerLeituraBalanca, &seam::Timer::timeout, this, [this] {
        // An empty result means no frame was kept during the wait, so nothing is read.
        const QString quadro = estado.confirmacao.tomaQuadro();
        if (!quadro.isEmpty())
            errors::guarded([&] { ProcessaQuadroBalanca(quadro, true); });
    });
    Timer1->start();
    // The lamp object is owned by BitBtn3.
    new LampadaDoBotao(BitBtn3, LedConfirma);

    lblCicloPesagem = new QLabel(this);
    lblCicloPesagem->setObjectName(QStringLiteral("lblCicloPesagem"));
    lblArquivoBalanca = new QLabel(this);
    lblArquivoBalanca->setObjectName(QStringLiteral("lblArquivoBalanca"));
    lblArquivoBalanca->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    lblArquivoBalanca->setVisible(false);
    // Each on a row of its own across the function keys: a new text (the cycle's changes with every
    // box) then never widens a column of keys, which would move and paint them all again.
    if (auto* grade = pnlBotoes ? qobject_cast<QGridLayout*>(pnlBotoes->layout()) : nullptr) {
        grade->addWidget(lblArquivoBalanca, grade->rowCount(), 0, 1, -1);
        grade->addWidget(lblCicloPesagem, grade->rowCount(), 0, 1, -1);
    }

    // Without a context, the timers and labels exist but no screen events are wired.
    if (!contexto_)
        return;
    ligaEvento("cmbBalancaClick", cmbBalanca, &QComboBox::activated,
               errors::guard(this, &TF_ImpressaoEtiquetas::cmbBalancaClick));
    ligaEvento("B_ProducaoClick", B_Producao, &QPushButton::clicked,
               errors::guard(this, &TF_ImpressaoEtiquetas::B_ProducaoClick));
    ligaEvento("BitBtn3Click", BitBtn3, &QPushButton::clicked,
               errors::guard(this, &TF_ImpressaoEtiquetas::BitBtn3Click));
    connect(b_Liga, &QPushButton::toggled, this,
            [this](bool ligado) { errors::guarded([&] { ligado ? Liga() : Desliga(); }); });
    ligaEvento("AdrockSpinEdit1Change", AdrockSpinEdit1, &QSpinBox::valueChanged,
               errors::guard(this, &TF_ImpressaoEtiquetas::AdrockSpinEdit1Change));
    // The piece field's enter and exit are its focus moving in and out (a dialog taking the focus
    // is no exit); Enter moves on to the product box.
    ligaFoco(
        AdrockSpinEdit1, "AdrockSpinEdit1Enter", [this] { AdrockSpinEdit1Enter(); }, "AdrockSpinEdit1Exit",
        [this] { AdrockSpinEdit1Exit(); });
    new EnterMoveFoco(AdrockSpinEdit1, Edit2);
}

void TF_ImpressaoEtiquetas::MostraAguardandoPesagem() {
    lblPesoBruto->setText(kAguardando);
    lblPesoLiq->setText(QStringLiteral("0.000"));
}

// ---- the scale ----------------------------------------------------------------------------------

void TF_ImpressaoEtiquetas::HabilitaConfirmacao(bool habilitar) {
    BitBtn3->setEnabled(habilitar);  // the lamp follows the button
}

void TF_ImpressaoEtiquetas::ConfiguraObjetoBalanca() {
    aquisicao->configura(parametroPeriferico,
                         balancas->qryBalanca->fieldByName(QStringLiteral("NOME_MODELO_BALANCA")).toString());
    aquisicao->ConfiguraObjetoBalanca();
}

void TF_ImpressaoEtiquetas::cmbBalancaClick() {
    // The packet reader is detached first, so no frame from the previous scale is read during the
    // change; a terminal without a serial port returns with the reader left detached.
    ComDataPacketBalanca->setComPort(nullptr);
    parametroPeriferico = CarregaParametrizacaoPeriferico(contexto_->empresa(), estado.nomeTerminal,
                                                          balancas->itemAtual().toInt());
    if (parametroPeriferico.TerminalSemPortaSerial != 0)
        return;
    ConfiguraObjetoBalanca();
    AbreBalanca(parametroPeriferico);
    // On-demand protocol with a product typed and the scale not ignored: the button is enabled to
    // request a weight; otherwise the weight shows 0.00 and the button is off.
    if (parametroPeriferico.protocoloBalancaPrix == 1 && !CheckBox5->isChecked() &&
        !Edit2->text().trimmed().isEmpty()) {
        HabilitaConfirmacao(true);
        MostraAguardandoPesagem();
        ConfiguraModoPesagem(false);
        return;
    }
    lblPesoBruto->setText(QStringLiteral("0.00"));
    HabilitaConfirmacao(false);
    ConfiguraModoPesagem(false);
}

// The parameter is taken by value, so the item id set below reaches only
// DetectaPortaSerialBalanca. "S" closes any TCP client and opens the serial port; "I" closes the
// serial port and opens the TCP client; other values only start supervision.
void TF_ImpressaoEtiquetas::AbreBalanca(TParametrizacaoPeriferico parametro) {
    QObject* conexao = balancas->objetoConexao(balancas->conexaoAtual());
    if (parametro.balancaComunicacao == u"S") {
        if (ssClientBalanca)
            FechaDispositivo(*ssClientBalanca);
        ComPortBalanca = qobject_cast<serial::ComPort*>(conexao);
        // A connection that is not a serial port returns without supervision.
        if (!ComPortBalanca)
            return;
        ComDataPacketBalanca->setComPort(ComPortBalanca);
        ComDataPacketBalanca->setStartString(
            parametro.CaracterInicio ? QString(QChar(parametro.CaracterInicio)) : QString());
        ComDataPacketBalanca->setStopString(parametro.CaracterFim ? QString(QChar(parametro.CaracterFim))
                                                                  : QString());
        if (ComPortBalanca->connected())
            ComPortBalanca->close();
        AbrePortaBalanca(*ComPortBalanca, parametro);
        parametro.id_parametro_balanca_item = balancas->itemAtual();
        DetectaPortaSerialBalanca(parametro, *ComPortBalanca);
    } else if (parametro.balancaComunicacao == u"I") {
        auto* socket = qobject_cast<net::ClientSocket*>(conexao);
        // A missing or already active socket is left as it is.
        if (!socket || socket->active())
            return;
        if (ComPortBalanca)
            FechaDispositivo(*ComPortBalanca);
        ssClientBalanca = socket;
        // Reading only decodes (confirmations are queued), so the handler is connected directly.
        connect(socket, &QTcpSocket::readyRead, this, &TF_ImpressaoEtiquetas::ssClientBalancaRead,
                Qt::UniqueConnection);
        if (AbrePortaBalanca(*socket, parametro))
            AguardaConexaoBalanca(*socket);
    }
    SupervisionaBalanca(parametro);
}

// The scale is ignored while the standard weight is in use or a simulation file is configured.
bool TF_ImpressaoEtiquetas::BalancaIgnorada() const {
    return CheckBox5->isChecked() || (contexto_ && !contexto_->arquivo_balanca.isEmpty());
}

void TF_ImpressaoEtiquetas::ComDataPacketBalancaPacket(const QString& pacote) {
    if (BalancaIgnorada())
        return;
    // The scale's wait before a generic frame is read: frames arriving meanwhile replace the one
    // waiting, so the newest is read and nothing queues up behind the wait.
    if (parametroPeriferico.TipoRotinaBalanca == u"G" && parametroPeriferico.TempoEspera > 0) {
        estado.confirmacao.guardaQuadro(pacote);
        if (!TimerLeituraBalanca->isActive())
            TimerLeituraBalanca->start(parametroPeriferico.TempoEspera);
        return;
    }
    ProcessaQuadroBalanca(pacote, true);
}

void TF_ImpressaoEtiquetas::ssClientBalancaRead() {
    if (!ssClientBalanca)
        return;
    // The data is read before the ignore check, so ignored input is drained and does not pile up.
    const QString recebido = QString::fromLatin1(ssClientBalanca->readAll());
    if (BalancaIgnorada())
        return;
    TBalanca& parser = aquisicao->objBalanca();
    parser.setUltimaLeituraBalanca(seam::now());
    // Only the newest complete frame of what arrived is read.
    QString quadro = parser.geraStringLeitura(recebido);
    // Example: with frames A and B received, A is taken, then B, then an empty result ends the
    // loop, so B is read.
    for (QString seguinte = quadro; !seguinte.trimmed().isEmpty();
         seguinte = parser.geraStringLeitura(QString()))
        quadro = seguinte;
    if (!quadro.trimmed().isEmpty())
        ProcessaQuadroBalanca(quadro, false);
}

EntradaPesagem TF_ImpressaoEtiquetas::EntradaDaTela() const {
    const QString produto = Label5->text().trimmed();
    EntradaPesagem entrada;
    entrada.automatica = CheckBox2->isChecked();
    // "-" counts as no product.
    entrada.temProduto = !produto.isEmpty() && produto != u"-";
    entrada.vUtilizaEmbalagemPlastica = estado.vUtilizaEmbalagemPlastica ? 1 : 0;  // product entry's tare
    return entrada;
}

// When `mostrar` is false, the labels keep their last weight; Manter leaves the button as it is.
void TF_ImpressaoEtiquetas::MostraLeitura(const LeituraPeso& leitura) {
    if (leitura.mostrar) {
        lblPesoBruto->setText(formataPeso(leitura.bruto, leitura.formatoLider));
        lblPesoLiq->setText(formataPeso(leitura.liquido, leitura.formatoLider));
    }
    if (leitura.botao != LeituraPeso::Botao::Manter)
        HabilitaConfirmacao(leitura.botao == LeituraPeso::Botao::Habilitar);
    marcaEstabilidade(ciclo, leitura.estavel, estado.pesagem.Nova_Pesagem());
}

// Only std::exception is caught: the generic routine shows a message box prefixed with
// kErroRotinaGenerica, and other routines go through errors::report.
void TF_ImpressaoEtiquetas::ExecutaRotinaPesagem(const std::function<void()>& rotina) {
    try {
        rotina();
    } catch (const std::exception& erro) {
        if (aquisicao && aquisicao->parametro().TipoRotinaBalanca == u"G")
            seam::message(QString(), kErroRotinaGenerica + u' ' + errors::messageOf(erro), seam::Icon::Error);
        else
            errors::report(errors::messageOf(erro));
    }
}

void TF_ImpressaoEtiquetas::ProcessaQuadroBalanca(const QString& quadro, bool serial) {
    ExecutaRotinaPesagem([&] { LeQuadroBalanca(quadro, serial); });
}

void TF_ImpressaoEtiquetas::LeQuadroBalanca(const QString& quadro, bool serial) {
    // Frames that arrive while a confirmation waits are read after it (the newest one only): read
    // before, they would turn the button off under it.
    if (estado.confirmacao.ocupada()) {
        estado.confirmacao.guardaQuadro(quadro);
        return;
    }
    const LeituraPeso leitura = aquisicao->decodifica(quadro, EntradaDaTela());
    MostraLeitura(leitura);
    // On the on-demand protocol, `confirmar` is ignored; only a serial frame can answer a pending
    // request, and the click is queued so it runs after this frame's handling returns.
    if (parametroPeriferico.protocoloBalancaPrix == 1) {
        // Weight on demand: only a readable, settled answer to the request registers the box.
        if (serial && estado.confirmacao.pedidoPesoPendente() && leitura.estavel) {
            estado.confirmacao.atendePedidoPeso();
            QMetaObject::invokeMethod(
                this, [this] { errors::guarded([&] { BitBtn31Click(ComDataPacketBalanca); }); },
                Qt::QueuedConnection);
        }
        return;
    }
    if (leitura.confirmar)
        AgendaConfirmacao();
}

void TF_ImpressaoEtiquetas::AgendaConfirmacao() {
    // A false result means a confirmation is already scheduled, so at most one waits at a time.
    if (!estado.confirmacao.agenda())
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            estado.confirmacao.saiDaFila();
            ExecutaRotinaPesagem([&] {
                ConfirmaPesagemAutomatica();
                // A frame kept during the confirmation is read now, unless the wait timer is
                // running, which reads it when it fires.
                if (estado.confirmacao.temQuadro() && !TimerLeituraBalanca->isActive())
                    ProcessaQuadroBalanca(estado.confirmacao.tomaQuadro(), true);
            });
        },
        Qt::QueuedConnection);
}

void TF_ImpressaoEtiquetas::Timer1Timer() {
    // The lamp is lit with a connected serial port and a packet reader, or with an active TCP
    // client.
    const bool serial = ComPortBalanca && ComPortBalanca->connected() && ComDataPacketBalanca;
    StatusBalanca->setAceso(serial || (ssClientBalanca && ssClientBalanca->active()));
    SinalizaPerdaBalanca();
}

// ---- the simulation file ------------------------------------------------------------------------

void TF_ImpressaoEtiquetas::Liga() {
    Timer2->start();
    aquisicao->Liga();
    HabilitaConfirmacao(false);
    // A file left from before is removed, so an old weight is not read as the first box.
    if (usaArquivoBalanca)
        QFile::remove(contexto_->arquivo_balanca);
}

void TF_ImpressaoEtiquetas::Desliga() {
    Timer2->stop();
}

void TF_ImpressaoEtiquetas::VerificaArquivoBalanca() {
    // The flag is set only when the file shows no problem; the label shows either the problem or
    // the path, and is hidden when no file is configured.
    usaArquivoBalanca = false;
    if (!contexto_ || contexto_->arquivo_balanca.isEmpty()) {
        lblArquivoBalanca->setVisible(false);
        return;
    }
    const auto problema = ProblemaArquivoSimulacao(contexto_->arquivo_balanca);
    usaArquivoBalanca = !problema;
    lblArquivoBalanca->setText(
        problema ? *problema
                 : QStringLiteral("Pesos do arquivo de simulação: %1").arg(contexto_->arquivo_balanca));
    lblArquivoBalanca->setVisible(true);
}

void TF_ImpressaoEtiquetas::Timer2Timer() {
    const QString arquivo = contexto_ ? contexto_->arquivo_balanca : QString();
    // No product in Edit2, or no file yet, means no reading on this tick.
    if (arquivo.isEmpty() || Edit2->text().isEmpty() || !QFile::exists(arquivo))
        return;
    VerificaArquivoBalanca();  // the file is checked each time it is written again
    if (!usaArquivoBalanca)
        return;
    // Read once, on the descriptor that was checked: positions count from the first line's first
    // character.
    const ArquivoSimulacao lido = LeArquivoSimulacao(arquivo);
    if (!lido.existe)
        return;
    if (lido.problema) {
        // The file is not removed here; the next tick checks it again.
        usaArquivoBalanca = false;
        lblArquivoBalanca->setText(*lido.problema);
        return;
    }
    const LeituraPeso leitura = aquisicao->LeituraArquivo(lido.primeiraLinha, contexto_->v_origem);
    lblPesoBruto->setText(formataPeso(leitura.bruto, false));
    lblPesoLiq->setText(formataPeso(leitura.liquido, false));
    HabilitaConfirmacao(leitura.estavel);
    marcaEstabilidade(ciclo, leitura.estavel, estado.pesagem.Nova_Pesagem());
    // Removed after reading, so each weight written is read once.
    QFile::remove(arquivo);
    if (leitura.confirmar)
        AgendaConfirmacao();
}

// An item that reached its quantity is concluded, once per box.
void TF_ImpressaoEtiquetas::VerificaQuantidadeOrdem() {
    // Makes sure the confirmation object exists before it is used.
    LigaConfirmacao();
    confirmacao->VerificaQuantidadeOrdem(*ordens, *aquisicao);
}

void TF_ImpressaoEtiquetas::ConfirmaPesagemAutomatica() {
    // A confirmation already running is not entered again.
    if (estado.confirmacao.confirmando())
        return;
    // In automatic mode, b_Liga is turned off while the box is confirmed, which stops Timer2
    // through its toggle, and it is turned on again only when the station is parametrized.
    if (CheckBox2->isChecked())
        b_Liga->setChecked(false);
    VerificaQuantidadeOrdem();
    if (CheckBox2->isChecked()) {
        BitBtn31Click(BitBtn3);
        if (estado.parametrizado)
            b_Liga->setChecked(true);
    }
}

// ---- start of production --------------------------------------------------------------------------

void TF_ImpressaoEtiquetas::B_ProducaoClick() {
    ComDataPacketBalanca->setComPort(nullptr);
    // On every way out, including the return for a disabled button, the reader goes back to the
    // serial port, which may be null, and the confirm button is turned off.
    AoSair fim{[this] {
        BitBtn3->setEnabled(false);
        ComDataPacketBalanca->setComPort(ComPortBalanca);
    }};
    if (!B_Producao->isEnabled())
        return;
    // In manual mode, the weighing switch is turned on, which runs Liga.
    if (!CheckBox2->isChecked()) {
        b_Liga->setEnabled(true);
        b_Liga->setChecked(true);
    }
    estado.Operacao = QStringLiteral("PR");
    estado.producao = true;
    estado.codigo_produto_new.clear();
    estado.limpaOrdem();

    BuscaLote();
    parametroPeriferico = CarregaParametrizacaoPeriferico(contexto_->empresa(), estado.nomeTerminal,
                                                          balancas->itemAtual().toInt());
    VerificaArquivoBalanca();
    // The scale is set up only on a terminal with a serial port, and reopened only when neither
    // connection is up.
    if (parametroPeriferico.TerminalSemPortaSerial == 0) {
        ConfiguraObjetoBalanca();
        VerificaDispositivos();
        const bool conectada =
            (ComPortBalanca && ComPortBalanca->connected()) || (ssClientBalanca && ssClientBalanca->active());
        if (!conectada)
            AbreBalanca(parametroPeriferico);
        ConfiguraLeitorSerial();
    }
    estado.pesagem.arma();
    estado.pesagemAtiva = true;

    auto direitosEstorno = [this] {
        const QString direito = contexto_->tipoPermissaoEstorno();
        B_Estorno->setEnabled(PodeEstornar(direito));
        b_EstornaUltimaEtiqueta->setEnabled(PodeEstornarUltima(direito));
    };
    static const QStringList tipos{QStringLiteral("D"), QStringLiteral("T"), QStringLiteral("E"),
                                   QStringLiteral("M"), QStringLiteral("I")};
    // Only these origins enable the product fields and recompute the reversal rights; other
    // origins leave them as they were.
    if (tipos.contains(contexto_->v_origem)) {
        for (QWidget* w : {static_cast<QWidget*>(Edit2), static_cast<QWidget*>(SpeedButton1),
                           static_cast<QWidget*>(B_SegundaVia), static_cast<QWidget*>(B_UltimaEtiqueta)})
            w->setEnabled(true);
        // A product read by barcode only: the box looks like a button face.
        QPalette cor = Edit2->palette();
        cor.setColor(QPalette::Base,
                     ProdutoIdentificadoPorCodigoBarras() ? cor.color(QPalette::Button) : QColor(Qt::white));
        Edit2->setPalette(cor);
        // Pieces can be typed only when the line asks for them and the product does not demand
        // internal labels.
        const bool exigeInternas = campoProduto(QStringLiteral("EXIGE_ETIQUETA_INTERNA")).toInt() == 1;
        AdrockSpinEdit1->setEnabled(contexto_->linhaInt(QStringLiteral("INFORMAR_QTDE_PECAS")) == 1 &&
                                    !exigeInternas);
        direitosEstorno();
    }
    // Leaving a reprint or reprocess clears every special-mode flag and recomputes the reversal
    // rights.
    if (estado.reimpressao || estado.reprocessa) {
        estado.segunda_via = estado.reimpressao = estado.reprocessa = false;
        estado.reclassifica = estado.ultima_etiqueta = estado.Estorno = false;
        direitosEstorno();
    }
    Edit2->setFocus();
    B_Producao->setEnabled(false);
    edtEtiqueta->setEnabled(true);
    if (pnlProdutosProcessos->isVisible())
        atualizarGridProdutosProcessos();
    if (parametroPeriferico.protocoloBalancaPrix == 1 && !CheckBox5->isChecked() && !Edit2->text().isEmpty())
        MostraAguardandoPesagem();
    AtualizaBotaoPreEtiqueta();
}

// ---- pieces ----------------------------------------------------------------------------------------

void TF_ImpressaoEtiquetas::AdrockSpinEdit1Enter() {
    // Entering the pieces field without a product shows the message and returns the focus to the
    // product box.
    if (!Edit2->text().trimmed().isEmpty())
        return;
    forms::MostraMensagemPadrao(QStringLiteral("Operação não permitida!") + kCR +
                                    QStringLiteral("Informe o produto que será produzido."),
                                15, false);
    Edit2->setFocus();
}

// The product's details do not depend on the pieces here; the tare, which does, is recomputed on
// the field's exit.
void TF_ImpressaoEtiquetas::AdrockSpinEdit1Change() {
    // Weighing pauses and the serial input buffer is cleared, so no weight read before the change
    // confirms the box.
    estado.pesagemAtiva = false;
    if (ComPortBalanca && ComPortBalanca->connected())
        ComPortBalanca->clearBuffers(true, false);
}

void TF_ImpressaoEtiquetas::AdrockSpinEdit1Exit() {
    if (Edit2->text().trimmed().isEmpty())
        return;
    const int minimo = campoProduto(QStringLiteral("QTD_MINIMA_PECAS")).toInt();
    const int maximo = campoProduto(QStringLiteral("QTD_MAXIMA_PECAS")).toInt();
    const int n = AdrockSpinEdit1->value();
    // The tare depends on the pieces; it is read again only when they changed (this exit also runs
    // for every confirmed box).
    if (entradaProduto && (n != estado.p_qtd_pc || !entradaProduto->Q_Tara->active()))
        Atualiza_Tara();
    // Example with a range of 2 to 5: 3 is accepted, and so are 0 or any count when validation is
    // off; 7 shows the message. A product whose columns are missing has both limits at 0, so only
    // 0 passes while validation is on.
    if ((minimo <= n && n <= maximo) || n == 0 || !estado.valida_qtde_peca) {
        if (CheckBox5->isChecked())
            MostraPesoPadrao();
        if (CheckBox2->isChecked() && !estado.parametrizado)
            b_Liga->setChecked(true);
        // With a simulation file, weighing is not reactivated here.
        if (!contexto_ || contexto_->arquivo_balanca.isEmpty())
            estado.pesagemAtiva = true;
        return;
    }
    MensagemEstacao(
        QStringLiteral("A quantidade de peças informada está fora do intervalo configurado em Programação de "
                       "Produção - Detalhes Programação de Produção - Aba - Produtos a Produzir (%1 a %2) !")
            .arg(minimo)
            .arg(maximo),
        13);
    // A product with slaughter lots resets the count to 0, which runs the change handler; any
    // other product keeps the focus in the field.
    if (campoProduto(QStringLiteral("LOTE_ABATE_ETIQUETA")).toInt() != 0)
        AdrockSpinEdit1->setValue(0);
    else
        AdrockSpinEdit1->setFocus();
}

// The standard weight in the gross and net labels: a portioned label's own weights, else the
// standard-weight box less the tare.
void TF_ImpressaoEtiquetas::MostraPesoPadrao() {
    const bool porcionado = estado.leituraEtiquetaPorcionado;
    const double bruto = porcionado ? estado.etiquetaPorcionado.pesoBruto : ndtPesoPadrao->value();
    // Example: a standard weight of 10.000 with a 0.350 tare gives a net of 9.650; only the net
    // weight is rounded.
    const double liquido = porcionado ? estado.etiquetaPorcionado.pesoLiquido : bruto - estado.p_tara;
    lblPesoBruto->setText(formataPeso(bruto, false));
    lblPesoLiq->setText(formataPeso(ArredondaPeso(liquido), false));
}

}  // namespace norix::station
