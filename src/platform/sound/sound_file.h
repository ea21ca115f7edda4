/* A sound file's bytes, read once and whole, and the library's sample made
 * from those same bytes.  The path is opened once: what was judged is what
 * plays, and a file that is not a regular file (a FIFO, a terminal, a
 * device) is refused before anything waits on it. */
#ifndef VORAGO_SOUND_FILE_H
#define VORAGO_SOUND_FILE_H

#include <cstddef>
#include <vector>

#include <allegro.h>

/* Reads the file whole into *bytes, never blocking on it.  NULL, or the
 * reason it was refused: "not a regular file", "is a directory", "larger
 * than 16 MiB", or the system's own words ("no such file or directory",
 * "permission denied", ...). */
const char *sound_file_read(const char *name, std::vector<unsigned char> *bytes);

/* The sample the library's WAV reader makes of bytes[0..len), read from
 * memory; NULL where the reader fails. */
SAMPLE *sample_from_bytes(const unsigned char *bytes, size_t len);

#endif
