#pragma once

#include "report/Report.h"

#include <QDialog>
#include <QImage>

class QAction;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;
class QToolBar;

namespace report {

class PageView;

// The preview of a prepared report: one page at a time, opened at a whole page,
// with zoom, page navigation, printing, page setup, template load and save, find,
// and export to PDF, Excel, HTML, JPEG, BMP and CSV. Controls carry object names (acPrint, acNext,
// spPage, edFind, ...) for tests.
class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    explicit PreviewWindow(Report& report, QWidget* parent = nullptr);
    ~PreviewWindow() override;

    int currentPage() const { return page_; } // 0-based
    void setCurrentPage(int page);
    double zoom() const; // screen pixels per mm
    // Finds the text on the pages after the current one (from the first page when
    // nothing was found yet) and moves there; false and a message when none has it.
    bool find(const QString& text);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    enum class Fit { WholePage, PageWidth, Free };
    void rebuild(); // prepares again and shows the current page
    void updatePageControls();
    void setZoom(double pxPerMm, Fit fit);
    void applyFit();
    void acPrintExecute();
    void acPageSetupExecute();
    void acLoadExecute();
    void acSaveExecute();
    void exportTo(const QString& caption, const QString& filter, const QString& suffix,
                  bool (Report::*write)(const QString&, QWidget*));
    void acFindExecute();
    QAction* addAction(const char* name, const QString& caption, const QKeySequence& key);
    QAction* addToBar(const char* name, const QString& caption, const QKeySequence& key);
    // Building steps of the window, in this order; groups on the bar are separated.
    void addPrintActions(); // print and page setup
    void addZoomActions();
    void addPageActions();
    void addFindBox();
    void addFileActions(); // load, save, export and exit
    void buildPageArea();

    Report& report_;
    int page_ = 0;
    int foundPage_ = -1;
    Fit fit_ = Fit::WholePage;
    QToolBar* bar_ = nullptr;
    PageView* view_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QSpinBox* spPage_ = nullptr;
    QLabel* lbPages_ = nullptr;
    QLabel* lbStatus_ = nullptr;
    QLineEdit* edFind_ = nullptr;
};

// Paper size, orientation and margins of a report, in millimetres.
class PageSetupDialog : public QDialog {
    Q_OBJECT
public:
    PageSetupDialog(const PageSetup& setup, QWidget* parent = nullptr);
    PageSetup setup() const;

private:
    void paperChanged(int index);
    void orientationChanged(int index);
    QComboBox* cbPaper_;
    QComboBox* cbOrientation_;
    QDoubleSpinBox *spWidth_, *spHeight_, *spLeft_, *spTop_, *spRight_, *spBottom_;
};

// Draws one page of a prepared report at a zoom, keeping only that page's picture.
class PageView : public QWidget {
    Q_OBJECT
public:
    explicit PageView(Report& report, QWidget* parent = nullptr) : QWidget(parent), report_(report) {}
    void showPage(int page, double pxPerMm);
    const QImage& image() const { return image_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    Report& report_;
    QImage image_;
};

} // namespace report
