#pragma once

#include "masterdata/BaseInfoBase.h"

class DBTreeList;
class LookupTreeView;
class QCheckBox;
class QTabWidget;
class TfrmLookupProCus;
namespace grid {
class DBGrid;
}

// The customers (tCustomer), listed by the area chosen in the tree on the left
// (with its whole subtree) or by the search dialog "检索". Opens maximised; a caller
// that wants it in normal size shows it with showNormal().
class TfrmBaseCustomer : public TfrmBaseInfoBase {
    Q_OBJECT
public:
    explicit TfrmBaseCustomer(QWidget* parent = nullptr);

    void FormCreate() override;
    virtual void FormShow();
    void FormClose(CloseAction& action) override;
    void QBaseInfoBeforePost() override;
    virtual void QBaseInfofCodeValidate(db::Field& field);
    virtual void QBaseInfofAreaIDValidate(db::Field& field);
    void QBaseInfoAfterInsert() override;
    virtual bool dxDBLookupTreeView1DropDown();
    virtual void dxDBTreeList1ChangeNode();
    void acFilterExecute() override;

    db::DataSet* QTypeTree;
    db::DataSet* QArea;
    DBTreeList* dxDBTreeList1;
    QTabWidget* PageControl1;
    LookupTreeView* dxDBLookupTreeView1;
    grid::DBGrid* DBGrid1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setupQueries();
    void buildAreaTree();
    void buildPages();
    void buildBasicPage();
    void buildMorePage();
    void buildFinancePage();
    void buildNotesPage();
    void layOutPanes();
    void wireAreaLookup();
};

extern TfrmBaseCustomer* frmBaseCustomer;
