#pragma once

#include "masterdata/EditorSearch.h"

// The product editor's search "检索": the products of a type (with its subtypes)
// whose code and name equal the typed texts, or match them as patterns when they
// hold "%".
class TfrmLookupProduct : public TfrmEditorSearch {
    Q_OBJECT
public:
    explicit TfrmLookupProduct(TfrmInfoBase* editor);
    ~TfrmLookupProduct() override;

    db::DataSet* QProductType;
    LookupTreeView* lktvType;

protected:
    void BuildSearch(QString& sql, db::Params& params) override;
};

extern TfrmLookupProduct* frmLookupProduct;
