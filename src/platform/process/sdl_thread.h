/* SDL's work done off the main thread: the sound server's keeper and the
 * pads' setup each run on a thread of their own, so that a device or a
 * server that does not answer never holds up the game's loop, its start
 * or its end.  SDL starts and stops its subsystems (and keeps its hints)
 * without a lock of its own: those calls are made under this one. */
#ifndef VORAGO_SDL_THREAD_H
#define VORAGO_SDL_THREAD_H

#include <pthread.h>

/* Starts run(arg) on a thread that takes no signal (the threads SDL
 * starts from it inherit that): signals are the main thread's.  False
 * when the system refuses a thread. */
bool sdl_thread_start(void *(*run)(void *), void *arg, pthread_t *thread);

/* Around SDL_InitSubSystem, SDL_QuitSubSystem and SDL_SetHint. */
void sdl_thread_lock(void);
void sdl_thread_unlock(void);

/* The lock, waiting at most ms milliseconds for it: for the main thread,
 * which must not wait on a thread stuck in a device. */
bool sdl_thread_lock_within(int ms);

#endif
