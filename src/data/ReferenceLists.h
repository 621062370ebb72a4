#pragma once

#include <QObject>
#include <QString>

// Tells the windows that show a reference list of trefcode (by its domain_no) that
// the list's editor has changed it, so that they read it again.
class TReferenceLists : public QObject {
    Q_OBJECT
public:
    static TReferenceLists* notice();

signals:
    void changed(const QString& domain);
};
