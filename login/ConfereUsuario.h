#pragma once

#include <QString>
#include <QVariant>

// The one way the login and the supervisor dialogs check typed credentials: against the plant
// database of alias "Data_Base", as the suite keeps its users (names in upper case, passwords in
// lower case). The password is passed through once and never kept, logged or shown.
namespace norix::login {

// Whether `senha` is the password of `usuario`. A server that cannot be reached, an unknown user
// or any other failure answers false. After `kFalhasSemEspera` failures in a row for a user, each
// further check first waits (through the seam, the screen kept alive) `EsperaAntesDaConferencia`.
bool SenhaConfere(const QString& usuario, const QString& senha);

inline constexpr int kFalhasSemEspera = 5;
inline constexpr int kEsperaMaximaMs = 30000;
// The wait before a check that follows `falhasSeguidas` failures: none up to five, then 1 s,
// 2 s, 4 s ... up to 30 s.
int EsperaAntesDaConferencia(int falhasSeguidas);

// The user's numeric id in ALL_USERS, or Null when there is no such user.
QVariant CodigoUsuario(const QString& usuario);

// A user name as the suite writes it.
QString NomeUsuario(const QString& digitado);

}  // namespace norix::login
