/* A log for the tests that compare two runs of the game: with the
 * environment variable VORAGO_TEST_LOG naming a file, each frame shown (a
 * hash of its pixels), each sound call and each descent's end is written
 * there, one line each, with the descent's tick.  Without it, every hook
 * returns at once and the game makes no call it would not make anyway. */
#ifndef VORAGO_TEST_LOG_H
#define VORAGO_TEST_LOG_H

#include <allegro.h>

/* Starts writing the log to the file `name` (the program passes
 * VORAGO_TEST_LOG; nothing happens when it is unset or empty); stop
 * closes it. */
void test_log_start(const char *name);
void test_log_stop(void);

void test_log_frame(BITMAP *frame);
void test_log_sound(const char *call, const SAMPLE *s, int vol, int pan, int freq, int loop);
void test_log_line(const char *text);

#endif
