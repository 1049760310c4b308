/*
 * Holds the inconsistency list's query and turns its rows into an A4 PDF report. The writer runs
 * at 72 dots an inch, so one device unit is one point. `RelatorioPdf` walks the query's rows,
 * formats each field by the column table and hands them to a page layouter. The layouter draws the
 * first header when built and the last footer when destroyed. Any row or description line that
 * would cross the body's end starts a new page. Clearing deletes the list in the same write
 * transaction as the suite's own clearing.
 */
#include "InconsistenciaContabil.h"

#include "U_RotinasBanco.h"
#include "database/Database.h"
#include "database/QueryModel.h"
#include "printing/CupsPrinter.h"
#include "printing/PrinterChannel.h"
#include "routines/AccountingRoutines.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

namespace norix::reports {

namespace {

const QString kTitulo = QStringLiteral("Relação Inconsistências Contabilização");

// The report's columns in points (the page is A4 at 72 points an inch), left to right.
struct Coluna {
    const char* titulo;
    const char* campo;
    qreal largura;
};
constexpr qreal kMargem = 28;
// 595 - 2 * 28 = 539 points between the side margins.
constexpr qreal kLarguraUtil = 595 - 2 * kMargem;
// The widths add up to the usable width; the description takes what the others leave: 539 - 290 =
// 249 points.
const Coluna kColunas[] = {
    {"Empresa", "CODIGO_EMPRESA", 45},
    {"Espécie", "ESPECIE", 50},
    {"Documento", "DOCUMENTO", 70},
    {"Descrição", "DESCRICAO_ERRO", kLarguraUtil - 45 - 50 - 70 - 55 - 70},
    {"Data", "DATA", 55},
    {"Chave", "CHAVE", 70},
};
// The description's place in `kColunas`; the row layout skips it among the fields and draws it
// separately from this entry.
constexpr int kColunaDescricao = 3;

// Lays out the report page by page.
class Paginas {
public:
    Paginas(QPdfWriter& pdf, QString empresa, QString periodo, QString emissao)
        : pdf_(pdf),
          empresa_(std::move(empresa)),
          periodo_(std::move(periodo)),
          emissao_(std::move(emissao)) {
        // The fonts and the line height are measured against the writer before the painter begins,
        // so the first header already uses the real line height.
        normal_ = QFont(QStringLiteral("DejaVu Sans"));
        normal_.setPointSizeF(8);
        negrito_ = normal_;
        negrito_.setBold(true);
        titulo_ = negrito_;
        titulo_.setPointSizeF(12);
        linha_ = QFontMetricsF(normal_, &pdf_).height();
        painter_.begin(&pdf_);
        cabecalho();
    }
    // The last page's footer is drawn here, so the object must be destroyed after the final row
    // and before the output is read.
    ~Paginas() {
        rodape();
        painter_.end();
    }

    // One inconsistency: its fields on the first line, its description on as many as it needs.
    void linhaDetalhe(const QStringList& valores, const QString& descricao) {
        // Wraps the description to its column width less a 4-point gap; each line's text is cut
        // from the source and trimmed.
        QTextLayout layout(descricao, normal_, &pdf_);
        QTextOption opcao;
        opcao.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(opcao);
        QList<QString> linhas;
        layout.beginLayout();
        for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
            l.setLineWidth(kColunas[kColunaDescricao].largura - 4);
            linhas << descricao.mid(l.textStart(), l.textLength()).trimmed();
        }
        layout.endLayout();
        // An empty description still gives one line, so the row's fields are drawn and the
        // position advances.
        if (linhas.isEmpty())
            linhas << QString();
        // Checked before the fields are drawn, so they stay on the same page as the first
        // description line.
        if (y_ + linha_ > fimCorpo())
            novaPagina();
        painter_.setFont(normal_);
        qreal x = kMargem;
        for (int i = 0; i < int(std::size(kColunas)); ++i) {
            if (i != kColunaDescricao)
                painter_.drawText(QRectF(x, y_, kColunas[i].largura - 4, linha_),
                                  Qt::AlignLeft | Qt::AlignTop, valores.value(i));
            x += kColunas[i].largura;
        }
        // The description column's left edge: 28 + 45 + 50 + 70 = 193 points.
        const qreal xDescricao = kMargem + 45 + 50 + 70;
        for (const QString& texto : linhas) {
            if (y_ + linha_ > fimCorpo())
                novaPagina();
            painter_.setFont(normal_);
            painter_.drawText(QRectF(xDescricao, y_, kColunas[kColunaDescricao].largura - 4, linha_),
                              Qt::AlignLeft | Qt::AlignTop, texto);
            y_ += linha_;
        }
        // Blocks are separated by a third of a line.
        y_ += linha_ / 3;
    }

private:
    // The body stops two lines above the bottom margin, which leaves room for the footer band and
    // its rule.
    qreal fimCorpo() const { return 842 - kMargem - 2 * linha_; }

    // Closes the current page with its footer before the new page's number and header, which
    // resets the position to the top margin.
    void novaPagina() {
        rodape();
        pdf_.newPage();
        ++pagina_;
        cabecalho();
    }

    void cabecalho() {
        y_ = kMargem;
        painter_.setFont(titulo_);
        const qreal alturaTitulo = QFontMetricsF(titulo_, &pdf_).height();
        painter_.drawText(QRectF(kMargem, y_, kLarguraUtil, alturaTitulo), Qt::AlignHCenter | Qt::AlignTop,
                          kTitulo);
        y_ += alturaTitulo + 4;
        painter_.setFont(normal_);
        painter_.drawText(QRectF(kMargem, y_, kLarguraUtil, linha_), Qt::AlignLeft | Qt::AlignTop,
                          QStringLiteral("Empresa: ") + empresa_);
        y_ += linha_;
        painter_.drawText(QRectF(kMargem, y_, kLarguraUtil, linha_), Qt::AlignLeft | Qt::AlignTop,
                          QStringLiteral("Período: ") + periodo_);
        y_ += linha_ + 4;
        painter_.setFont(negrito_);
        qreal x = kMargem;
        for (const Coluna& c : kColunas) {
            painter_.drawText(QRectF(x, y_, c.largura - 4, linha_), Qt::AlignLeft | Qt::AlignTop,
                              QString::fromUtf8(c.titulo));
            x += c.largura;
        }
        y_ += linha_ + 2;
        painter_.drawLine(QPointF(kMargem, y_), QPointF(kMargem + kLarguraUtil, y_));
        y_ += 3;
    }

    void rodape() {
        // The footer band is one line above the bottom margin, with its rule 2 points higher; the
        // three texts share the band left, centred and right.
        const qreal y = 842 - kMargem - linha_;
        painter_.drawLine(QPointF(kMargem, y - 2), QPointF(kMargem + kLarguraUtil, y - 2));
        painter_.setFont(normal_);
        const QRectF faixa(kMargem, y, kLarguraUtil, linha_);
        painter_.drawText(faixa, Qt::AlignLeft | Qt::AlignTop,
                          QStringLiteral("Norix - Sistemas Corporativos - RB"));
        painter_.drawText(faixa, Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("Emissão: ") + emissao_);
        painter_.drawText(faixa, Qt::AlignRight | Qt::AlignTop, QStringLiteral("Pag.: %1").arg(pagina_));
    }

    QPdfWriter& pdf_;
    QPainter painter_;
    QString empresa_, periodo_, emissao_;
    QFont normal_, negrito_, titulo_;
    // Replaced in the constructor by the measured height of the normal font.
    qreal linha_ = 10;
    qreal y_ = 0;
    int pagina_ = 1;
};

}  // namespace

void GravaInconsistencia() {
    suite::gravaInconsistencia(db::aliases::get(db::kDataBase));
}

void ZeraInconsistencia() {
    db::Database& banco = db::aliases::get(db::kDataBase);
    db::WriteTransaction transacao(banco);
    suite::zeraInconsistencia(banco);
    // Commit is reached only when both the suite's clearing and this delete have returned.
    banco.execute(QStringLiteral("DELETE FROM NORIX_FIS.INCONSISTENCIA_CONTABILIZACAO"));
    transacao.commit();
}

InconsistenciaContabil::InconsistenciaContabil(QObject* dono)
    : Q_Inconsistencia(new db::Query(db::kDataBase, dono)) {
    // `descricao` keeps the first 250 characters for the grid; the report prints the whole
    // `DESCRICAO_ERRO`. Rows come ordered by date, then species.
    Q_Inconsistencia->setSql(QStringList{QStringLiteral("select i.*,"),
                                         QStringLiteral("       substr(i.descricao_erro, 1, 250) descricao"),
                                         QStringLiteral("from norix_fis.inconsistencia_contabilizacao i"),
                                         QStringLiteral("order by i.data, i.especie")});
}

void InconsistenciaContabil::CarregaTextos() {
    sEmpresaContabil = module::NomeEmpresa(module::EmpresaAtual().toDouble());
    const QString hoje = module::DataHoraServidor().date().toString(QStringLiteral("dd/MM/yyyy"));
    // Both ends of the period are the same server date in dd/MM/yyyy.
    sPeriodoContabil = hoje + QStringLiteral(" a ") + hoje;
}

// Closing first makes `open` run the query again instead of keeping the old rows; the result is
// true when at least one row came back.
bool InconsistenciaContabil::Reabre() {
    Q_Inconsistencia->close();
    Q_Inconsistencia->open();
    return !Q_Inconsistencia->isEmpty();
}

QByteArray InconsistenciaContabil::RelatorioPdf(const QDateTime& emissao) const {
    QBuffer saida;
    saida.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&saida);
        pdf.setTitle(kTitulo);
        pdf.setCreator(QStringLiteral("Norix"));
        // No page margins: the layouter places everything itself from `kMargem`.
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        pdf.setResolution(72);  // one device unit a point: A4 is 595 x 842
        Paginas paginas(pdf, sEmpresaContabil, sPeriodoContabil,
                        emissao.toString(QStringLiteral("dd/MM/yyyy")));
        const db::Query& q = *Q_Inconsistencia;
        for (int linha = 0; linha < q.recordCount(); ++linha) {
            QStringList valores;
            for (const Coluna& c : kColunas) {
                // A column missing from the query prints empty. Date-times print as dd/MM/yyyy,
                // and everything else prints as the grid would show it.
                const int coluna = q.fieldIndex(QString::fromLatin1(c.campo));
                const QVariant valor = coluna >= 0 ? q.value(linha, coluna) : QVariant();
                valores << (valor.typeId() == QMetaType::QDateTime
                                ? valor.toDateTime().toString(QStringLiteral("dd/MM/yyyy"))
                                : db::QueryModel::displayText(valor));
            }
            // The description passed is the formatted `DESCRICAO_ERRO` value, the full text.
            paginas.linhaDetalhe(valores, valores.value(kColunaDescricao));
        }
    }
    return saida.data();
}

QString ImpressoraPadrao() {
    return printing::defaultQueue();
}

void ImprimeRelatorio(const QByteArray& pdf) {
    printing::submitJob(ImpressoraPadrao(), pdf, printing::JobFormat::Pdf, kTitulo);
}

}  // namespace norix::reports
