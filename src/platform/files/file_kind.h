/* Opening the game's own files (sounds, recordings) without ever waiting
 * on one: a FIFO, a terminal or a device could block the open or a read
 * for good, or never end, so only regular files are taken, and what is
 * refused gets one reason in the system's words or these. */
#ifndef VORAGO_FILE_KIND_H
#define VORAGO_FILE_KIND_H

/* The system's own words for err, lower case to read as part of a line. */
const char *system_reason(int err);

/* Opens name to read, never blocking: the descriptor, or -1 with *why
 * "is a directory", "not a regular file" or the system's words. */
int open_regular_to_read(const char *name, const char **why);

/* Opens name to write a new file: created if missing, emptied if it is a
 * regular file; anything else (a FIFO with or without a reader, a device,
 * a directory) is refused at once, untouched, as above. */
int open_regular_to_write(const char *name, const char **why);

#endif
