/*
 * Turns a report into files of several kinds: a table of texts for CSV and other table exports,
 * HTML pages, and one JPEG or BMP picture per page. Every export first calls prepare() so that the
 * prepared pages exist, then walks those pages one placed band at a time, with a Layout giving
 * each band its Context, each object its rectangle and each object its printed texts.
 * raiseBeforePrint runs on each object before it is read, so whatever that call changes on the
 * object shows in the output. All files are written through writeFile, which shows an error dialog
 * and returns false on any failure.
 */
#include "report/Export.h"

#include "db/DataSet.h"
#include "image/Jpeg.h"
#include "report/Layout.h"
#include "ui/Dialogs.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>
#include <cmath>

namespace report {

namespace {

// Pictures of pages (JPEG, BMP) and of objects in HTML pages.
constexpr double kPictureDpi = 150;
// With 150 dpi, one millimetre is about 5.906 pixels, so an A4 page of 210 × 297 mm becomes a
// picture of 1240 × 1754 pixels.
constexpr double kPicturePxPerMm = kPictureDpi / 25.4;

// Only these kinds give table cells. Lines, rectangles, pictures, barcodes, check boxes and charts
// are left out of both the column scan and the rows.
bool inTable(const Object& o) {
    return o.isTextual() || o.kind == ObjectKind::RichText || o.kind == ObjectKind::Crosstab;
}

// Page and column headers repeat on every page and page footers hold page
// figures: the tables take headers from the first page and no footers.
bool skipInTable(BandKind k, int page) {
    // The page index is 0-based, so the headers are kept only on the first page (page 0).
    return k == BandKind::PageFooter ||
           (page > 0 && (k == BandKind::PageHeader || k == BandKind::ColumnHeader));
}

// QSaveFile writes to a temporary file, and commit() replaces the target only after every byte has
// been written. A partial write or a failed commit leaves any existing file as it was.
bool writeFile(const QString& fileName, const QByteArray& bytes, QWidget* parent) {
    QSaveFile f(fileName);
    if (f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit()) return true;
    dialogs::error(QStringLiteral("无法写入文件 %1。").arg(fileName), parent);
    return false;
}

// Draws the page on a white RGB32 canvas sized from the page setup in millimetres. It stores the
// dpi in the image (150 / 0.0254 ≈ 5906 dots per metre) so that viewers show the picture at its
// paper size.
QImage pageImage(Report& r, int page) {
    const PageSetup& p = r.page();
    QImage img(int(std::lround(p.width * kPicturePxPerMm)), int(std::lround(p.height * kPicturePxPerMm)),
               QImage::Format_RGB32);
    img.fill(Qt::white);
    img.setDotsPerMeterX(int(std::lround(kPictureDpi / 0.0254)));
    img.setDotsPerMeterY(int(std::lround(kPictureDpi / 0.0254)));
    QPainter painter(&img);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    r.renderPage(page, painter, kPicturePxPerMm);
    return img;
}

// Quotes a field only when it holds a comma, a quote or a line break, and doubles any inner
// quotes. For example, a"b becomes "a""b", while plain text is returned unchanged.
QString csvField(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

// Formats a length as a CSS millimetre value with two decimals; for example, 12.3 becomes
// "12.30mm".
QString mm(double v) {
    return QString::number(v, 'f', 2) + QLatin1String("mm");
}

// Single quotes are stripped from the font family because the name is wrapped in single quotes
// inside the CSS value.
QString cssFont(const Object& o) {
    QString css = QStringLiteral("font-family:'%1',sans-serif;font-size:%2pt;color:%3;")
                      .arg(QString(o.font.family).remove(QLatin1Char('\'')).toHtmlEscaped())
                      .arg(o.font.size)
                      .arg(o.color.name());
    if (o.font.bold) css += QLatin1String("font-weight:bold;");
    if (o.font.italic) css += QLatin1String("font-style:italic;");
    if (o.font.underline) css += QLatin1String("text-decoration:underline;");
    return css;
}

QString cssFrame(int sides, const Object& o) {
    QString css;
    // The border is at least 0.1 mm wide, so a frame width of 0 still shows a hairline. Every side
    // uses the object's text colour.
    const QString line = QStringLiteral("%1 solid %2;").arg(mm(std::max(0.1, o.frameWidth)), o.color.name());
    if (sides & FrameLeft) css += QLatin1String("border-left:") + line;
    if (sides & FrameTop) css += QLatin1String("border-top:") + line;
    if (sides & FrameRight) css += QLatin1String("border-right:") + line;
    if (sides & FrameBottom) css += QLatin1String("border-bottom:") + line;
    return css;
}

// An object drawn into a picture of its own, for the HTML page.
QString objectPicture(Layout& layout, Object& o, const QRectF& mmRect, const Context& c) {
    // Each side is at least one pixel, so a zero-height line or an empty rectangle still gives a
    // valid image.
    const QSize size(std::max(1, int(std::lround(mmRect.width() * kPicturePxPerMm))),
                     std::max(1, int(std::lround(mmRect.height() * kPicturePxPerMm))));
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    img.setDotsPerMeterX(int(std::lround(kPictureDpi / 0.0254)));
    img.setDotsPerMeterY(int(std::lround(kPictureDpi / 0.0254)));
    {
        QPainter painter(&img);
        painter.setRenderHint(QPainter::Antialiasing);
        layout.drawPlaced(o, QRectF(QPointF(0, 0), QSizeF(size)), painter, kPicturePxPerMm, c);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    // The PNG is embedded as a base64 data URL and stretched to fill the object's box. The
    // object's printed texts become the alt text.
    return QStringLiteral(
               "<img src=\"data:image/png;base64,%1\" alt=\"%2\" style=\"width:100%;height:100%\"/>")
        .arg(QString::fromLatin1(png.toBase64()),
             layout.objectTexts(o, c).join(QLatin1Char(' ')).toHtmlEscaped());
}

// Builds one absolutely placed div per object, positioned in millimetres relative to the page.
// Kinds that CSS can show directly are written as styled HTML. Everything else, and any rotated
// text, is drawn as an embedded picture.
QString objectHtml(Layout& layout, Object& o, const QRectF& mmRect, const Context& c) {
    QString style = QStringLiteral("left:%1;top:%2;width:%3;height:%4;")
                        .arg(mm(mmRect.left()), mm(mmRect.top()), mm(mmRect.width()), mm(mmRect.height()));
    QString body;
    switch (o.kind) {
    case ObjectKind::Memo:
    case ObjectKind::Money:
        // CSS here does not rotate text, so a memo or money object with any angle is drawn as a
        // picture instead.
        if (o.angle != 0) {
            body = objectPicture(layout, o, mmRect, c);
            break;
        }
        style += cssFont(o) + cssFrame(o.frame, o);
        // Flex layout places the single span vertically (align-items) and horizontally
        // (justify-content). text-align sets the alignment of the lines inside it when the text
        // wraps.
        style += QStringLiteral("display:flex;align-items:%1;justify-content:%2;text-align:%3;")
                     .arg(o.valign == VAlign::Top      ? QStringLiteral("flex-start")
                          : o.valign == VAlign::Middle ? QStringLiteral("center")
                                                       : QStringLiteral("flex-end"),
                          o.align == HAlign::Left     ? QStringLiteral("flex-start")
                          : o.align == HAlign::Center ? QStringLiteral("center")
                                                      : QStringLiteral("flex-end"),
                          o.align == HAlign::Left     ? QStringLiteral("left")
                          : o.align == HAlign::Center ? QStringLiteral("center")
                                                      : QStringLiteral("right"));
        if (!o.wordWrap) style += QLatin1String("white-space:nowrap;");
        // Newlines are turned into <br/> only after HTML escaping, so the inserted tags are not
        // escaped themselves.
        body = QStringLiteral("<span>%1</span>")
                   .arg(layout.objectTexts(o, c).join(QString()).toHtmlEscaped().replace(
                       QLatin1Char('\n'), QLatin1String("<br/>")));
        break;
    case ObjectKind::Rectangle:
        style += cssFrame(FrameAll, o);
        break;
    case ObjectKind::Line:
        // A horizontal line is the top border of its box, and a vertical line is the left border.
        // Diagonal directions fall through to a picture.
        if (o.direction == LineDirection::Horizontal) {
            style += cssFrame(FrameTop, o);
            break;
        }
        if (o.direction == LineDirection::Vertical) {
            style += cssFrame(FrameLeft, o);
            break;
        }
        body = objectPicture(layout, o, mmRect, c);
        break;
    case ObjectKind::Crosstab: {
        style += cssFont(o);
        body = QStringLiteral("<table>");
        const QList<QStringList> rows = layout.crosstabCells(o, c);
        for (int r = 0; r < rows.size(); ++r) {
            body += QLatin1String("<tr>");
            for (int col = 0; col < rows[r].size(); ++col) {
                // The first row and the first column of the crosstab grid are its headers and
                // become th cells. The page stylesheet aligns the other cells (td) to the right.
                const char* tag = r == 0 || col == 0 ? "th" : "td";
                body += QStringLiteral("<%1>%2</%1>").arg(QLatin1String(tag), rows[r][col].toHtmlEscaped());
            }
            body += QLatin1String("</tr>");
        }
        body += QLatin1String("</table>");
        break;
    }
    default:
        body = objectPicture(layout, o, mmRect, c);
    }
    return QStringLiteral("<div class=\"o\" style=\"%1\">%2</div>\n").arg(style, body);
}

} // namespace

// Splits at QFileInfo's suffix, which is the text after the last dot. For example, "out.jpg" for
// page 2 gives "out_3.jpg", and "out" for page 1 gives "out_2".
QString pageFileName(const QString& fileName, int page) {
    if (page == 0) return fileName;
    const QFileInfo info(fileName);
    const QString suffix = info.suffix();
    const QString base = suffix.isEmpty() ? fileName : fileName.left(fileName.size() - suffix.size() - 1);
    return base + QStringLiteral("_%1").arg(page + 1) +
           (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

std::vector<TableRow> exportTable(Report& r) {
    r.prepare();
    Layout layout(r);
    // Left edges are keyed in half-millimetre steps. Edges of 10.0 and 10.2 mm both round to 20
    // and share a column, while 10.2 and 10.4 mm round to 20 and 21 and get two columns.
    std::map<int, int> columns; // left edge in 0.5 mm -> column
    auto key = [](const Object& o) { return int(std::lround(o.rect.left() * 2)); };
    for (const auto& b : r.bands())
        for (const auto& o : b->objects)
            if (inTable(*o)) columns.emplace(key(*o), 0);
    // The map is ordered by key, so the columns are numbered from left to right across all bands.
    int n = 0;
    for (auto& [edge, column] : columns)
        column = n++;

    std::vector<TableRow> table;
    const Prepared& prepared = *r.prepared();
    for (int p = 0; p < int(prepared.pages.size()); ++p) {
        for (const Placed& placed : prepared.pages[size_t(p)].items) {
            if (skipInTable(placed.band->kind, p)) continue;
            const Context c = layout.context(prepared, p, placed);
            std::vector<Object*> objs;
            for (auto& o : placed.band->objects)
                if (inTable(*o)) objs.push_back(o.get());
            // Objects are grouped into lines by their top edge rounded to whole millimetres: tops
            // of 5.4 and 5.6 round to 5 and 6 and make two lines. The stable sort keeps the band's
            // own order within a line.
            std::stable_sort(objs.begin(), objs.end(), [](Object* a, Object* b) {
                return std::lround(a->rect.top()) < std::lround(b->rect.top());
            });
            // Each placed band starts its rows after everything already in the table, so the rows
            // of different bands never mix.
            size_t lineStart = table.size();
            long lineTop = objs.empty() ? 0 : std::lround(objs.front()->rect.top());
            for (Object* o : objs) {
                // A new line starts below all the rows that the previous line used. For example,
                // after a crosstab of three rows, the next line begins three rows further down.
                if (std::lround(o->rect.top()) != lineTop) {
                    lineStart = table.size();
                    lineTop = std::lround(o->rect.top());
                }
                r.raiseBeforePrint(*o);
                const int col = columns[key(*o)];
                // Adds empty rows as needed, so that a crosstab taller than one row can fill rows
                // below the line's first row.
                auto cellAt = [&](size_t row, int column) -> Cell& {
                    while (table.size() <= lineStart + row)
                        table.emplace_back();
                    return table[lineStart + row][column];
                };
                if (o->kind == ObjectKind::Crosstab) {
                    const QList<QStringList> rows = layout.crosstabCells(*o, c);
                    for (int i = 0; i < rows.size(); ++i)
                        for (int j = 0; j < rows[i].size(); ++j) {
                            // The crosstab's cells take the consecutive column numbers col, col+1,
                            // … from its own left-edge column, whatever the left edges of the
                            // other objects are.
                            Cell& cell = cellAt(size_t(i), col + j);
                            cell.text = rows[i][j];
                            bool ok = false;
                            // Thousands separators are removed before parsing, so "1,234.5"
                            // becomes 1234.5. Only body cells (not the header row or header
                            // column) are marked as numbers, and they keep the crosstab's own
                            // format.
                            const double v = QString(rows[i][j]).remove(QLatin1Char(',')).toDouble(&ok);
                            if (i > 0 && j > 0 && ok)
                                cell.numeric = true, cell.number = v, cell.format = o->format;
                        }
                    continue;
                }
                Cell& cell = cellAt(0, col);
                // Only memo objects have their text evaluated to a typed value. The cell text is
                // always the printed text, whatever the kind.
                const Evaluator::Value v = o->kind == ObjectKind::Memo
                                               ? layout.evaluator().typedValue(o->text, o->format, c)
                                               : Evaluator::Value();
                cell.text = layout.objectTexts(*o, c).join(QString());
                if (v.raw.isNull()) continue;
                if (v.numeric) {
                    cell.numeric = true;
                    cell.number = v.raw.toDouble();
                    cell.format = v.format;
                } else if (v.date) {
                    // The raw value goes through the database field formatter into a fixed pattern
                    // and is parsed back with that same pattern. If the result is not a valid
                    // date, the cell keeps only its text.
                    const QDateTime dt =
                        QDateTime::fromString(db::Field::format(v.raw, db::FieldKind::DateTime,
                                                                QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                              QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                    if (dt.isValid()) {
                        cell.date = true;
                        cell.dateTime = dt;
                        cell.format = v.format;
                    }
                }
            }
        }
    }
    return table;
}

bool Report::exportCsv(const QString& fileName, QWidget* parent) {
    // UTF-8 with a byte-order mark, so that spreadsheets take the Chinese texts
    // as such; rows end in CR LF.
    QByteArray out("\xEF\xBB\xBF");
    // Rows are sparse maps, so the gaps between columns are filled with empty fields. For example,
    // a row with {0: A, 3: B} becomes "A,,,B", and a row with no cells becomes an empty line.
    for (const TableRow& row : exportTable(*this)) {
        QStringList fields;
        int next = 0;
        for (const auto& [column, cell] : row) {
            for (; next < column; ++next)
                fields << QString();
            fields << csvField(cell.text);
            next = column + 1;
        }
        out += fields.join(QLatin1Char(',')).toUtf8() + "\r\n";
    }
    return writeFile(fileName, out, parent);
}

bool Report::exportHtml(const QString& fileName, QWidget* parent) {
    prepare();
    Layout layout(*this);
    const PageSetup& ps = page_;
    QString html =
        QStringLiteral("<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head>\n"
                       "<meta charset=\"utf-8\"/>\n<title>%1</title>\n<style>\n"
                       "body{background:#888;margin:0;padding:8mm 0}\n"
                       ".page{position:relative;background:#fff;margin:0 auto 8mm auto;overflow:hidden;"
                       "width:%2;height:%3}\n"
                       ".o{position:absolute;box-sizing:border-box;overflow:hidden}\n"
                       "table{border-collapse:collapse;width:100%}\n"
                       "th,td{border:0.2mm solid #000;padding:0 0.5mm}\ntd{text-align:right}\n"
                       "</style>\n</head>\n<body>\n")
            .arg(title_.toHtmlEscaped(), mm(ps.width), mm(ps.height));
    // Every object of every placed band is written, page footers included. Each page becomes a
    // white box of the paper size, with the objects placed absolutely inside it.
    for (int p = 0; p < pageCount(); ++p) {
        html += QStringLiteral("<div class=\"page\" id=\"page%1\">\n").arg(p + 1);
        for (const Placed& placed : prepared_->pages[size_t(p)].items) {
            const Context c = layout.context(*prepared_, p, placed);
            for (auto& o : placed.band->objects) {
                raiseBeforePrint(*o);
                html += objectHtml(layout, *o, layout.objectRect(placed, *o), c);
            }
        }
        html += QLatin1String("</div>\n");
    }
    html += QLatin1String("</body>\n</html>\n");
    return writeFile(fileName, html.toUtf8(), parent);
}

bool Report::exportJpeg(const QString& fileName, QWidget* parent) {
    prepare();
    for (int p = 0; p < pageCount(); ++p) {
        // JPEG quality is 90. The loop stops at the first page that fails to encode or write, and
        // pages already written stay on disk.
        const QByteArray bytes = image::encodeJpeg(pageImage(*this, p), 90);
        if (bytes.isEmpty() || !writeFile(pageFileName(fileName, p), bytes, parent)) return false;
    }
    return true;
}

bool Report::exportBmp(const QString& fileName, QWidget* parent) {
    prepare();
    for (int p = 0; p < pageCount(); ++p) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // The page is converted to 24-bit RGB before saving, so the BMP file carries no alpha
        // channel.
        if (!pageImage(*this, p).convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP") ||
            !writeFile(pageFileName(fileName, p), bytes, parent))
            return false;
    }
    return true;
}

} // namespace report
