/*
 * Runs stop control for one terminal. The idle detector's timeout (TimerOciosoTimer) and the
 * operator's manual stop (ativaParadaProducao) both go through RegistraParada, which finds the
 * active order, inserts the stop, reads it back and hands it to mostraTela. mostraTela blocks in
 * the screen's modal mostraParada while the detector is stopped and telaVisivel_ is set, so no
 * second stop can be recorded meanwhile. encerraParadaAtual works only during that call, because
 * paradaAtual_ is cleared when it returns. gerenciarParada sets the terminal name, program, line
 * and idle interval that the other routines read.
 */
#include "ControleParada.h"

#include "U_RotinasBanco.h"
#include "database/Query.h"
#include "errors/UnexpectedErrors.h"

namespace norix::stops {

namespace {

db::Database& dataBase() {
    return db::aliases::get(db::kDataBase);
}

const QString kAtencao = QStringLiteral("Atenção");

}  // namespace

ControleParada::ControleParada(TelaParada& tela, QObject* parent) : QObject(parent), tela_(tela) {
    // A database error of the idle timer is reported (the error dialog), never left to unwind
    // through the event loop.
    connect(&detector_, &DetectorOcioso::ocioso, this,
            errors::guard(this, &ControleParada::TimerOciosoTimer));
}

void ControleParada::gerenciarParada(TPrograma programa, qint64 linhaProducaoDefault) {
    nomeTerminal = module::NomeTerminal().trimmed();
    programaAtivo = programa;
    vIdLinhaProducaoAtiva = linhaProducaoDefault;
    detector_.setIntervalo(leIntervaloOcioso(dataBase(), module::EmpresaAtual()));
    detector_.inicia();

    auto aberta = paradaAberta(dataBase(), nomeTerminal);
    if (!aberta)
        return;
    // The stop left open at the last exit goes on, now in the name of whoever is at the terminal.
    aberta->operador = module::UsuarioAtual();
    atualizaOperador(dataBase(), aberta->id, aberta->operador);
    dataInicial = aberta->dataHoraInicio;
    mostraTela(*aberta, module::DataHoraServidor());
}

void ControleParada::atualizaLinhaProducao(qint64 novaLinha) {
    vIdLinhaProducaoAtiva = novaLinha;
    if (detector_.ativo())
        detector_.inicia();
}

void ControleParada::ativaParadaProducao() {
    const QDateTime agora = module::DataHoraServidor();
    dataInicial = agora;
    RegistraParada(true, agora);
}

void ControleParada::TimerOciosoTimer() {
    if (telaVisivel_)
        return;
    // The stop began when the idleness did.
    const QDateTime agora = module::DataHoraServidor();
    // With an interval of 1 800 000 ms and a timeout at 10:30:00, the stop starts at 10:00:00, the
    // last moment of activity.
    dataInicial = agora.addMSecs(-qint64(detector_.intervalo()));
    RegistraParada(false, agora);
    // The timeout cleared the detector's watching. Starting it here also covers a stop refused for
    // lack of an active order, so further idleness is caught again.
    detector_.inicia();
}

void ControleParada::RegistraParada(bool comMensagens, const QDateTime& agora) {
    if (telaVisivel_)
        return;
    std::optional<Parada> parada;
    // A failure while finding the order, inserting the stop or reading it back becomes a warning,
    // and no screen opens; only std::exception and its subclasses are caught.
    try {
        const auto ordem =
            buscaOrdemAtiva(dataBase(), nomeTerminal, vIdLinhaProducaoAtiva, vIdTabelaPCP, agora.date());
        if (!ordem) {
            if (comMensagens)
                seam::message(kAtencao, QStringLiteral("ATENÇÃO! Não existe Ordem de Produção Ativa."),
                              seam::Icon::Warning);
            return;
        }
        const QString operador = module::UsuarioAtual();
        const qint64 id =
            insereParada(dataBase(), *ordem, nomeTerminal, dataInicial, operador, programaAtivo);
        parada = leParada(dataBase(), id);
    } catch (const std::exception&) {
        seam::message(kAtencao, QStringLiteral("Erro na inserção da Parada!"), seam::Icon::Warning);
        return;
    }
    // leParada may find no row; then no screen is shown.
    if (parada)
        mostraTela(*parada, agora);
}

void ControleParada::mostraTela(const Parada& parada, const QDateTime& agoraServidor) {
    // paradaAtual_ is set only for the length of the modal call, so encerraParadaAtual from the
    // screen's handlers finds it, and any later call raises UserError.
    paradaAtual_ = parada;
    telaVisivel_ = true;
    // Stopped so that no idle timeout fires while a stop is already on screen.
    detector_.para();
    tela_.mostraParada(parada, dataInicial, agoraServidor);
    telaVisivel_ = false;
    paradaAtual_.reset();
    detector_.inicia();
}

void ControleParada::encerraParadaAtual(qint64 idMotivo) {
    if (!paradaAtual_)
        throw db::UserError(QStringLiteral("Nenhuma parada em andamento."));
    // The operator kept in the stop (the one who recorded it, or the one it was taken up for) is
    // written again together with the end time.
    encerraParada(dataBase(), paradaAtual_->id, paradaAtual_->operador, module::DataHoraServidor(), idMotivo);
}

}  // namespace norix::stops
