#pragma once

#include "report/DesignerWindow.h"

#include <QUndoCommand>

namespace report {

// Property ids; with the selection they make the merge key of a step.
enum Property {
    PMove = 1,
    PResize,
    PName,
    PText,
    PLeft,
    PTop,
    PWidth,
    PHeight,
    PFontSize,
    PFrameWidth,
    PAngle,
    PBandHeight,
    PCondition,
    PFormat,
    PFont,
    PSource,
    PValueField,
    PLabelField,
    PRowField,
    PColumnField,
    PChartValues,
    PChartLabels
};

// One step of the designer: the template before and after it, with the selection.
class SnapshotCommand : public QUndoCommand {
public:
    SnapshotCommand(DesignerWindow* w, const QString& text, QByteArray before, QByteArray after, Selection sb,
                    Selection sa, int key);
    int id() const override { return key_ ? 1 : -1; }
    bool mergeWith(const QUndoCommand* other) override;
    void undo() override;
    void redo() override;

private:
    DesignerWindow* w_;
    QByteArray before_, after_;
    Selection selBefore_, selAfter_;
    int key_;
    bool first_ = true;
};

} // namespace report
