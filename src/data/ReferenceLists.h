#pragma once

#include <QObject>
#include <QString>

// Tells the windows that show a reference list of trefcode (by its domain_no) that
// the list's editor has changed it, so that they read it again.
class TReferenceLists : public QObject {
    Q_OBJECT
public:
    static TReferenceLists* notice();

signals:
    void changed(const QString& domain);
};

// The look-up lists that the windows' boxes offer (and that the reference-list
// editors edit): one statement for each distinct list. A window that needs other
// columns, rows or order gets a list of its own here.
namespace lookuplists {
extern const char* const kCustomers;        // code and name, by name
extern const char* const kNamedCustomers;   // the same, only customers with a name
extern const char* const kCustomerContacts; // id, code, name and how to reach them, by name
extern const char* const kCustomerById;     // code and name of the customer :id
extern const char* const kSalesmen;         // code and name, by code
extern const char* const kSalesmenByName;   // id, code, name and notes, by name
extern const char* const kVehicles;         // trefcode 送货车号, by tag
extern const char* const kLogistics;        // trefcode 快递物流, by tag
extern const char* const kPaymentMethods;   // trefcode 付款方式, by tag
} // namespace lookuplists
