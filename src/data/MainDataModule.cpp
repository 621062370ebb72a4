/*
 * Builds the main data module: one connection, the data sets and data source over it, then opens
 * the database file and reads the company row. openDatabase is shared so that both data modules
 * open the file the same way. If the open throws, the constructor stops before QCompanyInfo is
 * opened.
 */
#include "data/MainDataModule.h"

#include "data/Globals.h"
#include "data/ReferenceLists.h"
#include "settings/Settings.h"

TDM* DM = nullptr;

namespace {
const char* const kCompanyInfoSql = "Select * from tCompanyInfo";
const char* const kLogDataSql = "select * from tsyslog  where id1=0";
} // namespace

void openDatabase(db::Connection& connection) {
    // The command time-out: a copy of the program waits this long for another's lock.
    connection.setBusyTimeout(15000);
    // The bare name is resolved against the working directory, not AppDir, so starting the program
    // from another folder finds another file or none.
    connection.open(QString::fromUtf8(DatabaseFileName), settings::databasePassword());
}

TDM::TDM(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("DM"));
    ADOCon = new db::Connection(this);
    ADOCon->setObjectName(QStringLiteral("ADOCon"));
    QCompanyInfo = new db::DataSet(ADOCon, this);
    QCompanyInfo->setObjectName(QStringLiteral("QCompanyInfo"));
    QCompanyInfo->setSql(QString::fromUtf8(kCompanyInfoSql));
    LogData = new db::DataSet(ADOCon, this);
    LogData->setObjectName(QStringLiteral("LogData"));
    LogData->setSql(QString::fromUtf8(kLogDataSql));
    Qdepartment = new db::DataSet(ADOCon, this);
    Qdepartment->setObjectName(QStringLiteral("Qdepartment"));
    Qdepartment->setSql(QString::fromUtf8(lookuplists::kSalesmenByName));
    S_department = new db::DataSource(Qdepartment, this);
    S_department->setObjectName(QStringLiteral("S_department"));
    ADOLook = new db::DataSet(ADOCon, this);
    ADOLook->setObjectName(QStringLiteral("ADOLook"));
    ADOQuery2 = new db::DataSet(ADOCon, this);
    ADOQuery2->setObjectName(QStringLiteral("ADOQuery2"));

    // The connection must be open before QCompanyInfo is read; the other data sets only get their
    // SQL here and are opened by the code that uses them.
    openDatabase(*ADOCon);
    QCompanyInfo->open();
}
