/* Built into the sanitizer build only.  At exit the library unloads its
 * sound module, and the leak checker can then no longer name the frames of
 * what ALSA's configuration, loaded by that module, left allocated: the
 * suppressions for the system libraries miss them, and each of some 700
 * reports is looked up in vain, 11 s at every exit.  Unloading nothing
 * keeps every loaded module's frames nameable.  The executable's own
 * dlclose comes before the C library's for every caller. */
extern "C" int dlclose(void *)
{
   return 0;
}
