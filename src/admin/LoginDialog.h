#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
namespace grid {
class LookupCombo;
}

namespace db {
class DataSet;
}

// The login: an operator code and password checked against tuser. It closes only
// after a successful login; "取消" ends the program.
class TEnter_F : public QDialog {
    Q_OBJECT
public:
    explicit TEnter_F(QWidget* parent = nullptr);

    void FormShow();
    void RzEdit2CloseUp();
    // The name box follows every change of the code: an unknown code shows no name.
    void ShowOperatorName();
    void RzBitBtn1Click(); // 确定
    void RzBitBtn2Click(); // 取消
    bool FormCloseQuery() const { return accepted_ || cancelled_; }
    bool loginAccepted() const { return accepted_; }

    QLabel* Image1;
    grid::LookupCombo* RzEdit2; // operator code
    QLineEdit* RzEdit3;         // operator name
    QLineEdit* RzEdit1;         // password
    QPushButton* RzBitBtn1;
    QPushButton* RzBitBtn2;
    db::DataSet* QCZY;
    db::DataSet* Q1;

    void done(int result) override;
    void reject() override; // Esc: as "取消"

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    bool accepted_ = false;
    bool cancelled_ = false;
};

// Appends the login entry to the system log; a failure is ignored.
void UserLanding();
// Appends the exit entry; a failure is reported, and the program still ends.
void UserExitDate();
