#include <gtest/gtest.h>

#include "LinhasEmCache.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QListView>
#include <QStandardItemModel>
#include <QWidget>
#include <functional>

#include "TestSupport.h"

namespace norix::station {
namespace {

// The list of last labels painted from its rows' pictures looks exactly as the style paints it,
// however its rows moved and whatever changed in how they are shown since they were kept.
class StationRowPictures : public ::testing::Test {
protected:
    void SetUp() override {
        test::expectMessage(QStringLiteral("This plugin does not support propagateSizeHints()"));
        for (int i = 0; i < 100; ++i)
            modelo_.appendRow(
                new QStandardItem(QStringLiteral("%1").arg(900000 + i, 9, 10, QLatin1Char('0'))));
        auto* linhas = new QHBoxLayout(&janela_);
        for (QListView* lista : {&estilo_, &copiada_}) {
            lista->setModel(&modelo_);
            lista->setUniformItemSizes(true);
            lista->setFixedSize(260, 400);
            // As the station's list: never focused, so neither list marks a row by itself.
            lista->setFocusPolicy(Qt::NoFocus);
            linhas->addWidget(lista);
        }
        copiada_.setItemDelegate(new LinhasEmCache(&copiada_));
        janela_.show();
    }

    // Both lists painted, pixel for pixel.
    void comparaListas() {
        const QImage esperada = estilo_.viewport()->grab().toImage();
        const QImage pintada = copiada_.viewport()->grab().toImage();
        ASSERT_EQ(esperada.size(), pintada.size());
        EXPECT_TRUE(esperada == pintada);
    }

    QWidget janela_;
    QStandardItemModel modelo_;
    QListView estilo_;
    QListView copiada_;
};

TEST_F(StationRowPictures, ListLooksAsTheStylePaintsIt) {
    const struct {
        const char* caso;
        std::function<void()> muda;
    } casos[] = {
        {"as shown first", [] {}},
        // A new label on top moves every row down by one: each is now a kept picture.
        {"a new label on top", [&] { modelo_.insertRow(0, new QStandardItem(QStringLiteral("000777001"))); }},
        {"another, and the oldest gone",
         [&] {
             modelo_.insertRow(0, new QStandardItem(QStringLiteral("000777002")));
             modelo_.removeRow(modelo_.rowCount() - 1);
         }},
        {"a row's text changed in place", [&] { modelo_.item(1)->setText(QStringLiteral("000888888")); }},
        {"a row selected",
         [&] {
             for (QListView* lista : {&estilo_, &copiada_})
                 lista->setCurrentIndex(modelo_.index(2, 0));
         }},
        {"a row of its own colour", [&] { modelo_.item(3)->setForeground(QColor(Qt::red)); }},
        {"a larger type",
         [&] {
             QFont fonte = estilo_.font();
             fonte.setPointSize(fonte.pointSize() + 6);
             for (QListView* lista : {&estilo_, &copiada_})
                 lista->setFont(fonte);
         }},
        {"another background",
         [&] {
             for (QListView* lista : {&estilo_, &copiada_}) {
                 QPalette cores = lista->palette();
                 cores.setColor(QPalette::Base, QColor(240, 240, 200));
                 lista->setPalette(cores);
             }
         }},
        {"disabled",
         [&] {
             for (QListView* lista : {&estilo_, &copiada_})
                 lista->setEnabled(false);
         }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        c.muda();
        QApplication::processEvents();
        comparaListas();
    }
}

}  // namespace
}  // namespace norix::station
