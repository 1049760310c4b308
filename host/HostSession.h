#pragma once

#include "database/Database.h"

#include <QString>
#include <memory>
#include <stdexcept>

// What the suite's host does before it hands its session to the station module: open the plant
// database as a user whose password it checks, set the session's company, and leave the session
// rows that the module reads when it takes the session over.
namespace norix::host {

enum class Falha { Banco = 2, Usuario = 3, Modulo = 4 };

class HostError : public std::runtime_error {
public:
    HostError(Falha falha, const QString& mensagem)
        : std::runtime_error(mensagem.toStdString()), falha_(falha), mensagem_(mensagem) {}
    Falha falha() const { return falha_; }
    const QString& mensagem() const { return mensagem_; }

private:
    Falha falha_;
    QString mensagem_;
};

struct SessionRequest {
    QString location;  // SQLite file or postgresql://user@host:port/db
    QString user;
    QString password;  // used for the check and dropped
    int language = 1;
    int company = 0;  // 0: the first company the user may work for
};

std::unique_ptr<db::Database> openSession(const SessionRequest& request);

// The rows the module's DBSync reads and consumes.
void writeSessionRows(db::Database& session, int language, int company);

}  // namespace norix::host
