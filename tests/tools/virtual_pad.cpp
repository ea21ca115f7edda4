/* Preloaded under the real game by tests/e2e/gamepad.sh.  This machine has
 * no pad device and no way to make one, so once the game has started
 * SDL's game controllers, a virtual pad of SDL's own (SDL's virtual layout:
 * a:b0 start:b6 dpup..dpright:b11..b14, sticks a0..a3, triggers a4 a5) is
 * plugged in, its triggers at rest, and lines read from the FIFO named by
 * VORAGO_VIRTUAL_PAD move it:
 *    button N 0|1     axis N VALUE     unplug     plug
 * SDL then reports it to the game as it would a real pad.  Without
 * VORAGO_VIRTUAL_PAD nothing changes. */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <SDL.h>
#include <dlfcn.h>

namespace {

SDL_Joystick *pad;

void plug(void)
{
   SDL_VirtualJoystickDesc d = {};
   d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
   d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
   d.naxes = 6;
   d.nbuttons = 15;
   d.name = "Vorago virtual pad";
   int index = SDL_JoystickAttachVirtualEx(&d);
   pad = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
   if (!pad) {
      fprintf(stderr, "virtual_pad: %s\n", SDL_GetError());
      return;
   }
   SDL_JoystickSetVirtualAxis(pad, 4, -32768);
   SDL_JoystickSetVirtualAxis(pad, 5, -32768);
}

void unplug(void)
{
   if (!pad)
      return;
   SDL_JoystickID id = SDL_JoystickInstanceID(pad);
   SDL_JoystickClose(pad);
   pad = nullptr;
   for (int i = 0; i < SDL_NumJoysticks(); i++)
      if (SDL_JoystickGetDeviceInstanceID(i) == id)
         SDL_JoystickDetachVirtual(i);
}

void follow(const char *fifo)
{
   FILE *f = fopen(fifo, "r");
   if (!f) {
      perror(fifo);
      return;
   }
   char line[128];
   while (fgets(line, sizeof line, f)) {
      int n, v;
      if (sscanf(line, "button %d %d", &n, &v) == 2 && pad)
         SDL_JoystickSetVirtualButton(pad, n, (Uint8)v);
      else if (sscanf(line, "axis %d %d", &n, &v) == 2 && pad)
         SDL_JoystickSetVirtualAxis(pad, n, (Sint16)v);
      else if (strncmp(line, "unplug", 6) == 0)
         unplug();
      else if (strncmp(line, "plug", 4) == 0)
         plug();
   }
   fclose(f);
}

}  // namespace

extern "C" int SDL_InitSubSystem(Uint32 flags)
{
   static auto real = reinterpret_cast<int (*)(Uint32)>(dlsym(RTLD_NEXT, "SDL_InitSubSystem"));
   static bool started;
   int r = real(flags);
   const char *fifo = getenv("VORAGO_VIRTUAL_PAD");
   if (r == 0 && (flags & SDL_INIT_GAMECONTROLLER) && fifo && !started) {
      started = true;
      plug();
      std::thread(follow, fifo).detach();
   }
   return r;
}
