/* The library's own window: 640x480, or full screen as the library makes
 * it (the X screen, the picture centred), the frame blitted to it. */
#ifndef VORAGO_LIBRARY_VIEW_H
#define VORAGO_LIBRARY_VIEW_H

#include "platform/display/view.h"

extern const VIEW library_view;

#endif
