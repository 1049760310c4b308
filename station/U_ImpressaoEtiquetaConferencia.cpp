/*
 * A dialog where the operator checks labels by reading their codes one at a time into
 * edtCodBarManual. A code can be typed, sent as keys by a keyboard reader, or arrive as a packet
 * from the serial reader. Each path ends in edtCodBarManualExit, which hands the text to
 * conferencia.Processa and then refreshes the grid, the counter and the confirmation sound.
 * FormShow loads the device record and opens the serial port when the terminal uses one. Every
 * close passes through done, which first stops the reader timer and closes the port. The field's
 * event filter routes focus loss, Enter, F5 and reader keys before the field sees them.
 */
#include "U_ImpressaoEtiquetaConferencia.h"

#include "ErrorSound.h"
#include "FloorLook.h"
#include "U_MensagemPadrao.h"
#include "errors/UnexpectedErrors.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>

namespace norix::station {

namespace {

// btnCancelaClick shows this question only when labels have been read; answering no keeps the
// dialog open.
const QString kCancelaLidas =
    QStringLiteral("Essa operação cancela todas as etiqueta lidas, deseja continuar?");

}  // namespace

// conferencia starts from the labels already read for the box, so MostraLista fills the grid with
// them at once. CriaControles must run first because it creates DBGrid1.
TF_ImpressaoEtiquetaConferencia::TF_ImpressaoEtiquetaConferencia(QWidget* parent,
                                                                 const QVariant& idItemTabelaPcp,
                                                                 const QList<TEtiquetaInterna>& lidas,
                                                                 const QVariant& empresaLinha,
                                                                 const QString& nomeTerminal)
    : forms::TFilter5(parent),
      conferencia(idItemTabelaPcp, lidas),
      empresaLinha_(empresaLinha),
      nomeTerminal_(nomeTerminal) {
    setObjectName(QStringLiteral("F_ImpressaoEtiquetaConferencia"));
    setWindowTitle(QStringLiteral("Etiquetas Lidas"));
    CriaControles();
    MostraLista();
}

TF_ImpressaoEtiquetaConferencia::~TF_ImpressaoEtiquetaConferencia() = default;

void TF_ImpressaoEtiquetaConferencia::CriaControles() {
    SpeedButton2->setText(QStringLiteral("&F5 - OK"));
    SpeedButton1->setText(QStringLiteral("&ESC - Cancela"));
    for (QPushButton* b : {SpeedButton2, SpeedButton1})
        b->setFocusPolicy(Qt::NoFocus);  // a click leaves the field as it is
    // The base class's click handlers are disconnected so that a click runs only btnOkClick or
    // btnCancelaClick, which set vConfirmado or zerouPecas before closing.
    disconnect(SpeedButton2, &QPushButton::clicked, this, &forms::TFilter5::SpeedButton2Click);
    disconnect(SpeedButton1, &QPushButton::clicked, this, &forms::TFilter5::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { errors::guarded([&] { btnOkClick(); }); });
    connect(SpeedButton1, &QPushButton::clicked, this,
            [this] { errors::guarded([&] { btnCancelaClick(); }); });

    auto* linha = new QHBoxLayout;
    linha->addWidget(new QLabel(QStringLiteral("Etiqueta "), this));
    edtCodBarManual = new QLineEdit(this);
    edtCodBarManual->setObjectName(QStringLiteral("edtCodBarManual"));
    edtCodBarManual->setMinimumHeight(forms::look::buttonMinHeight);
    // A code longer than 60 characters is cut off by the field.
    edtCodBarManual->setMaxLength(60);
    // textEdited fires only on the user's edits, not on setText, so the upper-casing does not
    // trigger itself again. setText moves the cursor to the end, so the position is put back:
    // typing "a" after "AB" gives "ABA" with the cursor still at 3.
    connect(edtCodBarManual, &QLineEdit::textEdited, this, [this](const QString& texto) {
        if (texto != texto.toUpper()) {
            const int cursor = edtCodBarManual->cursorPosition();
            edtCodBarManual->setText(texto.toUpper());
            edtCodBarManual->setCursorPosition(cursor);
        }
    });
    // The filter sees focus loss, Enter, F5 and each key before the field does (see eventFilter).
    edtCodBarManual->installEventFilter(this);
    linha->addWidget(edtCodBarManual, 1);
    auto* titulo = new QLabel(QStringLiteral("Lidas"), this);
    linha->addWidget(titulo);
    lblLidas = new QLabel(this);
    lblLidas->setObjectName(QStringLiteral("lblLidas"));
    lblLidas->setFont(forms::look::timesNewRoman(20, true));
    linha->addWidget(lblLidas);
    clientLayout()->addLayout(linha);

    // The single column is read-only and takes no focus, so the focus never leaves the code field.
    DBGrid1 = new QTableWidget(0, 1, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("Código de Barras")});
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setFocusPolicy(Qt::NoFocus);
    DBGrid1->setMinimumSize(420, 260);
    clientLayout()->addWidget(DBGrid1, 1);

    // The port and the packet assembler stay closed until FormShow opens them for a serial reader.
    ComPortLeitor = new serial::ComPort(this);
    ComPortLeitor->setObjectName(QStringLiteral("ComPortLeitor"));
    DataPacketLeitor = new serial::ComDataPacket(this);
    DataPacketLeitor->setObjectName(QStringLiteral("DataPacketLeitor"));
    connect(DataPacketLeitor, &serial::ComDataPacket::packet, this,
            [this](const QString& pacote) { errors::guarded([&] { DataPacketLeitorPacket(pacote); }); });
    // This single-shot 1000 ms timer starts at the first key of a keyboard-reader entry. If the
    // entry has not ended with its code by then, TimerLeitorUSBTimer throws away the partial
    // entry.
    TimerLeitorUSB = new seam::Timer(this);
    TimerLeitorUSB->setObjectName(QStringLiteral("TimerLeitorUSB"));
    TimerLeitorUSB->setInterval(intervaloLeitorUSB);
    TimerLeitorUSB->setSingleShot(true);
    connect(TimerLeitorUSB, &seam::Timer::timeout, this,
            [this] { errors::guarded([&] { TimerLeitorUSBTimer(); }); });

    // Ok.wav is looked for in the folder of the default error sound. When it is absent,
    // somConfirmacao_ stays empty and TocaConfirmacao beeps instead.
    const QString ok = QFileInfo(forms::defaultErrorSoundFile()).dir().filePath(QStringLiteral("Ok.wav"));
    if (QFileInfo::exists(ok))
        somConfirmacao_ = ok;
}

void TF_ImpressaoEtiquetaConferencia::showEvent(QShowEvent* event) {
    forms::TFilter5::showEvent(event);
    // Shows coming from the window system are skipped, so FormShow, and with it the opening of the
    // port, runs only on the program's own show.
    if (!event->spontaneous())
        errors::guarded([this] { FormShow(); });
}

void TF_ImpressaoEtiquetaConferencia::FormShow() {
    vConfirmado = false;
    parametroPeriferico = CarregaParametrizacaoPeriferico(empresaLinha_.toInt(), nomeTerminal_);
    bool editavel = true;
    bool cinza = false;
    // If TerminalSemPortaSerial is 1, the field is editable and white. Otherwise the field is
    // grey; with a serial reader (TipoLeitor "S") the port is opened and the field becomes
    // read-only, and with any other reader it stays editable.
    if (parametroPeriferico.TerminalSemPortaSerial != 1) {
        if (leitorSerial())
            AbrePortaLeitor(*ComPortLeitor, *DataPacketLeitor, parametroPeriferico);
        editavel = !leitorSerial();
        cinza = true;
    }
    edtCodBarManual->setReadOnly(!editavel);
    QPalette p = edtCodBarManual->palette();
    p.setColor(QPalette::Base, cinza ? p.color(QPalette::Button) : QColor(Qt::white));
    edtCodBarManual->setPalette(p);
    AtualizaContador();
    edtCodBarManual->setFocus(Qt::OtherFocusReason);
}

void TF_ImpressaoEtiquetaConferencia::FormClose() {
    TimerLeitorUSB->stop();
    FechaDispositivo(*ComPortLeitor);
}

// OK, cancel and Esc all end here, so the timer and the port are released before the base class
// closes the dialog.
void TF_ImpressaoEtiquetaConferencia::done(int resultado) {
    FormClose();
    forms::TFilter5::done(resultado);
}

void TF_ImpressaoEtiquetaConferencia::AtualizaContador() {
    lblLidas->setText(conferencia.Contador());
}

// The whole grid is rebuilt from conferencia's list each time. The view scrolls so the latest
// label stays in sight.
void TF_ImpressaoEtiquetaConferencia::MostraLista() {
    const QList<TEtiquetaInterna>& lista = conferencia.etiquetas();
    DBGrid1->setRowCount(int(lista.size()));
    for (int i = 0; i < lista.size(); ++i)
        DBGrid1->setItem(i, 0, new QTableWidgetItem(lista[i].CODIGO_BARRA));
    if (!lista.isEmpty())
        DBGrid1->scrollToBottom();
}

void TF_ImpressaoEtiquetaConferencia::TocaConfirmacao() {
    if (somConfirmacao_.isEmpty())
        seam::beep();
    else
        seam::playSound(somConfirmacao_);
}

// processando_ blocks a nested call while a code is being processed, such as the FocusOut caused
// by a message box. A blank or all-space field does nothing.
void TF_ImpressaoEtiquetaConferencia::edtCodBarManualExit() {
    // A message shown here takes the focus from the field: that exit reads nothing again.
    if (processando_ || edtCodBarManual->text().trimmed().isEmpty())
        return;
    processando_ = true;
    // When the label is accepted (lida), it is listed and confirmed with a sound. Otherwise the
    // core's message is shown, if it has one.
    const ConferenciaEtiquetasLidas::Resultado r = conferencia.Processa(edtCodBarManual->text());
    if (r.lida) {
        MostraLista();
        TocaConfirmacao();
    } else if (!r.mensagem.isEmpty()) {
        forms::MostraMensagemPadrao(r.mensagem, 20, false);
    }
    // The field, the keyboard-reader assembly and the timer are reset whatever the result, so the
    // next label starts from empty.
    edtCodBarManual->clear();
    montagem_.Limpa();
    TimerLeitorUSB->stop();  // the entry ended with its code
    AtualizaContador();
    processando_ = false;
    // The focus is given back only while the dialog is still visible.
    if (isVisible())
        edtCodBarManual->setFocus(Qt::OtherFocusReason);
}

// A packet is treated as a code entered in the field. DiscardNull is set only while the code is
// processed, and only if the port is connected. Both buffers are then cleared, so bytes that
// arrived meanwhile are not read as the next label.
void TF_ImpressaoEtiquetaConferencia::DataPacketLeitorPacket(const QString& pacote) {
    edtCodBarManual->setText(CodigoDoPacoteConferencia(pacote));
    const bool aberta = ComPortLeitor->connected();
    if (aberta)
        ComPortLeitor->setDiscardNull(true);
    edtCodBarManualExit();
    if (aberta) {
        ComPortLeitor->clearBuffers(true, true);
        ComPortLeitor->setDiscardNull(false);
    }
}

bool TF_ImpressaoEtiquetaConferencia::edtCodBarManualKeyPress(QChar k) {
    // With a serial reader, keys pass to the field untouched.
    if (leitorSerial())
        return false;
    // The timer counts from the first key only. For example, a keyboard reader sending 12
    // characters must finish within 1000 ms of the first one, or the field is cleared.
    if (!TimerLeitorUSB->isActive())
        TimerLeitorUSB->start();  // from the entry's first key, never restarted by the next ones
    // montagem_ decides for each character whether to clear the field, replace its text, or eat
    // the key; tecla.descarta is returned as "taken".
    const MontagemLeitorTeclado::Tecla tecla = montagem_.caractere(k);
    if (tecla.limpaCampo)
        edtCodBarManual->clear();
    if (tecla.campo)
        edtCodBarManual->setText(*tecla.campo);
    return tecla.descarta;
}

void TF_ImpressaoEtiquetaConferencia::TimerLeitorUSBTimer() {
    TimerLeitorUSB->stop();
    montagem_.Limpa();
    edtCodBarManual->clear();
}

// FocusOut processes the code but is not consumed, so the base class still sees it. F5 and Enter
// are consumed. Only the first character of a key's text goes to edtCodBarManualKeyPress.
bool TF_ImpressaoEtiquetaConferencia::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edtCodBarManual) {
        if (event->type() == QEvent::FocusOut) {
            errors::guarded([&] { edtCodBarManualExit(); });
        } else if (event->type() == QEvent::KeyPress) {
            const auto* tecla = static_cast<QKeyEvent*>(event);
            if (tecla->key() == Qt::Key_F5) {
                errors::guarded([&] { btnOkClick(); });
                return true;
            }
            if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) {
                // Enter reads the code; the focus stays for the next label.
                errors::guarded([&] { edtCodBarManualExit(); });
                return true;
            }
            if (!tecla->text().isEmpty()) {
                bool tomada = false;
                errors::guarded([&] { tomada = edtCodBarManualKeyPress(tecla->text().at(0)); });
                if (tomada)
                    return true;
            }
        }
    }
    return forms::TFilter5::eventFilter(watched, event);
}

// vConfirmado is set before done, so the station reads it once the dialog has closed.
void TF_ImpressaoEtiquetaConferencia::btnOkClick() {
    vConfirmado = true;
    done(Accepted);
}

// With no labels read, the dialog closes without asking and zerouPecas stays false.
void TF_ImpressaoEtiquetaConferencia::btnCancelaClick() {
    if (!conferencia.etiquetas().isEmpty()) {
        if (!seam::askYesNo(QStringLiteral("Confirmação"), kCancelaLidas))
            return;
        zerouPecas = true;
    }
    done(Rejected);
}

// Esc closes the dialog directly, without the question and without setting zerouPecas.
void TF_ImpressaoEtiquetaConferencia::reject() {
    done(Rejected);
}

// Enter processes the code only when the field has the focus. Other keys go to the base class.
bool TF_ImpressaoEtiquetaConferencia::FormKeyPress(QKeyEvent* event) {
    if (event->key() == Qt::Key_F5) {
        btnOkClick();
        return true;
    }
    if (event->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        focusWidget() == edtCodBarManual) {
        // Enter reads the code; the focus stays for the next label.
        edtCodBarManualExit();
        return true;
    }
    return forms::TFilter5::FormKeyPress(event);
}

}  // namespace norix::station
