#include "Library.h"

#include "C_PesquisaGlobal.h"
#include "C_PesquisaGlobal2.h"
#include "C_PesquisaGlobal5.h"
#include "C_PesquisaGlobal5Report.h"
#include "U_Datamodule_Library.h"
#include "U_Erro.h"
#include "U_ImpressaoEtiquetasLogin.h"
#include "U_RotinasBanco.h"
#include "U_Sessao.h"
#include "errors/UnexpectedErrors.h"
#include "seam/ProductionSeam.h"

#include <QApplication>
#include <QLocale>
#include <QPointer>
#include <memory>
#include <stdexcept>
#include <vector>

namespace norix::plugin {

forms::TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;
forms::TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;
forms::TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;
forms::TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;
module::TF_Erro* F_Erro = nullptr;
module::TDataModule_Library* DataModule_Library = nullptr;
login::TF_ImpressaoEtiquetasLogin* F_ImpressaoEtiquetasLogin = nullptr;

namespace {

// The logins opened non-modally, newest last.
std::vector<std::unique_ptr<login::TF_ImpressaoEtiquetasLogin>> LoginsNaoModais;

// Frees an object after clearing its global, so nothing reaches a half-destroyed object.
template <typename T>
void libera(T*& global) {
    T* objeto = global;
    global = nullptr;
    delete objeto;
}

}  // namespace

void CarregaModulo() {
    if (DataModule_Library || !QApplication::instance())
        return;
    seam::ProductionSeam::useAsDefault();
    seam::pinLocalTimeZone();
    F_PesquisaGlobal = new forms::TF_PesquisaGlobal;
    F_PesquisaGlobal2 = new forms::TF_PesquisaGlobal2;
    F_PesquisaGlobal5 = new forms::TF_PesquisaGlobal5;
    F_PesquisaGlobal5Report = new forms::TF_PesquisaGlobal5Report;
    F_Erro = new module::TF_Erro;
    DataModule_Library = new module::TDataModule_Library;
    // Dates are shown day first everywhere in the station.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

void DBSync(db::Database* sessao) {
    if (!QApplication::instance())
        throw std::runtime_error("no application object: the host must create it before DBSync");
    if (!sessao)
        throw std::runtime_error("no session handle");
    CarregaModulo();
    errors::setHandler([](const QString& mensagem) {
        if (F_Erro)
            F_Erro->Translate(mensagem);
    });
    DataModule_Library->DesanexaSessao();
    DataModule_Library->AnexaSessao(sessao);
    const QStringList parametros = module::LeParametrosSessao(*sessao);
    DataModule_Library->Params = parametros;
    DataModule_Library->siLangDispatcher_Main = module::IdiomaDosParametros(parametros);
}

void Ex_F_ImpressaoEtiquetasLogin(bool modal) {
    CarregaModulo();
    // Each call opens a login of its own. A non-modal one stays until the module goes (the station
    // reads the newest through the global); a modal one lives for this call only, and the login a
    // non-modal call left on screen is untouched by it.
    auto* login = new login::TF_ImpressaoEtiquetasLogin;
    if (!modal) {
        LoginsNaoModais.emplace_back(login);
        F_ImpressaoEtiquetasLogin = login;
        login->show();
        return;
    }
    const QPointer<login::TF_ImpressaoEtiquetasLogin> anterior = F_ImpressaoEtiquetasLogin;
    const std::unique_ptr<login::TF_ImpressaoEtiquetasLogin> modalLogin(login);
    F_ImpressaoEtiquetasLogin = login;
    if (!module::RelogiosConferem(module::DataHoraServidor(), seam::now()))
        seam::message(QStringLiteral("Atenção"), module::kAvisoRelogio, seam::Icon::Warning);
    else
        seam::exec(*login);
    F_ImpressaoEtiquetasLogin = anterior;
}

void LibExit() {
    errors::setHandler({});
    libera(F_PesquisaGlobal);
    libera(F_PesquisaGlobal2);
    libera(F_PesquisaGlobal5);
    libera(F_PesquisaGlobal5Report);
    libera(F_Erro);
    libera(DataModule_Library);
    F_ImpressaoEtiquetasLogin = nullptr;
    // The library's windows cannot outlive its code.
    LoginsNaoModais.clear();
}

}  // namespace norix::plugin
