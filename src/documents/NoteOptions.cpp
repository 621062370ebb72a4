/*
 * Holds the delivery-note option flags, all off until loaded.
 */
#include "documents/NoteOptions.h"

bool CustomerMemoryOn = false;
bool ProductMemoryOn = false;
bool CustomerPriceMemoryOn = false;
bool DeletePrintedOn = false;
bool AutoBlankLinesOn = false;
int AutoBlankLineCount = 0;
