#pragma once

#include "database/Database.h"

#include <QObject>
#include <QStringList>
#include <memory>

class QTranslator;

namespace norix::module {

// The shared data module: the connection "Data_Base" (attached to the host's session), its
// parameter list, the active language, and the translation of the toolkit's own texts.
class TDataModule_Library : public QObject {
    Q_OBJECT
public:
    explicit TDataModule_Library(QObject* parent = nullptr);
    ~TDataModule_Library() override;

    // Attaches "Data_Base" to the host's open session; the host keeps owning it.
    void AnexaSessao(db::Database* sessao);
    void DesanexaSessao();
    // Opens a connection of the module's own (then the connect-time steps run).
    void AbreConexaoPropria(const db::ConnectionSettings& settings);
    db::Database* Database1() const { return database1_; }

    void DataModuleCreate();
    void Database1AfterConnect(db::Database& conexao);

    QStringList Params;             // name=value lines of the session
    int siLangDispatcher_Main = 1;  // 1 Portuguese, 2 Spanish, 3 English
    QTranslator* cxLocalizer = nullptr;

private:
    db::Database* database1_ = nullptr;
    std::unique_ptr<db::Database> conexaoPropria_;
};

}  // namespace norix::module
