/* Reading with inih (Debian's libinih), which calls back once per
 * setting and returns the number of the first line it or the callback
 * refused; writing through whole_file. */
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <ini.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/file_kind.h"
#include "platform/files/settings_file.h"
#include "platform/files/whole_file.h"
#include "platform/files/xdg_folder.h"

namespace {

/* Far more than any settings file the game reads or writes. */
const off_t LARGEST = 64 * 1024;

const char NAME[] = "settings";
const char TEMP[] = ".settings-";

std::string settings_dir(void)
{
   const char *why;
   return xdg_folder(XDG_CONFIG, &why);
}

typedef struct READING {
   SETTING_TAKER take;
   void *user;
   const char *why;           /* the first refusal */
} READING;

/* After a refusal the rest is passed over: inih goes on reading, and
 * reports the first line refused. */
int take_one(void *user, const char *section, const char *name, const char *value)
{
   READING *r = static_cast<READING *>(user);
   if (r->why)
      return 1;
   r->why = r->take(r->user, section, name, value);
   return r->why ? 0 : 1;
}

SETTINGS_READING refuse(const std::string &path, const char *why)
{
   fprintf(stderr, "vorago: %s: %s; playing with the standard settings\n", path.c_str(), why);
   return SETTINGS_REFUSED;
}

}  // namespace

std::string settings_path(void)
{
   std::string dir = settings_dir();
   return dir.empty() ? dir : dir + "/" + NAME;
}

SETTINGS_READING settings_file_read(SETTING_TAKER take, void *user)
{
   std::string path = settings_path();
   if (path.empty() || (access(path.c_str(), F_OK) != 0 && errno == ENOENT))
      return SETTINGS_NONE;
   const char *why = NULL;
   int fd = open_regular_to_read(path.c_str(), &why);
   if (fd < 0)
      return refuse(path, why);
   struct stat st;
   if (fstat(fd, &st) != 0 || st.st_size > LARGEST) {
      close(fd);
      return refuse(path, "larger than a settings file (64 KiB)");
   }
   FILE *f = fdopen(fd, "r");
   if (!f) {
      close(fd);
      return refuse(path, system_reason(errno));
   }
   READING r = {take, user, NULL};
   int line = ini_parse_file(f, take_one, &r);
   fclose(f);
   if (line == 0)
      return SETTINGS_READ;
   char where[160];
   if (line < 0)
      snprintf(where, sizeof where, "out of memory reading it");
   else
      snprintf(where, sizeof where, "line %d: %s", line,
               r.why ? r.why : "not a [section] nor a name = value");
   return refuse(path, where);
}

bool settings_file_write(const std::string &text)
{
   std::string dir = settings_dir();
   if (dir.empty()) {
      fprintf(stderr, "vorago: cannot keep the settings: neither XDG_CONFIG_HOME nor HOME "
                      "names a folder\n");
      return false;
   }
   if (!make_dir(dir) ||
       !write_whole(dir, TEMP, NAME, reinterpret_cast<const unsigned char *>(text.data()),
                    text.size())) {
      fprintf(stderr, "vorago: cannot keep the settings in %s/%s: %s\n", dir.c_str(), NAME,
              system_reason(errno));
      return false;
   }
   sync_dir(dir);
   return true;
}
