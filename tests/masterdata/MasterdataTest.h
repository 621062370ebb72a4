#pragma once

#include "common/ProgramFixture.h"
#include "db/DataSet.h"
#include "dbui/FieldLink.h"

#include <QLineEdit>
#include <QStringList>
#include <memory>

// A fresh database with the two small code trees, their customers and products.
inline std::unique_ptr<ProgramFixture> treesFixture() {
    auto fx = std::make_unique<ProgramFixture>();
    loadFixture(*dmClient->adocnClient, QStringLiteral("masterdata_trees"));
    return fx;
}

// The trees with more products (mnemonics, bills of materials), note lines for the
// cost back-fill, units and reference lists.
inline std::unique_ptr<ProgramFixture> productsFixture() {
    auto fx = treesFixture();
    loadFixture(*dmClient->adocnClient, QStringLiteral("masterdata_products"));
    return fx;
}

// Types over the box's text as a user does (the key simulator knows no Chinese);
// leaving the box writes the text to the field.
inline void type(QLineEdit* edit, const QString& text, bool leave = true) {
    edit->selectAll();
    edit->insert(text);
    if (leave) db::FieldLink::of(edit)->commit();
}

// The codes of an open list, in its order.
inline QStringList codes(db::DataSet* ds) {
    QStringList all;
    if (!ds->isActive()) return all;
    for (int r = 0; r < ds->recordCount(); ++r)
        all << ds->valueAt(r, QStringLiteral("fCode")).toString();
    return all;
}

// The same, sorted: for lists the query leaves in no particular order.
inline QStringList sortedCodes(db::DataSet* ds) {
    QStringList all = codes(ds);
    all.sort();
    return all;
}
