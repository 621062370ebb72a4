#pragma once

#include "report/DesignCanvas.h"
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
class QSplitter;
class QToolBar;
class QTreeWidget;
class QUndoStack;

namespace report {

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
    QToolBar* buildToolbar();
    QSplitter* buildWorkArea();
    void buildProperties(QWidget* panel);
    void createPropertyControls(QWidget* panel);
    void layoutProperties(QWidget* panel);
    void wirePropertyControls(); // the four groups below
    void wireNameTextAndPlace();
    void wireFontAndFrame();
    void wireKindControls(); // line direction, barcode, picture, rich text
    void wireChartAndCrosstab();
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

} // namespace report
