#pragma once

#include "StationContext.h"
#include "StationState.h"
#include "database/Query.h"

#include <QObject>
#include <QString>
#include <optional>

namespace norix::station {

// The employee flags of the change of lot.
struct FuncionarioTrocaLote {
    bool PERMITE_ALTERAR_LOTE_IMP_EQTA = false;  // may change the lot
    bool SOLICITA_SENHA_ALTERA_LOTE = false;     // confirms with a password first
};

// A production lot the operator typed in the change-of-lot dialog, found among the lots the
// session's user may use.
struct LoteInformado {
    qint64 id_parametro_lote = 0;
    QString numero_lote;
    QString descricao;
    int valida_qtde_peca = 0;
    int valida_peso = 0;
};

// The change of the production lot (Alt+F9), without widgets: who may change it, the lot typed in
// the dialog and its lookup, and the definitive change written to the order item. A user's rights
// are compared by name exactly (without case), never as a pattern; the lots are those of the
// line's company, the station's origin and operation.
class TrocaLote {
public:
    TrocaLote(StationContext& contexto, StationState& estado, QObject* dono = nullptr);

    static QString mensagemSemPermissao(const QString& usuario);
    static inline const QString mensagemLoteInvalido =
        QStringLiteral("Lote inválido ou não permitido para o usuário!");
    static inline const QString mensagemLoteNaoPermitido = QStringLiteral(
        "Lote inexistente ou não permitido para o usuário! Verifique se está cadastrado nos lotes de "
        "produção ou se o usuário possui permissão para o mesmo!");
    static inline const QString mensagemSemOrdem =
        QStringLiteral("O Lote não pode ser definitivo porque ainda não foi localizada a Ordem de Produção!");

    // The session user's employee record (`Q_Funcionario`); none without one.
    std::optional<FuncionarioTrocaLote> Funcionario();
    // Whether `usuario` (a user who confirmed with their password) may change the lot.
    static bool UsuarioPodeAlterarLote(const QString& usuario);
    // The lot of that number the session's user may use (an empty number is "0").
    std::optional<LoteInformado> ValidaLoteInformado(const QString& numero);
    // The statement of the lookup: number and description of the same lots.
    QString PesquisaLotes() const;
    // The check after the dialog: the lot is still one the session's user may use.
    static bool LotePermitido(qint64 idParametroLote);
    // The definitive change: the lot becomes the order item's (the order and the product's
    // sequential number); false, and nothing written, without an order located.
    bool AlteraDefinitivo(qint64 idParametroLote, const QVariant& sequencialProduto);

    db::Query* Q_Funcionario = nullptr;
    db::Query* Q_LoteInformado = nullptr;

private:
    StationContext& contexto_;
    StationState& estado_;
};

}  // namespace norix::station
