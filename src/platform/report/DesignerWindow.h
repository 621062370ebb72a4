#pragma once

#include "report/Report.h"

#include <QDialog>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTreeWidget;
class QUndoStack;

namespace report {

class DesignCanvas;

// What the designer has selected: a band, or an object in it (indexes).
struct Selection {
    int band = -1;
    int object = -1;
    bool operator==(const Selection&) const = default;
};

// The template designer: bands and objects are added, selected, moved, resized
// and deleted with the mouse and the keyboard and edited in a property panel
// beside the page; every change can be undone. It works on the report in place
// and saves back to where the template came from (its file or blob). Controls
// carry object names (acAddMemo, acDelete, acUndo, edText, tvFields, ...).
class DesignerWindow : public QDialog {
    Q_OBJECT
public:
    explicit DesignerWindow(Report& report, QWidget* parent = nullptr,
                            DesignSave saveMode = DesignSave::Source);
    ~DesignerWindow() override;

    bool isChanged() const;  // the template differs from what the designer got
    bool isModified() const; // changes since the last save
    const Selection& selection() const { return sel_; }
    void select(Selection s);
    Band* selectedBand() const;
    Object* selectedObject() const;
    DesignCanvas* canvas() const { return canvas_; }
    QUndoStack* undoStack() const { return undo_; }

    // Applies a change to the template as one step that can be undone; steps with
    // the same non-zero merge key in a row become one (typing, key moves).
    void change(const QString& what, int mergeKey, const std::function<void()>& apply);
    // Records a change already made (a mouse drag) given the template before it.
    void recordChange(const QString& what, const QByteArray& before, const Selection& selBefore);
    // Puts the template back to a snapshot (undo and redo).
    void restore(const QByteArray& snapshot, const Selection& s);
    bool save();

protected:
    void reject() override; // closing asks about unsaved changes

private:
    QAction* newAction(const char* name, const QString& caption, const QKeySequence& key = {});
    void buildProperties(QWidget* panel);
    void loadProperties();
    void refresh();
    void addObject(ObjectKind kind);
    void addBand(BandKind kind);
    void deleteSelection();
    void insertField(const QString& reference);
    void fillFieldTree();
    void acPreviewExecute();
    void acPageSetupExecute();
    void loadPicture();
    void editRichText();
    void fillFieldBoxes(); // the field boxes of the chosen data set
    bool confirmClose();
    void applyObject(int property, const std::function<void(Object&)>& f);
    void applyBand(int property, const std::function<void(Band&)>& f);

    Report& report_;
    Selection sel_;
    QUndoStack* undo_;
    DesignCanvas* canvas_;
    QScrollArea* scroll_;
    QTreeWidget* tvFields_;
    QFormLayout* form_;
    QByteArray initial_;   // the template as the designer got it
    bool loading_ = false; // the property panel is being filled from the template
    bool ownStep_ = false; // the next property change is a step of its own
    DesignSave saveMode_;

    QLabel* lbKind_;
    QLineEdit* edName_;
    QPlainTextEdit* edText_;
    QDoubleSpinBox *spLeft_, *spTop_, *spWidth_, *spHeight_, *spBandHeight_;
    QLineEdit* edCondition_;
    QComboBox *cbFont_, *cbFormat_, *cbAlign_, *cbVAlign_, *cbDirection_, *cbBarcode_;
    QDoubleSpinBox *spFontSize_, *spFrameWidth_, *spAngle_;
    QCheckBox *chkBold_, *chkItalic_, *chkUnderline_, *chkWordWrap_, *chkStretch_;
    QCheckBox *chkFrameLeft_, *chkFrameTop_, *chkFrameRight_, *chkFrameBottom_;
    QPushButton* btnPicture_;
    QPushButton* btnRichText_;
    QComboBox *cbChartType_, *cbSource_, *cbValueField_, *cbLabelField_, *cbRowField_, *cbColumnField_;
    QLineEdit *edChartValues_, *edChartLabels_;
    QCheckBox* chkTotals_;
};

// The page as the designer draws it: bands one under another, each under a strip
// with its name, and their objects. Mouse: click selects, dragging an object
// moves it (into another band too), dragging its corner handle or a band's lower
// edge resizes. Keys: arrows move by 0.5 mm, Shift+arrows resize, Delete deletes.
class DesignCanvas : public QWidget {
    Q_OBJECT
public:
    DesignCanvas(Report& report, DesignerWindow& owner);

    double zoom() const { return zoom_; } // screen pixels per mm
    QRectF bandArea(int band) const;      // where a band's objects lie, in pixels
    QRectF bandCaption(int band) const;
    QRectF objectRect(int band, int object) const;
    void relayout();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    enum class Drag { None, Move, Resize, BandHeight };
    int bandAt(double y) const;
    QRectF handle(const QRectF& r) const;

    Report& report_;
    DesignerWindow& owner_;
    double zoom_ = kPixelsPerMm * 1.25;
    Drag drag_ = Drag::None;
    QPointF pressPos_;
    QRectF startRect_;
    double startHeight_ = 0;
    QByteArray before_;
    Selection selBefore_;
};

} // namespace report
