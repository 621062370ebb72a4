/*
 * Makes the shared editor base an ordinary top-level window.
 */
#include "masterdata/BaseInfoBase.h"

TfrmBaseInfoBase::TfrmBaseInfoBase(QWidget* parent) : TfrmInfoBase(parent) {
    setObjectName(QStringLiteral("frmBaseInfoBase"));
    setWindowFlags(Qt::Window);
}
