/* The command line.  It is read before the library starts, so that --help,
 * --version and a mistyped option answer without a display.  With no
 * option given, every field keeps the value that plays the game as it
 * always was: a 640x480 window, nothing recorded or replayed. */
#ifndef VORAGO_OPTIONS_H
#define VORAGO_OPTIONS_H

#define SCALE_AUTO   (-1)     /* --scale auto: the largest that fits */
#define SCALE_FIT    (-2)     /* --scale fit: the largest 4:3 area, fractional */
#define SCALE_MAX    6

typedef struct OPTIONS {
   bool fullscreen;           /* open full screen instead of a window */
   int scale;                 /* 0 when not given, 1 .. SCALE_MAX, SCALE_AUTO or SCALE_FIT */
   int default_scale;         /* --default-scale: the scale when neither --scale nor the
                                 settings file names one; 0 when not given */
   const char *record;        /* file to write the session to, or NULL */
   const char *replay;        /* recording to show again, or NULL */
   const char *verify;        /* recording to check without a display, or NULL */
   int replay_best;           /* kept descent to show again, from 1; 0 when not given */
   bool scores;               /* print the kept scores and exit */
   bool fullscreen_given;     /* --fullscreen or --windowed was given */
} OPTIONS;

extern OPTIONS options;

/* Fills `options` from argv.  Returns -1 when the game is to run; otherwise
 * the exit status, after printing the help or version (status 0, stdout;
 * 1 with a line on stderr when stdout lost it)
 * or one line naming the bad argument and the usage (status 2, stderr). */
int options_parse(int argc, char **argv);

#endif
