/* Gamepads: SDL's game controllers read once per turn into the few game
 * keys a pad can hold.  Only SDL's game controller subsystem is started;
 * its device events tell which pads come and go.
 *
 * The setup (SDL's start, which opens every device the environment names,
 * and the player's mappings, whose cost SDL makes grow with the square of
 * their lines) runs on a thread of its own: a device that blocks or a
 * long mapping file never holds up the loop, which takes the pads up at
 * the first turn after the setup is done.  A setup still under way when
 * the game ends is left to the process's end. */
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <SDL.h>
#include <allegro.h>
#include <pthread.h>
#include <unistd.h>

#include "platform/files/file_kind.h"
#include "platform/files/xdg_folder.h"
#include "platform/pad/gamepad.h"
#include "platform/process/sdl_thread.h"

namespace {

/* A mapping file larger than this is not a mapping file: SDL's own
 * database of every platform is about 0.5 MiB. */
const size_t MAPPINGS_MAX = 8u << 20;

typedef struct PAD_STATE {
   bool left, right, up, down, fine;
} PAD_STATE;

typedef struct PAD {
   SDL_GameController *controller;
   SDL_JoystickID id;
   bool start_was;            /* Start held at the previous poll */
   bool south_was;            /* the south button held at the previous poll */
} PAD;

/* SETUP_NONE, or a setup made on its thread (SETUP_RUNNING, then
 * SETUP_DONE or SETUP_FAILED), and taken up by the main thread (SETUP_
 * TAKEN).  A setup left running by gamepad_stop is SETUP_LEFT. */
enum SETUP { SETUP_NONE, SETUP_RUNNING, SETUP_DONE, SETUP_FAILED, SETUP_TAKEN, SETUP_LEFT };
std::atomic<int> setup(SETUP_NONE);
/* How long gamepad_start waits for the setup, so that pads there at the
 * start play from the first turn as a rule. */
const int SETUP_WAIT_MS = 250;
std::vector<PAD> pads;
PAD_STATE held;
bool start_pressed;          /* Start went down since the last question */
bool enter_pressed;          /* the south button or Start went down since */

/* The events a pad sends for each control are not wanted: the state is
 * read directly.  Only the device events are kept. */
const Uint32 UNWANTED_EVENTS[] = {
   SDL_JOYAXISMOTION, SDL_JOYBALLMOTION, SDL_JOYHATMOTION, SDL_JOYBUTTONDOWN,
   SDL_JOYBUTTONUP, SDL_JOYBATTERYUPDATED, SDL_CONTROLLERAXISMOTION,
   SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLERBUTTONUP, SDL_CONTROLLERTOUCHPADDOWN,
   SDL_CONTROLLERTOUCHPADMOTION, SDL_CONTROLLERTOUCHPADUP, SDL_CONTROLLERSENSORUPDATE,
};

void take_up(int device_index)
{
   if (!SDL_IsGameController(device_index))
      return;
   SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
   for (const PAD &p : pads)
      if (p.id == id)
         return;
   SDL_GameController *c = SDL_GameControllerOpen(device_index);
   if (c)
      pads.push_back(PAD{c, id, false, false});
}

void let_go(SDL_JoystickID id)
{
   for (size_t i = 0; i < pads.size(); i++)
      if (pads[i].id == id) {
         SDL_GameControllerClose(pads[i].controller);
         pads.erase(pads.begin() + (long)i);
         return;
      }
}

/* Added events carry the device's index, removed ones its instance id.  A
 * joystick SDL has no mapping for is added as a joystick only; one that
 * gains a mapping later is added again as a controller. */
void take_device_events(void)
{
   SDL_Event e[16];
   int n;
   while ((n = SDL_PeepEvents(e, 16, SDL_GETEVENT, SDL_JOYDEVICEADDED,
                              SDL_CONTROLLERDEVICEREMAPPED)) > 0)
      for (int i = 0; i < n; i++) {
         if (e[i].type == SDL_JOYDEVICEADDED)
            take_up(e[i].jdevice.which);
         else if (e[i].type == SDL_CONTROLLERDEVICEADDED)
            take_up(e[i].cdevice.which);
         else if (e[i].type == SDL_JOYDEVICEREMOVED)
            let_go(e[i].jdevice.which);
         else if (e[i].type == SDL_CONTROLLERDEVICEREMOVED)
            let_go(e[i].cdevice.which);
      }
   SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

bool button(SDL_GameController *c, SDL_GameControllerButton b)
{
   return SDL_GameControllerGetButton(c, b) != 0;
}

/* A trigger rests at 0, whatever its raw axis reports at rest. */
void read_pad(PAD *p, PAD_STATE *st)
{
   SDL_GameController *c = p->controller;
   int x = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
   int y = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY);
   st->left = st->left || x < -GAMEPAD_STICK_DEAD_ZONE ||
              button(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
   st->right = st->right || x > GAMEPAD_STICK_DEAD_ZONE ||
               button(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
   st->up = st->up || y < -GAMEPAD_STICK_DEAD_ZONE || button(c, SDL_CONTROLLER_BUTTON_DPAD_UP);
   st->down = st->down || y > GAMEPAD_STICK_DEAD_ZONE ||
              button(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
   st->fine = st->fine || button(c, SDL_CONTROLLER_BUTTON_LEFTSHOULDER) ||
              button(c, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER) ||
              SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > GAMEPAD_TRIGGER_DOWN ||
              SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > GAMEPAD_TRIGGER_DOWN;
   bool start = button(c, SDL_CONTROLLER_BUTTON_START);
   bool south = button(c, SDL_CONTROLLER_BUTTON_A);
   start_pressed = start_pressed || (start && !p->start_was);
   enter_pressed = enter_pressed || (start && !p->start_was) || (south && !p->south_was);
   p->start_was = start;
   p->south_was = south;
}

/* The whole file, or "" when it is missing; another failure is told. */
std::string read_mappings(const std::string &path)
{
   const char *why = nullptr;
   int fd = open_regular_to_read(path.c_str(), &why);
   if (fd < 0) {
      if (errno != ENOENT)
         fprintf(stderr, "vorago: %s: %s; its pad mappings are not used\n", path.c_str(), why);
      return "";
   }
   std::string text;
   char chunk[65536];
   ssize_t n;
   while ((n = read(fd, chunk, sizeof chunk)) > 0 && text.size() <= MAPPINGS_MAX)
      text.append(chunk, (size_t)n);
   if (n < 0 || text.size() > MAPPINGS_MAX) {
      fprintf(stderr, "vorago: %s: %s; its pad mappings are not used\n", path.c_str(),
              n < 0 ? system_reason(errno) : "larger than 8 MiB");
      text.clear();
   }
   close(fd);
   return text;
}

/* SDL read SDL_GAMECONTROLLERCONFIG when it started, before the file was
 * added: given again, one mapping a line as SDL takes it, it wins. */
void add_player_mappings(void)
{
   std::string dir = gamepad_config_dir();
   if (!dir.empty()) {
      std::string text = read_mappings(dir + "/gamecontrollerdb.txt");
      if (!text.empty())
         SDL_GameControllerAddMappingsFromRW(SDL_RWFromConstMem(text.data(), (int)text.size()), 1);
   }
   const char *env = getenv("SDL_GAMECONTROLLERCONFIG");
   std::string lines = env ? env : "";
   size_t at = 0;
   while (at < lines.size()) {
      size_t end = lines.find('\n', at);
      if (end == std::string::npos)
         end = lines.size();
      std::string line = lines.substr(at, end - at);
      if (!line.empty() && line[0] != '#')
         SDL_GameControllerAddMapping(line.c_str());
      at = end + 1;
   }
}

/* SDL is asked for the game controllers alone: it starts no thread, opens
 * no display connection, and leaves the signals to the game.  Named
 * buttons are by position, not label, so that A is the south button on a
 * Nintendo pad too. */
void *set_up(void *)
{
   sdl_thread_lock();
   SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
   SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
   int failed = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
   sdl_thread_unlock();
   if (!failed) {
      for (Uint32 type : UNWANTED_EVENTS)
         SDL_EventState(type, SDL_IGNORE);
      add_player_mappings();
   }
   /* Left by gamepad_stop, it stays as it is: the game is ending. */
   int running = SETUP_RUNNING;
   setup.compare_exchange_strong(running, failed ? SETUP_FAILED : SETUP_DONE);
   return nullptr;
}

}  // namespace

const char *gamepad_config_dir(void)
{
   static std::string dir;
   const char *why;
   dir = xdg_folder(XDG_CONFIG, &why);
   return dir.c_str();
}

void gamepad_start(void)
{
   held = PAD_STATE{};
   start_pressed = enter_pressed = false;
   int none = SETUP_NONE;
   if (!setup.compare_exchange_strong(none, SETUP_RUNNING))
      return;
   pthread_t thread;
   if (!sdl_thread_start(set_up, nullptr, &thread)) {
      setup = SETUP_FAILED;
      return;
   }
   pthread_detach(thread);
   gamepad_wait(SETUP_WAIT_MS);
}

bool gamepad_wait(int ms)
{
   struct timespec pause = {0, 2000000};
   for (int waited = 0; setup == SETUP_RUNNING && waited < ms; waited += 2)
      nanosleep(&pause, nullptr);
   return setup != SETUP_RUNNING;
}

/* A setup still running is left to end the process with; SDL is stopped
 * only when no thread is stuck in its start (the lock, waited for a
 * moment). */
void gamepad_stop(void)
{
   if (setup == SETUP_LEFT)
      return;
   int running = SETUP_RUNNING;
   if (setup.compare_exchange_strong(running, SETUP_LEFT))
      return;
   int was = setup.exchange(SETUP_NONE);
   while (!pads.empty())
      let_go(pads.back().id);
   if ((was == SETUP_DONE || was == SETUP_TAKEN) && sdl_thread_lock_within(SETUP_WAIT_MS)) {
      SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
      sdl_thread_unlock();
   }
   held = PAD_STATE{};
   start_pressed = enter_pressed = false;
}

/* The pads there when the setup ended are taken up at the first turn
 * after it. */
void gamepad_poll(void)
{
   int done = SETUP_DONE;
   if (setup.compare_exchange_strong(done, SETUP_TAKEN)) {
      take_device_events();
      for (int i = 0; i < SDL_NumJoysticks(); i++)
         take_up(i);
   }
   if (setup != SETUP_TAKEN)
      return;
   SDL_GameControllerUpdate();
   take_device_events();
   held = PAD_STATE{};
   for (PAD &p : pads)
      read_pad(&p, &held);
}

bool gamepad_start_pressed(void)
{
   bool pressed = start_pressed;
   start_pressed = false;
   return pressed;
}

bool gamepad_enter_pressed(void)
{
   bool pressed = enter_pressed;
   enter_pressed = false;
   return pressed;
}

bool gamepad_key(int k)
{
   switch (k) {
   case KEY_LEFT: return held.left;
   case KEY_RIGHT: return held.right;
   case KEY_UP: return held.up;
   case KEY_DOWN: return held.down;
   default: return false;
   }
}

bool gamepad_shift(void)
{
   return held.fine;
}

/* Both motors, strong, for 0.4 s; a pad without motors is skipped. */
void gamepad_rumble(void)
{
   for (const PAD &p : pads)
      if (SDL_GameControllerHasRumble(p.controller))
         SDL_GameControllerRumble(p.controller, 0xC000, 0xFFFF, 400);
}

int gamepad_count(void)
{
   return (int)pads.size();
}
