#include "C_Global_Form5.h"

#include "FloorLook.h"
#include "seam/ProductionSeam.h"

#include <QVBoxLayout>

namespace norix::forms {

TF_Global_Form5::TF_Global_Form5(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    // A fixed single border: a dialog frame without a size grip. Qt centres a dialog on its
    // parent, or on the screen when it has none.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);
    setFont(look::body());

    client_ = toolBar_.buildForm(this);
}

int TF_Global_Form5::ShowModal() {
    return seam::exec(*this);
}

}  // namespace norix::forms
