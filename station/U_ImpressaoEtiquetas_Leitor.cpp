// The barcode readers of the product box: a serial reader's packets, and the keys of a keyboard
// reader. The codes are assembled in the core (LeitorCodigoBarras); here they reach the box, and
// the box's own exit handling validates and applies the product.
#include "U_ImpressaoEtiquetas.h"

#include "U_MensagemPadrao.h"
#include "errors/UnexpectedErrors.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace norix::station {

namespace {

QString mensagemEtiquetaDeOutroProduto(const QString& produto) {
    return QStringLiteral("Etiqueta pertence ao produto (") + produto +
           QStringLiteral("), diferente do produto da produção!");
}

// The product box's keys and focus, seen before the box handles them.
class TeclasCaixaProduto : public QObject {
public:
    explicit TeclasCaixaProduto(TF_ImpressaoEtiquetas& estacao) : QObject(&estacao), estacao_(estacao) {}

    bool eventFilter(QObject* alvo, QEvent* evento) override {
        if (evento->type() == QEvent::FocusIn) {
            estacao_.leitor->limpaCodigos();
        } else if (evento->type() == QEvent::KeyPress) {
            const auto* tecla = static_cast<QKeyEvent*>(evento);
            bool tomada = false;
            errors::guarded([&] {
                tomada = estacao_.Edit2KeyDown(tecla->key());
                QChar k = tecla->text().isEmpty() ? QChar() : tecla->text().at(0);
                if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter)
                    k = u'\r';
                if (!k.isNull())
                    tomada = estacao_.Edit2KeyPress(k) || tomada;
            });
            return tomada;
        }
        return QObject::eventFilter(alvo, evento);
    }

private:
    TF_ImpressaoEtiquetas& estacao_;
};

}  // namespace

void TF_ImpressaoEtiquetas::CriaLeitores() {
    // The reader's port as it comes before the terminal's record configures it.
    ComPortLeitor = new serial::ComPort(this);
    ComPortLeitor->setObjectName(QStringLiteral("ComPortLeitor"));
    ComPortLeitor->setPort(QStringLiteral("COM2"));
    ComPortLeitor->setBaudRate(9600);
    ComPortLeitor->setFlowControl(serial::FlowControl::Hardware);
    DataPacketLeitor = new serial::ComDataPacket(this);
    DataPacketLeitor->setObjectName(QStringLiteral("DataPacketLeitor"));
    ligaEvento("DataPacketLeitorPacket", DataPacketLeitor, &serial::ComDataPacket::packet,
               [this](const QString& pacote) { errors::guarded([&] { DataPacketLeitorPacket(pacote); }); });

    leitor = new LeitorCodigoBarras(estado, this);
    leitor->setObjectName(QStringLiteral("leitor"));
    leitor->porCodigoBarras = [this] { return identificacaoProduto().porCodigoBarras; };
    ligaEvento("TimerLeitorUSBTimer", leitor, &LeitorCodigoBarras::leituraExpirada,
               errors::guard(this, &TF_ImpressaoEtiquetas::TimerLeitorUSBTimer));
    connect(Edit2, &QLineEdit::textChanged, leitor, &LeitorCodigoBarras::alteracao);
    auto* teclas = new TeclasCaixaProduto(*this);
    Edit2->installEventFilter(teclas);
    ligaFiltro("Edit2KeyDown", Edit2, teclas);
    ligaFiltro("Edit2KeyPress", Edit2, teclas);
}

IdentificacaoProduto TF_ImpressaoEtiquetas::identificacaoProduto() const {
    if (!contexto_)
        return {};  // a station shown without a login has no line
    return station::ProdutoIdentificadoPorCodigoBarras(
        contexto_->linhaInt(QStringLiteral("LOCALIZA_OP_SAID_PROD_CODBARRA")),
        contexto_->linha(QStringLiteral("IDENTIFICA_PRODUTO_PRODUZIR")).toString(),
        parametroPeriferico.TipoLeitor, estado.vUtilizaPrePesagem);
}

void TF_ImpressaoEtiquetas::ExecutaEntradaProduto() {
    Edit2Exit();
}

void TF_ImpressaoEtiquetas::ConfiguraLeitorSerial() {
    if (parametroPeriferico.TipoLeitor != u"S")
        return;
    // A port that looks connected was checked by the start of production's device check.
    if (!ComPortLeitor->connected())
        AbrePortaLeitor(*ComPortLeitor, *DataPacketLeitor, parametroPeriferico);
    SupervisionaLeitor();
}

void TF_ImpressaoEtiquetas::FechaLeitorSerial() {
    supervisorLeitor->stop();
    FechaDispositivo(*ComPortLeitor);
}

void TF_ImpressaoEtiquetas::DataPacketLeitorPacket(const QString& pacote) {
    b_Liga->setChecked(false);
    Edit2->clear();
    Label5->clear();
    AdrockSpinEdit1->setValue(0);
    estado.DadosEntrada = LimpaPacoteLeitor(pacote);
    if (estado.DadosEntrada.isEmpty())
        return;
    // The reader's line noise (NULs) is dropped while the code is handled; the port is then
    // emptied and takes its data as it comes again.
    ComPortLeitor->setDiscardNull(true);
    if (Edit2->isEnabled()) {
        if (identificacaoProduto().porCodigoBarras) {
            estado.codigo_produto_old.clear();
            LocalizaProdutoPorEAN13(estado.DadosEntrada);
            leitor->TimerLeitorUSB->stop();
        } else {
            Edit2->setText(estado.DadosEntrada);
            ExecutaEntradaProduto();
        }
    }
    ComPortLeitor->clearBuffers(true, true);
    ComPortLeitor->setDiscardNull(false);
    estado.DadosEntrada.clear();
}

bool TF_ImpressaoEtiquetas::Edit2KeyDown(int tecla) {
    const ResultadoTecla resultado = leitor->teclaPressionada(tecla);
    if (resultado.acao != AcaoLeitor::LocalizaEAN13)
        return false;
    LocalizaProdutoPorEAN13(resultado.codigo);
    leitor->TimerLeitorUSB->stop();
    return true;
}

bool TF_ImpressaoEtiquetas::Edit2KeyPress(QChar k) {
    const ResultadoTecla resultado = leitor->caractere(k);
    switch (resultado.acao) {
        case AcaoLeitor::EtiquetaDeOutroProduto:
            forms::MostraMensagemPadrao(mensagemEtiquetaDeOutroProduto(resultado.codigo), 20, false);
            Edit2->setText(resultado.produtoLido);
            break;
        case AcaoLeitor::EtiquetaInterna:
            // The product entry opens the checking of the box's labels with this label read.
            Edit2->setText(resultado.codigo);
            estado.codigoProtudoEtiquetaInterna = resultado.etiqueta;
            ExecutaEntradaProduto();
            estado.codigoProtudoEtiquetaInterna.clear();
            break;
        case AcaoLeitor::Enter:
            if (AdrockSpinEdit1->isEnabled() && AdrockSpinEdit1->isVisible())
                AdrockSpinEdit1->setFocus();  // leaving the box runs its exit handling
            else
                ExecutaEntradaProduto();
            break;
        default:
            break;
    }
    return resultado.descarta;
}

void TF_ImpressaoEtiquetas::TimerLeitorUSBTimer() {
    Edit2->clear();
}

void TF_ImpressaoEtiquetas::LocalizaProdutoPorEAN13(const QString& codigo) {
    if (codigo.isEmpty())
        return;
    const QString produto = ProdutoDoEAN13(contexto_->empresa(), codigo);
    if (!produto.isEmpty()) {
        if (Edit2->text().isEmpty())
            estado.codigoEAN13LidoOld.clear();
        Edit2->setText(produto);
        if (estado.codigoEAN13LidoOld != codigo)
            estado.codigoEAN13LidoOld.clear();
        estado.codigoEAN13Lido = codigo;
        ExecutaEntradaProduto();
        estado.codigoEAN13LidoOld = codigo;
    } else {
        Edit2->clear();
        b_Liga->setChecked(false);
        MensagemEstacao(kEanNaoLocalizado, 15);
        for (QLabel* lote : {Label17, Label22, Label16})
            lote->clear();
        ExecutaEntradaProduto();
        Edit2->setFocus();
        estado.codigoEAN13LidoOld.clear();
    }
    estado.codigoEAN13Lido.clear();
}

}  // namespace norix::station
