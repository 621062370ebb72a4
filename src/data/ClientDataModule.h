#pragma once

#include "db/Connection.h"
#include "db/DataSet.h"
#include "dbui/DataSource.h"

#include <QObject>

// The client data module: the second connection, used by the documents and their
// transactions, the master-data editors, the pickers and the print windows.
class TdmClient : public QObject {
    Q_OBJECT
public:
    // Opens adocnClient; its QCompanyInfo stays closed until a reader opens it.
    explicit TdmClient(QObject* parent = nullptr);

    db::Connection* adocnClient;
    db::DataSet* QCompanyInfo;
    db::DataSource* S_companyinfo;
};

extern TdmClient* dmClient;
