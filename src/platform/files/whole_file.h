/* Writing a file whole or not at all: a temporary file in the same
 * folder, flushed to the disk, then renamed over the old one, so a crash
 * or a full disk leaves the old file or the new one, never a part.  The
 * kept descents and the settings write this way. */
#ifndef VORAGO_WHOLE_FILE_H
#define VORAGO_WHOLE_FILE_H

#include <cstddef>
#include <string>

#include <sys/types.h>

/* Makes the folder and its parents (0700, as private state).  False with
 * errno set. */
bool make_dir(const std::string &dir);

/* Writes bytes to a new file under `name` in the folder: a temporary file
 * beside it, named `temp` and six random characters, flushed to the disk,
 * then renamed over.  False with errno. */
bool write_whole(const std::string &dir, const char *temp, const std::string &name,
                 const unsigned char *p, size_t n);

/* The same, the new file in `mode` (write_whole's is 0600). */
bool write_whole_mode(const std::string &dir, const char *temp, const std::string &name,
                      const unsigned char *p, size_t n, mode_t mode);

/* The folder itself, so that the renames reach the disk too. */
void sync_dir(const std::string &dir);

#endif
