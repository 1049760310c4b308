#pragma once

#include "C_PesquisaGlobal5.h"

namespace norix::forms {

// The lookup whose query the caller prepares itself (`Query`: SQL lines and parameter values);
// `Open` shows it and, on OK, also keeps every column of the chosen row in `Results`.
class TF_PesquisaGlobal : public TF_PesquisaGlobal5 {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget* parent = nullptr);

    bool Open(int resultColumn, QVariant& result, pgStyle style = pgWordSearch, int defaultOperator = 3,
              int defaultColumn = 2);
    QVariantList GetResults() const { return Results; }

    QVariantList Results;

protected:
    void keepChosenRow() override;
};

}  // namespace norix::forms
