#pragma once

#include "masterdata/EditorSearch.h"

// The customer editor's search "检索": the customers of an area (with its subtree)
// whose code and name contain the typed texts.
class TfrmLookupProCus : public TfrmEditorSearch {
    Q_OBJECT
public:
    explicit TfrmLookupProCus(TfrmInfoBase* editor);
    ~TfrmLookupProCus() override;

    db::DataSet* QArea;
    LookupTreeView* lktvArea;

protected:
    void BuildSearch(QString& sql, db::Params& params) override;
};

extern TfrmLookupProCus* frmLookupProCus;
