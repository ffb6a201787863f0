// What screen readers make of the kit's picture boxes and labels. A picture reads as an image
// and a label as its text; a keyboard stop reads as what it is (a slider, a button or a link,
// kit/keyboard_stop.h); a label can be a status, and a picture that another control reads out
// for it is left out.
#pragma once

class QWidget;

namespace screenReader {

enum class Reading {
    AsItself, // an image, or a label's text
    Status,   // a label whose text tells the outcome of what the user did
    LeftOut,  // read by another control; screen readers pass over it
};

// Gives Qt this program's own interfaces for its picture boxes and labels. Runs before any
// window is built, since Qt keeps the first interface that it makes for a control; once only.
void install();

void readAs(QWidget *control, Reading reading);

} // namespace screenReader
