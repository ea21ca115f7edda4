/* A preloaded stand-in for a gamepad's device file, for the library's
 * real Linux joystick driver.  This machine has no /dev/input and no
 * /dev/uinput, so:
 *
 *  - open("/dev/input/js0") opens, in its place, the FIFO named by
 *    VORAGO_FAKE_PAD (the test writes struct js_event records into it);
 *    the other js device names are absent, as they are here;
 *  - ioctl on that descriptor answers JSIOCGVERSION, JSIOCGAXES,
 *    JSIOCGBUTTONS and JSIOCGNAME as the kernel's joydev does for an
 *    Xbox 360 pad (8 axes, 11 buttons), or the counts in
 *    VORAGO_FAKE_PAD_AXES / VORAGO_FAKE_PAD_BUTTONS; any other request
 *    fails with EINVAL;
 *  - read and select are the FIFO's own, so the driver reads the events
 *    the test wrote, and nothing (EAGAIN) when there are none.
 *
 * While the file named by VORAGO_FAKE_PAD_GONE exists the pad is pulled
 * out, as the kernel shows it: the device file is not there (access and
 * open fail with ENOENT) and the descriptor still open fails with ENODEV.
 * Removing the file plugs it back in; the FIFO is opened afresh.
 * Without VORAGO_FAKE_PAD set, nothing is changed. */
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <linux/joystick.h>
#include <sys/ioctl.h>
#include <unistd.h>

static int pad_fd = -1;

static bool unplugged(void)
{
   static auto real = reinterpret_cast<int (*)(const char *, int)>(dlsym(RTLD_NEXT, "access"));
   const char *gone = getenv("VORAGO_FAKE_PAD_GONE");
   return gone && real(gone, F_OK) == 0;
}

static int count_from(const char *name, int fallback)
{
   const char *v = getenv(name);
   return v && *v ? atoi(v) : fallback;
}

/* Which device names the stand-in answers for: js0 is the pad, the other
 * js names do not exist. */
static int device_role(const char *path)
{
   if (!getenv("VORAGO_FAKE_PAD") || !path)
      return 0;
   if (strcmp(path, "/dev/input/js0") == 0)
      return unplugged() ? -1 : 1;
   if (strncmp(path, "/dev/input/js", 13) == 0 || strncmp(path, "/dev/js", 7) == 0)
      return -1;
   return 0;
}

typedef int (*OPEN_FN)(const char *, int, ...);

static int open_as(const char *symbol, const char *path, int flags, va_list ap)
{
   auto real = reinterpret_cast<OPEN_FN>(dlsym(RTLD_NEXT, symbol));
   mode_t mode = (flags & O_CREAT) ? (mode_t)va_arg(ap, int) : 0;
   int role = device_role(path);
   if (role < 0) {
      errno = ENOENT;
      return -1;
   }
   if (role == 0)
      return real(path, flags, mode);
   int fd = real(getenv("VORAGO_FAKE_PAD"), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
   if (fd >= 0)
      pad_fd = fd;
   return fd;
}

extern "C" int open(const char *path, int flags, ...)
{
   va_list ap;
   va_start(ap, flags);
   int r = open_as("open", path, flags, ap);
   va_end(ap);
   return r;
}

extern "C" int open64(const char *path, int flags, ...)
{
   va_list ap;
   va_start(ap, flags);
   int r = open_as("open64", path, flags, ap);
   va_end(ap);
   return r;
}

extern "C" int ioctl(int fd, unsigned long request, ...)
{
   static auto real = reinterpret_cast<int (*)(int, unsigned long, void *)>(
      dlsym(RTLD_NEXT, "ioctl"));
   va_list ap;
   va_start(ap, request);
   void *arg = va_arg(ap, void *);
   va_end(ap);
   if (fd != pad_fd || pad_fd < 0)
      return real(fd, request, arg);
   if (unplugged()) {
      errno = ENODEV;
      return -1;
   }
   if (request == JSIOCGVERSION) {
      *static_cast<__u32 *>(arg) = JS_VERSION;
      return 0;
   }
   if (request == JSIOCGAXES) {
      *static_cast<__u8 *>(arg) = (__u8)count_from("VORAGO_FAKE_PAD_AXES", 8);
      return 0;
   }
   if (request == JSIOCGBUTTONS) {
      *static_cast<__u8 *>(arg) = (__u8)count_from("VORAGO_FAKE_PAD_BUTTONS", 11);
      return 0;
   }
   if (_IOC_TYPE(request) == 'j' && _IOC_NR(request) == 0x13 && _IOC_DIR(request) == _IOC_READ) {
      static const char NAME[] = "Vorago test pad";
      size_t len = _IOC_SIZE(request);
      size_t n = len < sizeof NAME ? len : sizeof NAME;
      memcpy(arg, NAME, n);
      return (int)n;
   }
   errno = EINVAL;
   return -1;
}

extern "C" ssize_t read(int fd, void *buf, size_t count)
{
   static auto real = reinterpret_cast<ssize_t (*)(int, void *, size_t)>(
      dlsym(RTLD_NEXT, "read"));
   if (fd == pad_fd && pad_fd >= 0 && unplugged()) {
      errno = ENODEV;
      return -1;
   }
   return real(fd, buf, count);
}

extern "C" int access(const char *path, int mode)
{
   static auto real = reinterpret_cast<int (*)(const char *, int)>(dlsym(RTLD_NEXT, "access"));
   int role = device_role(path);
   if (role == 0)
      return real(path, mode);
   if (role < 0) {
      errno = ENOENT;
      return -1;
   }
   return 0;
}

/* A descriptor number the library let go of may come back as any file. */
extern "C" int close(int fd)
{
   static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "close"));
   if (fd == pad_fd)
      pad_fd = -1;
   return real(fd);
}
