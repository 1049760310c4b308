#pragma once

#include "database/Database.h"
#include "seam/Seam.h"

#include <QObject>
#include <QString>

namespace norix::station {

// Watches the screen's connection to the plant database: a server that went away while the station
// was idle is noticed within a check, a lost connection is tried again by itself with a growing
// delay, and the screen hears when the connection is lost and when it is back (the connection
// itself says so too when a statement finds it gone).
class VigiaConexao : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervaloVerificacaoMs = 2000;
    static constexpr int kPrimeiraEsperaMs = 1000;
    static constexpr int kEsperaMaximaMs = 15000;

    explicit VigiaConexao(db::Database& database, QObject* parent = nullptr);

    bool perdida() const { return perdida_; }
    // The text the screen shows while the connection is lost.
    static QString Mensagem();

    // One check now (the timer calls it): notices a loss, or tries to connect again.
    void Verifica();

signals:
    void perdeu();
    void restabeleceu();

private:
    // Take what the connection says now; true when it changed (and was told).
    bool marcaPerda();
    bool marcaRestabelecida();
    void agenda();

    db::Database& database_;
    seam::Timer timer_;
    bool perdida_ = false;
    int espera_ = kPrimeiraEsperaMs;
};

}  // namespace norix::station
