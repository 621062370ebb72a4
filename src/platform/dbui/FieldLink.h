#pragma once

#include "dbui/DataSource.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace db {

// Binds one control to one field of a data source: the control shows the current
// row's value and, when the user changes it, writes it back through the field (the
// field's validation may refuse it). Controls are read-only while the source may
// not modify. A link is a child of its control and dies with it.
class FieldLink : public QObject {
    Q_OBJECT
public:
    enum class Kind { Edit, Memo, Check, Combo, LookupCombo, Date, Label };

    FieldLink(QWidget* control, Kind kind, DataSource* source, const QString& fieldName);

    const QString& fieldName() const { return field_; }
    DataSource* source() const { return source_; }
    QWidget* control() const { return control_; }
    // Shows the field's current value in the control.
    void refresh();
    // Writes a pending user change; false when it was refused.
    bool commit();

    // Look-up combo: the list's rows fill the combo; the key of the chosen row is
    // written to the field.
    void setLookupList(DataSet* list, const QString& keyField, const QString& displayField);
    void reloadLookupList();

    // Every link of a control, or nullptr.
    static FieldLink* of(const QWidget* control);
    // Writes the pending changes of every link under root: a box holds its typing
    // until it is left, and a tool button takes no focus. False when one was refused.
    static bool commitAll(const QObject* root);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateReadOnly();
    void limitLength();
    bool startEditing();
    bool userChanged();
    QVariant controlValue() const;
    Field* field() const;

    QPointer<QWidget> control_;
    Kind kind_;
    QPointer<DataSource> source_;
    QString field_;
    bool dirty_ = false;
    bool updating_ = false;
    QPointer<DataSet> list_;
    QString listKey_, listDisplay_;
};

// Short forms that read like the forms they build.
FieldLink* bind(QLineEdit* edit, DataSource* source, const QString& field);
FieldLink* bind(QPlainTextEdit* memo, DataSource* source, const QString& field);
FieldLink* bind(QCheckBox* check, DataSource* source, const QString& field);
FieldLink* bind(QComboBox* combo, DataSource* source,
                const QString& field); // items typed or listed, text stored
FieldLink* bind(QDateEdit* date, DataSource* source, const QString& field);
FieldLink* bind(QLabel* label, DataSource* source, const QString& field);
FieldLink* bindLookup(QComboBox* combo, DataSource* source, const QString& field, DataSet* list,
                      const QString& keyField, const QString& displayField);

} // namespace db
