#pragma once

#include "ParadaProducaoSql.h"

#include <QFont>
#include <QList>
#include <QPushButton>
#include <QScrollArea>

class QGridLayout;

namespace norix::stops {

// One tile: its whole text shows, wrapped at the spaces and, when it still does not fit, in a
// smaller type (never below `menorFonte` points). Its size does not follow its text: the grid
// gives every tile of a row the same width.
class BlocoParada : public QPushButton {
    Q_OBJECT
public:
    static constexpr int menorFonte = 8;
    static constexpr int alinhamentoTexto = Qt::AlignCenter | Qt::TextWordWrap;

    BlocoParada(const QString& texto, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Where the text is drawn, and the type it is drawn in.
    QRect areaTexto() const;
    QFont fonteTexto() const { return fonteTexto_; }
    // Whether `texto` fits `area` in `fonte`, wrapped at the spaces only (no word is cut).
    static bool cabe(const QString& texto, const QFont& fonte, const QRect& area);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void ajustaFonte();

    QFont fonteTexto_;
};

// Tiles of stop categories or motives, large enough for a gloved finger, in a fixed number of
// columns of equal width (more rows scroll). Each tile is painted from the grid's state: the chosen one
// yellow, the others light pink, so repainting never loses the operator's choice.
class GradeBlocos : public QScrollArea {
    Q_OBJECT
public:
    GradeBlocos(int colunas, int linhasVisiveis, QWidget* parent = nullptr);

    void setItens(const QList<ItemParada>& itens);
    const QList<ItemParada>& itens() const { return itens_; }
    // The chosen tile (0: none).
    void setEscolhido(qint64 id);
    qint64 escolhido() const { return escolhido_; }
    BlocoParada* bloco(qint64 id) const;

    static QColor corBloco();
    static QColor corEscolhido();

signals:
    void clicado(qint64 id);

private:
    void pinta(QPushButton* bloco, bool escolhido) const;

    const int colunas_;
    QWidget* conteudo_ = nullptr;
    QGridLayout* grade_ = nullptr;
    QList<ItemParada> itens_;
    QList<BlocoParada*> blocos_;
    qint64 escolhido_ = 0;
};

}  // namespace norix::stops
