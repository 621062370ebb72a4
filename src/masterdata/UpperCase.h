#pragma once

class QLineEdit;

// Everything typed into the box appears in upper case.
void setUpperCase(QLineEdit* edit);
