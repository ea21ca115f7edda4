/* Reading with inih (Debian's libinih), which calls back once per
 * setting and returns the number of the first line it or the callback
 * refused; setting lines by editing the text itself, then writing it
 * through whole_file.
 *
 * The file's lines pass through here before inih sees them: its line
 * buffer is fixed (INI_MAX_LINE, built into the library), and a longer
 * line would reach it in pieces, the tail read as a line of its own under
 * the wrong number.  So comment lines, of any length, reach it empty (the
 * numbers stay right), a longer line is refused here by its number, and
 * every line loses its leading spaces, so that none reads as the
 * continuation of the setting above (inih's multi-line values: no setting
 * of the game spans lines). */
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <ini.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "platform/files/file_kind.h"
#include "platform/files/settings_file.h"
#include "platform/files/whole_file.h"
#include "platform/files/xdg_folder.h"

namespace {

/* Far more than any settings file the game reads or writes. */
const off_t LARGEST = 64 * 1024;
/* The longest line inih reads whole: its buffer holds the line, the
 * newline and the closing zero. */
const size_t LONGEST = INI_MAX_LINE - 2;

const char NAME[] = "settings";
const char TEMP[] = ".settings-";
/* What a file the game makes starts with. */
const char HEAD[] = "# Vorago's settings (man 6 vorago tells each).  The game sets the sound's\n"
                    "# lines when M or the volume keys change it, and leaves the rest as it is.\n";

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

/* ---- the lines ---- */

bool space(char c)
{
   return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

/* The line's text from its first character that is not a space, without
 * its line end. */
std::string trimmed(const std::string &line)
{
   size_t from = 0, to = line.size();
   while (from < to && space(line[from]))
      from++;
   while (to > from && (space(line[to - 1]) || line[to - 1] == '\n'))
      to--;
   return line.substr(from, to - from);
}

bool comment(const std::string &text)
{
   return text.empty() || text[0] == ';' || text[0] == '#';
}

/* The lines, each with its line end. */
std::vector<std::string> lines_of(const std::string &text)
{
   std::vector<std::string> lines;
   size_t at = 0;
   if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
      at = 3;
   while (at < text.size()) {
      size_t end = text.find('\n', at);
      end = end == std::string::npos ? text.size() : end + 1;
      lines.push_back(text.substr(at, end - at));
      at = end;
   }
   return lines;
}

/* The text as inih is to read it; 0, or the number of the first line it
 * must not see, with *why (*out then holds the lines before it). */
int for_inih(const std::string &text, std::string *out, const char **why)
{
   std::vector<std::string> lines = lines_of(text);
   for (size_t i = 0; i < lines.size(); i++) {
      std::string t = trimmed(lines[i]);
      if (t.find('\0') != std::string::npos) {
         *why = "not text (a zero byte)";
         return (int)i + 1;
      }
      if (comment(t))
         t.clear();
      else if (t.size() > LONGEST) {
         static char reason[64];
         snprintf(reason, sizeof reason, "longer than %zu characters", LONGEST);
         *why = reason;
         return (int)i + 1;
      }
      *out += t + "\n";
   }
   return 0;
}

/* NULL when every line of the text is taken, or what is wrong, as a
 * phrase naming the line. */
const char *check(const std::string &text, SETTING_TAKER take, void *user)
{
   static char where[200];
   std::string plain;
   const char *why = NULL;
   int cut = for_inih(text, &plain, &why);
   READING r = {take, user, NULL};
   /* The lines before a line inih must not see may hold an earlier fault. */
   int line = ini_parse_string(plain.c_str(), take_one, &r);
   if (line < 0)
      return "out of memory reading it";
   if (line == 0 && cut == 0)
      return NULL;
   if (line > 0)
      why = r.why ? r.why : "not a [section] nor a name = value";
   snprintf(where, sizeof where, "line %d: %s", line > 0 ? line : cut, why);
   return where;
}

/* The whole file into *text: NULL, or why not. */
const char *read_text(const std::string &path, std::string *text)
{
   const char *why = NULL;
   int fd = open_regular_to_read(path.c_str(), &why);
   if (fd < 0)
      return why;
   struct stat st;
   if (fstat(fd, &st) != 0 || st.st_size > LARGEST) {
      close(fd);
      return "larger than a settings file (64 KiB)";
   }
   char chunk[4096];
   ssize_t n;
   while ((n = read(fd, chunk, sizeof chunk)) > 0 && text->size() <= (size_t)LARGEST)
      text->append(chunk, (size_t)n);
   why = n < 0 ? system_reason(errno)
         : text->size() > (size_t)LARGEST ? "larger than a settings file (64 KiB)" : NULL;
   close(fd);
   return why;
}

/* ---- setting a line ---- */

/* The section a [section] line opens, or "" for any other line. */
std::string section_of(const std::string &line)
{
   std::string t = trimmed(line);
   size_t end = t.find(']');
   return t[0] == '[' && end != std::string::npos ? t.substr(1, end - 1) : "";
}

/* Where the value of a `name = value` line starts and ends, as inih reads
 * it (up to a `;` after a space); false for a line that sets another
 * name. */
bool value_span(const std::string &line, const char *name, size_t *from, size_t *to)
{
   size_t at = 0;
   while (at < line.size() && space(line[at]))
      at++;
   size_t eq = line.find_first_of("=:", at);
   if (eq == std::string::npos || trimmed(line.substr(at, eq - at)) != name)
      return false;
   *from = eq + 1;
   while (*from < line.size() && space(line[*from]))
      (*from)++;
   *to = *from;
   bool was_space = false;
   while (*to < line.size() && line[*to] != '\n' && !(was_space && line[*to] == ';')) {
      was_space = space(line[*to]);
      (*to)++;
   }
   while (*to > *from && space(line[*to - 1]))
      (*to)--;
   return true;
}

/* The line with its value replaced; a comment after it stays in its
 * column where the spaces before it allow. */
std::string with_value(const std::string &line, size_t from, size_t to, const std::string &value)
{
   std::string rest = line.substr(to);
   size_t spaces = 0;
   while (spaces < rest.size() && space(rest[spaces]) && rest[spaces] != '\r')
      spaces++;
   bool commented = spaces < rest.size() && rest[spaces] == ';';
   long shift = (long)value.size() - (long)(to - from);
   if (commented && shift > 0)
      rest.erase(0, std::min((size_t)shift, spaces - 1));
   else if (commented && shift < 0)
      rest.insert(0, (size_t)-shift, ' ');
   return line.substr(0, from) + value + rest;
}

/* The line end the file uses. */
std::string line_end(const std::vector<std::string> &lines)
{
   for (const std::string &l : lines)
      if (l.size() >= 2 && l[l.size() - 1] == '\n')
         return l[l.size() - 2] == '\r' ? "\r\n" : "\n";
   return "\n";
}

/* Sets one line: every line of the section holding the name, else a new
 * line after the section's last setting, else a new section at the end. */
void set_line(std::vector<std::string> *lines, const SETTING_LINE &s)
{
   std::string end = line_end(*lines);
   std::string section;
   bool found = false;
   size_t last = std::string::npos;   /* the section's last setting or head */
   for (size_t i = 0; i < lines->size(); i++) {
      std::string &l = (*lines)[i];
      std::string opened = section_of(l);
      size_t from, to;
      if (!opened.empty())
         section = opened;
      if (section != s.section || comment(trimmed(l)))
         continue;
      last = i;
      if (opened.empty() && value_span(l, s.name, &from, &to)) {
         l = with_value(l, from, to, s.value);
         found = true;
      }
   }
   if (found)
      return;
   if (!lines->empty() && lines->back().back() != '\n')
      lines->back() += end;
   std::string line = std::string(s.name) + " = " + s.value + end;
   if (last != std::string::npos) {
      lines->insert(lines->begin() + (long)last + 1, line);
      return;
   }
   if (!lines->empty() && !trimmed(lines->back()).empty())
      lines->push_back(end);
   lines->push_back("[" + std::string(s.section) + "]" + end);
   lines->push_back(line);
}

/* ---- the file on the disk ---- */

/* The lock every game takes to set lines: on the folder, so that nothing
 * is left behind.  A game stopped while it held it must not stop this
 * one: the lock is tried for two seconds.  The descriptor, or -1. */
int lock_folder(const std::string &dir, const char **why)
{
   int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
   if (fd < 0) {
      *why = system_reason(errno);
      return -1;
   }
   for (int tries = 0; tries < 400; tries++) {
      if (flock(fd, LOCK_EX | LOCK_NB) == 0)
         return fd;
      if (errno != EWOULDBLOCK && errno != EINTR)
         break;
      struct timespec pause = {0, 5000000};
      nanosleep(&pause, NULL);
   }
   *why = errno == EWOULDBLOCK ? "held by another game for too long" : system_reason(errno);
   close(fd);
   return -1;
}

/* The file a path names, through its symbolic links (a missing target
 * too: it is made). */
std::string target_of(std::string path)
{
   for (int hops = 0; hops < 16; hops++) {
      char to[4096];
      ssize_t n = readlink(path.c_str(), to, sizeof to - 1);
      if (n <= 0)
         break;
      to[n] = '\0';
      path = to[0] == '/' ? std::string(to) : path.substr(0, path.rfind('/') + 1) + to;
   }
   return path;
}

/* Temporary files a game killed while writing left behind: under the
 * lock, no game is writing one. */
void remove_leftovers(const std::string &dir)
{
   DIR *d = opendir(dir.c_str());
   if (!d)
      return;
   size_t size = sizeof TEMP - 1 + 6;
   while (struct dirent *e = readdir(d))
      if (strncmp(e->d_name, TEMP, sizeof TEMP - 1) == 0 && strlen(e->d_name) == size)
         unlinkat(dirfd(d), e->d_name, 0);
   closedir(d);
}

void cannot_keep(const std::string &path, const char *why)
{
   fprintf(stderr, "vorago: cannot keep the settings in %s: %s\n", path.c_str(), why);
}

/* The target's text as it is now, checked: NULL, or what is wrong.  A
 * file not made yet reads as HEAD, *fresh. */
const char *current_text(const std::string &target, SETTING_TAKER take, void *user,
                         std::string *text, bool *fresh)
{
   struct stat st;
   *fresh = lstat(target.c_str(), &st) != 0 && errno == ENOENT;
   if (*fresh) {
      *text = HEAD;
      return NULL;
   }
   const char *why = read_text(target, text);
   return why ? why : check(*text, take, user);
}

/* The text with each line set, its byte order mark kept. */
std::string edited(const std::string &text, const SETTING_LINE *lines, int count)
{
   std::vector<std::string> edited = lines_of(text);
   for (int i = 0; i < count; i++)
      set_line(&edited, lines[i]);
   std::string out = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? "\xEF\xBB\xBF" : "";
   for (const std::string &l : edited)
      out += l;
   return out;
}

/* The lines set in the target's text and written, under the lock. */
bool set_locked(const std::string &path, const SETTING_LINE *lines, int count,
                SETTING_TAKER take, void *user)
{
   std::string target = target_of(path);
   std::string dir = target.substr(0, target.rfind('/'));
   std::string own = path.substr(0, path.rfind('/'));
   remove_leftovers(own);
   if (dir != own)
      remove_leftovers(dir);
   std::string text;
   bool fresh;
   const char *why = current_text(target, take, user, &text, &fresh);
   if (why) {
      fprintf(stderr, "vorago: %s: %s; the settings are not written over it\n", path.c_str(),
              why);
      return false;
   }
   std::string out = edited(text, lines, count);
   if (out == text && !fresh)
      return true;
   struct stat st;
   mode_t mode = fresh || stat(target.c_str(), &st) != 0 ? 0600 : st.st_mode & 07777;
   if (!write_whole_mode(dir, TEMP, target.substr(dir.size() + 1),
                         reinterpret_cast<const unsigned char *>(out.data()), out.size(), mode)) {
      cannot_keep(target, system_reason(errno));
      return false;
   }
   sync_dir(dir);
   return true;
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
   std::string text;
   const char *why = read_text(path, &text);
   if (!why)
      why = check(text, take, user);
   return why ? refuse(path, why) : SETTINGS_READ;
}

bool settings_file_set(const SETTING_LINE *lines, int count, SETTING_TAKER take, void *user)
{
   std::string dir = settings_dir();
   if (dir.empty()) {
      fprintf(stderr, "vorago: cannot keep the settings: neither XDG_CONFIG_HOME nor HOME "
                      "names a folder\n");
      return false;
   }
   if (!make_dir(dir)) {
      cannot_keep(dir + "/" + NAME, system_reason(errno));
      return false;
   }
   const char *why = NULL;
   int lock = lock_folder(dir, &why);
   if (lock < 0) {
      cannot_keep(dir + "/" + NAME, why);
      return false;
   }
   bool ok = set_locked(dir + "/" + NAME, lines, count, take, user);
   close(lock);
   return ok;
}
