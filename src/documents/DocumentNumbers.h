#pragma once

#include <QString>
#include <optional>

class QWidget;

// The counter draws of the document windows, with their error boxes. Both draw in a
// write transaction of their own on the client connection (see Numbering.h).
namespace documents {

// The next internal id of counter row billType. On failure shows "新增单据失败！" with
// the reason and throws db::Abort.
int NextInternalId(int billType, QWidget* parent);

// The next bill number of counter row billType for today; without a prefix the row's
// own fcode is used (receipts). On failure shows "取单据号失败！" with the reason and
// throws db::Abort.
QString MakeBillNumber(int billType, const std::optional<QString>& prefix, QWidget* parent);

// The delivery-note prefix: fXstag of the company row, read through the client data
// module's company query (opened when closed). Throws db::Error.
QString NoteNumberPrefix();

} // namespace documents
