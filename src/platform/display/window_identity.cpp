/* The library creates its one X window inside install_allegro and reads
 * the class and the icon only then; the title can change at any time. */
#include <cstdio>

#include <allegro.h>
#include <xalleg.h>

#include "platform/display/window_identity.h"

/* The icon make_icons draws (packaging/icons/vorago.xpm). */
#include "vorago.xpm"

/* The library's X driver makes the window's icon from this XPM when it
 * creates the window; it declares it in none of its headers. */
extern "C" void *allegro_icon;

void window_identity_prepare(void)
{
   allegro_icon = const_cast<char **>(vorago_xpm);
   /* Despite its name, this sets WM_CLASS (instance, class), not the title. */
   xwin_set_window_name(WINDOW_RES_NAME, WINDOW_RES_CLASS);
}

void window_identity_title(const char *what)
{
   if (!what || !what[0]) {
      set_window_title(WINDOW_TITLE);
      return;
   }
   char title[120];
   snprintf(title, sizeof title, "%s - %s", WINDOW_TITLE, what);
   set_window_title(title);
}
