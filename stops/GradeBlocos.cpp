/*
 * Shows stop categories or motives as large push-button tiles in a scrolling grid with a fixed
 * number of columns. Each tile draws its own text, in a font reduced one point at a time until no
 * word is wider than the tile and the wrapped text fits inside it. The font is recomputed on
 * resize and on font change. The grid rebuilds its tiles from a list of items, reports a click as
 * the item's id, and paints the chosen tile yellow and the rest pink.
 */
#include "GradeBlocos.h"

#include "FloorLook.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace norix::stops {

namespace {
constexpr int kAlturaBloco = 64;
constexpr int kLarguraMinima = 120;
constexpr int kMargemTexto = 6;
}  // namespace

BlocoParada::BlocoParada(const QString& texto, QWidget* parent) : QPushButton(texto, parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Starts as the widget's font, so a paint before any resize still has a font to draw in.
    fonteTexto_ = font();
}

QSize BlocoParada::sizeHint() const {
    return QSize(kLarguraMinima, kAlturaBloco);
}

QSize BlocoParada::minimumSizeHint() const {
    return sizeHint();
}

QRect BlocoParada::areaTexto() const {
    // The margins are 6 px left and right and 3 px top and bottom, from integer halving of
    // kMargemTexto.
    return rect().adjusted(kMargemTexto, kMargemTexto / 2, -kMargemTexto, -kMargemTexto / 2);
}

bool BlocoParada::cabe(const QString& texto, const QFont& fonte, const QRect& area) {
    const QFontMetrics medidas(fonte);
    // Word wrap would break a word wider than the area in the middle of the word, so such a word
    // fails the check at once.
    for (const QString& palavra : texto.split(u' ', Qt::SkipEmptyParts))
        if (medidas.horizontalAdvance(palavra) > area.width())
            return false;
    // Next, the whole wrapped text's bounding rectangle must lie inside the area.
    const QRect ocupada = medidas.boundingRect(area, alinhamentoTexto, texto);
    return area.contains(ocupada);
}

void BlocoParada::ajustaFonte() {
    // Starts from the widget's font each time, so a tile that grows gets its larger type back. For
    // example, from 14 pt it tries 13, then 12, and so on, stopping at menorFonte even if the text
    // still does not fit.
    QFont fonte = font();
    const QRect area = areaTexto();
    while (fonte.pointSize() > menorFonte && !cabe(text(), fonte, area))
        fonte.setPointSize(fonte.pointSize() - 1);
    fonteTexto_ = fonte;
}

void BlocoParada::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    ajustaFonte();
}

void BlocoParada::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        ajustaFonte();
}

void BlocoParada::paintEvent(QPaintEvent*) {
    QStylePainter pintor(this);
    QStyleOptionButton opcao;
    initStyleOption(&opcao);
    // The text is cleared so the style draws only the button face. The text is then drawn in the
    // fitted font inside areaTexto.
    opcao.text.clear();
    pintor.drawControl(QStyle::CE_PushButton, opcao);
    pintor.setFont(fonteTexto_);
    pintor.setPen(palette().color(QPalette::ButtonText));
    pintor.drawText(areaTexto(), alinhamentoTexto, text());
}

GradeBlocos::GradeBlocos(int colunas, int linhasVisiveis, QWidget* parent)
    : QScrollArea(parent), colunas_(colunas) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    conteudo_ = new QWidget;
    grade_ = new QGridLayout(conteudo_);
    grade_->setSpacing(6);
    grade_->setAlignment(Qt::AlignTop);
    for (int coluna = 0; coluna < colunas_; ++coluna)
        grade_->setColumnStretch(coluna, 1);
    setWidget(conteudo_);
    // Room for the visible rows plus spacing. For example, 5 rows give 5*(64+6)+6 = 356 px.
    setMinimumHeight(linhasVisiveis * (kAlturaBloco + 6) + 6);
    QPalette fundo = palette();
    fundo.setColor(QPalette::Window, forms::look::red);
    setPalette(fundo);
    conteudo_->setAutoFillBackground(false);
}

QColor GradeBlocos::corBloco() {
    return QColor(0xFF, 0xC0, 0xCB);
}

QColor GradeBlocos::corEscolhido() {
    return QColor(Qt::yellow);
}

void GradeBlocos::setItens(const QList<ItemParada>& itens) {
    // The old tiles are deleted and the choice resets to 0, so after a reload no tile is chosen.
    qDeleteAll(blocos_);
    blocos_.clear();
    itens_ = itens;
    escolhido_ = 0;
    for (int i = 0; i < itens_.size(); ++i) {
        auto* bloco = new BlocoParada(itens_[i].descricao, conteudo_);
        bloco->setObjectName(QStringLiteral("bloco%1").arg(itens_[i].id));
        bloco->setAutoDefault(false);
        bloco->setFont(forms::look::verdana(14, true));
        bloco->setAutoFillBackground(true);
        pinta(bloco, false);
        const qint64 id = itens_[i].id;
        // Each tile's lambda holds its own copy of the id, so a click reports that tile's item.
        connect(bloco, &QPushButton::clicked, this, [this, id] { emit clicado(id); });
        // Items fill rows left to right. With 3 columns, item 4 goes to row 1, column 1.
        grade_->addWidget(bloco, i / colunas_, i % colunas_);
        blocos_.append(bloco);
    }
}

void GradeBlocos::setEscolhido(qint64 id) {
    escolhido_ = id;
    for (int i = 0; i < blocos_.size(); ++i)
        pinta(blocos_[i], itens_[i].id == id);
}

BlocoParada* GradeBlocos::bloco(qint64 id) const {
    // blocos_ and itens_ share indexes because setItens appends to both in the same order.
    for (int i = 0; i < itens_.size(); ++i)
        if (itens_[i].id == id)
            return blocos_[i];
    return nullptr;
}

void GradeBlocos::pinta(QPushButton* bloco, bool escolhido) const {
    QPalette cores = bloco->palette();
    // The fill comes from the Button role because each tile fills its background; the text stays
    // black in both states.
    cores.setColor(QPalette::Button, escolhido ? corEscolhido() : corBloco());
    cores.setColor(QPalette::ButtonText, Qt::black);
    bloco->setPalette(cores);
}

}  // namespace norix::stops
