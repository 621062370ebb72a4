#pragma once

#include "db/Connection.h"
#include "db/DataSet.h"
#include "dbui/DataSource.h"

#include <QObject>

// The main data module: the connection of the login, the log, the menu rights, the
// administration windows, the lists and the report results, and the shared queries.
class TDM : public QObject {
    Q_OBJECT
public:
    // Opens ADOCon and then QCompanyInfo; throws db::Error when the file cannot be opened.
    explicit TDM(QObject* parent = nullptr);

    db::Connection* ADOCon;
    db::DataSet* QCompanyInfo; // the single company row, open from creation
    db::DataSet* LogData;      // the empty set that log entries are appended to, opened on first use
    db::DataSet* Qdepartment;  // the salesmen
    db::DataSource* S_department;
    db::DataSet* ADOLook; // text-less queries handed to the report engine as empty data sets
    db::DataSet* ADOQuery2;
};

extern TDM* DM;

// Opens a connection to the database file by its bare name, as both data modules do.
void openDatabase(db::Connection& connection);
