// Pictures of the message and lookup dialogs as the operator sees them, drawn on the offscreen
// platform: forms_screenshots [folder] (default /work/screens).
#include "C_PesquisaGlobal5.h"
#include "ErrorSound.h"
#include "U_ImpressaoEtiquetasMensagem.h"
#include "U_MensagemPadrao.h"
#include "database/Database.h"
#include "routines/SuiteRoutines.h"
#include "schema/Schema.h"
#include "seam/ProductionSeam.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextStream>
#include <functional>

using namespace norix;

namespace {

// Instead of waiting for the operator, each dialog is drawn to a file and closed.
class ScreenshotSeam : public seam::RealTimeSeam, public seam::DialogRunner {
public:
    // Keeps the folder that every picture is saved into; the file name for each picture is set
    // later through next().
    explicit ScreenshotSeam(QString folder) : folder_(std::move(folder)) {}
    // Sets the file name and the optional fill-in step for the next dialog shown. execDialog uses
    // whatever was set last, so a dialog shown without a new call overwrites the previous picture
    // and reruns the previous step.
    void next(const QString& file, std::function<void(QDialog&)> prepare = {}) {
        file_ = file;
        prepare_ = std::move(prepare);
    }
    // Messages are answered with Ok at once, so a form that asks something carries on without
    // blocking.
    seam::Button showMessage(const seam::Message&) override { return seam::Ok; }
    // Each modal showing becomes a picture: show, let the caller fill it in, paint, save, hide.
    int execDialog(QDialog& dialog) override {
        dialog.show();
        // The fill-in step runs after show() so the form's own show handling has already run and
        // cannot undo what the step sets.
        if (prepare_)
            prepare_(dialog);
        // Handles the pending layout and paint events from show() and the fill-in step before
        // grab(), so the picture reflects them.
        QApplication::processEvents();
        const QString path = folder_ + u'/' + file_;
        // A save failure only prints "FAILED"; the run still goes on to the next dialog and main
        // still returns 0.
        QTextStream(stdout) << (dialog.grab().save(path) ? "wrote " : "FAILED ") << path << '\n';
        dialog.hide();
        // Every dialog reports Rejected, so each form takes its cancel path after its picture is
        // taken.
        return QDialog::Rejected;
    }
    // Sound, beep and sleep do nothing, so no step of a form waits on them.
    void playSound(const QString&) override {}
    void beep() override {}
    void sleep(int, bool) override {}

private:
    QString folder_;
    QString file_;
    std::function<void(QDialog&)> prepare_;
};

}  // namespace

int main(int argc, char** argv) {
    // The platform is chosen when QApplication is built, so the variable must be set before it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/work/screens");
    // mkpath creates every missing level of the folder; without it each save would fail.
    QDir().mkpath(folder);
    ScreenshotSeam screens(folder);
    // Installed before any form is shown, so their dialogs and messages go through this seam.
    seam::install(&screens);
    forms::setErrorSoundFile(QStringLiteral("/nonexistent"));

    // next() is called before the message is raised, so its dialog is saved under this name.
    screens.next(QStringLiteral("mensagem-padrao.png"));
    forms::MostraMensagemPadrao(
        QStringLiteral("Não existe Layout Pallet Homogêneo configurado nos parametros de produção ou o mesmo "
                       "encontra-se Inativo!"),
        15, true);

    forms::TF_ImpressaoEtiquetasMensagem station;
    station.Label1->setText(QStringLiteral("Etiqueta já estornada! Confirma a reimpressão da etiqueta?"));
    station.Panel1->setText(QStringLiteral("Produto: LINGUIÇA TOSCANA - Peso líquido: 12,345 kg"));
    station.setButtons(true, true, false);
    // Set after the labels and buttons are filled, just before the modal showing that is captured.
    screens.next(QStringLiteral("mensagem-estacao.png"));
    station.ShowModal();

    // A small plant database for the lookup.
    QTemporaryDir dir;
    suite::installSessionSupport();
    db::ConnectionSettings settings;
    // The database file lives in the temporary folder, which is removed when dir goes out of scope
    // at the end of main.
    settings.database = dir.path() + QStringLiteral("/plant.db");
    settings.user = QStringLiteral("OPERADOR");
    auto database = db::Database::connect(settings);
    suite::applySchema(*database);
    // The lookup form reaches the database under this alias; it is detached again before main
    // returns.
    db::aliases::attach(db::kDataBase, database.get());
    database->executeScript(QStringLiteral(
        "CREATE TABLE NORIX_PCP.PRODUTO_DEMO (CODIGO INTEGER, DESCRICAO VARCHAR(60), UNIDADE VARCHAR(3))"));
    const char* rows[] = {"Lombo suíno resfriado",       "Linguiça toscana",
                          "Costela bovina em tiras",     "Pernil sem osso congelado",
                          "Lingüiça calabresa defumada", "Coração de frango"};
    // Codes follow the order of rows: the first row gets 1001, the sixth 1006.
    int code = 1001;
    for (const char* row : rows)
        database->execute(QStringLiteral("INSERT INTO NORIX_PCP.PRODUTO_DEMO VALUES (:c, :d, 'KG')"),
                          {{QStringLiteral("c"), code++}, {QStringLiteral("d"), QString::fromUtf8(row)}});

    forms::TF_PesquisaGlobal5 lookup;
    // The fill-in step picks the DESCRICAO column, types "lin" and runs the search, so the picture
    // shows a filtered grid rather than an empty form.
    screens.next(QStringLiteral("pesquisa.png"), [&lookup](QDialog&) {
        lookup.ComboBox1->setCurrentIndex(lookup.ComboBox1->findText(QStringLiteral("DESCRICAO")));
        lookup.Word_Search->setText(QStringLiteral("lin"));
        lookup.B_LocalizaClick();
    });
    QVariant result;
    lookup.Open(
        QStringLiteral("SELECT CODIGO AS ROWID, CODIGO, DESCRICAO, UNIDADE FROM NORIX_PCP.PRODUTO_DEMO"), 2,
        result);
    // The alias is detached and the seam uninstalled while database and screens still exist, so no
    // pointer to them outlives them.
    db::aliases::detach(db::kDataBase);
    seam::install(nullptr);
    return 0;
}
