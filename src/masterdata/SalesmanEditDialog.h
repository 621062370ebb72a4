#pragma once

#include "forms/EditDialogBase.h"

class QLineEdit;
class QPlainTextEdit;

// "业务员设置": adds salesmen one after the other, or corrects the current one, on
// DM's shared salesman query. Enter in a box moves to the next box. Neither mode
// writes a salesman without a name. Leaving with boxes typed in since the dialog
// was shown or last saved asks whether to save them.
class Tbmszeditform : public Tbaseeditform {
    Q_OBJECT
public:
    explicit Tbmszeditform(QWidget* parent = nullptr);

    // Editing mode: "保存" writes the current row of the list; the code is fixed.
    void setEditing();
    void SpeedButton1Click(); // 保存, adding
    void editbuttonClick();   // 保存, editing
    void FormCloseQuery(bool& canClose) override;

    QLineEdit* FlatEdit1;      // 编号
    QLineEdit* FlatEdit2;      // 名称
    QPlainTextEdit* FlatMemo1; // 备注
    QToolButton* editbutton;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // True when a box was typed in since the dialog was shown or last saved.
    bool Typed() const;
    // What the boxes hold counts as saved (or dropped).
    void ForgetTyping();
    // True when the name box holds more than blanks; else says so and goes there.
    bool NameGiven();
    bool editing_ = false;
};
