#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class QPainter;
class QPrinter;
class QWidget;

namespace db {
class DataSet;
class Field;
} // namespace db

// The program's own report engine: templates of bands and objects that read data
// sets by name, prepared into pages, previewed, printed, exported and designed.
// The template format is described in FORMAT.md beside this file.
namespace report {

// Bands in the order they are laid out on a page; a template holds at most one
// band of each kind.
enum class BandKind {
    ReportTitle,
    PageHeader,
    ColumnHeader,
    GroupHeader,
    MasterData,
    GroupFooter,
    ReportSummary,
    PageFooter
};

enum class ObjectKind { Memo, Picture, Line, Rectangle, Money, Barcode, CheckBox, Chart, Crosstab, RichText };
enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };
enum class LineDirection { Horizontal, Vertical, DiagonalDown, DiagonalUp };
enum class BarcodeType { Code128, QrCode };
enum class ChartType { Bar, Line, Pie };
enum FrameSide { FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8, FrameAll = 15 };

// Objects and bands are measured in millimetres; the width and height calls for
// the program work in screen pixels at 96 per inch.
constexpr double kPixelsPerMm = 96.0 / 25.4;

struct FontSpec {
    QString family = QStringLiteral("宋体");
    double size = 10.5; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

class Band;

// A chart draws one column of a data set's rows, named by another column; without a
// data set it draws the values typed into the template.
struct ChartSpec {
    ChartType type = ChartType::Bar;
    QString dataSet;
    QString valueField;
    QString labelField;
    std::vector<double> values; // without a data set
    QStringList labels;
};

// A crosstab sums a value column of a data set's rows by a row column down and a
// column column across, with totals; without a value column it counts the rows.
struct CrosstabSpec {
    QString dataSet;
    QString rowField;
    QString columnField;
    QString valueField;
    bool totals = true;
};

class Object {
public:
    explicit Object(ObjectKind kind) : kind(kind) {}

    ObjectKind kind;
    QString name;
    QRectF rect; // mm, relative to the band's top left corner inside the left margin
    // Memo: text with [references]; money, barcode and check box: the text whose
    // value they show; picture: a reference to a blob field, or empty for a
    // picture of its own; rich text: HTML with [references]; chart: its title;
    // crosstab: the caption of its top left cell.
    QString text;
    FontSpec font;
    QColor color = Qt::black;
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Middle;
    int frame = 0;           // FrameSide flags; a rectangle draws all four
    double frameWidth = 0.2; // mm, also the width of lines
    bool wordWrap = true;
    bool stretch = false; // grows downwards with its text, and the band with it
    double angle = 0;     // degrees anticlockwise, for angled text
    QString format;       // display format of the values in the text
    LineDirection direction = LineDirection::Horizontal;
    BarcodeType barcode = BarcodeType::Code128;
    bool keepAspect = true; // pictures keep their proportions
    QByteArray pictureData; // the picture's file bytes, kept for saving
    QImage picture;
    ChartSpec chart;
    CrosstabSpec crosstab;

    int width() const; // screen pixels
    int height() const;
    void setWidth(int pixels);
    void setHeight(int pixels);
    void setText(const QString& t) { text = t; }
    // Loads a picture file (JPEG through libjpeg, PNG, BMP); false when the file
    // is missing or unreadable, the current picture is then kept.
    bool loadPicture(const QString& fileName);
    void setPictureData(const QByteArray& bytes);
    bool isTextual() const { return kind == ObjectKind::Memo || kind == ObjectKind::Money; }
    // Objects whose text is drawn in the object's font.
    bool hasFont() const {
        return isTextual() || kind == ObjectKind::CheckBox || kind == ObjectKind::RichText ||
               kind == ObjectKind::Chart || kind == ObjectKind::Crosstab;
    }
    // Objects that may grow downwards with their content (and their band with them).
    bool canStretch() const {
        return isTextual() || kind == ObjectKind::RichText || kind == ObjectKind::Crosstab;
    }
};

class Band {
public:
    explicit Band(BandKind kind, double height = 10) : kind(kind), height(height) {}

    BandKind kind;
    double height;     // mm
    QString condition; // group header: the text whose change starts a new group
    std::vector<std::unique_ptr<Object>> objects;

    Object& addObject(ObjectKind kind, const QRectF& rectMm, const QString& text = {},
                      const QString& name = {});
    Object& addMemo(const QRectF& rectMm, const QString& text, const QString& name = {}) {
        return addObject(ObjectKind::Memo, rectMm, text, name);
    }
    std::unique_ptr<Object> takeObject(Object* o);
    int indexOf(const Object* o) const;
};

struct PageSetup {
    double width = 210; // mm, the paper as it lies (landscape: width > height)
    double height = 297;
    double left = 10, top = 10, right = 10, bottom = 10;
    QRectF contentRect() const { return {left, top, width - left - right, height - top - bottom}; }
};

class Prepared;

enum class DesignSave { Source, Caller };

class Report {
public:
    Report();
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // --- The template ---------------------------------------------------------
    void clear(); // no bands, default page; data sets and title stay
    bool isEmpty() const { return bands_.empty(); }
    // Empties the report, then reads a template. Empty data leaves it empty
    // without a word; damaged data shows a message, leaves it empty, returns false.
    bool loadFromBytes(const QByteArray& data, QWidget* parent = nullptr);
    bool loadFromStream(QIODevice& in, QWidget* parent = nullptr);
    // A missing file changes nothing and says nothing (false); a name without an
    // extension gets ".rmf". Remembers the file as where the template came from.
    bool loadFromFile(const QString& fileName, QWidget* parent = nullptr);
    // Reads the template in a blob field of the data set's current row and
    // remembers that row's field as where it came from.
    bool loadFromBlob(db::Field& field, QWidget* parent = nullptr);
    QByteArray saveToBytes() const;
    bool saveToStream(QIODevice& out) const;
    // Creates or replaces the file (".rmf" added when the name has none); shows a
    // message and returns false when it cannot be written.
    bool saveToFile(const QString& fileName, QWidget* parent = nullptr);
    // Writes into the blob field of the current row, posting the row unless the
    // caller already holds it in editing (then the caller posts).
    void saveToBlob(db::Field& field) const;
    // Saves back to the file or blob the template was loaded from; false when it
    // came from neither.
    bool saveToSource(QWidget* parent = nullptr);
    bool hasSource() const;
    const QString& fileName() const { return fileName_; }
    // Makes a file the one saveToSource() writes, without reading it: the template
    // of a file not yet made is saved under its own name.
    void setSourceFile(const QString& fileName);
    static QString withDefaultSuffix(const QString& fileName);

    const QString& title() const { return title_; }
    void setTitle(const QString& t) { title_ = t; }
    PageSetup& page() { return page_; }
    const PageSetup& page() const { return page_; }

    const std::vector<std::unique_ptr<Band>>& bands() const { return bands_; }
    Band* findBand(BandKind kind) const;
    // Adds the band of that kind, or returns the one the report already has.
    Band& addBand(BandKind kind, double heightMm = 10);
    void removeBand(Band* band);
    Object* findObject(const QString& name) const;
    Band* bandOf(const Object* o) const;

    // --- Data sets ------------------------------------------------------------
    // Registers a data set under a name (any case); nullptr removes it.
    void setDataSet(const QString& name, db::DataSet* ds);
    db::DataSet* dataSet(const QString& name) const;
    QStringList dataSetNames() const;
    // The data set whose rows the master-data band prints.
    void setMainDataSet(const QString& name) { mainName_ = name; }
    const QString& mainDataSetName() const { return mainName_; }

    // Raised for each object before it is laid out and each time it is drawn; a
    // handler may change the object (text, size, picture) and find others.
    std::function<void(Object&)> onBeforePrint;

    // --- Output ---------------------------------------------------------------
    // Lays the data out into pages; the pages are drawn on demand.
    void prepare();
    int pageCount() const;
    // Draws one prepared page; pxPerMm is the device's resolution.
    void renderPage(int pageIndex, QPainter& painter, double pxPerMm);
    // The texts printed on a prepared page, for finding and exporting.
    QStringList pageTexts(int pageIndex);

    // Opens the preview (modal); prepares first.
    void showPreview(QWidget* parent = nullptr);
    // Prints on the system's default printer without a dialog; without any
    // printer says so and returns false.
    bool print(QWidget* parent = nullptr);
    bool print(QPrinter& printer);
    // Whether print(parent) has a printer to go to; says so when it has none.
    static bool checkPrinter(QWidget* parent = nullptr);
    // Exports of the prepared pages; each prepares first, and on failure shows a
    // message and returns false. The formats: FORMAT.md, "Exports".
    bool exportPdf(const QString& fileName, QWidget* parent = nullptr);
    bool exportExcel(const QString& fileName, QWidget* parent = nullptr);
    bool exportHtml(const QString& fileName, QWidget* parent = nullptr);
    bool exportCsv(const QString& fileName, QWidget* parent = nullptr);
    // One picture a page: the first page in the file named, later pages beside it
    // with "_2", "_3", ... before the extension.
    bool exportJpeg(const QString& fileName, QWidget* parent = nullptr);
    bool exportBmp(const QString& fileName, QWidget* parent = nullptr);
    // Opens the designer on this report and returns when it is closed; true when
    // the template was changed. With DesignSave::Caller the designer neither saves
    // nor asks about saving: the caller stores the template afterwards.
    bool design(QWidget* parent = nullptr, DesignSave save = DesignSave::Source);

    // Internal, shared with the format and layout code.
    std::vector<std::unique_ptr<Band>>& mutableBands() { return bands_; }
    Prepared* prepared() const { return prepared_.get(); }
    void raiseBeforePrint(Object& o) {
        if (onBeforePrint) onBeforePrint(o);
    }

private:
    struct Source {
        QPointer<db::DataSet> dataSet;
        QString fieldName;
        int row = -1;
    };
    std::vector<std::unique_ptr<Band>> bands_;
    PageSetup page_;
    QString title_;
    QString fileName_;
    Source blob_;
    std::vector<std::pair<QString, QPointer<db::DataSet>>> dataSets_;
    QString mainName_;
    std::unique_ptr<Prepared> prepared_;
};

class PreviewWindow;
class DesignerWindow;

// Unattended printing, previewing and designing for tests.
namespace testing {
// Each print without a dialog goes to this PDF file (replaced each time) instead of
// the default printer; an empty name prints on the printer again.
void setPrintFile(const QString& pdfFileName);
int printCount(); // prints since the file was set
// When set, showPreview() and design() open their window, hand it to the handler
// and return when the handler does, instead of waiting for the user.
void setPreviewHandler(std::function<void(PreviewWindow&)> handler);
void setDesignHandler(std::function<void(DesignerWindow&)> handler);
} // namespace testing

// Reads and writes the template format (FORMAT.md). read() fills an empty report
// or returns the reason in Chinese why the data is not a usable template.
namespace format {
constexpr int kVersion = 1;
QByteArray write(const Report& r);
bool read(Report& r, const QByteArray& data, QString* error);
QString bandKindName(BandKind k); // the names used in the format
QString bandCaption(BandKind k);  // the names shown to the user
QString objectCaption(ObjectKind k);
} // namespace format

} // namespace report
