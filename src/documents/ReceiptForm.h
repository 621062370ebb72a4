#pragma once

#include "documents/PaymentBase.h"

#include <QPointer>
#include <memory>

class QComboBox;
class TfrmLookupPaymentCustomer;
class QPlainTextEdit;
namespace grid {
class LookupCombo;
}
namespace report {
class Report;
}

// The receipt window "收款单": one row of tPayCustomer per receipt (收款单) or discount
// note (折扣单), numbered from counter row 16, with its customer, salesman, method,
// amount and remarks, the receipt search and the printed receipt.
class TfrmPaymentCustomer : public TfrmPaymentBase {
    Q_OBJECT
public:
    explicit TfrmPaymentCustomer(QWidget* parent = nullptr);
    ~TfrmPaymentCustomer() override;

    void FormCreate() override;
    void FormClose(CloseAction& action) override;
    void QMasterBeforePost() override;
    virtual void QMasterfPayTypeValidate(db::Field& field);
    virtual void wwDBLookupCombo1DblClick(); // customer picker
    virtual void dblk_ywyCloseUp();
    void acDeleteExecute() override;
    void acFindExecute() override;
    void acPrintExecute() override;
    virtual void ppReportPaymentCustomerBeforePrint();
    void dsMasterDataChange(db::Field* field) override;

    db::DataSet* QCustomer;
    db::DataSet* QSeller;
    db::DataSet* QEmployee;
    // sCustomerCode and sCustomerName: the customer of the current receipt.
    db::DataSet* QReceiptCustomer;
    db::DataSource* dsReceiptCustomer;

    QComboBox* wwDBComboPayType;
    grid::LookupCombo* wwDBLookupCombo1; // the customer, by code
    QLineEdit* dbedtCustomerName;
    grid::LookupCombo* dblk_ywy;
    QComboBox* wwDBComboPayMode;
    QLineEdit* dbedtPaySource;
    QLineEdit* dbedtSum;
    QPlainTextEdit* dbreRemarks;

    // The receipt layout; it prints the current receipt.
    std::unique_ptr<report::Report> ppReportPaymentCustomer;

private:
    // Building steps of the window, in this order.
    void setupQueries();
    void buildHeaderFields();
    void layOutHeader();
    void wireHeader();

    void showCustomer();   // the customer box shows the current receipt's customer
    void customerPicked(); // the customer box's list closed, or it was typed into and left
    QPointer<TfrmLookupPaymentCustomer> lookup_; // the search dialog, freed with this window
};

extern TfrmPaymentCustomer* frmPaymentCustomer;

// The receipt layout, reading the receipt from master and its customer from customer.
void buildReceiptLayout(report::Report& r, db::DataSet* master, db::DataSet* customer);
