/*
 * Builds the client data module: a connection, the company-info data set over it with its data
 * source, and then the opened database.
 */
#include "data/ClientDataModule.h"

#include "data/MainDataModule.h"

TdmClient* dmClient = nullptr;

namespace {
const char* const kCompanyInfoSql = "Select * from tCompanyInfo";
}

TdmClient::TdmClient(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("dmClient"));
    adocnClient = new db::Connection(this);
    adocnClient->setObjectName(QStringLiteral("adocnClient"));
    QCompanyInfo = new db::DataSet(adocnClient, this);
    QCompanyInfo->setObjectName(QStringLiteral("QCompanyInfo"));
    QCompanyInfo->setSql(QString::fromUtf8(kCompanyInfoSql));
    S_companyinfo = new db::DataSource(QCompanyInfo, this);
    S_companyinfo->setObjectName(QStringLiteral("S_companyinfo"));
    // Opened last, once every child exists. If this throws, the QObject base's destructor still
    // deletes the children parented to this.
    openDatabase(*adocnClient);
}
