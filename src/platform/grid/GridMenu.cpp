// The grid's own pop-up menu: the filter row, the column layout kept in an INI
// file, shown columns and the printout of the grid as shown.

#include "db/MemDataSet.h"
#include "grid/DBGrid.h"
#include "report/Report.h"
#include "ui/Dialogs.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QTreeView>
#include <algorithm>

namespace grid {

namespace {

// Layout values beyond these come from a damaged file and are passed over.
constexpr int kMaxWidthChars = 500;

QString columnTitle(const db::GridColumn& c) {
    return c.band.isEmpty() ? c.caption : c.band + QLatin1Char(' ') + c.caption;
}

// A literal text in a printout: "[" would start a reference there.
QString literal(QString text) {
    // Example: "[A]" becomes "[[A]".
    return text.replace(QLatin1Char('['), QLatin1String("[["));
}

} // namespace

// --- Filter row -------------------------------------------------------------------

int DBGrid::filterRowHeight() const {
    // Font height plus 8 while the row is shown, otherwise 0. BandHeader adds this to its height,
    // and placeFilterEdits uses it as the edits' height.
    return filterVisible_ ? view()->fontMetrics().height() + 8 : 0;
}

QLineEdit* DBGrid::filterEdit(int column) const {
    return column >= 0 && size_t(column) < filterEdits_.size() ? filterEdits_[size_t(column)] : nullptr;
}

void DBGrid::setFilterRowVisible(bool on) {
    // Edits are made or renamed only when their count no longer matches the columns. Edits that
    // are kept keep their text.
    if (on && filterEdits_.size() != size_t(columnCount())) {
        const QList<db::GridColumn> cols = columns();
        // After columns are removed, edits past the new count are deleted before the vector
        // shrinks.
        for (size_t c = cols.size(); c < filterEdits_.size(); ++c)
            delete filterEdits_[c];
        filterEdits_.resize(size_t(cols.size()), nullptr);
        for (int c = 0; c < cols.size(); ++c) {
            QLineEdit*& edit = filterEdits_[size_t(c)];
            if (!edit) {
                edit = new QLineEdit(view()->horizontalHeader()->viewport());
                // Each keystroke refilters at once.
                connect(edit, &QLineEdit::textChanged, this, &DBGrid::applyFilter);
            }
            edit->setObjectName(QStringLiteral("filter_") + cols[c].field);
            edit->setAccessibleName(columnTitle(cols[c]) + QStringLiteral(" 过滤"));
        }
    }
    // The reset handler is linked once, on first showing the row.
    if (on && !filterLink_) linkFilter();
    // Turning the row off only hides the edits: their texts, and the rows they hide, stay.
    filterVisible_ = on;
    if (QAction* a = popupMenu_ ? popupMenu_->findChild<QAction*>(QStringLiteral("acFilterRow")) : nullptr) {
        // Blocking the action keeps setChecked from running its handler again.
        const QSignalBlocker block(a);
        a->setChecked(on);
    }
    for (QHeaderView* h : {view()->horizontalHeader(), frozen_ ? frozen_->horizontalHeader() : nullptr})
        if (h) Q_EMIT h->geometriesChanged(); // the header's height changes
    placeFilterEdits();
}

void DBGrid::linkFilter() {
    // A requery shows all rows again: they are filtered anew once the views (the
    // frozen one too) have taken the new rows.
    disconnect(filterLink_);
    // disconnect first so at most one such handler is linked at a time.
    filterLink_ = connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        if (filtered_) applyFilter();
    });
}

void DBGrid::placeFilterEdits() {
    const int height = filterRowHeight();
    for (int c = 0; c < int(filterEdits_.size()); ++c) {
        QLineEdit* edit = filterEdits_[size_t(c)];
        // A frozen column's edit belongs to the frozen view's header, which lies over the table's.
        const bool frozen = frozen_ && c < frozenCount_;
        QHeaderView* header = frozen ? frozen_->horizontalHeader() : view()->horizontalHeader();
        if (!filterVisible_ || !isColumnVisible(c) || header->isHidden()) {
            edit->hide();
            continue;
        }
        // Moved between header viewports when a column changes between frozen and scrolled.
        if (edit->parentWidget() != header->viewport()) edit->setParent(header->viewport());
        // The edit fills the section's bottom strip, following its viewport position as it
        // scrolls.
        edit->setGeometry(header->sectionViewportPosition(c), header->height() - height,
                          header->sectionSize(c), height);
        edit->show();
    }
}

void DBGrid::applyFilter() {
    QList<std::pair<int, QString>> conditions;
    for (int c = 0; c < int(filterEdits_.size()); ++c) {
        const QString text = filterEdits_[size_t(c)]->text().trimmed();
        // A hidden column's text takes no part in the filter.
        if (!text.isEmpty() && isColumnVisible(c)) conditions.append({c, text});
    }
    filtered_ = !conditions.isEmpty();
    QTableView* v = view();
    for (int r = 0; r < model_->rowCount(); ++r) {
        bool hide = false;
        for (const auto& [c, text] : conditions) {
            // Matching is a case-insensitive substring test on the shown text, and every condition
            // must hold. Example: "ab" in one column and "1" in another keeps only rows that
            // contain both.
            if (!model_->data(model_->index(r, c)).toString().contains(text, Qt::CaseInsensitive)) {
                hide = true;
                break;
            }
        }
        // Rows are hidden in the table and in the frozen view alike, and only touched when their
        // state changes.
        if (v->isRowHidden(r) != hide) v->setRowHidden(r, hide);
        if (frozen_ && frozen_->isRowHidden(r) != hide) frozen_->setRowHidden(r, hide);
    }
    invalidateFooter();
    // The focused row leaves with the rows the filter hides.
    const int current = currentRow();
    if (current >= 0 && v->isRowHidden(current)) {
        const std::vector<int> rows = shownRows();
        // When the filter hides every row, the focus stays where it was.
        if (!rows.empty()) {
            const QModelIndex to = model_->index(rows.front(), qMax(0, currentColumn()));
            v->selectionModel()->setCurrentIndex(to, rowSelect_ ? QItemSelectionModel::ClearAndSelect |
                                                                      QItemSelectionModel::Rows
                                                                : QItemSelectionModel::ClearAndSelect);
        }
    }
}

void DBGrid::clearFilter() {
    for (QLineEdit* edit : filterEdits_) {
        // Signals are blocked so the filter runs once after all edits are cleared, not once per
        // edit.
        const QSignalBlocker block(edit);
        edit->clear();
    }
    applyFilter();
}

std::vector<int> DBGrid::shownRows() const {
    std::vector<int> rows;
    const int count = model_->rowCount();
    rows.reserve(size_t(count));
    for (int r = 0; r < count; ++r)
        if (!filtered_ || !view()->isRowHidden(r)) rows.push_back(r);
    return rows;
}

// --- Menu -------------------------------------------------------------------------

void DBGrid::setPopupMenu(bool on, const QString& layoutFile) {
    // Stored even when the menu is being removed or already exists. The save action's enabled
    // state is only set when the menu is built.
    layoutFile_ = layoutFile;
    if (!on) {
        delete popupMenu_;
        popupMenu_ = nullptr;
        // The columns menu is a child of the popup menu and goes with it.
        columnsMenu_ = nullptr;
        return;
    }
    if (popupMenu_) return;
    popupMenu_ = new QMenu(this);
    popupMenu_->setObjectName(QStringLiteral("popupMenu"));
    auto add = [this](const char* name, const QString& text, auto handler) {
        QAction* a = popupMenu_->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    add("acPrintGrid", QStringLiteral("打印表格"), [this] { printGrid(); });
    popupMenu_->addSeparator();
    add("acRestoreLayout", QStringLiteral("恢复表格格式"), [this] { restoreLayout(); });
    add("acSaveLayout", QStringLiteral("保存表格格式"), [this] {
        saveLayout();
    })->setEnabled(!layoutFile.isEmpty());
    popupMenu_->addSeparator();
    columnsMenu_ = popupMenu_->addMenu(QStringLiteral("显示/隐藏列"));
    columnsMenu_->setObjectName(QStringLiteral("menuColumns"));
    // Refilled every time it opens, so it shows the current state.
    connect(columnsMenu_, &QMenu::aboutToShow, this, &DBGrid::fillColumnsMenu);
    QAction* filterRow = add("acFilterRow", QStringLiteral("显示/隐藏过滤行"), [this](bool checked) {
        setFilterRowVisible(checked);
        if (checked) placeFilterEdits();
    });
    filterRow->setCheckable(true);
    filterRow->setChecked(filterVisible_);
    add("acClearFilter", QStringLiteral("清除过滤条件"), [this] { clearFilter(); });
}

void DBGrid::fillColumnsMenu() {
    columnsMenu_->clear();
    const QList<db::GridColumn> cols = columns();
    const QList<int> optional = optionalColumns();
    int shown = 0;
    for (int c : optional)
        shown += isColumnVisible(c) ? 1 : 0;
    for (int c : optional) {
        QAction* a = columnsMenu_->addAction(columnTitle(cols[c]));
        a->setCheckable(true);
        a->setChecked(isColumnVisible(c));
        // Example: with three optional columns of which one is shown, that one is greyed out so
        // the grid never loses its last column.
        a->setEnabled(!(shown == 1 && isColumnVisible(c))); // one column stays
        connect(a, &QAction::toggled, this, [this, c](bool on) { setColumnShown(c, on); });
    }
}

void DBGrid::contextMenuEvent(QContextMenuEvent* event) {
    if (!popupMenu_) {
        QWidget::contextMenuEvent(event);
        return;
    }
    // Taken before the menu opens so "restore" can always go back to the layout as built.
    keepBuiltLayout();
    popupMenu_->exec(event->globalPos());
    event->accept();
}

void DBGrid::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The window finishes its layout (columns it hides) after its children are shown.
    if (popupMenu_ && builtLayout_.empty())
        QMetaObject::invokeMethod(
            this, [this] { keepBuiltLayout(); }, Qt::QueuedConnection);
}

// --- Column layout ----------------------------------------------------------------

void DBGrid::keepBuiltLayout() {
    // Taken once per column count; the first snapshot stays the reference until the number of
    // columns changes.
    if (builtLayout_.size() == size_t(columnCount())) return;
    builtLayout_.clear();
    const QHeaderView* header = view()->horizontalHeader();
    for (int c = 0; c < columnCount(); ++c)
        builtLayout_.push_back({header->visualIndex(c), view()->columnWidth(c), isColumnVisible(c)});
}

QList<int> DBGrid::optionalColumns() {
    keepBuiltLayout();
    QList<int> out;
    const QHeaderView* header = view()->horizontalHeader();
    for (int v = 0; v < header->count(); ++v) {
        const int c = header->logicalIndex(v);
        const db::Field* f = model_->fieldAt(c);
        // Offered are only columns shown as built that are neither withheld nor concealed, in
        // screen order. A column hidden at build time can never be shown from the menu.
        if (size_t(c) < builtLayout_.size() && builtLayout_[size_t(c)].shown && !(f && f->isWithheld()) &&
            !model_->isConcealed(c))
            out << c;
    }
    return out;
}

void DBGrid::setColumnShown(int column, bool shown) {
    if (column < 0 || column >= columnCount()) return;
    // Replacing the configuration drops the view's focused cell.
    const QModelIndex current = view()->currentIndex();
    QList<db::GridColumn> cols = model_->columns();
    if (column < cols.size()) {
        cols[column].visible = shown;       // kept in the configuration so a requery keeps it
        // Model signals are blocked so the view does not reset for a change it already applies.
        const QSignalBlocker block(model_); // nothing the view shows changes
        model_->setColumns(cols);
    }
    view()->setColumnHidden(column, !shown);
    if (groupView_) groupView_->setColumnHidden(column, !shown);
    // The focused row stays, in the first shown column when its own went out of sight.
    if (current.isValid() && !visibleColumns().isEmpty()) {
        const int at = isColumnVisible(current.column()) ? current.column() : visibleColumns().first();
        // The row is the same, so no change of current row is announced.
        const QSignalBlocker block(view()->selectionModel()); // the same row: nothing to tell
        view()->selectionModel()->setCurrentIndex(model_->index(current.row(), at),
                                                  rowSelect_ ? QItemSelectionModel::ClearAndSelect |
                                                                   QItemSelectionModel::Rows
                                                             : QItemSelectionModel::ClearAndSelect);
    }
    // Frozen views are refitted to the new set of shown columns.
    updateFrozen();
    // A hidden column's filter no longer applies; the header may lose its bands.
    if (filtered_ || (filterEdit(column) && !filterEdit(column)->text().trimmed().isEmpty())) applyFilter();
    Q_EMIT view()->horizontalHeader()->geometriesChanged();
    placeFilterEdits();
    invalidateFooter();
}

QString DBGrid::layoutSection() const {
    const QWidget* w = window();
    const QString owner =
        w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    return owner + QLatin1Char('.') + (objectName().isEmpty() ? QStringLiteral("grid") : objectName());
}

void DBGrid::saveLayout() {
    if (layoutFile_.isEmpty()) return;
    const QList<db::GridColumn> cols = columns();
    const QHeaderView* header = view()->horizontalHeader();
    QSettings ini(layoutFile_, QSettings::IniFormat);
    ini.beginGroup(layoutSection());
    // Clearing the whole section first means columns no longer present leave no keys behind.
    ini.remove(QString()); // columns of an earlier layout
    for (int c : optionalColumns()) {
        // Keys are the field names, so settings follow a column wherever it moves.
        const QString key = cols[c].field;
        ini.setValue(key + QStringLiteral(".Position"), header->visualIndex(c));
        if (isColumnVisible(c)) // a hidden column has no width on screen
            ini.setValue(key + QStringLiteral(".Width"), columnWidthChars(c));
        ini.setValue(key + QStringLiteral(".Visible"), isColumnVisible(c));
    }
    ini.endGroup();
    ini.sync();
    // sync() and status() report a file that could not be written.
    if (ini.status() != QSettings::NoError) {
        dialogs::error(QStringLiteral("表格格式保存失败：无法写入 %1").arg(layoutFile_), this);
        return;
    }
    dialogs::message(QStringLiteral("表格格式保存成功!"), this);
}

void DBGrid::restoreLayout() {
    const QList<int> optional = optionalColumns();
    // Without a layout file, restoring returns the grid to the layout it was built with.
    std::vector<ColumnLayout> layout = builtLayout_;
    if (!layoutFile_.isEmpty()) {
        const QList<db::GridColumn> cols = columns();
        QSettings ini(layoutFile_, QSettings::IniFormat);
        ini.beginGroup(layoutSection());
        std::vector<ColumnLayout> saved = layout;
        bool anyShown = false;
        for (int c : optional) {
            const QString key = cols[c].field;
            ColumnLayout& l = saved[size_t(c)];
            bool ok = false;
            const int position = ini.value(key + QStringLiteral(".Position")).toInt(&ok);
            // Missing or unreadable values keep the built value, column by column.
            if (ok && position >= 0) l.position = position;
            const int chars = ini.value(key + QStringLiteral(".Width")).toInt(&ok);
            // Saved widths are in characters. Example: 12 characters at a char width of 7 give 12
            // × 7 + 6 = 90 px.
            if (ok && chars > 0 && chars <= kMaxWidthChars) l.width = chars * charWidth() + 6;
            const QVariant shown = ini.value(key + QStringLiteral(".Visible"));
            if (shown.isValid()) l.shown = shown.toBool();
            anyShown = anyShown || l.shown;
        }
        if (anyShown) layout = saved; // a file that hides every column is not a layout
    }
    applyLayout(layout);
}

void DBGrid::applyLayout(const std::vector<ColumnLayout>& layout) {
    // A layout taken for another column count is ignored.
    if (layout.size() != size_t(columnCount())) return;
    // Frozen columns stay in front, in the frozen view as in the grid.
    QList<int> order;
    for (int c = 0; c < columnCount(); ++c)
        order << c;
    // Frozen columns sort first, then every column by position; the stable sort keeps equal
    // positions in column order. Example: one frozen column and positions 2, 1, 0 give the order
    // 0, 2, 1.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return std::pair(a >= frozenCount_, layout[size_t(a)].position) <
               std::pair(b >= frozenCount_, layout[size_t(b)].position);
    });
    for (QHeaderView* h : {view()->horizontalHeader(), frozen_ ? frozen_->horizontalHeader() : nullptr}) {
        if (!h) continue;
        for (int v = 0; v < order.size(); ++v)
            if (h->visualIndex(order[v]) != v) h->moveSection(h->visualIndex(order[v]), v);
    }
    // Visibility and width are applied only to optional columns; the width is set even on columns
    // that stay hidden.
    for (int c : optionalColumns()) {
        if (isColumnVisible(c) != layout[size_t(c)].shown) setColumnShown(c, layout[size_t(c)].shown);
        view()->setColumnWidth(c, layout[size_t(c)].width);
    }
}

// --- Printout ---------------------------------------------------------------------

void DBGrid::printGrid() {
    const QList<int> shown = visibleColumns();
    if (shown.isEmpty()) return;
    const QList<db::GridColumn> cols = columns();
    const std::vector<int> rows = shownRows();

    // The shown texts, one field a shown column, as the report engine reads rows.
    db::MemDataSet table;
    for (int i = 0; i < shown.size(); ++i)
        table.addField(QStringLiteral("c%1").arg(i), db::FieldKind::String);
    table.open();
    for (int r : rows) {
        table.append();
        for (int i = 0; i < shown.size(); ++i)
            table.field(i)->setValue(model_->data(model_->index(r, shown[i])).toString());
        table.post();
    }

    report::Report printout;
    printout.setTitle(window()->windowTitle());
    printout.setDataSet(QStringLiteral("grid"), &table);
    printout.setMainDataSet(QStringLiteral("grid"));
    // The screen's widths, landscape when the columns are wider than the portrait
    // page, and narrower all together when wider than the landscape one.
    double total = 0;
    for (int c : shown)
        total += view()->columnWidth(c) / report::kPixelsPerMm;
    report::PageSetup& page = printout.page();
    // Columns wider than the portrait page turn it to landscape.
    if (total > page.contentRect().width()) std::swap(page.width, page.height);
    const double room = page.contentRect().width();
    // Example: 300 mm of columns on 250 mm of room give a scale of about 0.83, lines of 5 mm and a
    // 7.5 pt font. The floors of 3.5 mm and 5 pt keep very wide grids readable.
    const double scale = total > room ? room / total : 1.0;
    const double line = std::max(3.5, 6.0 * scale);
    const double points = std::max(5.0, 9.0 * scale);

    const bool bands = hasBands();
    // Two header lines when bands are present, matching the screen's two-line header.
    report::Band& header = printout.addBand(report::BandKind::ColumnHeader, bands ? 2 * line : line);
    report::Band& body = printout.addBand(report::BandKind::MasterData, line);
    report::Band* footer =
        isFooterVisible() ? &printout.addBand(report::BandKind::ReportSummary, line) : nullptr;
    auto cell = [&](report::Band& band, const QRectF& rect, const QString& text, report::HAlign align) {
        report::Object& o = band.addMemo(rect, text);
        o.frame = report::FrameAll;
        o.font.size = points;
        o.wordWrap = false;
        o.align = align;
    };
    double x = 0;
    for (int i = 0; i < shown.size(); ++i) {
        const int c = shown[i];
        const db::GridColumn& col = cols[c];
        const double width = view()->columnWidth(c) / report::kPixelsPerMm * scale;
        // A column outside any band spans both header lines, as on screen.
        if (col.band.isEmpty() || !bands) {
            cell(header, {x, 0, width, header.height}, literal(col.caption), report::HAlign::Center);
        } else {
            cell(header, {x, line, width, line}, literal(col.caption), report::HAlign::Center);
            if (i == 0 || cols[shown[i - 1]].band != col.band) {
                double span = 0;
                // A band's caption is drawn once, at its first shown column, across the run of
                // neighbouring shown columns in that band.
                for (int j = i; j < shown.size() && cols[shown[j]].band == col.band; ++j)
                    span += view()->columnWidth(shown[j]) / report::kPixelsPerMm * scale;
                cell(header, {x, 0, span, line}, literal(col.band), report::HAlign::Center);
            }
        }
        // The alignment is read from row 0 only and used for the whole column.
        const int align = model_->data(model_->index(0, c), Qt::TextAlignmentRole).toInt();
        const report::HAlign cellAlign =
            (align & Qt::AlignRight) ? report::HAlign::Right : report::HAlign::Left;
        // Each body cell refers to the matching copied field, which the report fills row by row.
        cell(body, {x, 0, width, line}, QStringLiteral("[c%1]").arg(i), cellAlign);
        if (footer)
            cell(*footer, {x, 0, width, line}, literal(footerText(c)),
                 col.footer == db::FooterKind::Sum ? report::HAlign::Right : report::HAlign::Left);
        x += width;
    }
    printout.showPreview(this);
}

} // namespace grid
