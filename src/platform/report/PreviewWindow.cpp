/*
 * Shows a prepared report one page at a time in a dialog. PageView paints a single page into an
 * off-screen image whose dots per metre record the zoom, and PreviewWindow puts it in a scroll
 * area under a toolbar built in print, zoom, page, find and file groups. The window prepares the
 * report when it is built, and again through rebuild after printing, exporting, page setup or
 * loading, since each of these re-prepares or replaces the report. Zoom is either fitted (whole
 * page or page width) and worked out again on every resize and show, or free after zooming in or
 * out. PageSetupDialog edits paper size, orientation and margins, and it will not accept a
 * printable area under 10 mm in either direction.
 */
#include "report/PreviewWindow.h"

#include "ui/Dialogs.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace report {

namespace {

// Bounds that every zoom passes through in setZoom, in screen pixels per mm; at 0.5 an A4 sheet is
// 105 x 149 pixels.
constexpr double kMinZoom = 0.5; // screen pixels per mm
// At 20 px/mm an A4 page becomes a 4200 x 5940 pixel image, the largest that showPage builds for
// that paper.
constexpr double kMaxZoom = 20;
// Grey border in pixels on each side of the page; setZoom takes it off the viewport twice before
// fitting, and paintEvent offsets the image by it.
constexpr int kViewMargin = 16;

} // namespace

// --- PageView -------------------------------------------------------------------

void PageView::showPage(int page, double pxPerMm) {
    const PageSetup& p = report_.page();
    // Sizes are rounded up so a part pixel is still drawn: 210 x 297 mm at 2.5 px/mm gives 525 x
    // 743 pixels, because 742.5 becomes 743.
    const QSize size(int(std::ceil(p.width * pxPerMm)), int(std::ceil(p.height * pxPerMm)));
    image_ = QImage(size, QImage::Format_RGB32);
    image_.fill(Qt::white);
    // The image's resolution makes point sizes of fonts come out at this zoom.
    image_.setDotsPerMeterX(int(std::lround(pxPerMm * 1000)));
    // PreviewWindow::zoom reads the scale back from here, so 2.5 px/mm is stored as 2500 dots per
    // metre and read as 2500 / 1000.
    image_.setDotsPerMeterY(int(std::lround(pxPerMm * 1000)));
    {
        // The painter lives in its own block so that it ends and finishes drawing into the image
        // before the widget is resized and repainted.
        QPainter painter(&image_);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // When the report has not been prepared, renderPage draws nothing and the sheet stays
        // white.
        report_.renderPage(page, painter, pxPerMm);
    }
    // The widget is the image plus the margin on both sides, so the scroll area shows scroll bars
    // once the page is bigger than the viewport.
    setFixedSize(size + QSize(2 * kViewMargin, 2 * kViewMargin));
    update();
}

void PageView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Dark background first, then a black rectangle shifted 3 pixels right and down as a shadow,
    // then the page drawn over it at the margin.
    p.fillRect(rect(), palette().color(QPalette::Dark));
    p.fillRect(QRect(QPoint(kViewMargin + 3, kViewMargin + 3), image_.size()), Qt::black);
    p.drawImage(QPoint(kViewMargin, kViewMargin), image_);
}

// --- PreviewWindow --------------------------------------------------------------

PreviewWindow::PreviewWindow(Report& report, QWidget* parent) : QDialog(parent), report_(report) {
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(report.title().isEmpty() ? QStringLiteral("打印预览")
                                            : QStringLiteral("打印预览 - ") + report.title());
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(900, 700);

    // The bar must exist before the add steps below, because they put their actions on it through
    // addToBar.
    bar_ = new QToolBar(this);
    bar_->setObjectName(QStringLiteral("tbPreview"));
    bar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    addPrintActions();
    bar_->addSeparator();
    addZoomActions();
    bar_->addSeparator();
    addPageActions();
    bar_->addSeparator();
    addFindBox();
    bar_->addSeparator();
    addFileActions();
    buildPageArea();

    // Preparing before updatePageControls gives the spin box its page range. applyFit then draws
    // the first page with the viewport as it is before the window is shown, and showEvent fits it
    // again once the window is visible.
    report_.prepare();
    updatePageControls();
    applyFit();
}

void PreviewWindow::addPrintActions() {
    connect(addToBar("acPrint", QStringLiteral("打印"), QKeySequence::Print), &QAction::triggered, this,
            &PreviewWindow::acPrintExecute);
    connect(addToBar("acPageSetup", QStringLiteral("页面设置"), {}), &QAction::triggered, this,
            &PreviewWindow::acPageSetupExecute);
}

void PreviewWindow::addZoomActions() {
    connect(addToBar("acWholePage", QStringLiteral("整页"), {}), &QAction::triggered, this,
            [this] { setZoom(0, Fit::WholePage); });
    connect(addToBar("acPageWidth", QStringLiteral("页宽"), {}), &QAction::triggered, this,
            [this] { setZoom(0, Fit::PageWidth); });
    connect(addToBar("acZoomIn", QStringLiteral("放大"), QKeySequence::ZoomIn), &QAction::triggered, this,
            [this] { setZoom(zoom() * 1.25, Fit::Free); });
    connect(addToBar("acZoomOut", QStringLiteral("缩小"), QKeySequence::ZoomOut), &QAction::triggered, this,
            [this] { setZoom(zoom() / 1.25, Fit::Free); });
}

void PreviewWindow::addPageActions() {
    connect(addToBar("acFirst", QStringLiteral("首页"), Qt::CTRL | Qt::Key_Home), &QAction::triggered, this,
            [this] { setCurrentPage(0); });
    connect(addToBar("acPrior", QStringLiteral("上页"), Qt::Key_PageUp), &QAction::triggered, this,
            [this] { setCurrentPage(page_ - 1); });
    spPage_ = new QSpinBox(this);
    spPage_->setObjectName(QStringLiteral("spPage"));
    spPage_->setAccessibleName(QStringLiteral("页码"));
    // Without keyboard tracking, the page changes when typing ends or an arrow is used, not on
    // each digit typed.
    spPage_->setKeyboardTracking(false);
    bar_->addWidget(spPage_);
    lbPages_ = new QLabel(this);
    lbPages_->setObjectName(QStringLiteral("lbPages"));
    bar_->addWidget(lbPages_);
    // The spin box counts from 1 and page_ from 0. updatePageControls blocks this signal while it
    // sets the value, so setting it does not come back here.
    connect(spPage_, &QSpinBox::valueChanged, this, [this](int v) { setCurrentPage(v - 1); });
    connect(addToBar("acNext", QStringLiteral("下页"), Qt::Key_PageDown), &QAction::triggered, this,
            [this] { setCurrentPage(page_ + 1); });
    connect(addToBar("acLast", QStringLiteral("末页"), Qt::CTRL | Qt::Key_End), &QAction::triggered, this,
            [this] { setCurrentPage(report_.pageCount() - 1); });
}

void PreviewWindow::addFindBox() {
    edFind_ = new QLineEdit(this);
    edFind_->setObjectName(QStringLiteral("edFind"));
    edFind_->setPlaceholderText(QStringLiteral("查找内容"));
    edFind_->setAccessibleName(QStringLiteral("查找内容"));
    edFind_->setMinimumWidth(120);
    edFind_->setMaximumWidth(180);
    bar_->addWidget(edFind_);
    QAction* acFind = addToBar("acFind", QStringLiteral("查找"), QKeySequence::Find);
    connect(acFind, &QAction::triggered, this, &PreviewWindow::acFindExecute);
    connect(edFind_, &QLineEdit::returnPressed, this, &PreviewWindow::acFindExecute);
    edFind_->setToolTip(acFind->toolTip());
}

void PreviewWindow::addFileActions() {
    connect(addToBar("acLoad", QStringLiteral("打开"), QKeySequence::Open), &QAction::triggered, this,
            &PreviewWindow::acLoadExecute);
    connect(addToBar("acSave", QStringLiteral("保存"), QKeySequence::Save), &QAction::triggered, this,
            &PreviewWindow::acSaveExecute);
    // Each export entry holds its caption, file dialog filter, default suffix and the Report
    // member that writes the file; exportTo calls that member through the pointer.
    struct Export {
        const char* name;
        const char* caption;
        const char* filter;
        const char* suffix;
        bool (Report::*write)(const QString&, QWidget*);
    };
    const Export exports[] = {
        {"acExportPdf", "导出PDF", "PDF文件(*.pdf)|*.pdf", "pdf", &Report::exportPdf},
        {"acExportExcel", "导出Excel", "Excel文件(*.xlsx)|*.xlsx", "xlsx", &Report::exportExcel},
        {"acExportHtml", "导出HTML", "网页文件(*.html)|*.html;*.htm", "html", &Report::exportHtml},
        {"acExportJpeg", "导出JPEG图片", "JPEG图片(*.jpg)|*.jpg;*.jpeg", "jpg", &Report::exportJpeg},
        {"acExportBmp", "导出BMP图片", "BMP图片(*.bmp)|*.bmp", "bmp", &Report::exportBmp},
        {"acExportCsv", "导出CSV", "CSV文件(*.csv)|*.csv", "csv", &Report::exportCsv}};
    auto* exportMenu = new QMenu(this);
    for (const Export& e : exports) {
        // Export actions go on the dialog and into the menu only, not on the bar; the menu button
        // added below is how they are reached.
        QAction* a = addAction(e.name, QString::fromUtf8(e.caption), {});
        exportMenu->addAction(a);
        // The lambda copies the entry, whose strings point to literals, so it stays valid after
        // the loop ends.
        connect(a, &QAction::triggered, this, [this, e] {
            exportTo(QString::fromUtf8(e.caption), QString::fromUtf8(e.filter), QString::fromLatin1(e.suffix),
                     e.write);
        });
    }
    auto* btnExport = new QToolButton(this);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnExport->setText(QStringLiteral("导出"));
    btnExport->setMenu(exportMenu);
    // The button has no action of its own, so a click opens the menu straight away.
    btnExport->setPopupMode(QToolButton::InstantPopup);
    bar_->addWidget(btnExport);
    bar_->addSeparator();
    // Exit closes the dialog as rejected.
    connect(addToBar("acExit", QStringLiteral("退出"), {}), &QAction::triggered, this, &QDialog::reject);
}

void PreviewWindow::buildPageArea() {
    view_ = new PageView(report_, this);
    view_->setObjectName(QStringLiteral("pageView"));
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("scrollPage"));
    scroll_->setWidget(view_);
    // Centres the page when it is smaller than the viewport.
    scroll_->setAlignment(Qt::AlignCenter);
    scroll_->setBackgroundRole(QPalette::Dark);
    lbStatus_ = new QLabel(this);
    lbStatus_->setObjectName(QStringLiteral("lbStatus"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar_);
    // A stretch of 1 gives the scroll area all the spare height, between the bar and the status
    // line.
    layout->addWidget(scroll_, 1);
    layout->addWidget(lbStatus_);
}

PreviewWindow::~PreviewWindow() = default;

QAction* PreviewWindow::addAction(const char* name, const QString& caption, const QKeySequence& key) {
    auto* a = new QAction(caption, this);
    a->setObjectName(QLatin1String(name));
    if (!key.isEmpty()) a->setShortcut(key);
    // Adding the action to the dialog makes its shortcut work whether or not it sits on the
    // toolbar. The base-class call is written out because this member hides it.
    QDialog::addAction(a);
    return a;
}

QAction* PreviewWindow::addToBar(const char* name, const QString& caption, const QKeySequence& key) {
    QAction* a = addAction(name, caption, key);
    bar_->addAction(a);
    return a;
}

double PreviewWindow::zoom() const {
    const QImage& img = view_->image();
    // The zoom is not stored anywhere else: it comes from the dots per metre that showPage set,
    // and it is 1 px/mm before any page has been drawn.
    return img.isNull() ? 1.0 : img.dotsPerMeterX() / 1000.0;
}

void PreviewWindow::setZoom(double pxPerMm, Fit fit) {
    fit_ = fit;
    const PageSetup& p = report_.page();
    // Fitting uses the viewport without the margins on both sides.
    const QSize area = scroll_->viewport()->size() - QSize(2 * kViewMargin, 2 * kViewMargin);
    // Whole page takes the smaller of the two scales so that both sides fit: a 600 x 500 area with
    // A4 gives min(600/210, 500/297) = min(2.86, 1.68) = 1.68 px/mm.
    if (fit == Fit::WholePage)
        pxPerMm = std::min(area.width() / p.width, area.height() / p.height);
    else if (fit == Fit::PageWidth)
        pxPerMm = (area.width() - scroll_->verticalScrollBar()->sizeHint().width()) / p.width;
    // Free zoom is clamped as well, so zooming in at 20 px/mm stays at 20.
    pxPerMm = std::clamp(pxPerMm, kMinZoom, kMaxZoom);
    view_->showPage(page_, pxPerMm);
}

void PreviewWindow::applyFit() {
    // For Free this redraws at the same zoom; for the fitted modes the zoom passed in is replaced
    // by the fit.
    setZoom(zoom(), fit_);
}

void PreviewWindow::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    // Only the fitted modes follow the window size.
    if (fit_ != Fit::Free) applyFit();
}

void PreviewWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The viewport has its final size only once the dialog is shown, so the fit is worked out
    // again here.
    applyFit();
}

void PreviewWindow::updatePageControls() {
    const int n = report_.pageCount();
    // Keeps page_ in range when a new preparation has fewer pages; with no pages it becomes 0.
    page_ = std::clamp(page_, 0, std::max(0, n - 1));
    // Blocking keeps setRange and setValue from sending valueChanged, which would call
    // setCurrentPage.
    const QSignalBlocker block(spPage_);
    // With no pages the spin box has the range 0..0 and shows 0; otherwise it has the range 1..n
    // and shows the current page counted from 1.
    spPage_->setRange(n > 0 ? 1 : 0, n);
    spPage_->setValue(n > 0 ? page_ + 1 : 0);
    lbPages_->setText(QStringLiteral(" 共 %1 页 ").arg(n));
}

void PreviewWindow::setCurrentPage(int page) {
    const int n = report_.pageCount();
    // With no pages there is nothing to move to, and page_ stays as it is.
    if (n == 0) return;
    page = std::clamp(page, 0, n - 1);
    // The same page is drawn again only when nothing has been drawn yet.
    if (page == page_ && !view_->image().isNull()) return;
    page_ = page;
    updatePageControls();
    view_->showPage(page_, zoom());
    // A new page is shown from its top.
    scroll_->verticalScrollBar()->setValue(0);
}

void PreviewWindow::rebuild() {
    report_.prepare();
    // After preparing again, the next search starts at the first page.
    foundPage_ = -1;
    updatePageControls();
    setWindowTitle(report_.title().isEmpty() ? QStringLiteral("打印预览")
                                             : QStringLiteral("打印预览 - ") + report_.title());
    // Redraws page_ at the current fit, which picks up a new paper size.
    applyFit();
}

void PreviewWindow::acPrintExecute() {
    // The status line is set only when printing succeeds.
    if (report_.print(this)) lbStatus_->setText(QStringLiteral("已送往打印机。"));
    rebuild(); // printing prepared the report again
}

void PreviewWindow::acPageSetupExecute() {
    PageSetupDialog d(report_.page(), this);
    if (d.exec() != QDialog::Accepted) return;
    // The new setup is written into the report's own page setup, and rebuild lays the pages out
    // again for it.
    report_.page() = d.setup();
    rebuild();
}

void PreviewWindow::acLoadExecute() {
    const QString name = dialogs::openFileName(this, QStringLiteral("打开模板"),
                                               QStringLiteral("打印模板文件(*.rmf)|*.rmf|所有文件(*.*)|*.*"));
    if (name.isEmpty()) return;
    // The name is checked the way loadFromFile will open it, with .rmf added when there is no
    // suffix, because loadFromFile returns false without a message for a missing file.
    if (!QFileInfo::exists(Report::withDefaultSuffix(name))) {
        dialogs::error(QStringLiteral("文件 %1 不存在。").arg(name), this);
        return;
    }
    // The result is not needed here: read errors are shown by Report, and a failed read leaves the
    // report cleared, which rebuild then shows.
    report_.loadFromFile(name, this);
    rebuild();
}

void PreviewWindow::acSaveExecute() {
    const QString name =
        dialogs::saveFileName(this, QStringLiteral("保存模板"), QStringLiteral("打印模板文件(*.rmf)|*.rmf"),
                              report_.fileName(), QStringLiteral("rmf"));
    if (name.isEmpty()) return;
    // Failures are shown by saveToFile itself; only success reaches the status line.
    if (report_.saveToFile(name, this)) lbStatus_->setText(QStringLiteral("模板已保存到 %1").arg(name));
}

void PreviewWindow::exportTo(const QString& caption, const QString& filter, const QString& suffix,
                             bool (Report::*write)(const QString&, QWidget*)) {
    // Exports start with no suggested name, only the entry's suffix.
    const QString name = dialogs::saveFileName(this, caption, filter, {}, suffix);
    if (name.isEmpty()) return;
    // Calls the export member chosen in the table, for example exportPdf.
    if ((report_.*write)(name, this)) lbStatus_->setText(QStringLiteral("已导出到 %1").arg(name));
    rebuild(); // exporting prepared the report again
}

void PreviewWindow::acFindExecute() {
    // Surrounding spaces are ignored; an empty search only puts the focus in the box.
    const QString text = edFind_->text().trimmed();
    if (text.isEmpty()) {
        edFind_->setFocus();
        return;
    }
    find(text);
}

bool PreviewWindow::find(const QString& text) {
    const int n = report_.pageCount();
    // The search starts after the page of the last hit, or at the first page when there was none,
    // so each press moves on to the next page that has the text. Several hits on one page count as
    // one.
    for (int i = foundPage_ < 0 ? 0 : foundPage_ + 1; i < n; ++i) {
        // Matches a case-insensitive substring of any text the page prints.
        for (const QString& t : report_.pageTexts(i)) {
            if (!t.contains(text, Qt::CaseInsensitive)) continue;
            foundPage_ = i;
            setCurrentPage(i);
            lbStatus_->setText(QStringLiteral("在第 %1 页找到“%2”").arg(i + 1).arg(text));
            return true;
        }
    }
    // This tells a search from the first page that found nothing apart from one that began after
    // an earlier hit and so did not look at the pages before it.
    const bool searchedAll = foundPage_ < 0;
    foundPage_ = -1; // the next search starts at the first page again
    dialogs::message(searchedAll ? QStringLiteral("没有找到“%1”。").arg(text)
                                 : QStringLiteral("后面的页上没有找到“%1”。").arg(text),
                     this);
    return false;
}

// --- PageSetupDialog ------------------------------------------------------------

namespace {

struct Paper {
    const char* caption;
    double width, height;
};

// Each in the way it goes into the printer: continuous forms run landscape.
const Paper kPapers[] = {{"A4 (210 x 297 毫米)", 210, 297},
                         {"A5 (148 x 210 毫米)", 148, 210},
                         {"B5 (176 x 250 毫米)", 176, 250},
                         {"连续纸 241 x 280 毫米", 241, 280},
                         {"连续纸 241 x 140 毫米（二等分）", 241, 140},
                         {"连续纸 241 x 93 毫米（三等分）", 241, 93},
                         {"自定义", 0, 0}};

// A spin box in millimetres with one decimal place, named so that tests can find it.
QDoubleSpinBox* millimetres(QWidget* parent, const char* name, double lo, double hi) {
    auto* s = new QDoubleSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(lo, hi);
    s->setDecimals(1);
    s->setSuffix(QStringLiteral(" 毫米"));
    return s;
}

} // namespace

PageSetupDialog::PageSetupDialog(const PageSetup& setup, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgPageSetup"));
    setWindowTitle(QStringLiteral("页面设置"));
    cbPaper_ = new QComboBox(this);
    cbPaper_->setObjectName(QStringLiteral("cbPaper"));
    for (const Paper& p : kPapers)
        cbPaper_->addItem(QString::fromUtf8(p.caption));
    cbOrientation_ = new QComboBox(this);
    cbOrientation_->setObjectName(QStringLiteral("cbOrientation"));
    cbOrientation_->addItems({QStringLiteral("纵向"), QStringLiteral("横向")});
    // Paper sides may be 20 to 2000 mm, and margins 0 to 500 mm.
    spWidth_ = millimetres(this, "spWidth", 20, 2000);
    spHeight_ = millimetres(this, "spHeight", 20, 2000);
    spLeft_ = millimetres(this, "spLeft", 0, 500);
    spTop_ = millimetres(this, "spTop", 0, 500);
    spRight_ = millimetres(this, "spRight", 0, 500);
    spBottom_ = millimetres(this, "spBottom", 0, 500);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("纸张(&P):"), cbPaper_);
    form->addRow(QStringLiteral("方向(&O):"), cbOrientation_);
    form->addRow(QStringLiteral("宽度(&W):"), spWidth_);
    form->addRow(QStringLiteral("高度(&H):"), spHeight_);
    form->addRow(QStringLiteral("左边距(&L):"), spLeft_);
    form->addRow(QStringLiteral("上边距(&T):"), spTop_);
    form->addRow(QStringLiteral("右边距(&R):"), spRight_);
    form->addRow(QStringLiteral("下边距(&B):"), spBottom_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        const PageSetup s = this->setup();
        // Needs at least 10 mm to print on each way: 210 mm paper with 100 mm left and right
        // margins leaves 10 and is accepted, while 101 mm margins leave 9 and the dialog stays
        // open.
        if (s.width - s.left - s.right < 10 || s.height - s.top - s.bottom < 10) {
            dialogs::error(QStringLiteral("页边距太大，纸上没有可打印的地方。"), this);
            return;
        }
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // The values are filled in before the combo boxes are connected, so filling them does not call
    // paperChanged or orientationChanged.
    spWidth_->setValue(setup.width);
    spHeight_->setValue(setup.height);
    spLeft_->setValue(setup.left);
    spTop_->setValue(setup.top);
    spRight_->setValue(setup.right);
    spBottom_->setValue(setup.bottom);
    // Landscape only when the paper is wider than it is tall; a square sheet counts as portrait.
    cbOrientation_->setCurrentIndex(setup.width > setup.height ? 1 : 0);
    // Papers are matched on their short and long sides within 0.5 mm, so either orientation finds
    // them: 297 x 210 selects A4. With no match the last entry, the custom one, stays selected.
    const double shortSide = std::min(setup.width, setup.height),
                 longSide = std::max(setup.width, setup.height);
    int paper = int(std::size(kPapers)) - 1;
    for (int i = 0; i + 1 < int(std::size(kPapers)); ++i) {
        const double w = kPapers[i].width, h = kPapers[i].height;
        if (std::fabs(std::min(w, h) - shortSide) < 0.5 && std::fabs(std::max(w, h) - longSide) < 0.5)
            paper = i;
    }
    cbPaper_->setCurrentIndex(paper);
    connect(cbPaper_, &QComboBox::currentIndexChanged, this, &PageSetupDialog::paperChanged);
    connect(cbOrientation_, &QComboBox::currentIndexChanged, this, &PageSetupDialog::orientationChanged);
}

void PageSetupDialog::paperChanged(int index) {
    const Paper& p = kPapers[index];
    // The custom entry has no size, so choosing it keeps the current width and height.
    if (p.width == 0) return;
    spWidth_->setValue(p.width);
    spHeight_->setValue(p.height);
    // Blocked so that setting orientation to match the new paper does not run orientationChanged.
    const QSignalBlocker block(cbOrientation_);
    // The continuous 241 x 140 form is wider than it is tall, so it shows as landscape.
    cbOrientation_->setCurrentIndex(p.width > p.height ? 1 : 0);
}

void PageSetupDialog::orientationChanged(int index) {
    const double w = spWidth_->value(), h = spHeight_->value();
    // Swaps the sides only when they disagree with the chosen orientation: landscape on 210 x 297
    // gives 297 x 210, and landscape chosen again on 297 x 210 changes nothing.
    if ((index == 1) != (w > h)) {
        spWidth_->setValue(h);
        spHeight_->setValue(w);
    }
}

// Orientation is not stored separately; it follows from which side is longer.
PageSetup PageSetupDialog::setup() const {
    PageSetup s;
    s.width = spWidth_->value();
    s.height = spHeight_->value();
    s.left = spLeft_->value();
    s.top = spTop_->value();
    s.right = spRight_->value();
    s.bottom = spBottom_->value();
    return s;
}

} // namespace report
