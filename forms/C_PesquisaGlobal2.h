#pragma once

#include "C_PesquisaGlobal5.h"

namespace norix::forms {

// The older lookup: "Contendo" heads the operator list, there is no order column, and the search
// button reads "Pesquisar".
class TF_PesquisaGlobal2 : public TF_PesquisaGlobal5 {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget* parent = nullptr);

    bool Open(const QString& statement, int resultColumn, QVariant& result, pgStyle style = pgWordSearch,
              int defaultOperator = 1, int defaultColumn = 2);
};

}  // namespace norix::forms
