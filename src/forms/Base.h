#pragma once

#include "forms/CloseAction.h"

#include <QDialog>

// Root window of the editors, pickers, documents and search dialogs. It sees every
// key before its controls: Enter in a control that takes Enter as a move (see
// IsEditControlActive) moves the focus to the next control instead. Closing frees
// the window. Shown with show(), or modally with exec().
class TfrmBase : public QDialog, public TClosableWindow {
    Q_OBJECT
public:
    explicit TfrmBase(QWidget* parent = nullptr);
    ~TfrmBase() override;

    // True when the focused control is a text edit (single- or multi-line), a combo
    // box (also with its list dropped down), a spin or date editor, or a cell editor
    // of a grid; false otherwise, also when no control has the focus.
    virtual bool IsEditControlActive();

    // Handlers; a derived window that extends one calls the base handler first.
    // Sees each typed character before the focused control; a null key swallows it.
    virtual void FormKeyPress(QChar& key);
    virtual void FormCloseQuery(bool& canClose);
    virtual void FormClose(CloseAction& action);

    // The focused control, or the combo box whose list is dropped down.
    QWidget* ActiveControl() const;
    // Moves the focus to the next tab-stop control in tab order, after the last to
    // the first; in a grid cell editor, to the next cell.
    void SelectNextControl();

    int exec() override;
    void done(int result) override;

protected:
    enum class Placement { ScreenCenter, OwnerCenter, AsDesigned };
    void setPlacement(Placement p) { placement_ = p; }

    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool belongsHere(const QWidget* w) const;
    bool finishClose();                     // runs the close handlers; false when the window stays open
    CloseAction defaultCloseAction() const; // hide a window, minimise a child window
    Placement placement_ = Placement::ScreenCenter;
    bool placed_ = false;
    bool inExec_ = false;
    bool freeAfterExec_ = false;
    bool closing_ = false;
    bool tearingDown_ = false;
};
