/*
 * Shows an error as a frameless, fixed-size message dialog whose text comes from the database.
 * Translate is the entry point. A message holding "CTB_ONLINE" goes to the accounting
 * inconsistency window instead. Any other message is kept raw in sMensagemTecnica, turned into the
 * operator's text by NORIX.PKG_ERRO_MENSAGEM_ERRO on the server, placed in Memo1, and shown
 * modally. The OK button and the Fechar menu item both accept the dialog, and the copy item puts
 * the shown text and the raw text on the clipboard together.
 */
#include "U_Erro.h"

#include "InconsistenciaContabil.h"
#include "U_ProcessarContabilizacaoInconsistencia.h"
#include "database/Query.h"
#include "seam/ProductionSeam.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace norix::module {

TF_Erro::TF_Erro(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Mensagem"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(479, 208);
    setStyleSheet(QStringLiteral("TF_Erro, QDialog { background: white; border: 1px solid #b0b0b0; }"));

    auto* icone = new QLabel(this);
    icone->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(48, 48));
    icone->setAlignment(Qt::AlignTop);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setStyleSheet(QStringLiteral("background: white; font-size: 12pt;"));
    // With no menu of its own, the memo defers a right-click to its parent, so the dialog's custom
    // menu opens over the text as well.
    Memo1->setContextMenuPolicy(Qt::NoContextMenu);

    SpeedButton1 = new QPushButton(QStringLiteral("&OK"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    SpeedButton1->setMinimumSize(96, 40);
    SpeedButton1->setDefault(true);

    PopupMenu1 = new QMenu(this);
    Copiarinformaestcnicas1 = PopupMenu1->addAction(QStringLiteral("Copiar informações técnicas"));
    Fechar1 = PopupMenu1->addAction(QStringLiteral("Fechar"));
    Fechar1->setShortcut(QKeySequence(Qt::Key_Return));
    // The signal gives the position in the dialog's own coordinates; mapToGlobal converts it to
    // the screen position popup needs.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(mapToGlobal(at)); });

    auto* corpo = new QHBoxLayout;
    corpo->addWidget(icone);
    corpo->addWidget(Memo1, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(SpeedButton1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(corpo, 1);
    layout->addLayout(botoes);

    connect(SpeedButton1, &QPushButton::clicked, this, &TF_Erro::SpeedButton1Click);
    connect(Fechar1, &QAction::triggered, this, &TF_Erro::SpeedButton1Click);
    connect(Copiarinformaestcnicas1, &QAction::triggered, this, &TF_Erro::Copiarinformaestcnicas1Click);
}

void TF_Erro::Translate(const QString& mensagem) {
    if (mensagem.contains(QStringLiteral("CTB_ONLINE"))) {
        MostraInconsistenciasContabeis();
        return;
    }
    // The raw text is stored before the query runs, so the copy action has it even when the
    // translation fails.
    sMensagemTecnica = mensagem;
    db::Query q;
    q.setSql(QStringLiteral("select NORIX.PKG_ERRO_MENSAGEM_ERRO(:1) mensagem from dual"));
    q.setParam(QStringLiteral("1"), mensagem);
    q.open();  // an error here reaches the caller, which still shows it
    // The memo shows the server's column "mensagem"; seam::exec then runs the dialog.
    Memo1->setPlainText(q.asString(QStringLiteral("mensagem")));
    seam::exec(*this);
}

void TF_Erro::MostraInconsistenciasContabeis() {
    // The on-line accounting refused the operation: the server records what it found, the list is
    // shown when it holds anything, and the server's state and the list are cleared whatever
    // became of the window.
    reports::GravaInconsistencia();
    // ZeraInconsistencia runs on both the normal and the failing path; the rethrow hands the
    // original error on unchanged.
    try {
        reports::TF_ProcessarContabilizacaoInconsistencia janela(this);
        // The window opens only when its Q_Inconsistencia query holds rows.
        if (!janela.Q_Inconsistencia->isEmpty())
            janela.ShowModal();
    } catch (...) {
        reports::ZeraInconsistencia();
        throw;
    }
    reports::ZeraInconsistencia();
}

void TF_Erro::SpeedButton1Click() {
    accept();
}

void TF_Erro::Copiarinformaestcnicas1Click() {
    // The clipboard gets a header line, the shown text, a blank line, a second header and the raw
    // text, joined with newlines.
    const QStringList linhas{QStringLiteral("****** Mensagem Exibida ******"), Memo1->toPlainText(),
                             QString(), QStringLiteral("****** Mensagem Técnica ******"), sMensagemTecnica};
    QApplication::clipboard()->setText(linhas.join(u'\n'));
}

}  // namespace norix::module
