/*
 * Walks the pending boxes one at a time with message dialogs. A box with a single possible
 * decision is announced and that decision is applied; otherwise the operator picks among the
 * decision names. A database error ends the walk with an error message, and the labels sent before
 * it are still returned.
 */
#include "PendenciasEtiquetasTela.h"

#include "database/DatabaseError.h"
#include "seam/Seam.h"

namespace norix::labels {

QList<std::shared_ptr<EstadoTrabalho>> MostraPendenciasEtiquetas(db::Database& database,
                                                                 ExecutorEtiquetas& executor) {
    QList<std::shared_ptr<EstadoTrabalho>> enviadas;
    try {
        PendenciasEtiquetas pendencias(database, executor.ambiente().pastaDiario, executor.ambiente().diario);
        const QList<Pendencia> lista = pendencias.Levanta();
        for (const Pendencia& p : lista) {
            const QList<DecisaoPendencia> opcoes = PendenciasEtiquetas::Opcoes(p);
            const QString texto = PendenciasEtiquetas::Descricao(p);
            if (opcoes.size() == 1) {
                seam::message(kTituloPendencias, texto, seam::Icon::Warning);
                pendencias.Aplica(p, opcoes.first());
                continue;
            }
            QStringList nomes;
            for (const DecisaoPendencia d : opcoes)
                nomes << PendenciasEtiquetas::NomeDecisao(d);
            const int escolha = seam::pickOne(kTituloPendencias, texto, nomes, 0);
            // A cancelled or out-of-range pick leaves the box untouched.
            if (escolha < 0 || escolha >= opcoes.size())
                continue;  // undecided: asked again at the next start
            pendencias.Aplica(p, opcoes[escolha]);
            // Only Imprimir sends a reprint, and only after Aplica has recorded the decision; if
            // Aplica throws, nothing is sent for that box.
            if (opcoes[escolha] == DecisaoPendencia::Imprimir)
                enviadas.append(executor.EnviaReimpressao(p.entrada));
        }
    } catch (const db::DatabaseError& erro) {
        seam::message(kTituloPendencias,
                      QStringLiteral("Problemas ao verificar as caixas pendentes!\r") + erro.driverText(),
                      seam::Icon::Error);
    }
    return enviadas;
}

}  // namespace norix::labels
