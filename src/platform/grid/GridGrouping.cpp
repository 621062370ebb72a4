// A grid's rows grouped by some of its columns, in a tree under the group panel.

#include "grid/GridFooter.h"
#include "grid/GridView.h"
#include "grid/GroupView.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTreeView>
#include <QVBoxLayout>

namespace grid {

void DBGrid::setGroupPanelVisible(bool on) {
    // The panel is created on first show, at the top of the grid's layout. The filter on the
    // header's viewport lets headerDrag start drags into it.
    if (on && !groupPanel_) {
        groupPanel_ = new GroupPanel(this);
        static_cast<QVBoxLayout*>(layout())->insertWidget(0, groupPanel_);
        view_->horizontalHeader()->viewport()->installEventFilter(this);
    }
    if (groupPanel_) groupPanel_->setVisible(on);
    // Hiding the panel also drops any grouping, returning to the plain table.
    if (!on && isGrouped()) setGroupColumns({});
}

bool DBGrid::isGroupPanelVisible() const {
    return groupPanel_ && !groupPanel_->isHidden();
}

QList<int> DBGrid::groupColumns() const {
    return groupModel_ ? groupModel_->groupColumns() : QList<int>{};
}

bool DBGrid::isGrouped() const {
    return groupModel_ && !groupModel_->groupColumns().isEmpty();
}

QHeaderView* DBGrid::activeHeader() const {
    return isGrouped() ? groupView_->header() : view_->horizontalHeader();
}

void DBGrid::setGroupColumns(const QList<int>& columns) {
    // The tree and its model are built on the first non-empty grouping and kept afterwards. An
    // empty list before that returns at the next check and does nothing.
    if (!columns.isEmpty() && !groupView_) {
        groupModel_ = new GroupModel(this, this);
        groupView_ = new QTreeView(this);
        groupView_->setObjectName(QStringLiteral("groupView"));
        groupView_->setModel(groupModel_);
        groupView_->setUniformRowHeights(true);
        groupView_->setAllColumnsShowFocus(true);
        groupView_->setSelectionBehavior(QAbstractItemView::SelectRows);
        groupView_->setSelectionMode(QAbstractItemView::SingleSelection);
        groupView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        groupView_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        groupView_->header()->setStretchLastSection(false);
        groupView_->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        static_cast<QVBoxLayout*>(layout())->insertWidget(layout()->indexOf(view_) + 1, groupView_);
        connect(groupView_->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this](const QModelIndex& current) { groupCurrentChanged(current); });
        // A width changed in the tree is copied to the table and the footer is redrawn, so all
        // three stay aligned.
        connect(groupView_->header(), &QHeaderView::sectionResized, this, [this](int c, int, int w) {
            view_->setColumnWidth(c, w);
            footer_->update();
        });
        connect(groupView_->horizontalScrollBar(), &QScrollBar::valueChanged, footer_,
                [this] { footer_->update(); });
        // A reset of the table's model rebuilds the groups from the new rows.
        connect(model_, &QAbstractItemModel::modelReset, this, [this] {
            if (isGrouped()) regroup();
        });
        groupView_->viewport()->installEventFilter(this);
        groupView_->header()->viewport()->installEventFilter(this);
    }
    if (!groupModel_) return;
    groupModel_->setGroupColumns(columns);
    regroup();
    if (groupPanel_) groupPanel_->refresh();
}

void DBGrid::regroup() {
    const bool grouped = isGrouped();
    groupModel_->rebuild();
    view_->setVisible(!grouped);
    groupView_->setVisible(grouped);
    // Focus requests go to whichever view is now visible.
    setFocusProxy(grouped ? static_cast<QWidget*>(groupView_) : view_);
    if (grouped) {
        // The first column also holds the groups' indentation; the table keeps its width.
        const QSignalBlocker block(groupView_->header());
        const int first = visibleColumns().value(0, 0);
        for (int c = 0; c < columnCount(); ++c) {
            groupView_->setColumnHidden(c, view_->isColumnHidden(c));
            groupView_->setColumnWidth(
                c, view_->columnWidth(c) +
                       (c == first ? groupView_->indentation() * int(groupColumns().size() + 1) : 0));
        }
        if (focusBackground_.isValid()) {
            QPalette colours = groupView_->palette();
            colours.setColor(QPalette::Highlight, focusBackground_);
            if (focusText_.isValid()) colours.setColor(QPalette::HighlightedText, focusText_);
            groupView_->setPalette(colours);
        }
        // A group's caption and value run across its row.
        std::function<void(const QModelIndex&)> span = [&](const QModelIndex& parent) {
            for (int r = 0; r < groupModel_->rowCount(parent); ++r) {
                const QModelIndex i = groupModel_->index(r, 0, parent);
                if (groupModel_->kind(i) != GroupModel::Kind::Group) continue;
                groupView_->setFirstColumnSpanned(r, parent, true);
                span(i);
            }
        };
        span({});
        groupView_->expandAll();
        // After a rebuild the tree's selection is moved back to the data set's current record.
        if (const db::DataSet* ds = dataSet(); ds && ds->isActive()) syncFromDataSet(ds->recNo());
    }
    footer_->update();
}

void DBGrid::groupCurrentChanged(const QModelIndex& current) {
    const int row = groupModel_->dataRow(current);
    db::DataSet* ds = dataSet();
    // syncing_ keeps a move made here from echoing back. Group rows, which have a negative data
    // row, and the record already current do nothing.
    if (syncing_ || row < 0 || !ds || !ds->isActive() || row == ds->recNo()) return;
    syncing_ = true;
    try {
        ds->moveTo(row);
    } catch (const db::Error& e) {
        dialogs::error(e.message(), this);
    }
    syncing_ = false;
    Q_EMIT currentRowChanged(ds->recNo());
}

bool DBGrid::headerDrag(QObject* watched, QEvent* event) {
    // Drags to the panel start only while it is shown; otherwise the header's own handling runs.
    if (!isGroupPanelVisible()) return false;
    QHeaderView* header = nullptr;
    if (watched == view_->horizontalHeader()->viewport())
        header = view_->horizontalHeader();
    else if (groupView_ && watched == groupView_->header()->viewport())
        header = groupView_->header();
    if (!header) return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove)
        return false;
    const auto* me = static_cast<QMouseEvent*>(event);
    switch (type) {
    case QEvent::MouseButtonPress:
        dragStart_ = me->position().toPoint();
        // Only a left press arms a drag, remembering the section under it.
        dragSection_ = me->button() == Qt::LeftButton ? header->logicalIndexAt(dragStart_) : -1;
        return false;
    case QEvent::MouseButtonRelease:
        dragSection_ = -1;
        return false;
    case QEvent::MouseMove: {
        // A header pulled up out of the header row is on its way to the group panel.
        const QPoint at = me->position().toPoint();
        // The drag starts once the pointer is above the header row (y < 0) and has moved at least
        // the platform's drag distance from the press.
        if (dragSection_ < 0 || !(me->buttons() & Qt::LeftButton) || at.y() >= 0 ||
            (at - dragStart_).manhattanLength() < QApplication::startDragDistance())
            return false;
        const int section = dragSection_;
        dragSection_ = -1;
        auto* mime = new QMimeData;
        // The payload is the logical column index written as decimal text.
        mime->setData(QString::fromLatin1(GroupPanel::MimeType), QByteArray::number(section));
        auto* drag = new QDrag(header);
        drag->setMimeData(mime);
        drag->setPixmap(header->viewport()->grab(QRect(header->sectionViewportPosition(section), 0,
                                                       header->sectionSize(section), header->height())));
        drag->exec(Qt::MoveAction);
        // Consuming the move keeps the header from also treating it as a section move.
        return true;
    }
    default:
        return false;
    }
}

} // namespace grid
