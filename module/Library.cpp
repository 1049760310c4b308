/*
 * Holds the module's shared search forms, error dialog, data module and label login as globals.
 * CarregaModulo creates them together, and LibExit frees them. DBSync must run with the host's
 * session before any database work: it creates the module if needed, sends unexpected errors to
 * F_Erro, reattaches the data module to the session and loads its parameters and language.
 * Ex_F_ImpressaoEtiquetasLogin shows the label login as a reused non-modal window, or as a fresh
 * modal one that is freed afterwards.
 */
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
#include "seam/Seam.h"

#include <QApplication>
#include <QLocale>

namespace norix::module {

forms::TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;
forms::TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;
forms::TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;
forms::TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;
TF_Erro* F_Erro = nullptr;
TDataModule_Library* DataModule_Library = nullptr;
login::TF_ImpressaoEtiquetasLogin* F_ImpressaoEtiquetasLogin = nullptr;

namespace {

// Frees an object after clearing its global, so nothing reaches a half-destroyed object.
template <typename T>
void libera(T*& global) {
    // The global is cleared before the delete, so code reached from the destructor that reads the
    // global sees null.
    T* objeto = global;
    global = nullptr;
    delete objeto;
}

}  // namespace

void CarregaModulo() {
    // DataModule_Library is created last, so a non-null value means the whole set exists and a
    // second call does nothing; without a QApplication no widget can be made.
    if (DataModule_Library || !QApplication::instance())
        return;
    seam::installProductionSeam();
    F_PesquisaGlobal = new forms::TF_PesquisaGlobal;
    F_PesquisaGlobal2 = new forms::TF_PesquisaGlobal2;
    F_PesquisaGlobal5 = new forms::TF_PesquisaGlobal5;
    F_PesquisaGlobal5Report = new forms::TF_PesquisaGlobal5Report;
    F_Erro = new TF_Erro;
    DataModule_Library = new TDataModule_Library;
    // Dates are shown day first everywhere in the station.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

void DBSync(db::Database* sessao) {
    CarregaModulo();
    // The handler checks F_Erro at each call, so a message that arrives while no dialog exists is
    // dropped.
    errors::setHandler([](const QString& mensagem) {
        if (F_Erro)
            F_Erro->Translate(mensagem);
    });
    // Detaching first releases the alias from any earlier session before the new one is attached.
    DataModule_Library->DesanexaSessao();
    DataModule_Library->AnexaSessao(sessao);
    const QStringList parametros = LeParametrosSessao(*sessao);
    DataModule_Library->Params = parametros;
    DataModule_Library->siLangDispatcher_Main = IdiomaDosParametros(parametros);
}

void Ex_F_ImpressaoEtiquetasLogin(bool modal) {
    CarregaModulo();
    if (!modal) {
        if (!F_ImpressaoEtiquetasLogin)
            F_ImpressaoEtiquetasLogin = new login::TF_ImpressaoEtiquetasLogin;
        F_ImpressaoEtiquetasLogin->show();
        return;
    }
    // Only the modal path compares the server clock with the local one; on a mismatch it warns and
    // opens no window.
    if (!RelogiosConferem(DataHoraServidor(), QDateTime::currentDateTime())) {
        seam::message(QStringLiteral("Atenção"), kAvisoRelogio, seam::Icon::Warning);
        return;
    }
    // Any non-modal instance is freed so the modal run starts fresh; it is freed again after exec,
    // so the next non-modal call builds a new one.
    libera(F_ImpressaoEtiquetasLogin);
    F_ImpressaoEtiquetasLogin = new login::TF_ImpressaoEtiquetasLogin;
    seam::exec(*F_ImpressaoEtiquetasLogin);
    libera(F_ImpressaoEtiquetasLogin);
}

void LibExit() {
    // The handler is cleared before the dialogs are freed, so an error raised during teardown does
    // not reach a freed F_Erro.
    errors::setHandler({});
    libera(F_PesquisaGlobal);
    libera(F_PesquisaGlobal2);
    libera(F_PesquisaGlobal5);
    libera(F_PesquisaGlobal5Report);
    libera(F_Erro);
    libera(DataModule_Library);
    libera(F_ImpressaoEtiquetasLogin);
}

}  // namespace norix::module
