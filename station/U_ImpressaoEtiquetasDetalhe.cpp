/*
 * Two dialogs: TF_ConfiguraPorta edits a serial port's line settings, and
 * TF_ImpressaoEtiquetasDetalhe finds one label by label number, pre-label number or product, from
 * a serial reader's packets or from typed fields, shows its details and accepts it. FormShow loads
 * the terminal's peripheral parameters and may open the reader port. Packets arrive in
 * DataPacketLeitorPacket, typed values are looked up on focus-out or F9 through Edit1Exit, and
 * AplicaResultado shows detalhe's results. OK stays disabled until a lookup enables it, and OK,
 * Cancel and reject all close through done, which closes the port.
 */
#include "U_ImpressaoEtiquetasDetalhe.h"

#include "C_PesquisaGlobal5.h"
#include "ErrorSound.h"
#include "FloorLook.h"
#include "U_ImpressaoEtiquetasMensagem.h"
#include "U_RotinasBanco.h"
#include "database/DatabaseError.h"
#include "errors/UnexpectedErrors.h"
#include "seam/ProductionSeam.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>

namespace norix::station {

namespace {

// Text the three weight labels show when no label is displayed, instead of an empty field.
const QString kPesoZero = QStringLiteral("0.0");

// Lookup buttons never take focus, so clicking one does not end editing of the field beside it;
// the height follows the station's button minimum.
QPushButton* botao(QWidget* pai, const char* nome, const QString& texto) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QLatin1String(nome));
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumHeight(forms::look::buttonMinHeight);
    return b;
}

QLineEdit* campo(QWidget* pai, const char* nome) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    e->setMinimumHeight(forms::look::buttonMinHeight);
    return e;
}

// The station's message dialog with only its OK button.
void mensagemEstacao(const QString& texto) {
    forms::TF_ImpressaoEtiquetasMensagem dialogo;
    dialogo.Label1->setText(texto);
    dialogo.Panel1->clear();
    dialogo.setButtons(false, false, true);
    dialogo.ShowModal();
}

}  // namespace

// ---- the port's setup ----------------------------------------------------------------------------

TF_ConfiguraPorta::TF_ConfiguraPorta(serial::ComPort& porta, QWidget* parent)
    : forms::TFilter5(parent), porta_(porta) {
    setObjectName(QStringLiteral("F_ConfiguraPorta"));
    setWindowTitle(QStringLiteral("Configurar ") + porta.port());
    const serial::LineSettings& s = porta.settings();
    auto* grade = new QFormLayout;
    cmbVelocidade = new QComboBox(this);
    for (int v : {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200})
        cmbVelocidade->addItem(QString::number(v), v);
    // findData gives -1 when the port's current value is not in the list, and std::max turns that
    // into the first item. For example, a 14400 baud port opens showing 1200, and Aplica then
    // writes 1200.
    cmbVelocidade->setCurrentIndex(std::max(0, cmbVelocidade->findData(s.baudRate)));
    cmbBitsDados = new QComboBox(this);
    for (int v : {5, 6, 7, 8})
        cmbBitsDados->addItem(QString::number(v), v);
    cmbBitsDados->setCurrentIndex(std::max(0, cmbBitsDados->findData(s.dataBits)));
    cmbBitsParada = new QComboBox(this);
    // Stop bits, parity and flow control are stored as the enum's int, so Aplica can cast them
    // back.
    cmbBitsParada->addItem(QStringLiteral("1"), int(serial::StopBits::One));
    cmbBitsParada->addItem(QStringLiteral("1.5"), int(serial::StopBits::OneAndHalf));
    cmbBitsParada->addItem(QStringLiteral("2"), int(serial::StopBits::Two));
    cmbBitsParada->setCurrentIndex(std::max(0, cmbBitsParada->findData(int(s.stopBits))));
    cmbParidade = new QComboBox(this);
    cmbParidade->addItem(QStringLiteral("Nenhuma"), int(serial::Parity::None));
    cmbParidade->addItem(QStringLiteral("Par"), int(serial::Parity::Even));
    cmbParidade->addItem(QStringLiteral("Ímpar"), int(serial::Parity::Odd));
    cmbParidade->addItem(QStringLiteral("Marca"), int(serial::Parity::Mark));
    cmbParidade->addItem(QStringLiteral("Espaço"), int(serial::Parity::Space));
    cmbParidade->setCurrentIndex(std::max(0, cmbParidade->findData(int(s.parity))));
    cmbControleFluxo = new QComboBox(this);
    cmbControleFluxo->addItem(QStringLiteral("Nenhum"), int(serial::FlowControl::None));
    cmbControleFluxo->addItem(QStringLiteral("Hardware"), int(serial::FlowControl::Hardware));
    cmbControleFluxo->addItem(QStringLiteral("Software"), int(serial::FlowControl::Software));
    cmbControleFluxo->setCurrentIndex(std::max(0, cmbControleFluxo->findData(int(s.flowControl))));
    grade->addRow(QStringLiteral("Velocidade"), cmbVelocidade);
    grade->addRow(QStringLiteral("Bits de dados"), cmbBitsDados);
    grade->addRow(QStringLiteral("Bits de parada"), cmbBitsParada);
    grade->addRow(QStringLiteral("Paridade"), cmbParidade);
    grade->addRow(QStringLiteral("Controle de fluxo"), cmbControleFluxo);
    clientLayout()->addLayout(grade);
    // Aplica is added beside the base OK handler, which is not disconnected here, so the combos
    // reach the port only through SpeedButton2.
    connect(SpeedButton2, &QPushButton::clicked, this, &TF_ConfiguraPorta::Aplica);
}

void TF_ConfiguraPorta::Aplica() {
    // Writes straight to the port object; B_ConfigScannerClick saves the settings and reopens the
    // port afterwards.
    porta_.setBaudRate(cmbVelocidade->currentData().toInt());
    porta_.setDataBits(cmbBitsDados->currentData().toInt());
    porta_.setStopBits(serial::StopBits(cmbBitsParada->currentData().toInt()));
    porta_.setParity(serial::Parity(cmbParidade->currentData().toInt()));
    porta_.setFlowControl(serial::FlowControl(cmbControleFluxo->currentData().toInt()));
}

// ---- the detail dialog ---------------------------------------------------------------------------

TF_ImpressaoEtiquetasDetalhe::TF_ImpressaoEtiquetasDetalhe(QWidget* parent, StationState* estado,
                                                           const StationContext* contexto)
    : forms::TFilter5(parent), detalhe(this), estado_(estado), contexto_(contexto) {
    setObjectName(QStringLiteral("F_ImpressaoEtiquetasDetalhe"));
    setWindowTitle(QStringLiteral("Informe o Número da Etiqueta...."));
    // Creation: the session's company until the caller sets the line's.
    empresaLinha = module::EmpresaAtual();
    CriaControles();
}

TF_ImpressaoEtiquetasDetalhe::~TF_ImpressaoEtiquetasDetalhe() = default;

void TF_ImpressaoEtiquetasDetalhe::CriaControles() {
    // The F5 and F4 in the captions match FormKeyPress, which maps those keys to OkClick and
    // CancelClick.
    SpeedButton2->setText(QStringLiteral("<F5> &OK"));
    SpeedButton1->setText(QStringLiteral("<F4> &Cancel"));
    B_ConfigScanner =
        toolBar().addButton(QStringLiteral("B_ConfigScanner"), QStringLiteral("<F8> Configurar"));
    for (QPushButton* b : {SpeedButton2, SpeedButton1, B_ConfigScanner})
        b->setFocusPolicy(Qt::NoFocus);  // a click leaves the field being edited as it is
    // The base handlers are replaced, so OK runs OkClick's checks and Cancel sets detalhe.cancelou
    // before closing.
    disconnect(SpeedButton2, &QPushButton::clicked, this, &forms::TFilter5::SpeedButton2Click);
    disconnect(SpeedButton1, &QPushButton::clicked, this, &forms::TFilter5::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { errors::guarded([&] { OkClick(); }); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { errors::guarded([&] { CancelClick(); }); });
    connect(B_ConfigScanner, &QPushButton::clicked, this,
            [this] { errors::guarded([&] { B_ConfigScannerClick(); }); });

    auto* forma = new QHBoxLayout;
    forma->addWidget(new QLabel(QStringLiteral("Forma de Entrada"), this));
    AdrockRadioButton1 = new QRadioButton(QStringLiteral("Leitor"), this);
    AdrockRadioButton1->setObjectName(QStringLiteral("AdrockRadioButton1"));
    AdrockRadioButton2 = new QRadioButton(QStringLiteral("Manual"), this);
    AdrockRadioButton2->setObjectName(QStringLiteral("AdrockRadioButton2"));
    AdrockRadioButton2->setChecked(true);  // as designed: by hand, by label number
    forma->addWidget(AdrockRadioButton1);
    forma->addWidget(AdrockRadioButton2);
    // Lamp showing whether the reader port is connected; AtualizaLed keeps it current.
    ComLed3 = new Lampada(this);
    ComLed3->setObjectName(QStringLiteral("ComLed3"));
    forma->addWidget(ComLed3);
    forma->addStretch();
    clientLayout()->addLayout(forma);

    auto* busca = new QGridLayout;
    CheckBox1 = new QCheckBox(QStringLiteral("Etiqueta"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Edit1 = campo(this, "Edit1");
    SpeedButton4 = botao(this, "SpeedButton4", QStringLiteral("..."));
    // Label number is the default search; CheckBox1Click and its two siblings keep exactly one of
    // the three boxes checked.
    CheckBox1->setChecked(true);
    busca->addWidget(CheckBox1, 0, 0);
    busca->addWidget(Edit1, 0, 1);
    busca->addWidget(SpeedButton4, 0, 2);
    CheckBox2 = new QCheckBox(QStringLiteral("Produto"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    Edit2 = campo(this, "Edit2");
    SpeedButton5 = botao(this, "SpeedButton5", QStringLiteral("..."));
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    busca->addWidget(CheckBox2, 1, 0);
    busca->addWidget(Edit2, 1, 1);
    busca->addWidget(SpeedButton5, 1, 2);
    busca->addWidget(Label1, 1, 3);
    clientLayout()->addLayout(busca);

    // FormShow shows this row only with pre-weighing or an automated conveyor line; CheckBox3
    // searches by the number typed in Edit4.
    pnlPreEtiqueta = new QFrame(this);
    pnlPreEtiqueta->setObjectName(QStringLiteral("pnlPreEtiqueta"));
    auto* pre = new QHBoxLayout(pnlPreEtiqueta);
    pre->setContentsMargins(0, 0, 0, 0);
    CheckBox3 = new QCheckBox(QStringLiteral("Pré-Etiqueta"), pnlPreEtiqueta);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    Edit4 = campo(pnlPreEtiqueta, "Edit4");
    SpeedButton3 = botao(pnlPreEtiqueta, "SpeedButton3", QStringLiteral("..."));
    pre->addWidget(CheckBox3);
    pre->addWidget(Edit4);
    pre->addWidget(SpeedButton3);
    clientLayout()->addWidget(pnlPreEtiqueta);

    GroupBox1 = new QGroupBox(QStringLiteral("Detalhes da Etiqueta"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* det = new QFormLayout(GroupBox1);
    auto valor = [this](const char* nome) {
        auto* l = new QLabel(GroupBox1);
        l->setObjectName(QLatin1String(nome));
        return l;
    };
    Label4 = valor("Label4");
    Label6 = valor("Label6");
    Label8 = valor("Label8");
    Label10 = valor("Label10");
    Label14 = valor("Label14");
    Label15 = valor("Label15");
    Label16 = valor("Label16");
    Label18 = valor("Label18");
    Label20 = valor("Label20");
    det->addRow(QStringLiteral("Produto"), Label4);
    det->addRow(QStringLiteral("Data de Produção"), Label6);
    det->addRow(QStringLiteral("Quantidade"), Label8);
    det->addRow(QStringLiteral("Número de Série"), Label10);
    det->addRow(QStringLiteral("Peso Bruto"), Label14);
    det->addRow(QStringLiteral("Tara"), Label15);
    det->addRow(QStringLiteral("Peso Líquido"), Label16);
    det->addRow(QStringLiteral("Lote"), Label18);
    det->addRow(QStringLiteral("Usuário"), Label20);
    // Row shown only when a found label carries a pre-label ID (see AplicaResultado).
    pnlIDPreEtiqueta = new QFrame(GroupBox1);
    pnlIDPreEtiqueta->setObjectName(QStringLiteral("pnlIDPreEtiqueta"));
    auto* idPre = new QHBoxLayout(pnlIDPreEtiqueta);
    idPre->setContentsMargins(0, 0, 0, 0);
    idPre->addWidget(new QLabel(QStringLiteral("ID Pré-Etiqueta"), pnlIDPreEtiqueta));
    Label33 = new QLabel(pnlIDPreEtiqueta);
    Label33->setObjectName(QStringLiteral("Label33"));
    idPre->addWidget(Label33);
    det->addRow(pnlIDPreEtiqueta);
    clientLayout()->addWidget(GroupBox1);

    // Builds one motive row (code field, lookup button, description) and hands the created widgets
    // back through the reference parameters, so the members are set when it returns.
    auto painelMotivo = [this](const char* nome, const QString& titulo, QLineEdit*& edit,
                               const char* nomeEdit, QPushButton*& b, const char* nomeBotao,
                               QLabel*& descricao, const char* nomeDescricao) {
        auto* painel = new QFrame(this);
        painel->setObjectName(QLatin1String(nome));
        auto* l = new QHBoxLayout(painel);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(new QLabel(titulo, painel));
        edit = campo(painel, nomeEdit);
        b = botao(painel, nomeBotao, QStringLiteral("..."));
        descricao = new QLabel(painel);
        descricao->setObjectName(QLatin1String(nomeDescricao));
        l->addWidget(edit);
        l->addWidget(b);
        l->addWidget(descricao, 1);
        clientLayout()->addWidget(painel);
        return painel;
    };
    // FormShow makes at most one of these rows visible, chosen by origemChamada; OkClick passes
    // both texts to ConfereOk.
    pnlMotivoEstorno = painelMotivo("pnlMotivoEstorno", QStringLiteral("Motivo Estorno"), edtMotivoEstorno,
                                    "edtMotivoEstorno", btnMotivoEstorno, "btnMotivoEstorno",
                                    lblMotivoEstorno, "lblMotivoEstorno");
    pnlMotivoSegundaVia = painelMotivo("pnlMotivoSegundaVia", QStringLiteral("Motivo"), Edit3, "Edit3",
                                       SpeedButton6, "SpeedButton6", Label21, "Label21");

    // The port and the packet splitter are children of the dialog; FormShow may open the port and
    // FormClose closes it.
    ComPortLeitor = new serial::ComPort(this);
    ComPortLeitor->setObjectName(QStringLiteral("ComPortLeitor"));
    DataPacketLeitor = new serial::ComDataPacket(this);
    DataPacketLeitor->setObjectName(QStringLiteral("DataPacketLeitor"));
    connect(DataPacketLeitor, &serial::ComDataPacket::packet, this,
            [this](const QString& pacote) { errors::guarded([&] { DataPacketLeitorPacket(pacote); }); });

    // Wraps a member function pointer in a slot that runs it through errors::guarded, like the
    // other connections.
    auto guarda = [this](auto metodo) {
        return [this, metodo] { errors::guarded([&] { (this->*metodo)(); }); };
    };
    connect(AdrockRadioButton1, &QRadioButton::clicked, this,
            guarda(&TF_ImpressaoEtiquetasDetalhe::AdrockRadioButton1Click));
    connect(AdrockRadioButton2, &QRadioButton::clicked, this,
            guarda(&TF_ImpressaoEtiquetasDetalhe::AdrockRadioButton2Click));
    connect(CheckBox1, &QCheckBox::clicked, this, guarda(&TF_ImpressaoEtiquetasDetalhe::CheckBox1Click));
    connect(CheckBox2, &QCheckBox::clicked, this, guarda(&TF_ImpressaoEtiquetasDetalhe::CheckBox2Click));
    connect(CheckBox3, &QCheckBox::clicked, this, guarda(&TF_ImpressaoEtiquetasDetalhe::CheckBox3Click));
    // Both ellipsis buttons run the typed-number lookup rather than a search list. Edit1Exit picks
    // Edit4 or Edit1 by CheckBox3, not by which button was clicked.
    connect(SpeedButton4, &QPushButton::clicked, this, [this] { errors::guarded([&] { Edit1Exit(); }); });
    connect(SpeedButton3, &QPushButton::clicked, this, [this] { errors::guarded([&] { Edit1Exit(); }); });
    connect(SpeedButton5, &QPushButton::clicked, this,
            guarda(&TF_ImpressaoEtiquetasDetalhe::SpeedButton5Click));
    connect(btnMotivoEstorno, &QPushButton::clicked, this,
            guarda(&TF_ImpressaoEtiquetasDetalhe::btnMotivoEstornoClick));
    connect(SpeedButton6, &QPushButton::clicked, this,
            guarda(&TF_ImpressaoEtiquetasDetalhe::SpeedButton6Click));
    // Focus-out on the edits starts their lookups, and focus in or out on the radios recolours
    // them (see eventFilter).
    for (QWidget* w :
         {static_cast<QWidget*>(Edit1), static_cast<QWidget*>(Edit4), static_cast<QWidget*>(Edit2),
          static_cast<QWidget*>(edtMotivoEstorno), static_cast<QWidget*>(Edit3),
          static_cast<QWidget*>(AdrockRadioButton1), static_cast<QWidget*>(AdrockRadioButton2)})
        w->installEventFilter(this);

    // Ok.wav is looked for beside the default error sound once, at construction; TocaConfirmacao
    // beeps when it is absent.
    const QString ok = QFileInfo(forms::defaultErrorSoundFile()).dir().filePath(QStringLiteral("Ok.wav"));
    if (QFileInfo::exists(ok))
        somConfirmacao_ = ok;
}

bool TF_ImpressaoEtiquetasDetalhe::eventFilter(QObject* watched, QEvent* event) {
    // Every focus-out runs the field's lookup whatever its reason, including a switch to another
    // window. Edit1 and Edit4 share Edit1Exit, which reads whichever field CheckBox3 selects.
    if (event->type() == QEvent::FocusOut) {
        errors::guarded([&] {
            if (watched == Edit1 || watched == Edit4)
                Edit1Exit();
            else if (watched == Edit2)
                Edit2Exit();
            else if (watched == edtMotivoEstorno)
                edtMotivoEstornoExit();
            else if (watched == Edit3)
                Edit3Exit();
        });
    }
    // The entry form's buttons show red while focused.
    if ((watched == AdrockRadioButton1 || watched == AdrockRadioButton2) &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        auto* radio = static_cast<QWidget*>(watched);
        QPalette p = radio->palette();
        p.setColor(QPalette::WindowText,
                   event->type() == QEvent::FocusIn ? QColor(Qt::red) : QColor(Qt::black));
        radio->setPalette(p);
    }
    // Events are never consumed here; the base filter still receives them.
    return forms::TFilter5::eventFilter(watched, event);
}

// `sim` decides whether the field can be edited. `cinza` paints the background with the button
// colour, otherwise it is white, so a read-only field can still look white, as in reader mode.
void TF_ImpressaoEtiquetasDetalhe::editavel(QLineEdit* campo, bool sim, bool cinza) {
    campo->setReadOnly(!sim);
    QPalette p = campo->palette();
    p.setColor(QPalette::Base, cinza ? campo->palette().color(QPalette::Button) : QColor(Qt::white));
    campo->setPalette(p);
}

bool TF_ImpressaoEtiquetasDetalhe::preEtiqueta() const {
    return CheckBox3->isChecked();
}

bool TF_ImpressaoEtiquetasDetalhe::manual() const {
    return AdrockRadioButton2->isChecked();
}

// Aceso and perdida are always opposite, and both follow connected().
void TF_ImpressaoEtiquetasDetalhe::AtualizaLed() {
    const bool aberta = ComPortLeitor->connected();
    ComLed3->setAceso(aberta);
    ComLed3->setPerdida(!aberta);
}

void TF_ImpressaoEtiquetasDetalhe::FormShow() {
    // Reset so Edit1Exit looks up again after an earlier Cancel on the same dialog object.
    detalhe.cancelou = false;
    // The station state's terminal name wins; the module's name is used when there is no state or
    // its name is empty.
    const QString terminal =
        estado_ && !estado_->nomeTerminal.isEmpty() ? estado_->nomeTerminal : module::NomeTerminal();
    // Loaded on every show for empresaLinha's company, so the reader type and port options are
    // read again each time.
    parametroPeriferico = CarregaParametrizacaoPeriferico(empresaLinha.toInt(), terminal);
    // The reversal origin shows the reversal motive and kNormal shows the second-copy motive; any
    // other origin shows neither.
    pnlMotivoEstorno->setVisible(origemChamada == DetalheEtiqueta::kEstornoProducao);
    pnlMotivoSegundaVia->setVisible(origemChamada == DetalheEtiqueta::kNormal);
    const bool prePesagem = estado_ && estado_->vUtilizaPrePesagem;
    pnlPreEtiqueta->setVisible(
        prePesagem ||
        (contexto_ && contexto_->linhaInt(QStringLiteral("UTILIZA_ESTEIRA_AUTOMATIZADA")) == 1));
    // A terminal without a serial port hides the setup button, and this showing never opens the
    // port.
    if (parametroPeriferico.TerminalSemPortaSerial == 1) {
        B_ConfigScanner->setVisible(false);
    } else {
        if (parametroPeriferico.TipoLeitor == u"S") {
            // Its packets end at CR LF, whatever the station's own reader uses.
            TParametrizacaoPeriferico leitor = parametroPeriferico;
            leitor.StringFimLeitor = QStringLiteral("\r\n");
            AbrePortaLeitor(*ComPortLeitor, *DataPacketLeitor, leitor);
        }
        B_ConfigScanner->setVisible(true);
    }
    AtualizaLed();
    LimpaDetalhes();
    // Starts from the reader-mode state (number fields emptied and read-only) before the reader
    // type chooses the entry form.
    AdrockRadioButton1Click();
    // Without a serial reader, typing is the only way in: Manual is checked and CheckBox1Click
    // makes Edit1 editable. The radio part runs only while the reader button is still enabled,
    // since it stays disabled for later showings.
    if (parametroPeriferico.TipoLeitor != u"S") {
        if (AdrockRadioButton1->isEnabled()) {
            AdrockRadioButton1->setEnabled(false);
            AdrockRadioButton2->setEnabled(true);
            AdrockRadioButton2->setFocus();
            AdrockRadioButton2->setChecked(true);
        }
        CheckBox1->setChecked(true);
        CheckBox1Click();
        Edit1->setFocus();
    } else if (AdrockRadioButton1->isEnabled()) {
        AdrockRadioButton1->setFocus();
        AdrockRadioButton1->setChecked(true);
    } else if (AdrockRadioButton2->isEnabled()) {
        AdrockRadioButton2->setFocus();
        AdrockRadioButton2->setChecked(true);
        CheckBox1->setChecked(true);
        CheckBox1Click();
        Edit1->setFocus();
    }
    // OK waits for a lookup that enables it.
    SpeedButton2->setEnabled(false);
}

void TF_ImpressaoEtiquetasDetalhe::FormClose() {
    FechaDispositivo(*ComPortLeitor);
    AtualizaLed();
}

// Every close, whether by OK, Cancel or reject, passes here, so the reader port is closed before
// the base dialog finishes.
void TF_ImpressaoEtiquetasDetalhe::done(int resultado) {
    FormClose();
    forms::TFilter5::done(resultado);
}

void TF_ImpressaoEtiquetasDetalhe::LimpaDetalhes() {
    for (QLabel* l : {Label4, Label6, Label8, Label10, Label18, Label20})
        l->clear();
    for (QLabel* l : {Label14, Label15, Label16})
        l->setText(kPesoZero);
}

void TF_ImpressaoEtiquetasDetalhe::MostraDetalhes(const DetalhesEtiqueta& d) {
    Label4->setText(d.produto);
    Label6->setText(d.dataProducao);
    Label8->setText(d.quantidade);
    Label10->setText(d.numeroSerie);
    Label14->setText(d.pesoBruto);
    Label15->setText(d.tara);
    Label16->setText(d.pesoLiquido);
    Label18->setText(d.lote);
    Label20->setText(d.usuario);
    // Also sets the station's default language from the label, as toInt of idIdioma, which is 0
    // when the text is not a number.
    if (estado_)
        estado_->idioma_padrao = d.idIdioma.toInt();
}

void TF_ImpressaoEtiquetasDetalhe::Mensagem(const QString& texto) {
    mensagemEstacao(texto);
}

void TF_ImpressaoEtiquetasDetalhe::TocaConfirmacao() {
    if (somConfirmacao_.isEmpty())
        seam::beep();
    else
        seam::playSound(somConfirmacao_);
}

// ---- entry ---------------------------------------------------------------------------------------

void TF_ImpressaoEtiquetasDetalhe::AdrockRadioButton1Click() {
    // Reader mode: the label search is selected, both number fields are emptied and read-only, and
    // the product field is greyed, takes focus by click only, and has its lookup disabled.
    CheckBox1->setChecked(true);
    CheckBox2->setChecked(false);
    CheckBox3->setChecked(false);
    for (QLineEdit* e : {Edit1, Edit4}) {
        e->clear();
        editavel(e, false, false);
    }
    Edit2->clear();
    editavel(Edit2, false, true);
    Edit2->setFocusPolicy(Qt::ClickFocus);
    SpeedButton5->setEnabled(false);
    LimpaDetalhes();
}

void TF_ImpressaoEtiquetasDetalhe::AdrockRadioButton2Click() {
    CheckBox1Click();
    // In second-copy or reversal mode the product search is disabled, leaving only label numbers.
    const bool modoEstacao = estado_ && (estado_->segunda_via || estado_->Estorno);
    CheckBox2->setEnabled(!modoEstacao);
    LimpaDetalhes();
    // Focus moves only while this dialog is the active window.
    if (isActiveWindow())
        Edit1->setFocus();
    CheckBox1Click();
}

void TF_ImpressaoEtiquetasDetalhe::CheckBox1Click() {
    // The three check boxes act as one exclusive choice. Each click forces its own box checked,
    // even when the click would have unchecked it, and clears the other two.
    CheckBox1->setChecked(true);
    CheckBox2->setChecked(false);
    CheckBox3->setChecked(false);
    // Field editability changes only in Manual mode; in reader mode the number fields stay
    // read-only.
    if (manual()) {
        editavel(Edit1, true, false);
        Edit4->clear();
        editavel(Edit4, false, true);
        editavel(Edit2, false, true);
        Edit2->setFocusPolicy(Qt::ClickFocus);
    }
    // Choosing a search kind hides the pre-label ID of the label shown before.
    pnlIDPreEtiqueta->setVisible(false);
    SpeedButton5->setEnabled(false);
}

void TF_ImpressaoEtiquetasDetalhe::CheckBox2Click() {
    CheckBox2->setChecked(true);
    CheckBox1->setChecked(false);
    CheckBox3->setChecked(false);
    if (manual()) {
        editavel(Edit1, false, true);
        editavel(Edit4, false, true);
        editavel(Edit2, true, false);
        // StrongFocus lets Tab reach the product field only while product search is chosen; the
        // other choices set it back to click focus.
        Edit2->setFocusPolicy(Qt::StrongFocus);
    }
    pnlIDPreEtiqueta->setVisible(false);
    SpeedButton5->setEnabled(true);
}

void TF_ImpressaoEtiquetasDetalhe::CheckBox3Click() {
    CheckBox3->setChecked(true);
    CheckBox1->setChecked(false);
    CheckBox2->setChecked(false);
    if (manual()) {
        // Switching to pre-label empties the label number, as CheckBox1Click empties Edit4.
        Edit1->clear();
        editavel(Edit1, false, true);
        editavel(Edit4, true, false);
        editavel(Edit2, false, true);
        Edit2->setFocusPolicy(Qt::ClickFocus);
    }
    pnlIDPreEtiqueta->setVisible(false);
    SpeedButton5->setEnabled(false);
}

void TF_ImpressaoEtiquetasDetalhe::Edit2Exit() {
    // Leaving a read-only, empty product field does nothing; an editable one is looked up even
    // when it is empty.
    if (Edit2->isReadOnly() && Edit2->text().isEmpty())
        return;
    Label1->setText(DetalheEtiqueta::DescricaoProduto(Edit2->text()));
}

void TF_ImpressaoEtiquetasDetalhe::SpeedButton5Click() {
    // Taking focus first ends editing of the field that had it, which runs that field's focus-out
    // lookup before the search list opens.
    Edit2->setFocus();
    forms::TF_PesquisaGlobal5 pesquisa(this);
    QVariant escolhido;
    // Cancelling the list or picking a null value leaves the field and its description unchanged.
    if (!pesquisa.Open(DetalheEtiqueta::PesquisaProdutos(), 1, escolhido) || escolhido.isNull())
        return;
    Edit2->setText(escolhido.toString());
    Edit2Exit();
}

void TF_ImpressaoEtiquetasDetalhe::edtMotivoEstornoExit() {
    // Looked up on every focus-out, including with an empty code.
    lblMotivoEstorno->setText(DetalheEtiqueta::DescricaoMotivoEstorno(edtMotivoEstorno->text()));
}

void TF_ImpressaoEtiquetasDetalhe::btnMotivoEstornoClick() {
    // Same pattern as SpeedButton5Click: focus first, then the list, and nothing changes if the
    // list is cancelled.
    edtMotivoEstorno->setFocus();
    forms::TF_PesquisaGlobal5 pesquisa(this);
    QVariant escolhido;
    if (!pesquisa.Open(DetalheEtiqueta::PesquisaMotivosEstorno(), 1, escolhido) || escolhido.isNull())
        return;
    edtMotivoEstorno->setText(escolhido.toString());
    edtMotivoEstornoExit();
}

void TF_ImpressaoEtiquetasDetalhe::Edit3Exit() {
    Label21->setText(DetalheEtiqueta::DescricaoMotivoSegundaVia(Edit3->text()));
}

void TF_ImpressaoEtiquetasDetalhe::SpeedButton6Click() {
    Edit3->setFocus();
    forms::TF_PesquisaGlobal5 pesquisa(this);
    QVariant escolhido;
    if (!pesquisa.Open(DetalheEtiqueta::PesquisaMotivosSegundaVia(), 1, escolhido) || escolhido.isNull())
        return;
    Edit3->setText(escolhido.toString());
    Edit3Exit();
}

// ---- the reader and the look-up ------------------------------------------------------------------

void TF_ImpressaoEtiquetasDetalhe::DataPacketLeitorPacket(const QString& pacote) {
    // A new packet discards the label shown before, so a packet that is neither found nor refused
    // leaves everything empty.
    Edit1->clear();
    Edit4->clear();
    LimpaDetalhes();
    pnlIDPreEtiqueta->setVisible(false);
    SpeedButton2->setEnabled(false);  // the label shown before is gone
    const bool serial = parametroPeriferico.TipoLeitor == u"S";
    // For a serial reader, null bytes are dropped while this packet is handled.
    if (serial)
        ComPortLeitor->setDiscardNull(true);
    // preEtiqueta decides whether the packet counts as a pre-label or a label number, and which
    // field receives the number.
    const ResultadoBusca r = detalhe.PacoteLeitor(pacote, preEtiqueta());
    // Unlike AplicaResultado, a label found here always enables OK and leaves the pre-label ID row
    // hidden.
    if (r.situacao == ResultadoBusca::Situacao::Encontrada) {
        (preEtiqueta() ? Edit4 : Edit1)->setText(r.numero);
        MostraDetalhes(r.detalhes);
        TocaConfirmacao();
        SpeedButton2->setEnabled(true);
    } else if (r.situacao == ResultadoBusca::Situacao::Recusada) {
        SpeedButton2->setEnabled(false);
        Mensagem(r.mensagem);
    }
    // Afterwards the port's buffers are cleared, so data that arrived while the lookup or message
    // ran is not taken as the next label, and null bytes are accepted again.
    if (serial && ComPortLeitor->connected()) {
        ComPortLeitor->clearBuffers(true, true);
        ComPortLeitor->setDiscardNull(false);
    }
}

void TF_ImpressaoEtiquetasDetalhe::AplicaResultado(const ResultadoBusca& r) {
    // Nada leaves OK and the display as they are. Recusada and Abortada disable OK: the first
    // shows the station message, the second a warning box with caixaMensagem.
    switch (r.situacao) {
        case ResultadoBusca::Situacao::Nada:
            break;
        case ResultadoBusca::Situacao::Recusada:
            SpeedButton2->setEnabled(false);
            Mensagem(r.mensagem);
            break;
        case ResultadoBusca::Situacao::Abortada:
            SpeedButton2->setEnabled(false);
            seam::message(QStringLiteral("Atenção"), r.caixaMensagem, seam::Icon::Warning);
            break;
        case ResultadoBusca::Situacao::Encontrada:
            if (!r.detalhes.idPreEtiqueta.isNull()) {
                Label33->setText(r.detalhes.idPreEtiqueta.toString());
                pnlIDPreEtiqueta->setVisible(true);
            } else {
                pnlIDPreEtiqueta->setVisible(false);
            }
            MostraDetalhes(r.detalhes);
            // habilitaOk decides OK, so a found label may still be shown with OK disabled.
            SpeedButton2->setEnabled(r.habilitaOk);
            if (!r.mensagem.isEmpty())
                Mensagem(r.mensagem);  // the order is closed: no reversal
            break;
    }
}

bool TF_ImpressaoEtiquetasDetalhe::Edit1Exit() {
    // CancelClick sets this before it commits the active field, so the focus-out that closing
    // causes starts no lookup.
    if (detalhe.cancelou)
        return true;
    const bool pre = preEtiqueta();
    QString valor = (pre ? Edit4 : Edit1)->text().trimmed();
    // A typed label or pre-label is looked up only in Manual mode; otherwise, and for product
    // search, the product code is used.
    if (manual() && (CheckBox1->isChecked() || pre)) {
        LimpaDetalhes();
        // An empty field only clears the details.
        if (valor.isEmpty())
            return true;
        // With reader type L the typed value first goes through the packet path. That path refills
        // the field only when it finds the label, so an unknown value stops here with both fields
        // empty.
        if (parametroPeriferico.TipoLeitor == u"L") {
            DataPacketLeitorPacket(valor);
            valor = (pre ? Edit4 : Edit1)->text().trimmed();
            if (valor.isEmpty())
                return true;
        }
        const ResultadoBusca r = detalhe.BuscaEtiqueta(valor, pre);
        AplicaResultado(r);
        // False only when the lookup was aborted.
        return r.situacao != ResultadoBusca::Situacao::Abortada;
    }
    // In reader mode with no product typed, leaving a field does nothing.
    if (Edit2->text().trimmed().isEmpty())
        return true;
    AplicaResultado(detalhe.BuscaProduto(Edit2->text()));
    return true;
}

// ---- OK, Cancel, keys ----------------------------------------------------------------------------

void TF_ImpressaoEtiquetasDetalhe::OkClick() {
    // OK is the enabled button's only: no key or menu reaches it otherwise.
    if (!SpeedButton2->isEnabled())
        return;
    commitActiveControl();  // the field being edited is looked up first
    // Checked again because that lookup may have disabled OK, e.g. for a refused or aborted label.
    if (!SpeedButton2->isEnabled())
        return;
    // ConfereOk returns a refusal only when OK must not close. If the refusal asks for it, focus
    // goes to the motive field of the current origin.
    if (const auto recusa = detalhe.ConfereOk(edtMotivoEstorno->text(), Edit3->text())) {
        Mensagem(recusa->mensagem);
        if (recusa->focaMotivo)
            (origemChamada == DetalheEtiqueta::kEstornoProducao ? edtMotivoEstorno : Edit3)->setFocus();
        return;
    }
    done(Accepted);
}

// Escape and the window's close button take the same path as Cancel, so cancelou is set and the
// port is closed.
void TF_ImpressaoEtiquetasDetalhe::reject() {
    CancelClick();
}

void TF_ImpressaoEtiquetasDetalhe::showEvent(QShowEvent* event) {
    forms::TFilter5::showEvent(event);
    // Spontaneous show events, such as restoring a minimised window, do not rerun FormShow, so the
    // display and the port are not reset.
    if (!event->spontaneous())
        errors::guarded([this] { FormShow(); });
}

void TF_ImpressaoEtiquetasDetalhe::CancelClick() {
    // Set before commitActiveControl, so the focus-out lookups it triggers return early in
    // Edit1Exit.
    detalhe.cancelou = true;
    commitActiveControl();
    done(Rejected);
}

void TF_ImpressaoEtiquetasDetalhe::B_ConfigScannerClick() {
    // F8 reaches this even while the button is hidden or disabled, so both are checked, and only a
    // serial reader can be set up.
    if (!B_ConfigScanner->isEnabled() || !B_ConfigScanner->isVisible() ||
        parametroPeriferico.TipoLeitor != u"S")
        return;
    // The port is closed while its settings change.
    if (ComPortLeitor->connected())
        ComPortLeitor->close();
    TF_ConfiguraPorta configura(*ComPortLeitor, this);
    configura.ShowModal();
    // Saved whether the dialog was accepted or cancelled; after Cancel the unchanged settings are
    // written back.
    GravaConfiguracaoPorta(*ComPortLeitor, QString(), QStringLiteral("PORT.INI"));
    // A port that fails to reopen stays closed without an error, and AtualizaLed then shows it
    // lost.
    try {
        ComPortLeitor->open();
        ComPortLeitor->clearBuffers(true, true);
    } catch (const serial::ComPortError&) {
    }
    AtualizaLed();
}

bool TF_ImpressaoEtiquetasDetalhe::FormKeyPress(QKeyEvent* event) {
    QWidget* foco = focusWidget();
    switch (event->key()) {
        case Qt::Key_F5:
            OkClick();  // only while OK is enabled
            return true;
        case Qt::Key_F4:
            CancelClick();
            return true;
        case Qt::Key_F9:
            // F9 looks up the current entry without leaving the field.
            Edit1Exit();
            return true;
        case Qt::Key_F8:
            B_ConfigScannerClick();  // the reader's setup, never OK
            return true;
        // F3 opens the search list of the focused field; on any other field it returns false
        // without passing the key to the base.
        case Qt::Key_F3:
            if (foco == edtMotivoEstorno) {
                btnMotivoEstornoClick();
                return true;
            }
            if (foco == Edit3) {
                SpeedButton6Click();
                return true;
            }
            // The product list opens only while product search has made Edit2 editable.
            if (foco == Edit2 && !Edit2->isReadOnly()) {
                SpeedButton5Click();
                return true;
            }
            return false;
        default:
            return forms::TFilter5::FormKeyPress(event);
    }
}

QString TF_ImpressaoEtiquetasDetalhe::NumeroEtiqueta() const {
    // For a pre-label the number comes from detalhe's box number, not from the text in Edit4.
    if (CheckBox3->isChecked())
        return detalhe.numeroCaixa().toString();
    return Edit1->text().trimmed();
}

QVariant TF_ImpressaoEtiquetasDetalhe::IdLoteEntrada() const {
    return detalhe.idLoteEntrada();
}

}  // namespace norix::station
