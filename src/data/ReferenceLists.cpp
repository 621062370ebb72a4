/*
 * Defines the change notifier's single instance and the SQL texts of the look-up lists. notice()
 * returns one function-local static that is created on the first call, so every sender and
 * receiver of changed() shares the same object.
 */
#include "data/ReferenceLists.h"

TReferenceLists* TReferenceLists::notice() {
    static TReferenceLists instance;
    return &instance;
}

namespace lookuplists {

// The orderings by name use the collation named pinyin, which the connection has to know when
// these statements run.
const char* const kCustomers = "select fcode, fname from tcustomer order by fname collate pinyin";
const char* const kNamedCustomers =
    "select fcode, fname from tcustomer where trim(fname) <> '' order by fname collate pinyin";
const char* const kCustomerContacts = "Select fID,fCode,fName,faddress,ftel ,fRelation,ffullname,ffax from "
                                      "tCustomer order by fname collate pinyin";
// The caller binds :id; an id that does not exist gives no row.
const char* const kCustomerById = "select fcode, fname from tcustomer where fid = :id";
const char* const kSalesmen = "select fcode, fname from tseller order by fcode";
// fID makes every salesman a row of its own when two hold the same texts.
const char* const kSalesmenByName =
    "select fID,fcode,fname,fnotes from Tseller order by fname collate pinyin";
// These domain_no texts are matched literally and must equal the values stored in trefcode's
// domain_no.
const char* const kVehicles = "Select * from trefcode where domain_no='送货车号' order by tag";
const char* const kLogistics = "Select * from trefcode where domain_no='快递物流' order by tag";
const char* const kPaymentMethods = "Select * from trefcode where domain_no='付款方式' order by tag";

} // namespace lookuplists
