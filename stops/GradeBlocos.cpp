#include "GradeBlocos.h"

#include "FloorLook.h"

#include <QGridLayout>
#include <QPushButton>

namespace norix::stops {

namespace {
constexpr int kAlturaBloco = 64;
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
    setWidget(conteudo_);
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
    qDeleteAll(blocos_);
    blocos_.clear();
    itens_ = itens;
    escolhido_ = 0;
    for (int i = 0; i < itens_.size(); ++i) {
        auto* bloco = new QPushButton(itens_[i].descricao, conteudo_);
        bloco->setObjectName(QStringLiteral("bloco%1").arg(itens_[i].id));
        bloco->setMinimumHeight(kAlturaBloco);
        bloco->setAutoDefault(false);
        bloco->setFont(forms::look::verdana(14, true));
        bloco->setAutoFillBackground(true);
        pinta(bloco, false);
        const qint64 id = itens_[i].id;
        connect(bloco, &QPushButton::clicked, this, [this, id] { emit clicado(id); });
        grade_->addWidget(bloco, i / colunas_, i % colunas_);
        blocos_.append(bloco);
    }
}

void GradeBlocos::setEscolhido(qint64 id) {
    escolhido_ = id;
    for (int i = 0; i < blocos_.size(); ++i)
        pinta(blocos_[i], itens_[i].id == id);
}

QPushButton* GradeBlocos::bloco(qint64 id) const {
    for (int i = 0; i < itens_.size(); ++i)
        if (itens_[i].id == id)
            return blocos_[i];
    return nullptr;
}

void GradeBlocos::pinta(QPushButton* bloco, bool escolhido) const {
    QPalette cores = bloco->palette();
    cores.setColor(QPalette::Button, escolhido ? corEscolhido() : corBloco());
    cores.setColor(QPalette::ButtonText, Qt::black);
    bloco->setPalette(cores);
}

}  // namespace norix::stops
