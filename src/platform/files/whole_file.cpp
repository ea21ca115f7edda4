/* Writing a file whole (see whole_file.h). */
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/whole_file.h"

// Each parent is made in turn, then the folder itself: "/home/u/x" tries "/", "/home", "/home/u"
// and last the whole path. One already there (EEXIST) is passed over.
bool make_dir(const std::string &dir)
{
   for (size_t at = 1; at != std::string::npos; at = dir.find('/', at + 1)) {
      std::string part = dir.substr(0, at);
      if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
         return false;
   }
   if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
      return false;
   struct stat st;
   if (stat(dir.c_str(), &st) != 0)
      return false;
   // EEXIST comes for a plain file too, so the kind is checked here.
   if (!S_ISDIR(st.st_mode)) {
      errno = ENOTDIR;
      return false;
   }
   return true;
}

bool write_whole(const std::string &dir, const char *temp, const std::string &name,
                 const unsigned char *p, size_t n)
{
   return write_whole_mode(dir, temp, name, p, n, 0600);
}

bool write_whole_mode(const std::string &dir, const char *temp, const std::string &name,
                      const unsigned char *p, size_t n, mode_t mode)
{
   std::string path = dir + "/" + temp + "XXXXXX";
   // The X's are replaced in path itself, which the rename and unlink below then use.
   int fd = mkostemp(&path[0], O_CLOEXEC);
   if (fd < 0)
      return false;
   size_t done = 0;
   // mkostemp already makes the file 0600; fchmod, unlike a creation mode, is not cut by the
   // umask.
   bool ok = mode == 0600 || fchmod(fd, mode) == 0;
   while (ok && done < n) {
      ssize_t w = write(fd, p + done, n - done);
      if (w < 0 && errno == EINTR)
         continue;
      // A short write goes round again from done; a write of 0 sets no errno, so one is given.
      ok = w > 0;
      if (ok)
         done += (size_t)w;
      else if (w == 0)
         errno = ENOSPC;
   }
   // Flushed before the rename, lest the new name reach the disk ahead of its bytes.
   ok = ok && fsync(fd) == 0;
   int err = errno;
   ok = close(fd) == 0 && ok;
   if (ok && rename(path.c_str(), (dir + "/" + name).c_str()) == 0)
      return true;
   err = ok ? errno : err;
   unlink(path.c_str());
   errno = err;
   return false;
}

void sync_dir(const std::string &dir)
{
   // Failure here is not reported: the rename has already happened.
   int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
   if (fd >= 0) {
      fsync(fd);
      close(fd);
   }
}
