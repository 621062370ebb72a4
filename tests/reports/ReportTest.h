#pragma once

#include "clock/Clock.h"
#include "common/ProgramFixture.h"
#include "data/Globals.h"
#include "db/DataSet.h"
#include "grid/DBGrid.h"
#include "reports/ReportWindow.h"
#include "ui/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QStringList>
#include <functional>
#include <memory>

// A fresh database with the report notes of a fixture under tests/fixtures; today
// is 15 March 2024 and the operator holds the price right.
inline std::unique_ptr<ProgramFixture>
reportsFixture(const QString& notes = QStringLiteral("reports_notes")) {
    auto fx = std::make_unique<ProgramFixture>();
    loadFixture(*DM->ADOCon, notes);
    sysclock::setFixedNow(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
    CurrentOperatorName = QStringLiteral("系统管理员");
    PriceRightFlag = QStringLiteral("A");
    dialogs::testing::clear();
    return fx;
}

// The rows of a result, each as its fields' texts joined by ":".
inline QStringList resultRows(db::DataSet* ds, const QStringList& fields) {
    QStringList rows;
    if (!ds->isActive()) return rows;
    for (int r = 0; r < ds->recordCount(); ++r) {
        QStringList cells;
        for (const QString& f : fields)
            cells << ds->valueAt(r, f).toString().trimmed();
        rows << cells.join(QLatin1Char(':'));
    }
    return rows;
}

// The filters of a report window as the operator sets them; a control the window
// does not show is left alone.
struct Filters {
    QString customer, vehicle, orderNumber, product, model, salesman;
    QDate from{2024, 3, 15}, to{2024, 3, 15};
    QString state = QStringLiteral("所有");
    bool hideVoided = true;

    void applyTo(ReportWindow& w) const {
        if (w.dblk1) w.dblk1->setEditText(customer);
        if (w.dblk_ch) w.dblk_ch->setEditText(vehicle);
        if (w.Edit4) w.Edit4->setText(orderNumber);
        if (w.dblk2) w.dblk2->setEditText(product);
        if (w.Edit2) w.Edit2->setText(model);
        if (w.Edit3) w.Edit3->setText(salesman);
        w.dt1->setDate(from);
        w.dt2->setDate(to);
        if (w.cb1) w.cb1->setEditText(state);
        if (w.CheckBox1) w.CheckBox1->setChecked(hideVoided);
    }
};
Q_DECLARE_METATYPE(Filters)

// The filters as a window opens with, changed by one function.
inline Filters with(const std::function<void(Filters&)>& change) {
    Filters f;
    change(f);
    return f;
}
