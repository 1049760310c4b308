#pragma once

#include "database/Database.h"

namespace norix::login {
class TF_ImpressaoEtiquetasLogin;
}

namespace norix::forms {
class TF_PesquisaGlobal;
class TF_PesquisaGlobal2;
class TF_PesquisaGlobal5;
class TF_PesquisaGlobal5Report;
}  // namespace norix::forms

namespace norix::module {
class TF_Erro;
class TDataModule_Library;
}  // namespace norix::module

// The library's top floor: what its three exports do. It composes the module's objects, the lookup
// dialogs and the login, which opens the station; nothing below includes this.
namespace norix::plugin {

// The objects that live while the module is loaded, in their order of creation.
extern forms::TF_PesquisaGlobal* F_PesquisaGlobal;
extern forms::TF_PesquisaGlobal2* F_PesquisaGlobal2;
extern forms::TF_PesquisaGlobal5* F_PesquisaGlobal5;
extern forms::TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;
extern module::TF_Erro* F_Erro;
extern module::TDataModule_Library* DataModule_Library;
// The station login opened last; it hands the station its context and outlives it.
extern login::TF_ImpressaoEtiquetasLogin* F_ImpressaoEtiquetasLogin;

// The load step: creates the module-lifetime objects (once; needs the host's QApplication).
void CarregaModulo();
// The three entry points, as C++ (the C exports wrap them and stop every exception).
void DBSync(db::Database* sessao);
void Ex_F_ImpressaoEtiquetasLogin(bool modal);
void LibExit();

}  // namespace norix::plugin
