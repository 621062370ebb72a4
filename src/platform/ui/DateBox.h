#pragma once

#include <QDateEdit>

namespace ui {

// A date box that may be empty: "yyyy-MM-dd" with a calendar drop-down, blank when
// it holds no date. Delete empties it; typing or stepping in an empty box starts
// from today, and its calendar opens on today's month. A typed date counts (and
// dateChanged reports it) once Enter is pressed or the box is left.
class DateBox : public QDateEdit {
    Q_OBJECT
public:
    explicit DateBox(QWidget* parent = nullptr);

    bool isEmpty() const;
    void clear() override;
    // "yyyy-MM-dd", or empty text when the box holds no date.
    QString dateText() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool seedPending_ = false; // today put in by typing, not reported yet
};

// The two rules of a from/to pair of date boxes, for the change handlers of a
// window: a new from date sets the to date to the same day; a to date before the
// from date is refused with "不能小于起始日期！" and set to the from date. Empty
// boxes take part in neither.
void copyStartDate(const DateBox* from, DateBox* to);
void checkEndDate(const DateBox* from, DateBox* to, QWidget* parent);

} // namespace ui
