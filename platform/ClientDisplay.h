#pragma once
// How the client draws on an X display, set before the application object
// is made (Qt reads it once, when it connects to the display).
//
// Every window the client opens afresh (each print preview, each dialog)
// gets an image of its own size to be drawn in. Handed to the X server
// through shared memory, that image is a new shared segment each time,
// faulted in page by page: a maximized preview spent more on it than on
// laying out its table. Copied through the display connection instead, a
// whole frame costs a few milliseconds and nothing is set up per window.
// An environment that sets QT_XCB_NO_MITSHM itself is left as it is.
void PrepareClientDisplay();
