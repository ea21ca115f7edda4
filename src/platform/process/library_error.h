/* Why a call of the library failed, in words for the game's one line: the
 * library's own message, or, when it left none (a thread or memory the
 * system refused it, under a resource limit), the system's reason. */
#ifndef VORAGO_LIBRARY_ERROR_H
#define VORAGO_LIBRARY_ERROR_H

/* Just before the call: no message and no system error yet. */
void library_error_clear(void);

/* Just after the call failed. */
const char *library_error_reason(void);

#endif
