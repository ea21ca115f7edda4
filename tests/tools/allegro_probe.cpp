/* Preloaded (LD_PRELOAD) under the real game by the end-to-end tests:
 * logs each display mode change and joystick start, and can make a
 * start-up call fail.
 *   VORAGO_PROBE_LOG=FILE    appends "set_gfx_mode CARD" or
 *                            "install_joystick TYPE" per call
 *   VORAGO_PROBE_FAIL=NAME   install_keyboard or install_timer fails */
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>

#include <allegro.h>

namespace {

template <typename F> F real(const char *name)
{
   return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

bool failing(const char *name)
{
   const char *f = getenv("VORAGO_PROBE_FAIL");
   if (!f || strcmp(f, name) != 0)
      return false;
   snprintf(allegro_error, ALLEGRO_ERROR_SIZE, "%s failed in the test", name);
   return true;
}

void log_call(const char *name, int arg)
{
   const char *log = getenv("VORAGO_PROBE_LOG");
   if (log) {
      FILE *f = fopen(log, "a");
      if (f) {
         fprintf(f, "%s %d\n", name, arg);
         fclose(f);
      }
   }
}

}  // namespace

extern "C" int set_gfx_mode(int card, int w, int h, int v_w, int v_h)
{
   log_call("set_gfx_mode", card);
   return real<int (*)(int, int, int, int, int)>("set_gfx_mode")(card, w, h, v_w, v_h);
}

extern "C" int install_keyboard(void)
{
   return failing("install_keyboard") ? -1 : real<int (*)(void)>("install_keyboard")();
}

extern "C" int install_timer(void)
{
   return failing("install_timer") ? -1 : real<int (*)(void)>("install_timer")();
}

extern "C" int install_joystick(int type)
{
   log_call("install_joystick", type);
   return real<int (*)(int)>("install_joystick")(type);
}
