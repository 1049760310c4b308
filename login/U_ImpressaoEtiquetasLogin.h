#pragma once

#include "C_Login.h"
#include "DadosLogin.h"
#include "Rotinas.h"
#include "StationContext.h"
#include "U_LoginLiberacaoPesagemDessosa.h"
#include "U_VerificaSenha.h"
#include "database/Query.h"
#include "database/QueryModel.h"

#include <memory>

class QAction;
class QComboBox;
class QGroupBox;
class QMenu;

namespace norix::login {

// The station login, the first screen of the station. The session's user types the password
// again and chooses the production line (and, on lines with process steps, the process) and the
// terminal's printer port. It loads, for the whole run, the line list, the reversal rights and the
// terminal's device record, and opens the station. It stays alive behind the station, which reads
// its current line (`Q_Linha`), processes, rights and fields throughout.
class TF_ImpressaoEtiquetasLogin : public forms::TCF_Login {
    Q_OBJECT
public:
    explicit TF_ImpressaoEtiquetasLogin(QWidget* parent = nullptr);
    ~TF_ImpressaoEtiquetasLogin() override;

    // The printer ports offered (any other text is accepted as well).
    static const QStringList portasImpressora;

    // Events
    void FormShow();
    void FormActivate();
    void B_OkClick() override;
    void B_CancelClick() override;
    void DBLookupComboBox2CloseUp();
    void DBLookupComboBox2Exit();
    void Q_LinhaAfterScroll();

    // Routines
    bool BuscaLocalProducao();
    bool UsaProducaoPorLocal();
    bool ValidaLocalProducao();
    bool ValidaLinhaUsuario();
    bool ValidaOrdemProducaoAtiva();
    void ConfiguraProcessosLinha();

    // Controls (Label1, Edit1, Edit2 come with the base)
    QLabel* Label4 = nullptr;
    QComboBox* DBLookupComboBox2 = nullptr;
    QLabel* lblProcesso = nullptr;
    QComboBox* cmbProcessos = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Ok1 = nullptr;
    QAction* Cancel1 = nullptr;

    // Datasets: the login's own (`dados`, shared with every program that opens a station) and the
    // default line
    std::unique_ptr<DadosLogin> dados;
    db::Query* Q_Direitos = nullptr;
    db::Query* Q_Linha = nullptr;
    db::QueryModel* DS_Linha = nullptr;
    db::Query* Q_LinhaPadrao = nullptr;
    db::Query* Q_Processo = nullptr;
    db::QueryModel* dsProcesso = nullptr;
    db::Query* Q_DireitosUsuarioEstorno = nullptr;

    // Read by the station
    TParametrizacaoPeriferico parametroPeriferico;
    bool UsandoLocalProducao = false;
    int ID_Local_Producao = -1;
    int conectou = 0;
    QString current_user;
    QString arquivo_balanca;
    qint64 codigo_user = 0;
    QString v_origem;

protected:
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CriaControles();
    void CriaConsultas();
    // The line selector shows the current row of `Q_Linha`, or nothing.
    void MostraLinhaAtual();
    void SelecionaLinha(const QVariant& idLinha);
    QVariant EmpresaLinha() const;
    QString TipoProcessoLinha() const;
    bool LinhaComEtapas() const;
    // Shows the process selector on a line with process steps (its processes are open).
    void MostraProcessosLinha();
    void AtualizaOrigemELocal();
    // The station, while it runs (owned by this form), and what it is handed.
    void MostraEstacao();
    std::unique_ptr<station::StationContext> ContextoEstacao();
    // How the station confirms a supervisor: the password dialog over this form.
    ConfirmacaoVerificaSenha confirmacaoUsuario_{this};
    ConfirmacaoLiberacao liberacaoLote_{this};
};

}  // namespace norix::login
