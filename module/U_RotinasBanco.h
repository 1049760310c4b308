#pragma once

#include "database/Query.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

// Shared database routines of every screen. Each runs one short-lived query on "Data_Base"
// (unless told otherwise), does one thing and returns a plain value.
namespace norix::module {

QString UsuarioAtual();
QVariant EmpresaAtual();
QString NomeEmpresa(double codigoEmpresa);
QDateTime DataHoraServidor();
// Any failure becomes "Sequence <name> não existe!".
double ProximoValorSequence(const QString& nomeSequence);
// Names come from the callers' constants; anything but a plain name (or UPPER/TRIM of one) is
// refused before a statement is built.
QVariant BuscaValor(const QString& tabela, const QString& campo, const QString& campoChave,
                    const QVariant& valorChave, const QString& condicao = QString());
QVariant LeConfig(const QString& coluna);
void LimpaClausulaIn(int chave);
// Raises "Tipo de dado inválido!" for anything but a number, a date or a text.
void InsereClausulaIn(int chave, const QVariant& valor);
void AtualizaDataUtilizacaoLayout(const QString& nomeBanco, double idLayout);

QString SubstituiTexto(const QString& texto, const QString& antigo, const QString& novo);
void SubstituiNoSQL(db::Query& query, const QString& antigo, const QString& novo);
// Switches marked sections /*TAG(I)*/ ... /*TAG(F)*/ of a statement off (one comment, its
// parameters hidden as literal colons) or back on.
QString AlternaMarcasTexto(QString texto, const QStringList& marcas, bool ligar);
void AlternaMarcasSQL(db::Query& query, const QStringList& marcas, bool ligar);
QString ConverteHexParaTexto(const QByteArray& hexadecimal);
QString ValorAposIgual(const QString& texto);

// The terminal's name (upper case): the name plant IT gave the machine in its rights, else the
// terminal settings name it, or a remote session's client name where the settings allow it, or
// the machine's host name.
QString NomeTerminal();

}  // namespace norix::module
