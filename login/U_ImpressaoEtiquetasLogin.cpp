/*
 * Runs the station login dialog. On a real show it loads the terminal rights, opens the user's
 * lines through DadosLogin, preselects the default line, and reads the terminal's device record
 * and its scale file setting. Choosing a line, or leaving the line selector, refreshes v_origem
 * and UsandoLocalProducao; leaving it also reopens the line's processes, while a scroll of Q_Linha
 * only refreshes the process selector. Ok runs its steps in a fixed order: check the password,
 * then the printer port, store the port, open the reversal rights, record the user, and check that
 * the user has lines and that the line has a running order. Only then is the station opened
 * modally as a child of this form, and the login closes Accepted after the station returns.
 */
#include "U_ImpressaoEtiquetasLogin.h"

#include "C_Form5.h"
#include "ConfereUsuario.h"
#include "DireitosTerminal.h"
#include "FloorLook.h"
#include "LoginConsultas.h"
#include "U_ImpressaoEtiquetas.h"
#include "U_MensagemPadrao.h"
#include "U_RotinasBanco.h"
#include "U_VerificaSenha.h"
#include "errors/UnexpectedErrors.h"
#include "seam/Seam.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace norix::login {

namespace {

// The key column used both by the default-line lookup and by the line selector's locate.
const QString kIdLinha = QStringLiteral("ID_LINHA_PRODUCAO");

// Every list on the form gets the look's button height and room for 20 characters, so the lists
// match the buttons.
QComboBox* comboDeLista(QWidget* dono, const char* nome) {
    auto* combo = new QComboBox(dono);
    combo->setObjectName(QLatin1String(nome));
    combo->setMinimumHeight(forms::look::buttonMinHeight);
    combo->setMinimumContentsLength(20);
    return combo;
}

}  // namespace

// Index 0 is selected in FormShow just before the stored port replaces the edit text.
const QStringList TF_ImpressaoEtiquetasLogin::portasImpressora{
    QStringLiteral("TSPRN"), QStringLiteral("GENERIC"), QStringLiteral("PRN"),
    QStringLiteral("LPT1"),  QStringLiteral("LPT2"),    QStringLiteral("LPT3"),
    QStringLiteral("COM1"),  QStringLiteral("COM2"),    QStringLiteral("COM3")};

// The queries must be built before the controls, because CriaControles binds the list models
// DS_Linha and dsProcesso that CriaConsultas creates.
TF_ImpressaoEtiquetasLogin::TF_ImpressaoEtiquetasLogin(QWidget* parent) : forms::TCF_Login(parent) {
    setObjectName(QStringLiteral("F_ImpressaoEtiquetasLogin"));
    setWindowTitle(QStringLiteral("Login"));
    CriaConsultas();
    CriaControles();
}

TF_ImpressaoEtiquetasLogin::~TF_ImpressaoEtiquetasLogin() = default;

void TF_ImpressaoEtiquetasLogin::CriaConsultas() {
    // Only the default-line query is built here; the other datasets are taken from dados and only
    // given object names here.
    auto consulta = [this](const char* nome, const QStringList& sql) {
        auto* q = new db::Query(db::kDataBase, this);
        q->setObjectName(QLatin1String(nome));
        q->setSql(sql);
        return q;
    };
    // The rights, lines, processes and reversal rights are opened by the login's data, which binds
    // the reversal rights' user and company and opens a line's processes as the line is chosen.
    dados = std::make_unique<DadosLogin>(this);
    auto nomeia = [](db::Query* q, const char* nome) {
        q->setObjectName(QLatin1String(nome));
        return q;
    };
    Q_Direitos = nomeia(dados->Q_Direitos, "Q_Direitos");
    Q_Linha = nomeia(dados->Q_Linha, "Q_Linha");
    Q_LinhaPadrao = consulta("Q_LinhaPadrao", consultas::sqlLinhaPadrao());
    Q_Processo = nomeia(dados->Q_Processo, "Q_Processo");
    Q_DireitosUsuarioEstorno = nomeia(dados->Q_DireitosUsuarioEstorno, "Q_DireitosUsuarioEstorno");
    // The line selector uses recNo as its combo index, so a combo index is treated as the same
    // number as the dataset row it shows.
    DS_Linha = new db::QueryModel(Q_Linha, this);
    dsProcesso = new db::QueryModel(Q_Processo, this);

    // Each scroll of Q_Linha refreshes the process selector; like every handler on this form, it
    // runs through errors::guard.
    connect(Q_Linha, &db::Query::afterScroll, this,
            errors::guard(this, &TF_ImpressaoEtiquetasLogin::Q_LinhaAfterScroll));
}

void TF_ImpressaoEtiquetasLogin::CriaControles() {
    Edit1->setReadOnly(true);
    SpeedButton2->setToolTip(QStringLiteral("Loga o usuário"));
    SpeedButton1->setToolTip(QStringLiteral("Fecha a tela"));
    // The base class's own click handlers are disconnected first, so each button runs only this
    // form's Ok or Cancel and not both.
    disconnect(SpeedButton2, &QPushButton::clicked, this, &forms::TFilter5::SpeedButton2Click);
    disconnect(SpeedButton1, &QPushButton::clicked, this, &forms::TFilter5::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this,
            errors::guard(this, &TF_ImpressaoEtiquetasLogin::B_OkClick));
    connect(SpeedButton1, &QPushButton::clicked, this,
            errors::guard(this, &TF_ImpressaoEtiquetasLogin::B_CancelClick));

    DBLookupComboBox2 = comboDeLista(this, "DBLookupComboBox2");
    DBLookupComboBox2->setModel(DS_Linha);
    Label4 = new QLabel(QStringLiteral("Linha"), this);
    Label4->setBuddy(DBLookupComboBox2);
    cmbProcessos = comboDeLista(this, "cmbProcessos");
    cmbProcessos->setModel(dsProcesso);
    lblProcesso = new QLabel(QStringLiteral("Processo"), this);
    lblProcesso->setObjectName(QStringLiteral("lblProcesso"));
    lblProcesso->setBuddy(cmbProcessos);

    GroupBox1 = new QGroupBox(QStringLiteral("Porta Impressora"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    ComboBox1 = comboDeLista(GroupBox1, "ComboBox1");
    ComboBox1->setEditable(true);  // any other port may be typed
    // NoInsert keeps typed ports out of the list, so the offered entries stay the fixed ones while
    // currentText still returns what was typed.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->addItems(portasImpressora);
    auto* porta = new QVBoxLayout(GroupBox1);
    porta->addWidget(ComboBox1);

    auto* grade = new QGridLayout;
    grade->addWidget(Label4, 0, 0);
    grade->addWidget(DBLookupComboBox2, 0, 1);
    grade->addWidget(lblProcesso, 1, 0);
    grade->addWidget(cmbProcessos, 1, 1);
    clientLayout()->addLayout(grade);
    clientLayout()->addWidget(GroupBox1);

    // Choosing in a list moves its dataset, as a data-bound list does.
    connect(DBLookupComboBox2, &QComboBox::activated, this, [this](int linha) {
        // The dataset is moved before the close-up handler runs, so AtualizaOrigemELocal reads the
        // chosen line's type and company.
        errors::guarded([&] {
            DS_Linha->setCurrentRow(linha);
            DBLookupComboBox2CloseUp();
        });
    });
    // The process list only moves its dataset; it changes no other state of the form.
    connect(cmbProcessos, &QComboBox::activated, this,
            [this](int linha) { dsProcesso->setCurrentRow(linha); });
    // The filter catches the line selector losing focus, which runs DBLookupComboBox2Exit.
    DBLookupComboBox2->installEventFilter(this);

    PopupMenu1 = new QMenu(this);
    Ok1 = PopupMenu1->addAction(QStringLiteral("&Ok"));
    Ok1->setObjectName(QStringLiteral("Ok1"));
    // Both context menu actions run the same guarded handlers as the buttons.
    Ok1->setShortcut(Qt::Key_Return);
    Cancel1 = PopupMenu1->addAction(QStringLiteral("&Cancel"));
    Cancel1->setObjectName(QStringLiteral("Cancel1"));
    Cancel1->setShortcut(Qt::Key_Escape);
    connect(Ok1, &QAction::triggered, this, errors::guard(this, &TF_ImpressaoEtiquetasLogin::B_OkClick));
    connect(Cancel1, &QAction::triggered, this,
            errors::guard(this, &TF_ImpressaoEtiquetasLogin::B_CancelClick));
}

void TF_ImpressaoEtiquetasLogin::contextMenuEvent(QContextMenuEvent* event) {
    PopupMenu1->popup(event->globalPos());
}

bool TF_ImpressaoEtiquetasLogin::eventFilter(QObject* watched, QEvent* event) {
    // Opening its own list takes the focus for a moment: that is not leaving the selector.
    if (watched == DBLookupComboBox2 && event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
        errors::guarded([this] { DBLookupComboBox2Exit(); });
    // The event is always passed on, so the combo box still handles its own focus change.
    return forms::TCF_Login::eventFilter(watched, event);
}

void TF_ImpressaoEtiquetasLogin::showEvent(QShowEvent* event) {
    forms::TCF_Login::showEvent(event);
    // A window restored from the task bar is shown again by the window system: the station runs on
    // this form's line and devices, so only a real show loads them.
    const bool carrega = !event->spontaneous();
    // FormActivate runs on every show, restored ones included, so the user field is refilled and
    // the focus goes back to the password.
    errors::guarded([this, carrega] {
        if (carrega)
            FormShow();
        FormActivate();
    });
}

// ---- the current line -------------------------------------------------------------------------

QVariant TF_ImpressaoEtiquetasLogin::EmpresaLinha() const {
    // Null when the list is empty; consultas then binds a null company, and toInt() on it gives 0.
    return Q_Linha->isEmpty() ? QVariant() : Q_Linha->fieldByName(QStringLiteral("CODIGO_EMPRESA"));
}

QString TF_ImpressaoEtiquetasLogin::TipoProcessoLinha() const {
    return Q_Linha->isEmpty() ? QString() : Q_Linha->asString(QStringLiteral("TIPO_PROCESSO"));
}

void TF_ImpressaoEtiquetasLogin::MostraLinhaAtual() {
    // qMax falls back to column 0 when DESCRICAO is missing (fieldIndex -1). Index -1 leaves the
    // selector blank on an empty list.
    DBLookupComboBox2->setModelColumn(qMax(0, Q_Linha->fieldIndex(QStringLiteral("DESCRICAO"))));
    DBLookupComboBox2->setCurrentIndex(Q_Linha->isEmpty() ? -1 : Q_Linha->recNo());
}

void TF_ImpressaoEtiquetasLogin::SelecionaLinha(const QVariant& idLinha) {
    // A line outside the list leaves the list where it was and the selector empty.
    if (!Q_Linha->isEmpty() && Q_Linha->locate(kIdLinha, idLinha))
        DBLookupComboBox2->setCurrentIndex(Q_Linha->recNo());
    else
        DBLookupComboBox2->setCurrentIndex(-1);
}

bool TF_ImpressaoEtiquetasLogin::LinhaComEtapas() const {
    // Only a stored 1 counts, so a NULL flag hides the process selector.
    return !Q_Linha->isEmpty() && Q_Linha->fieldByName(QStringLiteral("POSSUI_ETAPAS_PRODUCAO")).toInt() == 1;
}

void TF_ImpressaoEtiquetasLogin::AtualizaOrigemELocal() {
    // Both values depend on the current row, so they go stale after any move of Q_Linha until this
    // runs again.
    v_origem = TipoProcessoLinha();
    UsandoLocalProducao = UsaProducaoPorLocal();
}

// ---- events -----------------------------------------------------------------------------------

void TF_ImpressaoEtiquetasLogin::FormShow() {
    // -1 means no location until ValidaLocalProducao looks one up.
    ID_Local_Producao = -1;
    // The terminal's rights first: its name, printer ports and simulation file depend on them.
    module::CarregaDireitosTerminal();
    const QString usuario = module::UsuarioAtual();
    const QVariant empresa = module::EmpresaAtual();
    dados->abreLinhas(empresa, usuario);  // the after-scroll event sets up the processes of the first line
    MostraLinhaAtual();
    // Computed from the first listed line's company. Selecting the default line next may move the
    // current row, but this value is only refreshed at close-up, at exit and at Ok.
    UsandoLocalProducao = UsaProducaoPorLocal();

    // Closed before rebinding, so a second real show reopens it with the current company and user.
    // With no default row a null id is passed, which leaves the selector blank.
    Q_LinhaPadrao->close();
    Q_LinhaPadrao->setParam(QStringLiteral("codigo_empresa"), empresa);
    Q_LinhaPadrao->setParam(QStringLiteral("usuario"), usuario);
    Q_LinhaPadrao->open();
    SelecionaLinha(Q_LinhaPadrao->isEmpty() ? QVariant() : Q_LinhaPadrao->fieldByName(kIdLinha));
    // Recomputed because locating the default line may have moved Q_Linha.
    v_origem = TipoProcessoLinha();

    // Selects the first offered port, then the stored port replaces the text; an empty stored port
    // leaves the box empty.
    ComboBox1->setCurrentIndex(0);
    // The device record is looked up by the current line's company (0 on an empty list) and by the
    // terminal name.
    parametroPeriferico = CarregaParametrizacaoPeriferico(EmpresaLinha().toInt(), module::NomeTerminal());
    ComboBox1->setEditText(parametroPeriferico.portaImpressora1);

    arquivo_balanca = module::LeConfig(QStringLiteral("arquivo_balanca")).toString();
}

void TF_ImpressaoEtiquetasLogin::FormActivate() {
    Edit1->setText(module::UsuarioAtual());
    Edit2->setFocus();
}

void TF_ImpressaoEtiquetasLogin::DBLookupComboBox2CloseUp() {
    AtualizaOrigemELocal();
}

void TF_ImpressaoEtiquetasLogin::DBLookupComboBox2Exit() {
    AtualizaOrigemELocal();
    ConfiguraProcessosLinha();
}

// The login's data opened the line's processes on the same scroll.
void TF_ImpressaoEtiquetasLogin::Q_LinhaAfterScroll() {
    MostraProcessosLinha();
}

void TF_ImpressaoEtiquetasLogin::B_OkClick() {
    // The focus stays where it is: leaving the line selector would set its line up again and
    // drop the process chosen.
    AtualizaOrigemELocal();

    // The password first: nothing is stored for a terminal before its user has proven who they
    // are. The password goes no further than the check and does not stay in the box.
    const bool senhaConfere = SenhaConfere(Edit1->text(), Edit2->text());
    Edit2->clear();
    if (!senhaConfere) {
        // Each refusal resets conectou and current_user, so a refused attempt leaves no logged-in
        // user behind.
        conectou = 0;
        seam::message(QStringLiteral("Erro"), QStringLiteral("Senha e usuário não combinam !"),
                      seam::Icon::Error);
        current_user.clear();
        Edit2->setFocus();
        return;
    }
    // The port is checked only after the password. A refused port gets the focus, and nothing is
    // stored.
    if (const auto recusa = consultas::RecusaPortaImpressora(ComboBox1->currentText())) {
        conectou = 0;
        seam::message(QStringLiteral("Erro"), *recusa, seam::Icon::Error);
        current_user.clear();
        ComboBox1->setFocus();
        return;
    }
    // The port is stored as typed, untrimmed, in the device record that FormShow loaded.
    consultas::GravaPortaImpressora(parametroPeriferico.id_parametro_balanca, ComboBox1->currentText());

    // The reversal rights are opened only after both the password and the port pass.
    dados->abreDireitosEstorno();
    conectou = 1;
    current_user = Edit1->text();
    // toLongLong gives 0 when CodigoUsuario returns something that is not a number.
    codigo_user = CodigoUsuario(current_user).toLongLong();

    // A failed check returns with the dialog still open, so another line can be chosen and Ok
    // pressed again; the password must be typed again because it was cleared.
    if (!ValidaLinhaUsuario() || !ValidaOrdemProducaoAtiva())
        return;
    MostraEstacao();
}

std::unique_ptr<station::StationContext> TF_ImpressaoEtiquetasLogin::ContextoEstacao() {
    // dados builds the context from the login's datasets. The form adds what only it holds: the
    // device record, the scale file, the port as currently typed, and two confirmation objects
    // that are members of this form and so outlive the station.
    auto contexto = dados->contexto(module::NomeTerminal());
    contexto->parametroPeriferico = parametroPeriferico;
    contexto->arquivo_balanca = arquivo_balanca;
    contexto->portaImpressora = ComboBox1->currentText();
    contexto->donoConexoes = this;  // the scale connections live until the login closes
    contexto->confirmacaoUsuario = &confirmacaoUsuario_;
    contexto->liberacaoLote = &liberacaoLote_;
    return contexto;
}

void TF_ImpressaoEtiquetasLogin::MostraEstacao() {
    // The context is declared before the station, so it is destroyed after it; the station is
    // given only a raw pointer to it.
    const std::unique_ptr<station::StationContext> contexto = ContextoEstacao();
    // The station is this form's child while it runs, and freed before the login closes.
    const std::unique_ptr<station::TF_ImpressaoEtiquetas> estacao =
        std::make_unique<station::TF_ImpressaoEtiquetas>(this, contexto.get());
    // The location check runs after the station is built, and a failure closes the whole login as
    // Rejected instead of going back to it.
    if (!ValidaLocalProducao()) {
        done(Rejected);
        return;
    }
    estacao->ShowModal();
    // Closes Accepted once the station's modal run ends; the two unique_ptrs then free the station
    // and its context.
    done(Accepted);
}

void TF_ImpressaoEtiquetasLogin::B_CancelClick() {
    commitActiveControl();
    // Cancel stores nothing and closes the login as Rejected.
    done(Rejected);
}

// ---- routines ---------------------------------------------------------------------------------

bool TF_ImpressaoEtiquetasLogin::UsaProducaoPorLocal() {
    return consultas::UsaProducaoPorLocal(EmpresaLinha());
}

bool TF_ImpressaoEtiquetasLogin::BuscaLocalProducao() {
    // Both "no location" and a failed lookup reach here as nothing, so each sets -1 and returns
    // false.
    const std::optional<int> local = consultas::BuscaLocalProducao(EmpresaLinha(), module::UsuarioAtual());
    ID_Local_Producao = local.value_or(-1);
    return local.has_value();
}

bool TF_ImpressaoEtiquetasLogin::ValidaLocalProducao() {
    // Passes when production by location is off; otherwise the lookup also fills
    // ID_Local_Producao.
    if (!UsandoLocalProducao || BuscaLocalProducao())
        return true;
    seam::message(QStringLiteral("Erro"), consultas::MensagemSemLocalProducao(Edit1->text()),
                  seam::Icon::Error);
    return false;
}

bool TF_ImpressaoEtiquetasLogin::ValidaLinhaUsuario() {
    // An empty list means the user has no active line of this company whose process type is
    // allowed.
    if (!Q_Linha->isEmpty())
        return true;
    seam::message(QStringLiteral("Atenção"), QStringLiteral("O Usuário sem permissão para esta operação ! "),
                  seam::Icon::Warning);
    return false;
}

bool TF_ImpressaoEtiquetasLogin::ValidaOrdemProducaoAtiva() {
    // Reads the current row; B_OkClick runs ValidaLinhaUsuario first, so the list is not empty
    // here.
    const QVariant idLinha = Q_Linha->fieldByName(kIdLinha);
    if (consultas::ExisteOrdemProducaoAtiva(idLinha))
        return true;
    forms::MostraMensagemPadrao(
        consultas::MensagemSemOrdemAtiva(idLinha, Q_Linha->asString(QStringLiteral("DESCRICAO"))), 27, true);
    return false;
}

void TF_ImpressaoEtiquetasLogin::ConfiguraProcessosLinha() {
    // Reopens the processes through dados before refreshing the selector, unlike the scroll path,
    // where they are already open.
    dados->abreProcessos();
    MostraProcessosLinha();
}

void TF_ImpressaoEtiquetasLogin::MostraProcessosLinha() {
    const bool comEtapas = LinhaComEtapas();
    lblProcesso->setVisible(comEtapas);
    cmbProcessos->setVisible(comEtapas);
    if (comEtapas) {
        cmbProcessos->setModelColumn(qMax(0, Q_Processo->fieldIndex(QStringLiteral("DESCRICAO_PROCESSO"))));
        // Preselects the first process when there is one; on lines without steps the hidden
        // selector keeps its old index.
        cmbProcessos->setCurrentIndex(Q_Processo->isEmpty() ? -1 : 0);
    }
}

}  // namespace norix::login
