/*
 * Builds the login's four queries on "Data_Base", all owned by `dono`, and wires them: scrolling
 * the lines reopens the processes, and opening the reversal rights takes the current line's
 * company and the stored user. `abre` runs `abreLinhas` and then `naLinha` on the row the lines
 * stand on. `abreLinhas` stores the user and company, so it must run before `naLinha` or
 * `contexto`, which read them.
 */
#include "DadosLogin.h"

#include "LoginConsultas.h"

namespace norix::login {

namespace {
const QString kIdLinha = QStringLiteral("ID_LINHA_PRODUCAO");

// The query's parent is `dono`, which frees it; this class never deletes its queries.
db::Query* consulta(QObject* dono, const QStringList& sql) {
    auto* q = new db::Query(db::kDataBase, dono);
    q->setSql(sql);
    return q;
}
}  // namespace

DadosLogin::DadosLogin(QObject* dono)
    : Q_Direitos(consulta(dono, consultas::sqlDireitos())),
      Q_Linha(consulta(dono, consultas::sqlLinha())),
      Q_Processo(consulta(dono, consultas::sqlProcesso())),
      Q_DireitosUsuarioEstorno(consulta(dono, consultas::sqlDireitosUsuarioEstorno())) {
    // As the login's: a line chosen (here or in the station) brings its processes, and the
    // reversal rights are those of the current line's company.
    QObject::connect(Q_Linha, &db::Query::afterScroll, dono, [this] { abreProcessos(); });
    // Parameters are set on every open, not only in `abreDireitosEstorno`, so any open uses the
    // line current at that moment; with no line listed the company is Null.
    QObject::connect(Q_DireitosUsuarioEstorno, &db::Query::beforeOpen, dono, [this] {
        Q_DireitosUsuarioEstorno->setParam(
            QStringLiteral("codigo_empresa"),
            Q_Linha->isEmpty() ? QVariant() : Q_Linha->fieldByName(QStringLiteral("CODIGO_EMPRESA")));
        Q_DireitosUsuarioEstorno->setParam(QStringLiteral("usuario"), usuario_);
    });
}

bool DadosLogin::abre(const QVariant& codigoEmpresa, const QString& usuario) {
    // The id read is that of the row current right after the lines open.
    return abreLinhas(codigoEmpresa, usuario) && naLinha(Q_Linha->fieldByName(kIdLinha));
}

bool DadosLogin::abreLinhas(const QVariant& codigoEmpresa, const QString& usuario) {
    usuario_ = usuario;
    empresa_ = codigoEmpresa;
    Q_Direitos->close();
    Q_Direitos->setParam(QStringLiteral("usuario"), usuario);
    Q_Direitos->open();
    consultas::GravaDireitosClausulaIn(consultas::LetrasDireitos(*Q_Direitos));
    Q_Linha->close();
    Q_Linha->setParam(QStringLiteral("codigo_empresa"), codigoEmpresa);
    Q_Linha->setParam(QStringLiteral("usuario"), usuario);
    Q_Linha->open();
    return !Q_Linha->isEmpty();
}

bool DadosLogin::naLinha(const QVariant& idLinha) {
    // An inactive query or an unlisted id returns false and leaves the processes and rights as
    // they were.
    if (!Q_Linha->active() || !Q_Linha->locate(kIdLinha, idLinha))
        return false;
    abreProcessos();  // also when the line was already the current row
    abreDireitosEstorno();
    return true;
}

void DadosLogin::abreDireitosEstorno() {
    Q_DireitosUsuarioEstorno->close();
    Q_DireitosUsuarioEstorno->open();
}

void DadosLogin::abreProcessos() {
    // A line without process steps leaves `Q_Processo` as it was last opened.
    if (Q_Linha->isEmpty() || Q_Linha->fieldByName(QStringLiteral("POSSUI_ETAPAS_PRODUCAO")).toInt() != 1)
        return;
    Q_Processo->close();
    Q_Processo->setParam(kIdLinha, Q_Linha->fieldByName(kIdLinha));
    Q_Processo->open();
    Q_Processo->first();
}

std::unique_ptr<station::StationContext> DadosLogin::contexto(const QString& nomeTerminal) const {
    auto contexto =
        std::make_unique<station::StationContext>(*Q_Linha, *Q_Processo, *Q_DireitosUsuarioEstorno);
    // `v_origem` is set only after construction, from the process type the context reads from its
    // datasets.
    contexto->v_origem = contexto->tipoProcesso();
    contexto->sessao.usuario = usuario_;
    contexto->sessao.empresa = empresa_;
    contexto->sessao.nomeTerminal = nomeTerminal;
    return contexto;
}

}  // namespace norix::login
