#include "image/Jpeg.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace image {

namespace {

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] void onError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void onMessage(j_common_ptr) {} // warnings of damaged data are not the user's business

// A longjmp out of libjpeg lands in this function's setjmp, so no object with a
// destructor may be created here after it: the row buffer comes from libjpeg's own
// pool and the image lives in the caller.
bool decodeInto(const unsigned char* data, unsigned long size, jpeg_decompress_struct& info,
                ErrorManager& err, QImage& out) {
    if (setjmp(err.jump)) return false;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, size);
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
    // CMYK and YCCK pictures come out as CMYK; everything else as RGB.
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&info);
    const JDIMENSION w = info.output_width, h = info.output_height;
    // A damaged header may claim any size, and libjpeg fills what the data lacks:
    // refuse sizes no picture needs and more pixels than such few bytes can hold
    // (real photographs stay far below 1000 pixels a byte).
    const qint64 pixels = qint64(w) * h;
    if (w == 0 || h == 0 || w > 16000 || h > 16000 || pixels > 100'000'000 ||
        pixels > qint64(size) * 1000 + 1'000'000)
        return false;
    out = QImage(int(w), int(h), cmyk ? QImage::Format_RGB32 : QImage::Format_RGB888);
    if (out.isNull()) return false;
    JSAMPARRAY line = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, w * 4, 1);
    while (info.output_scanline < h) {
        const int y = int(info.output_scanline);
        if (cmyk) {
            jpeg_read_scanlines(&info, line, 1);
            const unsigned char* row = line[0];
            QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
            // CMYK JPEG files are nearly always written inverted (Adobe's convention).
            for (JDIMENSION x = 0; x < w; ++x) {
                const int c = row[x * 4], m = row[x * 4 + 1], yy = row[x * 4 + 2], k = row[x * 4 + 3];
                dst[x] = qRgb(c * k / 255, m * k / 255, yy * k / 255);
            }
        } else {
            unsigned char* row = out.scanLine(y);
            jpeg_read_scanlines(&info, &row, 1);
        }
    }
    jpeg_finish_decompress(&info);
    return true;
}

// As decodeInto: nothing with a destructor after the setjmp. The rows are
// converted by the caller into rgb, packed 3 bytes a pixel.
bool encodeFrom(const QImage& rgb, int quality, jpeg_compress_struct& info, ErrorManager& err,
                unsigned char** out, unsigned long* size) {
    if (setjmp(err.jump)) return false;
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, out, size);
    info.image_width = JDIMENSION(rgb.width());
    info.image_height = JDIMENSION(rgb.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    // The resolution goes into the file, so a picture of a page prints at its size.
    info.density_unit = 1; // dots per inch
    info.X_density = UINT16(std::lround(rgb.dotsPerMeterX() * 0.0254));
    info.Y_density = UINT16(std::lround(rgb.dotsPerMeterY() * 0.0254));
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

} // namespace

QByteArray encodeJpeg(const QImage& picture, int quality) {
    if (picture.isNull()) return {};
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct info{};
    ErrorManager err{};
    info.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = onError;
    err.pub.output_message = onMessage;
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const bool ok = encodeFrom(rgb, std::clamp(quality, 1, 100), info, err, &out, &size);
    jpeg_destroy_compress(&info);
    QByteArray bytes;
    if (ok && out) bytes = QByteArray(reinterpret_cast<const char*>(out), qsizetype(size));
    std::free(out);
    return bytes;
}

bool isJpeg(const QByteArray& bytes) {
    return bytes.size() > 3 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xD8 && uchar(bytes[2]) == 0xFF;
}

QImage decodeJpeg(const QByteArray& bytes) {
    if (!isJpeg(bytes)) return {};
    jpeg_decompress_struct info{};
    ErrorManager err{};
    info.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = onError;
    err.pub.output_message = onMessage;
    QImage out;
    const bool ok = decodeInto(reinterpret_cast<const unsigned char*>(bytes.constData()),
                               static_cast<unsigned long>(bytes.size()), info, err, out);
    jpeg_destroy_decompress(&info);
    if (!ok) return {};
    return out;
}

QImage loadJpegFile(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return decodeJpeg(f.readAll());
}

QImage decode(const QByteArray& bytes) {
    if (bytes.isEmpty()) return {};
    if (isJpeg(bytes)) return decodeJpeg(bytes);
    return QImage::fromData(bytes);
}

} // namespace image
