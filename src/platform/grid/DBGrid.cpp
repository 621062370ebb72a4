#include "grid/DBGrid.h"

#include "grid/CellDelegate.h"
#include "grid/GridFooter.h"
#include "grid/GridHeader.h"
#include "grid/GridView.h"

#include <QVBoxLayout>

namespace grid {

void GridView::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    if (dx) {
        grid_->footer_->update();
        grid_->placeFilterEdits();
    }
}

DBGrid::DBGrid(QWidget* parent)
    : QWidget(parent), model_(new db::DataSetModel(nullptr, this)), view_(new GridView(this)),
      footer_(new FooterBar(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view_);
    layout->addWidget(footer_);
    footer_->hide();
    setFocusProxy(view_);

    // Rows inserted or removed by the data set move the view's current index; that
    // move must not be sent back to the data set in the middle of its operation.
    // These run before the view's own handlers, so they are connected first.
    for (auto sig : {&QAbstractItemModel::rowsAboutToBeInserted, &QAbstractItemModel::rowsAboutToBeRemoved})
        connect(model_, sig, this, [this] { ++modelChanging_; });
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { ++modelChanging_; });
    view_->setObjectName(QStringLiteral("view"));
    view_->setHorizontalHeader(new BandHeader(this, view_));
    connect(view_->horizontalHeader(), &QHeaderView::sectionResized, view_, &GridView::columnWidthChanged);
    // A band's caption moves within it while scrolling: the header is drawn anew.
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (hasBands()) view_->horizontalHeader()->viewport()->update();
    });
    view_->setModel(model_);
    for (auto sig : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model_, sig, this, [this] { --modelChanging_; });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { --modelChanging_; });
    view_->setItemDelegate(new CellDelegate(this, view_));
    view_->setWordWrap(false);
    view_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view_->setTabKeyNavigation(false);
    // Uniform rows: the header never measures 100,000 rows.
    QHeaderView* vh = view_->verticalHeader();
    vh->setSectionResizeMode(QHeaderView::Fixed);
    vh->setDefaultSectionSize(view_->fontMetrics().height() + 6);
    vh->hide();
    QHeaderView* hh = view_->horizontalHeader();
    hh->setSectionsClickable(true);
    hh->setHighlightSections(false);
    hh->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    view_->installEventFilter(this);
    view_->viewport()->installEventFilter(this);
    setReadOnly(false);

    connect(hh, &QHeaderView::sectionClicked, this, &DBGrid::headerClicked);
    connect(hh, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (frozen_ && logical < frozenCount_) frozen_->setColumnWidth(logical, size);
        updateFrozenGeometry();
        footer_->update();
    });
    connect(hh, &QHeaderView::sectionMoved, footer_, qOverload<>(&QWidget::update));
    connect(vh, &QHeaderView::geometriesChanged, footer_, qOverload<>(&QWidget::update));
    // The row numbers widen with the number of rows; the frozen columns stay beside them.
    connect(vh, &QHeaderView::geometriesChanged, this, &DBGrid::updateFrozenGeometry);
    connect(model_, &db::DataSetModel::currentRowChanged, this, &DBGrid::syncFromDataSet);
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this, &DBGrid::viewCurrentChanged);
    connect(view_, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& i) { Q_EMIT rowDoubleClicked(i.row()); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        invalidateFooter();
        // A requery or a new order keeps the widths the window or the operator set.
        if (columnCount() != appliedColumns_) applyColumnSettings();
        fitFooterWidths();
    });
    connect(model_, &QAbstractItemModel::rowsInserted, this, &DBGrid::invalidateFooter);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &DBGrid::invalidateFooter);
    connect(model_, &QAbstractItemModel::dataChanged, this, &DBGrid::invalidateFooter);
}

DBGrid::~DBGrid() {
    // The children go after this destructor and still signal on their way (the view's
    // headers and selection, the model, an open editor); none may reach the grid then.
    for (QObject* child : findChildren<QObject*>())
        disconnect(child, nullptr, this, nullptr);
    // A grid that is a window of its own is hidden by QWidget's destructor, which lays
    // out the view, whose header asks the grid: that is done while the grid is whole.
    // Inside a window nothing is laid out any more (the window's data sets may be gone).
    if (isWindow()) hide();
}

QTableView* DBGrid::view() const {
    return view_;
}

void DBGrid::setReadOnly(bool on) {
    readOnly_ = on;
    model_->setEditable(!on);
    const auto triggers = on ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked;
    view_->setEditTriggers(triggers);
    if (frozen_) frozen_->setEditTriggers(triggers);
}

void DBGrid::setRowSelect(bool on) {
    rowSelect_ = on;
    const auto b = on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems;
    view_->setSelectionBehavior(b);
    if (frozen_) frozen_->setSelectionBehavior(b);
}

void DBGrid::setMultiSelect(bool on) {
    multiSelect_ = on;
    const auto m = on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection;
    view_->setSelectionMode(m);
    if (frozen_) frozen_->setSelectionMode(m);
}

void DBGrid::setRowNumbers(bool on) {
    view_->verticalHeader()->setVisible(on);
    updateFrozenGeometry();
    footer_->update();
}

void DBGrid::setFocusedRowColors(const QColor& background, const QColor& text) {
    focusBackground_ = background;
    focusText_ = text;
    view_->viewport()->update();
}

// --- Frozen columns -----------------------------------------------------------

void DBGrid::setFrozenColumns(int count) {
    frozenCount_ = qMax(0, count);
    if (frozenCount_ > 0 && !frozen_) {
        frozen_ = new QTableView(view_);
        frozen_->setObjectName(QStringLiteral("frozenView"));
        frozen_->setModel(model_);
        frozen_->setSelectionModel(view_->selectionModel());
        frozen_->setItemDelegate(new CellDelegate(this, frozen_));
        frozen_->setFocusPolicy(Qt::NoFocus);
        frozen_->verticalHeader()->hide();
        frozen_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        frozen_->verticalHeader()->setDefaultSectionSize(view_->verticalHeader()->defaultSectionSize());
        frozen_->setHorizontalHeader(new BandHeader(this, frozen_));
        frozen_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        frozen_->horizontalHeader()->setHighlightSections(false);
        frozen_->horizontalHeader()->setSectionsClickable(true);
        frozen_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frozen_->setWordWrap(false);
        frozen_->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
        frozen_->setEditTriggers(view_->editTriggers());
        frozen_->setSelectionBehavior(view_->selectionBehavior());
        frozen_->setSelectionMode(view_->selectionMode());
        frozen_->installEventFilter(this);
        frozen_->viewport()->installEventFilter(this);
        view_->viewport()->stackUnder(frozen_);
        connect(frozen_->verticalScrollBar(), &QAbstractSlider::valueChanged, view_->verticalScrollBar(),
                &QAbstractSlider::setValue);
        connect(view_->verticalScrollBar(), &QAbstractSlider::valueChanged, frozen_->verticalScrollBar(),
                &QAbstractSlider::setValue);
        connect(frozen_->horizontalHeader(), &QHeaderView::sectionClicked, this, &DBGrid::headerClicked);
        connect(frozen_, &QAbstractItemView::doubleClicked, this,
                [this](const QModelIndex& i) { Q_EMIT rowDoubleClicked(i.row()); });
        if (filterLink_) {
            linkFilter();
            applyFilter();
        }
    }
    if (frozen_) frozen_->setVisible(frozenCount_ > 0);
    updateFrozen();
}

void DBGrid::updateFrozen() {
    if (!frozen_ || frozenCount_ == 0) return;
    for (int c = 0; c < columnCount(); ++c) {
        frozen_->setColumnHidden(c, c >= frozenCount_ || view_->isColumnHidden(c));
        if (c < frozenCount_) frozen_->setColumnWidth(c, view_->columnWidth(c));
    }
    updateFrozenGeometry();
}

void DBGrid::updateFrozenGeometry() {
    placeFilterEdits();
    if (!frozen_ || frozenCount_ == 0) return;
    const int left =
        view_->frameWidth() + (view_->verticalHeader()->isVisible() ? view_->verticalHeader()->width() : 0);
    frozen_->setGeometry(left, view_->frameWidth(), view_->frozenWidth(),
                         view_->viewport()->height() + (view_->horizontalHeader()->isVisible()
                                                            ? view_->horizontalHeader()->height()
                                                            : 0));
}

} // namespace grid
