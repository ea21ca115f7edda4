/* The one place the ticks and the frames read the keyboard from.  In play
 * it is the library's key[] and key_shifts, read at the moment of each
 * call, exactly as a direct read would, with what the gamepad holds
 * folded in (platform/gamepad.h); a recorded session can stand in for it
 * without the flight, steering or frame code knowing. */
#ifndef VORAGO_INPUT_H
#define VORAGO_INPUT_H

/* Whether the key with the library's scancode k is down now. */
bool input_key(int k);

/* Whether either SHIFT key is down now. */
bool input_shift(void);

#endif
