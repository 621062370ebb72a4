/*
 * Defines the program-wide values declared in Globals.h, with their starting values.
 */
#include "data/Globals.h"

QString CurrentOperatorCode;
QString CurrentOperatorName;
QString PriceRightFlag;
QString AppDir;
int SelectedRecordId = 0;
QString LookupCallerTag;
bool GrantAllRights = false;
