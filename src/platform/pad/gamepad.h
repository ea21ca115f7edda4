/* A gamepad, through the library's joystick driver, as a second keyboard:
 * it answers whether a game key is held on the pad, and the key reads
 * fold that into the keys' live value (game/input.cpp), so recordings
 * carry the pad as they carry the keys.
 *
 * The layout is the one Linux gives Xbox-compatible pads (and handhelds
 * that present themselves as one): the left stick or the d-pad steers as
 * the arrows do, a shoulder button or trigger is SHIFT, and a press of A
 * or Start is a press of ENTER, and of Start also a press of P.  Those
 * act by their press, not while held, so that Start on the title starts
 * a descent without pausing it, and a button held, or stuck down, starts
 * one descent and never holds the game on a restart that waits for ENTER
 * to be let go.  Pads that also report their triggers as buttons (13
 * buttons or more, as PlayStation pads do) have Start two places later. */
#ifndef VORAGO_GAMEPAD_H
#define VORAGO_GAMEPAD_H

/* Installs the library's joystick driver when the device file can be
 * read.  No pad, or a driver that fails, leaves the pad silent and every
 * answer below false. */
void gamepad_start(void);

/* Reads the pad's state once, for the key reads that follow.  A pad that
 * is pulled out lets go of everything; one plugged (back) in is found. */
void gamepad_poll(void);

/* Whether the game key with the library's scancode k (an arrow) is held
 * on the pad. */
bool gamepad_key(int k);

/* Whether Start went down since the last call. */
bool gamepad_start_pressed(void);

/* Whether A or Start went down since the last call. */
bool gamepad_enter_pressed(void);

/* Whether the fine-thrust control (a shoulder button or trigger) is held. */
bool gamepad_shift(void);

#endif
