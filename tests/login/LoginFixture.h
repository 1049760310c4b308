#pragma once

#include "TestDatabase.h"
#include "TestSupport.h"

#include <QString>
#include <QVariant>
#include <memory>

namespace norix::test {

// A plant with one company and an operator of its own: the operator's session is the module's
// "Data_Base" (as the host hands it over), the fixture's own connection seeds the data. User
// names are unique (PostgreSQL roles belong to the whole server).
class LoginFixture : public DatabaseTest {
protected:
    static constexpr int kEmpresa = 1;
    static constexpr int kParametroBalanca = 7;
    static inline const QString kSenha = QStringLiteral("senha certa");

    void SetUp() override;
    void TearDown() override;

    db::Database& sessao() { return *sessao_; }
    QString operador() const { return operador_; }  // upper case, as the suite writes it

    // Seeding
    void direitos(int desossa, int miudos, int tendal, int embutidos, int industrializado);
    // A line of the company assigned to the operator (`atribuida`), with a running order when
    // `ordemAtiva`.
    void linha(int id, const QString& descricao, const QString& tipo, bool ativa = true,
               bool ordemAtiva = true, int etapas = 0, int localizaPorEtiqueta = 0, bool atribuida = true);
    void processo(int idLinha, int idProcesso, const QString& descricao, int sequencia, const QString& saida);
    void producaoPorLocal(bool ligada);
    void localProducao(int id, const QString& descricao);
    void portaImpressora(const QVariant& porta);
    QVariant portaImpressoraGravada();
    void execute(const QString& sql, const QVariantMap& params = {});

private:
    QString operador_;
    std::unique_ptr<db::Database> sessao_;
};

}  // namespace norix::test
