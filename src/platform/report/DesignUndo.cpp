/*
 * Keeps designer undo steps as whole serialized templates taken before and after an edit, each
 * with the selection of that moment. change() and recordChange() take the snapshots around an edit
 * and push a step only when the bytes differ; undo and redo hand a snapshot to restore().
 * isModified follows the stack's clean state, while isChanged compares against the bytes from when
 * the window opened.
 */
#include "report/DesignUndo.h"

#include <QUndoStack>

namespace report {

SnapshotCommand::SnapshotCommand(DesignerWindow* w, const QString& text, QByteArray before, QByteArray after,
                                 Selection sb, Selection sa, int key)
    : QUndoCommand(text), w_(w), before_(std::move(before)), after_(std::move(after)), selBefore_(sb),
      selAfter_(sa), key_(key) {}

// Every keyed step reports id 1, so the full keys are compared here; on a match this step keeps
// its before state and takes the newer after state.
bool SnapshotCommand::mergeWith(const QUndoCommand* other) {
    const auto* o = static_cast<const SnapshotCommand*>(other);
    if (o->key_ != key_) return false;
    after_ = o->after_;
    selAfter_ = o->selAfter_;
    return true;
}

void SnapshotCommand::undo() {
    w_->restore(before_, selBefore_);
}

void SnapshotCommand::redo() {
    if (first_) {
        first_ = false; // pushed after the change was made
        return;
    }
    w_->restore(after_, selAfter_);
}

// --- The designer's steps -------------------------------------------------------

bool DesignerWindow::isChanged() const {
    return format::write(report_) != initial_;
}

bool DesignerWindow::isModified() const {
    return !undo_->isClean();
}

void DesignerWindow::change(const QString& what, int mergeKey, const std::function<void()>& apply) {
    const QByteArray before = format::write(report_);
    const Selection selBefore = sel_;
    apply();
    const QByteArray after = format::write(report_);
    // Steps merge only while they work on the same selection.
    const int key = mergeKey ? (mergeKey << 20) | ((sel_.band & 0xFF) << 12) | (sel_.object & 0xFFF) : 0;
    if (after != before) undo_->push(new SnapshotCommand(this, what, before, after, selBefore, sel_, key));
    refresh();
}

void DesignerWindow::recordChange(const QString& what, const QByteArray& before, const Selection& selBefore) {
    const QByteArray after = format::write(report_);
    if (after != before) undo_->push(new SnapshotCommand(this, what, before, after, selBefore, sel_, 0));
    refresh();
}

void DesignerWindow::restore(const QByteArray& snapshot, const Selection& s) {
    format::read(report_, snapshot, nullptr);
    // Cleared so select() compares against an empty selection and clamps s to the restored bands.
    sel_ = Selection();
    select(s);
    refresh();
}

} // namespace report
