/*
 * A two-mode dialog that writes to DM->Qdepartment. In adding mode, SpeedButton1 appends one row
 * per save and clears the boxes for the next one. After setEditing, editbutton, placed over
 * SpeedButton1, posts the boxes into the current row. The boxes' modified flags track typing:
 * ForgetTyping resets them after a show or a save, and FormCloseQuery reads them to decide whether
 * to ask.
 */
#include "masterdata/SalesmanEditDialog.h"

#include "data/MainDataModule.h"
#include "forms/Actions.h"
#include "ui/Dialogs.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QTextDocument>
#include <QToolButton>

Tbmszeditform::Tbmszeditform(QWidget* parent) : Tbaseeditform(parent) {
    setObjectName(QStringLiteral("bmszeditform"));
    setWindowTitle(QStringLiteral("业务员设置"));

    FlatEdit1 = new QLineEdit(RzGroupBox1);
    FlatEdit1->setObjectName(QStringLiteral("FlatEdit1"));
    FlatEdit2 = new QLineEdit(RzGroupBox1);
    FlatEdit2->setObjectName(QStringLiteral("FlatEdit2"));
    FlatMemo1 = new QPlainTextEdit(RzGroupBox1);
    FlatMemo1->setObjectName(QStringLiteral("FlatMemo1"));
    auto* grid = new QGridLayout(RzGroupBox1);
    auto row = [&](const QString& caption, QWidget* box, int r) {
        auto* label = new QLabel(caption, RzGroupBox1);
        label->setBuddy(box);
        grid->addWidget(label, r, 0, Qt::AlignTop);
        grid->addWidget(box, r, 1);
    };
    row(QStringLiteral("编   号："), FlatEdit1, 0);
    row(QStringLiteral("名     称："), FlatEdit2, 1);
    row(QStringLiteral("备        注："), FlatMemo1, 2);
    // The notes row takes any extra height when the dialog grows.
    grid->setRowStretch(2, 1);
    for (QWidget* w : {static_cast<QWidget*>(FlatEdit1), static_cast<QWidget*>(FlatEdit2),
                       static_cast<QWidget*>(FlatMemo1)})
        w->installEventFilter(this);

    editbutton = new QToolButton(this);
    editbutton->setObjectName(QStringLiteral("editbutton"));
    editbutton->setText(QStringLiteral("保存"));
    editbutton->setAutoRaise(true);
    // editbutton takes SpeedButton1's spot, so setEditing can swap one for the other without
    // touching the layout.
    editbutton->setGeometry(SpeedButton1->geometry());
    editbutton->hide();

    connect(SpeedButton1, &QToolButton::clicked, this,
            [this] { runGuarded(this, [this] { SpeedButton1Click(); }); });
    connect(editbutton, &QToolButton::clicked, this,
            [this] { runGuarded(this, [this] { editbuttonClick(); }); });
}

void Tbmszeditform::setEditing() {
    editing_ = true;
    SpeedButton1->hide();
    editbutton->show();
    // The code box is disabled, so the code written back is the one the opener filled in.
    FlatEdit1->setEnabled(false);
}

bool Tbmszeditform::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The key is consumed, so Enter in the notes box moves on instead of starting a new
            // line.
            focusNextChild();
            return true;
        }
    }
    return Tbaseeditform::eventFilter(watched, event);
}

bool Tbmszeditform::NameGiven() {
    if (!FlatEdit2->text().trimmed().isEmpty()) return true;
    // The button pressed in the message is not read: either way the save stops and the name box
    // takes focus.
    dialogs::informationOkCancel(QStringLiteral("名称不能为空，请名称。"), QStringLiteral("提示"), this);
    FlatEdit2->setFocus();
    return false;
}

void Tbmszeditform::SpeedButton1Click() {
    if (!NameGiven()) return;
    db::DataSet* q = DM->Qdepartment;
    // The query is opened if needed, so append works even when no list window has opened it yet.
    if (!q->isActive()) q->open();
    q->append();
    q->fieldByName(QStringLiteral("fcode"))->setValue(FlatEdit1->text().trimmed());
    q->fieldByName(QStringLiteral("fname"))->setValue(FlatEdit2->text().trimmed());
    q->fieldByName(QStringLiteral("fnotes"))->setValue(FlatMemo1->toPlainText().trimmed());
    q->post();
    q->next();
    // Clearing the boxes and forgetting the typing readies the dialog for the next salesman,
    // starting again at the code box.
    FlatEdit1->clear();
    FlatEdit2->clear();
    FlatMemo1->clear();
    ForgetTyping();
    FlatEdit1->setFocus();
}

void Tbmszeditform::editbuttonClick() {
    if (!NameGiven()) return;
    db::DataSet* q = DM->Qdepartment;
    // The list window puts the row in edit before opening the dialog; edit() is called here when
    // the row is not already being edited.
    if (!q->isEditing()) q->edit();
    q->fieldByName(QStringLiteral("fcode"))->setValue(FlatEdit1->text().trimmed());
    q->fieldByName(QStringLiteral("fname"))->setValue(FlatEdit2->text().trimmed());
    q->fieldByName(QStringLiteral("fnotes"))->setValue(FlatMemo1->toPlainText().trimmed());
    q->post();
    // The boxes keep their text; resetting the flags stops the close question about what was just
    // saved.
    ForgetTyping();
}

void Tbmszeditform::showEvent(QShowEvent* event) {
    Tbaseeditform::showEvent(event);
    // What the opener filled in is the row as stored, not typing.
    if (!event->spontaneous()) ForgetTyping();
}

bool Tbmszeditform::Typed() const {
    return FlatEdit1->isModified() || FlatEdit2->isModified() || FlatMemo1->document()->isModified();
}

void Tbmszeditform::ForgetTyping() {
    FlatEdit1->setModified(false);
    FlatEdit2->setModified(false);
    FlatMemo1->document()->setModified(false);
}

void Tbmszeditform::FormCloseQuery(bool& canClose) {
    Tbaseeditform::FormCloseQuery(canClose);
    if (!canClose) return;
    // 是 saves as "保存" does; a refused name keeps the dialog open with the boxes.
    canClose = askSaveChanges(
        this, [this] { return Typed(); }, [this] { editing_ ? editbuttonClick() : SpeedButton1Click(); },
        [this] { ForgetTyping(); });
}
