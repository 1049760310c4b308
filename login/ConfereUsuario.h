#pragma once

#include <QString>
#include <QVariant>

// The one way the login and the supervisor dialogs check typed credentials: against the plant
// database of alias "Data_Base", as the suite keeps its users (names in upper case, passwords in
// lower case). The password is passed through once and never kept, logged or shown.
namespace norix::login {

// Whether `senha` is the password of `usuario`. A server that cannot be reached, an unknown user
// or any other failure answers false.
bool SenhaConfere(const QString& usuario, const QString& senha);

// The user's numeric id in ALL_USERS, or Null when there is no such user.
QVariant CodigoUsuario(const QString& usuario);

// A user name as the suite writes it.
QString NomeUsuario(const QString& digitado);

}  // namespace norix::login
