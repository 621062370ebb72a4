#pragma once

#include "db/Connection.h"

#include <QString>
#include <optional>

// What a saved delivery note leaves behind besides itself: new values of the header's
// lists, new customers and products, the customer's prices and the balance snapshot.
// Each look-up followed by an insert runs inside one write transaction (the caller's
// when it holds one), so copies of the program saving at the same moment add nothing
// twice and never give one generated code to two rows.
namespace notememory {

// The text attributes of a note line, each trimmed; a missing value is empty text.
struct LineKey {
    QString code;
    QString name;
    QString spec;
    QString colour;
    QString unit;
};

// Adds the value to the reference list of that domain unless the list holds it
// (compared trimmed). True when it was added.
bool rememberListValue(db::Connection& c, const QString& domain, const QString& value);

// A customer as the note names it, each value trimmed.
struct Customer {
    QString code;
    QString name;
    QString contact;
    QString tel;
    QString address;
    QString fax;
};

// Adds the customer to area "001" unless a customer of that name exists. A customer
// without code gets the next running number of that area as a five-digit code.
// Returns the code of the added customer; nothing when one of that name existed.
std::optional<QString> rememberCustomer(db::Connection& c, const Customer& customer);

// Adds a product of product type "001" unless one with the line's name, specification,
// colour and unit exists. It takes the line's code as entered, or, when the line has
// none, the next running number of all products as a five-digit code. Returns the
// code for the line (trimmed) when a product was added.
std::optional<QString> rememberProduct(db::Connection& c, const LineKey& line, const QString& enteredCode);

// The unit price remembered for this customer and a product with the line's name,
// specification, colour and unit; stored values without value count as "0". The
// first remembered row by id, so a note always gets the same price.
std::optional<double> customerPrice(db::Connection& c, const QString& customerName, const LineKey& line);

// Records the price as this customer's price for the line's product (code included):
// the first matching row is updated, or a row is added.
void rememberPrice(db::Connection& c, const QString& customerName, const QString& customerCode,
                   const LineKey& line, double price);

// A customer's balance around one note: the line amounts of the customer's other notes
// (any date or state), the customer's receipts, and the note's own lines as stored.
struct Balance {
    double otherNotes = 0;
    double receipts = 0;
    double note = 0;
};
Balance balance(db::Connection& c, const QString& customerName, const QVariant& noteId);

// The statements behind these functions, for measuring them bare.
namespace sql {
extern const char* const kListHolds;
extern const char* const kAddListValue;
extern const char* const kCustomerNamed;
extern const char* const kProductLike;
extern const char* const kNoteTotal;
extern const char* const kOtherNotesTotal;
extern const char* const kReceiptsTotal;
extern const char* const kPriceRow;
extern const char* const kSetPrice;
extern const char* const kAddPrice;
} // namespace sql

// A number padded with zeros to five digits; longer numbers are written in full.
QString runningCode(qint64 number);

} // namespace notememory
