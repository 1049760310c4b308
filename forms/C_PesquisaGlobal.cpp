#include "C_PesquisaGlobal.h"

namespace norix::forms {

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* parent) : TF_PesquisaGlobal5(parent) {}

bool TF_PesquisaGlobal::Open(int resultColumn, QVariant& result, pgStyle style, int defaultOperator,
                             int defaultColumn) {
    Results.clear();
    // The caller's text goes inside the lookup's layout; parameter values set by the caller stay.
    const QStringList statement = Query->sql();
    const bool chosen = runLookup(lookup::statementLines(statement.join(u'\n')), resultColumn, result, style,
                                  defaultOperator, defaultColumn);
    Query->setSql(statement);  // as the caller left it, ready for the next call
    return chosen;
}

void TF_PesquisaGlobal::keepChosenRow() {
    for (int column = 0; column < Query->fieldCount(); ++column)
        Results.append(Query->value(Query->recNo(), column));
}

}  // namespace norix::forms
