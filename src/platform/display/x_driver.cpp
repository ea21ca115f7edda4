/* The only file that includes the library's private headers or touches its
 * private names (_xwin, _xwin_handle_input, _unix_bg_man, allegro_icon).
 * Their layout changes between releases, so the release is checked twice:
 * at build time against the headers, and at run time against the library
 * loaded (allegro_id, compiled into it). */
#include <cstdio>
#include <cstring>

#include <allegro.h>
#include <xalleg.h>
#include <allegro/platform/aintunix.h>

#include "platform/display/x_driver.h"

#if ALLEGRO_VERSION != 4 || ALLEGRO_SUB_VERSION != 4 || ALLEGRO_WIP_VERSION != 3
#error "x_driver.cpp uses Allegro 4.4.3's private parts: check each use against this release"
#endif

/* The library's X driver makes the window's icon from this XPM when it
 * creates the window; it declares it in none of its headers. */
extern "C" void *allegro_icon;

bool x_driver_matches(void)
{
   static const char written_for[] = "Allegro " ALLEGRO_VERSION_STR ",";
   static int answer = -1;
   if (answer < 0) {
      answer = strncmp(allegro_id, written_for, sizeof written_for - 1) == 0;
      if (!answer)
         fprintf(stderr, "vorago: built for Allegro %s but running on %s; the scaled "
                 "picture and the window's extras are off\n", ALLEGRO_VERSION_STR, allegro_id);
   }
   return answer;
}

void x_driver_prepare_window(const char *instance, const char *group, const char *const *xpm)
{
   if (!x_driver_matches())
      return;
   allegro_icon = const_cast<char **>(xpm);
   /* Despite its name, this sets WM_CLASS (instance, class), not the title. */
   xwin_set_window_name(instance, group);
}

Display *x_driver_connection(void)
{
   return x_driver_matches() ? _xwin.display : NULL;
}

XID x_driver_top_window(void)
{
   return x_driver_matches() && _xwin.display ? _xwin.wm_window : None;
}

void x_driver_take_events(void)
{
   if (x_driver_matches())
      _xwin_handle_input();
}

bool x_driver_add_to_rounds(void (*round)(int))
{
   if (!x_driver_matches() || !_unix_bg_man || !_unix_bg_man->multi_threaded)
      return false;
   return _unix_bg_man->register_func(round) == 0;
}

#ifdef ALLEGRO_XWINDOWS_WITH_SHM
bool x_driver_image_shared(void)
{
   return x_driver_matches() && _xwin.use_shm;
}

int x_driver_image_segment(void)
{
   return _xwin.shminfo.shmid;
}

void *x_driver_image_memory(void)
{
   return _xwin.shminfo.shmaddr;
}

void x_driver_image_unshared(void)
{
   if (x_driver_matches())
      _xwin.use_shm = 0;
}
#else
bool x_driver_image_shared(void) { return false; }
int x_driver_image_segment(void) { return -1; }
void *x_driver_image_memory(void) { return NULL; }
void x_driver_image_unshared(void) {}
#endif
