#pragma once

// The delivery-note options of the company row, loaded each time the delivery-note
// window is created and read by its lines, its save and its state actions. Plain
// values of the GUI thread: false and 0 until the first load.
extern bool CustomerMemoryOn;      // ftag1: a note's new customer is added at save
extern bool ProductMemoryOn;       // ftag2: a note's new products are added at save
extern bool CustomerPriceMemoryOn; // ftag4: a quantity takes the customer's remembered price
extern bool DeletePrintedOn;       // ftag5: printed notes may be deleted
extern bool AutoBlankLinesOn;      // ftag6: new notes start with blank lines
extern int AutoBlankLineCount;     // frows: how many
