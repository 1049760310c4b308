#pragma once

#include "ParadaProducaoSql.h"

#include <QList>
#include <QScrollArea>

class QGridLayout;
class QPushButton;

namespace norix::stops {

// Tiles of stop categories or motives, large enough for a gloved finger, in a fixed number of
// columns (more rows scroll). Each tile is painted from the grid's state: the chosen one yellow,
// the others light pink, so repainting never loses the operator's choice.
class GradeBlocos : public QScrollArea {
    Q_OBJECT
public:
    GradeBlocos(int colunas, int linhasVisiveis, QWidget* parent = nullptr);

    void setItens(const QList<ItemParada>& itens);
    const QList<ItemParada>& itens() const { return itens_; }
    // The chosen tile (0: none).
    void setEscolhido(qint64 id);
    qint64 escolhido() const { return escolhido_; }
    QPushButton* bloco(qint64 id) const;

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
    QList<QPushButton*> blocos_;
    qint64 escolhido_ = 0;
};

}  // namespace norix::stops
