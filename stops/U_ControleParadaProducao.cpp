/*
 * Builds and runs the full-screen modal stop screen. It has a left bar with Logoff and Voltar, the
 * stop's start and a running clock, a one-column category grid, a three-column motive grid, and a
 * footer with line, station and operator. The stop logic is delegated to controle_. mostraParada
 * fills the screen, starts the clock and blocks in ShowModal until the screen closes. Voltar
 * requires a category and a motive, records the motive and closes. Logoff leaves the stop open,
 * waits for any running label job through trabalho_, then ends the application. Esc, reject and
 * the window's close all go through Voltar until closing is allowed.
 */
#include "U_ControleParadaProducao.h"

#include "FloorLook.h"
#include "GradeBlocos.h"
#include "errors/UnexpectedErrors.h"
#include "seam/ProductionSeam.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace norix::stops {

namespace {

const QString kAtencao = QStringLiteral("Atenção");

db::Database& dataBase() {
    return db::aliases::get(db::kDataBase);
}

// A bold Verdana label in the given size and text colour. The footer captions pass an empty object
// name.
QLabel* rotulo(QWidget* parent, const QString& nome, const QString& texto, int pontos, const QColor& cor) {
    auto* label = new QLabel(texto, parent);
    label->setObjectName(nome);
    label->setFont(forms::look::verdana(pontos, true));
    QPalette cores = label->palette();
    cores.setColor(QPalette::WindowText, cor);
    label->setPalette(cores);
    return label;
}

QPushButton* botaoLateral(QWidget* parent, const QString& nome, const QString& texto, const QString& dica) {
    auto* botao = new QPushButton(texto, parent);
    botao->setObjectName(nome);
    botao->setToolTip(dica);
    // Large enough for a touch screen. Auto-default is off, so Enter does not press a side button.
    botao->setAutoDefault(false);
    botao->setFont(forms::look::verdana(14, true));
    botao->setMinimumSize(140, 80);
    return botao;
}

// Hours keep counting past a day: a long stop must not read as a short one.
QString duracao(qint64 segundos) {
    // A negative count shows as 00:00:00. For example, 90061 s gives "25:01:01".
    segundos = std::max<qint64>(0, segundos);
    return QStringLiteral("%1:%2:%3")
        .arg(segundos / 3600, 2, 10, QLatin1Char('0'))
        .arg(segundos / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(segundos % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

TF_ControleParadaProducao::TF_ControleParadaProducao(QWidget* parent)
    : forms::TF_Single_Form5(parent), controle_(std::make_unique<ControleParada>(*this)) {
    setObjectName(QStringLiteral("F_ControleParadaProducao"));
    setWindowTitle(QStringLiteral("Controle Parada Produção"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setSizeGripEnabled(false);
    CriaControles();
    // Ticks once a second while the screen is shown; the handler runs through errors::guard.
    cronoTimer.setInterval(1000);
    connect(&cronoTimer, &seam::Timer::timeout, this,
            errors::guard(this, &TF_ControleParadaProducao::cronoTimerTimer));
}

TF_ControleParadaProducao::~TF_ControleParadaProducao() = default;

void TF_ControleParadaProducao::CriaControles() {
    // The screen's own tool bar is on the left; the base's top bar only keeps Esc working.
    Panel_ToolBar->hide();
    QPalette fundo = palette();
    fundo.setColor(QPalette::Window, forms::look::red);
    setPalette(fundo);
    setAutoFillBackground(true);

    auto* corpo = new QHBoxLayout;
    // Stretch 1 lets the body take all the height the base form's top leaves.
    clientLayout()->addLayout(corpo, 1);

    auto* barra = new QFrame(this);
    barra->setObjectName(QStringLiteral("ToolBarLateral"));
    forms::look::paintWhite(barra);
    auto* botoes = new QVBoxLayout(barra);
    btnLogoff = botaoLateral(barra, QStringLiteral("btnLogoff"), QStringLiteral("&Logoff"),
                             QStringLiteral("Logoff na aplicação"));
    btnVoltar = botaoLateral(barra, QStringLiteral("btnVoltar"), QStringLiteral("&Voltar"),
                             QStringLiteral("Fechar a tela"));
    botoes->addWidget(btnLogoff);
    botoes->addWidget(btnVoltar);
    botoes->addStretch();
    corpo->addWidget(barra);
    connect(btnLogoff, &QPushButton::clicked, this,
            errors::guard(this, &TF_ControleParadaProducao::btnLogoffClick));
    connect(btnVoltar, &QPushButton::clicked, this,
            errors::guard(this, &TF_ControleParadaProducao::btnVoltarClick));

    auto* tela = new QVBoxLayout;
    corpo->addLayout(tela, 1);
    lblTitulo = rotulo(this, QStringLiteral("lblTitulo"), QStringLiteral("Estação de Trabalho Parada"), 28,
                       Qt::white);
    lblTitulo->setAlignment(Qt::AlignCenter);
    tela->addWidget(lblTitulo);

    auto* tempo = new QHBoxLayout;
    lblParadoDesde =
        rotulo(this, QStringLiteral("lblParadoDesde"), QStringLiteral("Parado desde"), 18, Qt::white);
    lblDataHoraInicio = rotulo(this, QStringLiteral("lblDataHoraInicio"), QString(), 18, Qt::white);
    lblCronometro = rotulo(this, QStringLiteral("lblCronometro"), QStringLiteral("00:00:00"), 36, Qt::yellow);
    tempo->addWidget(lblParadoDesde);
    tempo->addWidget(lblDataHoraInicio);
    tempo->addStretch();
    tempo->addWidget(lblCronometro);
    tela->addLayout(tempo);

    lblAguardando =
        rotulo(this, QStringLiteral("lblAguardando"),
               QStringLiteral("Aguardando o término da etiqueta em andamento..."), 16, Qt::yellow);
    lblAguardando->hide();
    tela->addWidget(lblAguardando);

    auto* blocos = new QHBoxLayout;
    // Categories take one column and motives three, each showing five rows before it scrolls, side
    // by side in a 1:3 width ratio.
    DBCtrlGrid1 = new GradeBlocos(1, 5, this);
    DBCtrlGrid1->setObjectName(QStringLiteral("DBCtrlGrid1"));
    DBCtrlGrid2 = new GradeBlocos(3, 5, this);
    DBCtrlGrid2->setObjectName(QStringLiteral("DBCtrlGrid2"));
    blocos->addWidget(DBCtrlGrid1, 1);
    blocos->addWidget(DBCtrlGrid2, 3);
    tela->addLayout(blocos, 1);
    connect(DBCtrlGrid1, &GradeBlocos::clicado, this,
            errors::guard(this, &TF_ControleParadaProducao::DBCtrlGrid1Click));
    connect(DBCtrlGrid2, &GradeBlocos::clicado, this,
            errors::guard(this, &TF_ControleParadaProducao::DBCtrlGrid2Click));

    auto* rodape = new QGridLayout;
    const QString titulos[] = {QStringLiteral("Linha de Produção"), QStringLiteral("Estação de Trabalho"),
                               QStringLiteral("Operador")};
    // Pointers to the member labels let the loop create each value label and store it. Index i
    // picks column i's caption, member and name.
    QLabel** valores[] = {&lblLinhaProducao, &lblEstacaoTrabalho, &lblOperador};
    const QString nomes[] = {QStringLiteral("lblLinhaProducao"), QStringLiteral("lblEstacaoTrabalho"),
                             QStringLiteral("lblOperador")};
    for (int i = 0; i < 3; ++i) {
        rodape->addWidget(rotulo(this, QString(), titulos[i], 12, Qt::white), 0, i);
        *valores[i] = rotulo(this, nomes[i], QString(), 16, Qt::white);
        rodape->addWidget(*valores[i], 1, i);
    }
    tela->addLayout(rodape);
}

void TF_ControleParadaProducao::gerenciarParada(TPrograma programa, qint64 linhaProducaoDefault) {
    // This and the next three methods only forward to controle_.
    controle_->gerenciarParada(programa, linhaProducaoDefault);
}

void TF_ControleParadaProducao::setIdTabelaPCP(qint64 idTabelaPCP) {
    controle_->setIdTabelaPCP(idTabelaPCP);
}

void TF_ControleParadaProducao::atualizaLinhaProducao(qint64 novaLinha) {
    controle_->atualizaLinhaProducao(novaLinha);
}

void TF_ControleParadaProducao::ativaParadaProducao() {
    controle_->ativaParadaProducao();
}

void TF_ControleParadaProducao::mostraParada(const Parada& parada, const QDateTime& inicio,
                                             const QDateTime& agoraServidor) {
    lblDataHoraInicio->setText(parada.dataHoraInicio.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    lblLinhaProducao->setText(parada.descricaoLinhaProducao);
    // Falls back to the station's code when the station has no description.
    lblEstacaoTrabalho->setText(parada.descricaoEstacaoTrabalho.isEmpty() ? parada.estacaoTrabalho
                                                                          : parada.descricaoEstacaoTrabalho);
    lblOperador->setText(parada.operador);

    // Both choices are cleared on each showing, so FinalizaParada refuses to close until the
    // operator picks again. The first category's motives are listed, but no tile is chosen.
    vUltimaCategoriaParadaSelecionada = 0;
    vUltimoMotivoParadaSelecioado = 0;
    DBCtrlGrid1->setItens(categorias(dataBase()));
    // Without categories the id is 0, so the motive grid is emptied without a query.
    mostraCategoria(DBCtrlGrid1->itens().isEmpty() ? 0 : DBCtrlGrid1->itens().first().id);

    // Resets the closing and logoff state, because the same form may be shown again after an
    // earlier stop.
    fechamentoLiberado_ = false;
    aguardandoLogoff_ = false;
    lblAguardando->hide();
    for (QWidget* w : {static_cast<QWidget*>(btnLogoff), static_cast<QWidget*>(btnVoltar),
                       static_cast<QWidget*>(DBCtrlGrid1), static_cast<QWidget*>(DBCtrlGrid2)})
        w->setEnabled(true);

    // The server is asked once; the clock then counts on its own.
    inicio_ = inicio;
    servidorNaAbertura_ = agoraServidor;
    // A monotonic count, so changing the machine's clock does not move the timer.
    relogioNaAbertura_ = seam::monotonicMilliseconds();
    // Run once at once, so the label shows the real time before the first tick.
    cronoTimerTimer();
    cronoTimer.start();
    // The whole screen, also where no window manager maximizes windows (a terminal's bare X).
    QScreen* tela = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    // Without a screen the geometry is left alone; the window is still asked to maximize.
    if (tela)
        setGeometry(tela->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);
    // Blocks until the dialog ends; the clock is stopped once it returns.
    ShowModal();
    cronoTimer.stop();
}

void TF_ControleParadaProducao::cronoTimerTimer() {
    // Elapsed time is server time at opening minus the stop's start, plus local seconds since
    // then. For example, a start at 10:00:00, the server at 10:05:00 and 30 s later gives 300+30 =
    // 330, shown as "00:05:30".
    const qint64 decorrido = (seam::monotonicMilliseconds() - relogioNaAbertura_) / 1000;
    lblCronometro->setText(duracao(inicio_.secsTo(servidorNaAbertura_) + decorrido));
}

void TF_ControleParadaProducao::mostraCategoria(qint64 idCategoria) {
    // Category 0 gives an empty motive list without a query. Any reload clears the chosen motive.
    DBCtrlGrid2->setItens(idCategoria ? motivos(dataBase(), idCategoria) : QList<ItemParada>());
    vUltimoMotivoParadaSelecioado = 0;
}

void TF_ControleParadaProducao::DBCtrlGrid1Click(qint64 idCategoria) {
    // Clicking the already chosen category keeps its motive choice; another category reloads the
    // motives.
    if (idCategoria != vUltimaCategoriaParadaSelecionada)
        mostraCategoria(idCategoria);
    vUltimaCategoriaParadaSelecionada = idCategoria;
    DBCtrlGrid1->setEscolhido(idCategoria);
}

void TF_ControleParadaProducao::DBCtrlGrid2Click(qint64 idMotivo) {
    vUltimoMotivoParadaSelecioado = idMotivo;
    DBCtrlGrid2->setEscolhido(idMotivo);
}

bool TF_ControleParadaProducao::FinalizaParada() {
    // Both must be chosen; otherwise the warning shows and the screen stays open.
    if (vUltimaCategoriaParadaSelecionada == 0 || vUltimoMotivoParadaSelecioado == 0) {
        seam::message(kAtencao, QStringLiteral("ATENÇÃO! É obrigatório informar o motivo da parada!"),
                      seam::Icon::Warning);
        return false;
    }
    try {
        // A failed write shows an error but still returns true, so the screen closes.
        controle_->encerraParadaAtual(vUltimoMotivoParadaSelecioado);
    } catch (const std::exception&) {
        // The stop stays open and is taken up at the next start.
        seam::message(QStringLiteral("Erro"), QStringLiteral("Erro ao gravar o motivo da parada!"),
                      seam::Icon::Error);
    }
    cronoTimer.stop();
    return true;
}

void TF_ControleParadaProducao::btnVoltarClick() {
    // Ignored while a logoff is waiting. A false result from FinalizaParada keeps the screen open.
    if (aguardandoLogoff_ || !FinalizaParada())
        return;
    // Set before accept, so the reject and closeEvent overrides let the close through.
    fechamentoLiberado_ = true;
    accept();
}

void TF_ControleParadaProducao::btnLogoffClick() {
    if (aguardandoLogoff_)
        return;
    const seam::Message pergunta{kAtencao,
                                 QStringLiteral("Confirma o Logoff da Aplicação?"),
                                 seam::Icon::Warning,
                                 {seam::Yes, seam::No},
                                 seam::No};
    // No is the default answer; anything but Yes cancels the logoff.
    if (seam::message(pergunta) != seam::Yes)
        return;
    // The stop stays open. A label job that is registering or printing finishes first, so that
    // no box is left registered without its label.
    aguardandoLogoff_ = true;
    // Every input is disabled, so nothing else can start while the logoff waits.
    for (QWidget* w : {static_cast<QWidget*>(btnLogoff), static_cast<QWidget*>(btnVoltar),
                       static_cast<QWidget*>(DBCtrlGrid1), static_cast<QWidget*>(DBCtrlGrid2)})
        w->setEnabled(false);
    // With no tracker, or no job running, the application ends now. Otherwise the waiting text
    // shows and the end is queued.
    if (!trabalho_ || !trabalho_->emAndamento()) {
        encerraAplicacao();
        return;
    }
    lblAguardando->show();
    // The call keeps this pointer and runs when the tracker reports that no job remains.
    trabalho_->aoTerminar([this] { encerraAplicacao(); });
}

void TF_ControleParadaProducao::encerraAplicacao() {
    cronoTimer.stop();
    fechamentoLiberado_ = true;
    (encerramento_ ? encerramento_ : &encerramentoPadrao_)->encerraAplicacao();
    // Ends ShowModal with Rejected; fechamentoLiberado_ was set above, so the reject override
    // passes.
    done(QDialog::Rejected);
}

void TF_ControleParadaProducao::reject() {
    // Esc and the base form's exit close only as "&Voltar" does.
    if (fechamentoLiberado_) {
        forms::TF_Single_Form5::reject();
        return;
    }
    // Until closing is allowed, Esc acts as Voltar, which closes only after a motive is recorded.
    btnVoltarClick();
}

void TF_ControleParadaProducao::closeEvent(QCloseEvent* event) {
    // A hidden window closes normally; only a visible screen is held back.
    if (fechamentoLiberado_ || !isVisible()) {
        forms::TF_Single_Form5::closeEvent(event);
        return;
    }
    // The close is refused here, and Voltar decides whether the screen actually closes.
    event->ignore();
    btnVoltarClick();
}

}  // namespace norix::stops
