#pragma once

#include "dbui/DataSetModel.h"

#include <QDate>
#include <QString>
#include <QVariant>

class QDateEdit;
class QWidget;

// Pieces that the note form, the note list, the batch, scanning and search windows share.
namespace notekit {

// LIKE patterns (with "escape '\'") that find the text at the start of a value and
// anywhere in it; "%" and "_" in the text stand for themselves.
QString startsWith(const QString& text);
QString contains(const QString& text);

// Dates are stored as "yyyy-MM-dd HH:mm:ss" text. The days from `from` to `to`, both
// included, are the values v with dayStart(from) <= v < dayAfter(to), a range the
// date indexes serve.
QString dayStart(const QDate& day);
QString dayAfter(const QDate& day);

// A date picker "yyyy-MM-dd" with a calendar drop-down, named for findChild.
QDateEdit* datePicker(const char* name, QWidget* parent);

// A grid column of a field with its caption, width in characters and display format.
db::GridColumn column(const char* field, const char* caption, int chars = 0, const QString& format = {});

// A value that is there: not null and not only blanks.
bool hasValue(const QVariant& v);

} // namespace notekit
