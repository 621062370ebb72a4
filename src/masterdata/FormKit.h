#pragma once

#include "db/DataSet.h"
#include "dbui/DataSetModel.h"
#include "forms/Actions.h"

#include <functional>

class LookupTreeView;
class QGroupBox;
class QLineEdit;
class QWidget;

// Small pieces that the master-data windows share.

// A grid column of a field with a caption and a width in pixels (0: automatic).
db::GridColumn gridColumn(const QString& field, const QString& caption = {}, int width = 0);

// A query of the window on the client connection, named for findChild.
db::DataSet* clientQuery(QObject* owner, const QString& name, const QString& sql = {}, bool readOnly = true);

// The areas as the area drop-downs list them: fID, fParentID, fCode and fCodeName
// ("code_name"), in code order when ordered is set.
db::DataSet* areaList(QObject* owner, bool ordered);

// The product types as the type drop-downs list them: fID, fParentID, fCode and
// fCodeName ("code_name"), named QProductType.
db::DataSet* productTypeList(QObject* owner);

// The group "检索条件" of the searches: a tree drop-down over the list (labelled
// treeLabel, named treeName), and the boxes edtCode (labelled codeLabel) and edtName.
struct SearchCriteria {
    QGroupBox* box;
    LookupTreeView* tree;
    QLineEdit* edtCode;
    QLineEdit* edtName;
};
SearchCriteria searchCriteria(QWidget* parent, db::DataSet* treeList, const QString& treeLabel,
                              const char* treeName, const QString& codeLabel);
// The same for the customer searches: the area drop-down lktvArea.
SearchCriteria customerCriteria(QWidget* parent, db::DataSet* areas, const QString& codeLabel);
