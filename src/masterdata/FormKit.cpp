/*
 * Shared builders for the master-data windows: queries on the client connection, the area and
 * product-type tree lists, and the criteria group of the searches. The lists return fID,
 * fParentID, fCode and fCodeName, the columns that the tree drop-down made by searchCriteria is
 * set to use.
 */
#include "masterdata/FormKit.h"

#include "data/ClientDataModule.h"
#include "masterdata/LookupTreeView.h"
#include "ui/Dialogs.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>

namespace {

// fCodeName joins code and name with an underscore; a missing part reads as empty, so code 01
// without a name shows 01_.
const char* const kAreaList =
    "select fID, fParentID, fCode, ifnull(fCode, '') || '_' || ifnull(fName, '') as fCodeName from tArea";
const char* const kAreaOrder = " order by fcode";
const char* const kTypeList = "select fID, fParentID, fCode, ifnull(fCode, '') || '_' || ifnull(fName, '') "
                              "as fCodeName from tProductType";

} // namespace

db::GridColumn gridColumn(const QString& field, const QString& caption, int width) {
    db::GridColumn c;
    c.field = field;
    c.caption = caption;
    c.width = width;
    return c;
}

db::DataSet* clientQuery(QObject* owner, const QString& name, const QString& sql, bool readOnly) {
    // The query is a QObject child of owner and is freed with it; with a null owner the caller
    // must give it one.
    auto* ds = new db::DataSet(dmClient->adocnClient, owner);
    ds->setObjectName(name);
    ds->setSql(sql);
    ds->setReadOnly(readOnly);
    return ds;
}

db::DataSet* areaList(QObject* owner, bool ordered) {
    return clientQuery(owner, QStringLiteral("QArea"),
                       QString::fromUtf8(kAreaList) + (ordered ? QString::fromUtf8(kAreaOrder) : QString()));
}

db::DataSet* productTypeList(QObject* owner) {
    return clientQuery(owner, QStringLiteral("QProductType"), QString::fromUtf8(kTypeList));
}

SearchCriteria searchCriteria(QWidget* parent, db::DataSet* treeList, const QString& treeLabel,
                              const char* treeName, const QString& codeLabel) {
    SearchCriteria c;
    c.box = new QGroupBox(QStringLiteral("检索条件"), parent);
    auto* form = new QFormLayout(c.box);
    c.tree = new LookupTreeView(c.box);
    // treeName becomes the object name, e.g. lktvArea for the customer searches.
    c.tree->setObjectName(QString::fromLatin1(treeName));
    // Nodes are keyed by fID, linked by fParentID and shown as fCodeName.
    c.tree->setList(treeList, QStringLiteral("fID"), QStringLiteral("fParentID"),
                    QStringLiteral("fCodeName"));
    c.edtCode = new QLineEdit(c.box);
    c.edtCode->setObjectName(QStringLiteral("edtCode"));
    c.edtName = new QLineEdit(c.box);
    c.edtName->setObjectName(QStringLiteral("edtName"));
    form->addRow(treeLabel, c.tree);
    form->addRow(codeLabel, c.edtCode);
    form->addRow(QStringLiteral("名　　称："), c.edtName);
    return c;
}

SearchCriteria customerCriteria(QWidget* parent, db::DataSet* areas, const QString& codeLabel) {
    return searchCriteria(parent, areas, QStringLiteral("地　　区："), "lktvArea", codeLabel);
}
