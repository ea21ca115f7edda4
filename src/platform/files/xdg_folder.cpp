/* The game's XDG folders (see xdg_folder.h): the environment alone. */
#include <cstdlib>

#include "platform/files/xdg_folder.h"

namespace {

typedef struct XDG_PLACE {
   const char *variable;      /* the variable that names the base */
   const char *standard;      /* the base under $HOME without it */
} XDG_PLACE;

const XDG_PLACE places[] = {
   {"XDG_CONFIG_HOME", "/.config"},
   {"XDG_STATE_HOME", "/.local/state"},
};

bool absolute(const char *path)
{
   return path && path[0] == '/';
}

}  // namespace

std::string xdg_folder(XDG_FOLDER which, const char **why)
{
   const XDG_PLACE &place = places[which];
   const char *base = getenv(place.variable);
   if (absolute(base))
      return std::string(base) + "/vorago";
   const char *home = getenv("HOME");
   if (absolute(home))
      return std::string(home) + place.standard + "/vorago";
   *why = !home || !home[0] ? "HOME is not set" : "HOME is not an absolute path";
   return "";
}
