/*
 * Adapts the shared lookup: it swaps in an operator list headed by Contendo, renames the search
 * button, and always opens without an order column.
 */
#include "C_PesquisaGlobal2.h"

#include <QComboBox>
#include <QPushButton>

namespace norix::forms {

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent) : TF_PesquisaGlobal5(parent) {
    ComboBox2->clear();
    ComboBox2->addItems(lookup::operatorTextsContendoFirst());
    B_Localiza->setText(QStringLiteral("&Pesquisar"));
}

bool TF_PesquisaGlobal2::Open(const QString& statement, int resultColumn, QVariant& result, pgStyle style,
                              int defaultOperator, int defaultColumn) {
    // The empty order column makes the base Open skip the field probe and pass an empty order
    // field on to statementLines.
    return TF_PesquisaGlobal5::Open(statement, resultColumn, result, QString(), style, defaultOperator,
                                    defaultColumn);
}

}  // namespace norix::forms
