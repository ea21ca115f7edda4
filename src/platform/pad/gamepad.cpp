/* The gamepad: the library's joystick driver read once per turn into the
 * few game keys a pad can hold. */
#include <cstdio>

#include <allegro.h>
#include <unistd.h>

#include "platform/pad/gamepad.h"

namespace {

/* Of the library's -127 .. 127: a resting stick drifts well inside it. */
const int DEAD_ZONE = 48;
/* How often, in polls (about one a tick), the device file is looked for. */
const int LOOK_EVERY = 25;

typedef struct PAD_STATE {
   bool left, right, up, down, a, start, fine;
} PAD_STATE;

bool present;              /* a pad was found and has not gone */
bool file_there;           /* the device file, readable at the last look */
unsigned polls;
bool start_pressed;        /* Start went down since the last question */
bool enter_pressed;        /* A or Start went down since the last question */
char device[256] = "/dev/input/js0";
PAD_STATE pad;

void read_stick(const JOYSTICK_STICK_INFO *s, PAD_STATE *st)
{
   if (s->num_axis < 2)
      return;
   int x = s->axis[0].pos, y = s->axis[1].pos;
   st->left = st->left || x < -DEAD_ZONE;
   st->right = st->right || x > DEAD_ZONE;
   st->up = st->up || y < -DEAD_ZONE;
   st->down = st->down || y > DEAD_ZONE;
}

bool button(const JOYSTICK_INFO *j, int b)
{
   return b < j->num_buttons && j->button[b].b != 0;
}

/* The driver pairs the axes into sticks in the kernel's order: the left
 * stick first and the d-pad last; with 8 axes the triggers are the first
 * axis of the second stick and the second of the third, at -127 resting. */
PAD_STATE read_pad(const JOYSTICK_INFO *j)
{
   PAD_STATE st = {};
   if (j->num_sticks > 0)
      read_stick(&j->stick[0], &st);
   if (j->num_sticks > 1)
      read_stick(&j->stick[j->num_sticks - 1], &st);
   bool triggers_as_buttons = j->num_buttons >= 13;
   int start = triggers_as_buttons ? 9 : 7;
   st.a = button(j, 0);
   st.start = button(j, start);
   st.fine = button(j, 4) || button(j, 5) ||
             (triggers_as_buttons && (button(j, 6) || button(j, 7)));
   if (j->num_sticks == 4 && j->stick[1].num_axis == 2 && j->stick[2].num_axis == 2)
      st.fine = st.fine || j->stick[1].axis[0].pos > 0 || j->stick[2].axis[1].pos > 0;
   return st;
}

/* The library keeps a pulled-out pad's last state for good, and never
 * finds a pad plugged in after it started: the device file tells.  The
 * driver is started again only when the file appears, so a file it cannot
 * use (no permission, say) costs nothing more. */
void follow_the_device(void)
{
   if (polls++ % LOOK_EVERY != 0)
      return;
   bool there = access(device, R_OK) == 0;
   if (present && !there) {
      present = false;
      pad = PAD_STATE{};
   }
   if (there && !file_there) {
      remove_joystick();
      present = install_joystick(JOY_TYPE_AUTODETECT) == 0 && num_joysticks > 0;
   }
   file_there = there;
}

}  // namespace

/* With no readable device file the driver is not started: a game with no
 * pad makes no joystick call; one plugged in later is taken up then. */
void gamepad_start(void)
{
   const char *named = get_config_string("joystick", "joystick_device_0", NULL);
   if (!named)
      named = get_config_string("joystick", "joystick_device", NULL);
   if (named)
      snprintf(device, sizeof device, "%s", named);
   file_there = access(device, R_OK) == 0;
   present = file_there && install_joystick(JOY_TYPE_AUTODETECT) == 0 &&
             num_joysticks > 0;
   polls = 1;
   pad = PAD_STATE{};
   start_pressed = enter_pressed = false;
}

void gamepad_poll(void)
{
   follow_the_device();
   if (!present)
      return;
   PAD_STATE was = pad;
   poll_joystick();
   pad = read_pad(&joy[0]);
   bool start = pad.start && !was.start;
   start_pressed = start_pressed || start;
   enter_pressed = enter_pressed || start || (pad.a && !was.a);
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
   case KEY_LEFT: return pad.left;
   case KEY_RIGHT: return pad.right;
   case KEY_UP: return pad.up;
   case KEY_DOWN: return pad.down;
   default: return false;
   }
}

bool gamepad_shift(void)
{
   return pad.fine;
}
