/* The library's message (allegro_error) first, then errno. */
#include <cerrno>
#include <cstring>

#include <allegro.h>

#include "platform/process/library_error.h"

void library_error_clear(void)
{
   // Both are emptied because a call that succeeds need not reset errno: an older failure would
   // otherwise be reported as this one's.
   allegro_error[0] = 0;
   errno = 0;
}

const char *library_error_reason(void)
{
   if (allegro_error[0])
      return allegro_error;
   if (errno)
      return strerror(errno);
   return "the library gave no reason (short of memory or threads?)";
}
