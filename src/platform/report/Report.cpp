/*
 * Holds a report template as bands of objects plus named data sets, reads and writes it as bytes
 * through format::read and format::write from files, streams or a database field, and sends it to
 * a printer, a PDF or a workbook. Printing and PDF export call prepare first, which builds the
 * Prepared pages with a new Layout; pageCount, renderPage and pageTexts read those pages and give
 * nothing before them. Adding or removing a band drops the prepared pages. A process-wide
 * Unattended record lets tests send printing to a PDF file, count prints, and drive the preview
 * and designer windows instead of running them modally.
 */
#include "report/Report.h"

#include "db/DataSet.h"
#include "excel/Xlsx.h"
#include "image/Jpeg.h"
#include "report/DesignerWindow.h"
#include "report/Export.h"
#include "report/Layout.h"
#include "report/PreviewWindow.h"
#include "ui/Dialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <cmath>

namespace report {

// --- Objects and bands ----------------------------------------------------------

int Object::width() const {
    // Geometry is stored in mm; pixel sizes are converted with kPixelsPerMm and rounded to the
    // nearest pixel.
    return int(std::lround(rect.width() * kPixelsPerMm));
}

int Object::height() const {
    return int(std::lround(rect.height() * kPixelsPerMm));
}

void Object::setWidth(int pixels) {
    // A negative pixel count is treated as 0.
    rect.setWidth(std::max(0, pixels) / kPixelsPerMm);
}

void Object::setHeight(int pixels) {
    rect.setHeight(std::max(0, pixels) / kPixelsPerMm);
}

bool Object::loadPicture(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = f.readAll();
    // The picture changes only when the bytes decode, and then the raw bytes and the image are
    // replaced together; on any failure the object is left as it was.
    const QImage img = image::decode(bytes);
    if (img.isNull()) return false;
    pictureData = bytes;
    picture = img;
    return true;
}

void Object::setPictureData(const QByteArray& bytes) {
    pictureData = bytes;
    // Unlike loadPicture, this keeps the bytes whether or not they decode.
    picture = image::decode(bytes);
}

Object& Band::addObject(ObjectKind kind, const QRectF& rectMm, const QString& text, const QString& name) {
    auto o = std::make_unique<Object>(kind);
    o->rect = rectMm;
    o->text = text;
    o->name = name;
    objects.push_back(std::move(o));
    // The band owns the object; the reference stays valid while the object remains in the band,
    // because the vector moves only the pointers.
    return *objects.back();
}

std::unique_ptr<Object> Band::takeObject(Object* o) {
    const int i = indexOf(o);
    // Returns null when the object is not in this band; otherwise ownership goes to the caller and
    // the slot is removed.
    if (i < 0) return nullptr;
    std::unique_ptr<Object> taken = std::move(objects[size_t(i)]);
    objects.erase(objects.begin() + i);
    return taken;
}

int Band::indexOf(const Object* o) const {
    for (size_t i = 0; i < objects.size(); ++i)
        if (objects[i].get() == o) return int(i);
    return -1;
}

// --- The template ---------------------------------------------------------------

Report::Report() = default;
Report::~Report() = default;

void Report::clear() {
    bands_.clear();
    page_ = PageSetup();
    // Data sets are not touched here; the file and field source are reset separately by the
    // callers that need it.
    prepared_.reset();
}

QString Report::withDefaultSuffix(const QString& fileName) {
    // Adds .rmf only when the name has no suffix: report becomes report.rmf, report.txt stays as
    // it is, and an empty name stays empty.
    if (fileName.isEmpty() || !QFileInfo(fileName).suffix().isEmpty()) return fileName;
    return fileName + QStringLiteral(".rmf");
}

bool Report::loadFromBytes(const QByteArray& data, QWidget* parent) {
    clear();
    fileName_.clear();
    blob_ = Source();
    // The template is cleared and detached from its source before reading, so a failed read leaves
    // it empty; blank input fails without a message.
    if (data.trimmed().isEmpty()) return false;
    QString why;
    if (format::read(*this, data, &why)) return true;
    dialogs::error(QStringLiteral("无法读取打印模板：%1。").arg(why), parent);
    return false;
}

bool Report::loadFromStream(QIODevice& in, QWidget* parent) {
    return loadFromBytes(in.readAll(), parent);
}

bool Report::loadFromFile(const QString& fileName, QWidget* parent) {
    const QString name = withDefaultSuffix(fileName);
    if (name.isEmpty() || !QFileInfo(name).isFile()) return false;
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly)) {
        dialogs::error(QStringLiteral("无法打开模板文件 %1：%2").arg(name, f.errorString()), parent);
        return false;
    }
    const bool ok = loadFromBytes(f.readAll(), parent);
    // The file name is kept even when reading fails, so a later saveToSource writes to that file.
    fileName_ = name;
    return ok;
}

bool Report::loadFromBlob(db::Field& field, QWidget* parent) {
    const bool ok = loadFromBytes(field.asBytes(), parent);
    // The source records the data set, field name and current record after loading, so that
    // saveToSource can find the record again.
    blob_ = Source{&field.dataSet(), field.fieldName(), field.dataSet().recNo()};
    return ok;
}

QByteArray Report::saveToBytes() const {
    return format::write(*this);
}

bool Report::saveToStream(QIODevice& out) const {
    const QByteArray bytes = saveToBytes();
    // A partial write counts as failure.
    return out.write(bytes) == bytes.size();
}

bool Report::saveToFile(const QString& fileName, QWidget* parent) {
    const QString name = withDefaultSuffix(fileName);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves an existing file as it was.
    QSaveFile f(name);
    if (!f.open(QIODevice::WriteOnly) || !saveToStream(f) || !f.commit()) {
        dialogs::error(QStringLiteral("无法保存模板文件 %1：%2").arg(name, f.errorString()), parent);
        return false;
    }
    fileName_ = name;
    // The file is now the source; the field source is dropped so that saveToSource writes to the
    // file.
    blob_ = Source();
    return true;
}

void Report::saveToBlob(db::Field& field) const {
    db::DataSet& ds = field.dataSet();
    const bool editing = ds.isEditing();
    // Edit mode is opened only when the data set is not already editing, and only an edit opened
    // here is posted. On any exception that edit is cancelled and the exception rethrown; an edit
    // begun by the caller is left to the caller.
    if (!editing) ds.edit();
    try {
        field.setValue(saveToBytes());
        if (!editing) ds.post();
    } catch (...) {
        if (!editing && ds.isEditing()) ds.cancel();
        throw;
    }
}

void Report::setSourceFile(const QString& fileName) {
    fileName_ = withDefaultSuffix(fileName);
    blob_ = Source();
}

bool Report::hasSource() const {
    return !fileName_.isEmpty() || blob_.dataSet;
}

bool Report::saveToSource(QWidget* parent) {
    if (!fileName_.isEmpty()) return saveToFile(fileName_, parent);
    db::DataSet* ds = blob_.dataSet;
    if (!ds) return false;
    try {
        // A record that no longer exists is reported like any database error, by throwing into the
        // handler below.
        if (!ds->isActive() || blob_.row < 0 || blob_.row >= ds->recordCount())
            throw db::Error(QStringLiteral("模板所在的记录已经不存在"));
        if (ds->recNo() != blob_.row) ds->moveTo(blob_.row);
        saveToBlob(*ds->fieldByName(blob_.fieldName));
        return true;
    } catch (const db::Error& e) {
        dialogs::errorWithDetail(QStringLiteral("存盘失败！"), e.message(), parent);
    } catch (const db::Abort&) {
    }
    return false;
}

Band* Report::findBand(BandKind kind) const {
    for (const auto& b : bands_)
        if (b->kind == kind) return b.get();
    return nullptr;
}

Band& Report::addBand(BandKind kind, double heightMm) {
    // There is at most one band of each kind: asking again returns the existing band with its
    // height unchanged.
    if (Band* b = findBand(kind)) return *b;
    auto at = bands_.begin();
    // Bands stay sorted by kind; the new one goes before the first band of a greater kind.
    while (at != bands_.end() && (*at)->kind < kind)
        ++at;
    prepared_.reset();
    return **bands_.insert(at, std::make_unique<Band>(kind, heightMm));
}

void Report::removeBand(Band* band) {
    prepared_.reset();
    // Erasing destroys the band and its objects; a pointer to a band not in the report only drops
    // the prepared pages.
    std::erase_if(bands_, [band](const std::unique_ptr<Band>& b) { return b.get() == band; });
}

Object* Report::findObject(const QString& name) const {
    if (name.isEmpty()) return nullptr;
    for (const auto& b : bands_)
        for (const auto& o : b->objects)
            if (o->name.compare(name, Qt::CaseInsensitive) == 0) return o.get();
    return nullptr;
}

Band* Report::bandOf(const Object* o) const {
    for (const auto& b : bands_)
        if (b->indexOf(o) >= 0) return b.get();
    return nullptr;
}

// --- Data sets ------------------------------------------------------------------

void Report::setDataSet(const QString& name, db::DataSet* ds) {
    // A name replaces any entry with the same name in any case; a null data set only removes it,
    // and new entries go at the end.
    std::erase_if(dataSets_, [&](const auto& e) { return e.first.compare(name, Qt::CaseInsensitive) == 0; });
    if (ds) dataSets_.emplace_back(name, ds);
}

db::DataSet* Report::dataSet(const QString& name) const {
    for (const auto& [n, ds] : dataSets_)
        if (n.compare(name, Qt::CaseInsensitive) == 0) return ds;
    return nullptr;
}

QStringList Report::dataSetNames() const {
    QStringList out;
    for (const auto& [n, ds] : dataSets_)
        if (ds) out << n;
    return out;
}

// --- Output ---------------------------------------------------------------------

namespace {

// printFile, when set, sends printing to that PDF; prints counts those jobs; the handlers take
// over the preview and designer windows.
struct Unattended {
    QString printFile;
    int prints = 0;
    std::function<void(PreviewWindow&)> preview;
    std::function<void(DesignerWindow&)> design;
};

Unattended& unattended() {
    // A function-local static, created on first use and shared by the whole process.
    static Unattended u;
    return u;
}

} // namespace

void Report::prepare() {
    // The old pages are dropped first, so if preparing throws, the report has no pages rather than
    // stale ones.
    prepared_.reset();
    prepared_ = Layout(*this).prepare();
}

int Report::pageCount() const {
    return prepared_ ? int(prepared_->pages.size()) : 0;
}

void Report::renderPage(int pageIndex, QPainter& painter, double pxPerMm) {
    if (prepared_) Layout(*this).render(*prepared_, pageIndex, painter, pxPerMm);
}

QStringList Report::pageTexts(int pageIndex) {
    return prepared_ ? Layout(*this).texts(*prepared_, pageIndex) : QStringList();
}

namespace {

QPageLayout pageLayout(const PageSetup& p) {
    // Width and height already carry the orientation, so the layout is always portrait with zero
    // margins; print also sets full page, so drawing starts at the paper's corner.
    return QPageLayout(
        QPageSize(QSizeF(p.width, p.height), QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
        QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

} // namespace

bool Report::print(QPrinter& printer) {
    prepare();
    printer.setFullPage(true);
    printer.setPageLayout(pageLayout(page_));
    if (!title_.isEmpty()) printer.setDocName(title_);
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    painter.setRenderHint(QPainter::Antialiasing);
    // Converts dots per inch to pixels per mm: 600 dpi gives 600 / 25.4 ≈ 23.6 px/mm.
    const double pxPerMm = printer.resolution() / 25.4;
    for (int i = 0; i < pageCount(); ++i) {
        if (i > 0) printer.newPage();
        renderPage(i, painter, pxPerMm);
    }
    return painter.end();
}

bool Report::checkPrinter(QWidget* parent) {
    // When tests print to a file, a printer counts as present.
    if (!unattended().printFile.isEmpty() || !QPrinterInfo::defaultPrinter().isNull()) return true;
    dialogs::error(
        QStringLiteral("没有安装打印机，无法打印。\n请先在系统中添加一台打印机并把它设为默认打印机。"),
        parent);
    return false;
}

bool Report::print(QWidget* parent) {
    // In test mode the job goes to the PDF file at high resolution and is counted, with no printer
    // check.
    if (const QString file = unattended().printFile; !file.isEmpty()) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        ++unattended().prints;
        return print(printer);
    }
    if (!checkPrinter(parent)) return false;
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    // Prints straight to the default printer at high resolution, with no print dialog.
    QPrinter printer(info, QPrinter::HighResolution);
    if (print(printer)) return true;
    dialogs::error(QStringLiteral("打印失败：无法使用打印机 %1。").arg(info.printerName()), parent);
    return false;
}

bool Report::exportPdf(const QString& fileName, QWidget* parent) {
    prepare();
    {
        QPdfWriter writer(fileName);
        // Every PDF is drawn at 600 dpi, whatever the screen or printer.
        writer.setResolution(600);
        writer.setPageLayout(pageLayout(page_));
        writer.setTitle(title_);
        QPainter painter;
        if (painter.begin(&writer)) {
            painter.setRenderHint(QPainter::Antialiasing);
            for (int i = 0; i < pageCount(); ++i) {
                if (i > 0) writer.newPage();
                renderPage(i, painter, writer.resolution() / 25.4);
            }
            if (painter.end()) return true;
        }
    }
    // Reached when painting cannot begin or end; the writer has been destroyed by leaving the
    // block above.
    dialogs::error(QStringLiteral("无法写入文件 %1。").arg(fileName), parent);
    return false;
}

bool Report::exportExcel(const QString& fileName, QWidget* parent) {
    // exportTable gives rows of cells keyed by column. A cell is written as a number first, else
    // as a date, else as text, and empty text cells are skipped.
    const std::vector<TableRow> table = exportTable(*this);
    try {
        excel::Workbook book(fileName);
        for (size_t row = 0; row < table.size(); ++row)
            for (const auto& [col, cell] : table[row]) {
                if (cell.numeric)
                    book.writeNumber(int(row), col, cell.number, excel::numberFormat(cell.format));
                else if (cell.date)
                    book.writeDateTime(int(row), col, cell.dateTime,
                                       excel::dateFormat(cell.format, cell.dateTime));
                else if (!cell.text.isEmpty())
                    book.writeText(int(row), col, cell.text);
            }
        // Nothing is on disk until save; any WriteError from the workbook is shown and the export
        // returns false.
        book.save();
        return true;
    } catch (const excel::WriteError& e) {
        dialogs::error(e.message(), parent);
    }
    return false;
}

namespace testing {

void setPrintFile(const QString& pdfFileName) {
    // Setting a file resets the count; an empty name sends printing back to the real printer.
    unattended().printFile = pdfFileName;
    unattended().prints = 0;
}

int printCount() {
    return unattended().prints;
}

void setPreviewHandler(std::function<void(PreviewWindow&)> handler) {
    unattended().preview = std::move(handler);
}

void setDesignHandler(std::function<void(DesignerWindow&)> handler) {
    unattended().design = std::move(handler);
}

} // namespace testing

void Report::showPreview(QWidget* parent) {
    PreviewWindow w(*this, parent);
    // With a handler the window is shown modelessly and handed to it. The window is destroyed when
    // showPreview returns, so the handler must do all its work inside the call.
    if (unattended().preview) {
        w.show();
        unattended().preview(w);
        return;
    }
    w.exec();
}

bool Report::design(QWidget* parent, DesignSave save) {
    DesignerWindow w(*this, parent, save);
    if (unattended().design) {
        w.show();
        unattended().design(w);
    } else {
        w.exec();
    }
    // Tells the caller whether the designer changed the report, whether it ran modally or under a
    // handler.
    return w.isChanged();
}

} // namespace report
