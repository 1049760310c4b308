#pragma once

#include <QDialog>

class QAction;
class QMenu;

namespace norix::forms {

// Small list window: a tool window kept on top, centred, without border icons. Its pop-up menu
// offers "Sair" (Esc) and "Localizar" (F9); the keys are taken by the menu and do nothing unless
// a derived window connects them.
class TF_Pesquisa5 : public QDialog {
    Q_OBJECT
public:
    explicit TF_Pesquisa5(QWidget* parent = nullptr);

    QMenu* PopupMenu1 = nullptr;
    QAction* Sair1 = nullptr;
    QAction* Localizar1 = nullptr;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};

}  // namespace norix::forms
