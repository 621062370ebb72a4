#pragma once

#include <QString>

// Values of the running program, shared by its windows. Plain values of the one GUI
// thread: texts start empty, numbers at 0, the flag false.
extern QString CurrentOperatorCode;
extern QString CurrentOperatorName;
extern QString PriceRightFlag; // "A" when the operator may see prices and amounts
extern QString AppDir;         // the program folder, ending in "/"
extern int SelectedRecordId;   // the pickers' choice, 0 for none
extern QString LookupCallerTag;
extern bool GrantAllRights;

// The program's title, shown in captions and plain message boxes.
inline const char* const AppTitle = "朗桥通送货单管理软件";
// The database file, by its bare name: it is looked for in the current directory.
inline const char* const DatabaseFileName = "Delivery.pmc";
// The company logo in the program folder: written with the company information,
// placed on printed notes.
inline const char* const LogoFileName = "LOGO.JPG";
