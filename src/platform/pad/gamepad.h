/* Gamepads, through SDL's game controllers, as a second keyboard: they
 * answer whether a game key is held on a pad, and the key reads fold that
 * into the keys' live value (game/input.cpp), so recordings carry the pads
 * as they carry the keys.
 *
 * A pad is read by its named controls, whatever its raw layout: SDL's
 * mapping database (with the player's additions) says which button is
 * Start and which axes are the triggers.  Every connected pad plays: the
 * left stick or the d-pad steers as the arrows do, a shoulder button or a
 * trigger is SHIFT, and a press of the south face button or Start is a
 * press of ENTER, and of Start also a press of P.  Those act by their
 * press, not while held, so that Start on the title starts a descent
 * without pausing it, and a button held, or stuck down, starts one descent
 * and never holds the game on a restart that waits for ENTER to be let go. */
#ifndef VORAGO_GAMEPAD_H
#define VORAGO_GAMEPAD_H

/* How far a stick must lean to hold its direction, and a trigger be
 * pressed to hold SHIFT, of SDL's 32767: a resting stick drifts well
 * inside the first. */
#define GAMEPAD_STICK_DEAD_ZONE  12288
#define GAMEPAD_TRIGGER_DOWN     8192

/* Starts SDL's game controllers (and nothing else of SDL's: no video, no
 * signal handlers) on a thread of its own, and waits a quarter of a second
 * for them; the pads already there are taken up at the first poll after
 * the start.  Mappings from gamecontrollerdb.txt beside the player's
 * settings are added, and those in SDL_GAMECONTROLLERCONFIG win over them.
 * Until SDL has started, or if it cannot, every answer below stays false
 * and the game says nothing. */
void gamepad_start(void);

/* Waits up to ms milliseconds for the start; whether it is over. */
bool gamepad_wait(int ms);

/* Lets go of every pad and of SDL's game controllers.  A start still under
 * way (a device that does not answer) is left to the process's end. */
void gamepad_stop(void);

/* Reads the pads once, for the key reads that follow.  Pads plugged in or
 * pulled out since the last call are taken up or let go (SDL's device
 * events); a pad let go holds nothing. */
void gamepad_poll(void);

/* Whether the game key with the library's scancode k (an arrow) is held
 * on a pad. */
bool gamepad_key(int k);

/* Whether Start went down on any pad since the last call. */
bool gamepad_start_pressed(void);

/* Whether the south face button or Start went down on any pad since the
 * last call. */
bool gamepad_enter_pressed(void);

/* Whether the fine-thrust control (a shoulder button or trigger) is held. */
bool gamepad_shift(void);

/* The crash: every pad that can rumble does, briefly. */
void gamepad_rumble(void);

/* How many pads are taken up now. */
int gamepad_count(void);

/* The folder of gamecontrollerdb.txt: $XDG_CONFIG_HOME/vorago, or
 * ~/.config/vorago; "" with neither set. */
const char *gamepad_config_dir(void);

#endif
