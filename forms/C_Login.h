#pragma once

#include "C_Filter5.h"
#include "database/Database.h"

#include <memory>

class QLabel;
class QLineEdit;

namespace norix::forms {

// Login dialog base: user name and password fields and a second connection, `Database_Login`,
// to the database of alias "Data_Base", used only to test the typed credentials.
class TCF_Login : public TFilter5 {
    Q_OBJECT
public:
    explicit TCF_Login(QWidget* parent = nullptr);

    // The settings of a second connection to the database of alias "Data_Base" for the typed
    // user (the password is never kept beyond the connection attempt).
    static db::ConnectionSettings loginSettings(const QString& user, const QString& password);

    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Edit2 = nullptr;
    std::unique_ptr<db::Database> Database_Login;
};

}  // namespace norix::forms
