/*
 * Sets up the delivery-details window as a NoteLineReport over a chosen subset of the view_cpfh_mx
 * columns, each shown the way NoteLineReport::Column defines it.
 */
#include "reports/DeliveryDetailsReport.h"

Tfhmxform* fhmxform = nullptr;

namespace {

// Only the columns the window shows, and the note id that a double-click opens.
const char* const kSelect =
    "select fNO, fkhmc, \"tSellOutSub.fddh\", fDate, fseller, fShch, FNAME, fspec, fcolor, FUNITS, fqty,"
    " funitprice, fMoney, fRemarks, fnotes, fMaker, Fsendtype, Fstate, fpostingdate, fpostinguser,"
    " \"tSellOut.fID\" from view_cpfh_mx";

// Lists the same twenty fields as kSelect, in the same order, and leaves out tSellOut.fID, so that
// field gets no grid column.
ReportSetup makeSetup() {
    ReportSetup s;
    s.formName = QStringLiteral("fhmxform");
    s.caption = QStringLiteral("送货明细");
    for (const char* field :
         {"fNO",    "fkhmc",  "tSellOutSub.fddh", "fDate",  "fseller",      "fShch",       "FNAME",
          "fspec",  "fcolor", "FUNITS",           "fqty",   "funitprice",   "fMoney",      "fRemarks",
          "fnotes", "fMaker", "Fsendtype",        "Fstate", "fpostingdate", "fpostinguser"})
        s.columns << NoteLineReport::Column(QString::fromLatin1(field));
    return s;
}

} // namespace

Tfhmxform::Tfhmxform(QWidget* parent) : NoteLineReport(makeSetup(), kSelect, parent) {}
