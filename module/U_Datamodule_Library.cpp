#include "U_Datamodule_Library.h"

#include "U_Sessao.h"
#include "routines/SuiteRoutines.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTranslator>

namespace norix::module {

namespace {
// Qt's own texts (dialog buttons, context menus) in Portuguese, kept beside the host program.
const QString kTraducaoQt = QStringLiteral("qtbase_pt_BR.qm");
}  // namespace

TDataModule_Library::TDataModule_Library(QObject* parent) : QObject(parent) {
    DataModuleCreate();
}

TDataModule_Library::~TDataModule_Library() {
    if (cxLocalizer)
        QCoreApplication::removeTranslator(cxLocalizer);
    DesanexaSessao();
}

void TDataModule_Library::DataModuleCreate() {
    const QString arquivo = QDir(QCoreApplication::applicationDirPath()).filePath(kTraducaoQt);
    if (!QFileInfo::exists(arquivo))
        return;
    auto* tradutor = new QTranslator(this);
    if (tradutor->load(arquivo)) {
        QCoreApplication::installTranslator(tradutor);
        cxLocalizer = tradutor;
    } else {
        delete tradutor;
    }
}

void TDataModule_Library::AnexaSessao(db::Database* sessao) {
    database1_ = sessao;
    db::aliases::attach(db::kDataBase, sessao);
}

void TDataModule_Library::DesanexaSessao() {
    if (database1_ && db::aliases::find(db::kDataBase) == database1_)
        db::aliases::detach(db::kDataBase);
    database1_ = nullptr;
}

void TDataModule_Library::AbreConexaoPropria(const db::ConnectionSettings& settings) {
    DesanexaSessao();
    conexaoPropria_ = db::Database::connect(settings);
    Database1AfterConnect(*conexaoPropria_);
    AnexaSessao(conexaoPropria_.get());
}

void TDataModule_Library::Database1AfterConnect(db::Database& conexao) {
    // The suite's rights come with the role NORIX_USER, granted to every station user on the
    // server: it is set without a password there; SQLite has no roles.
    if (!conexao.isSqlite())
        conexao.executeSessionStatement(QStringLiteral("SET ROLE NORIX_USER"));
    suite::setNlsParameters(conexao);
    suite::setEmpresa(conexao, EmpresaPadraoDosParametros(Params));
}

}  // namespace norix::module
