/* Judges the bytes of a WAV file before the library is trusted with it.
 *
 * The judge walks the chunks exactly as the library's WAV reader does (it
 * reads chunk lengths as signed 32-bit numbers, skips no pad byte, always
 * takes 16 bytes of fmt and keeps reading chunks after data), and refuses
 * every file that reader would misread, fail on, or turn into a sample
 * that cannot be played. */
#ifndef VORAGO_WAV_CHECK_H
#define VORAGO_WAV_CHECK_H

#include <cstddef>

/* Larger files are refused unread: a cue lasts seconds, and the library
 * would hold the whole recording in memory. */
constexpr size_t WAV_MAX_BYTES = (size_t)16 << 20;

/* The library's mixer plays a voice right only below 2^19 Hz (above, its
 * rate wraps).  The jet plays at twice its own rate.  The hum's pitch rises
 * with the scroll speed without end and passes 2000 after about 8 minutes
 * of one flight, so past that a hum near this limit goes wrong: with the
 * game's own 22050 Hz files, only after more than three hours. */
constexpr unsigned long WAV_MAX_FREQ = (1ul << 19) / 2 - 1;

/* The sample the library makes of a file the judge accepts. */
typedef struct WAV_INFO {
   int bits;               /* 8 or 16 */
   int channels;           /* 1 or 2 */
   int freq;               /* 1 .. WAV_MAX_FREQ */
   unsigned long frames;   /* > 0: the library's len */
   size_t data_at;         /* offset of the first sample byte in the file */
} WAV_INFO;

/* NULL when the library will read bytes[0..len) into a playable sample
 * shaped as *info says; otherwise a short reason, and *info is undefined. */
const char *wav_check(const unsigned char *bytes, size_t len, WAV_INFO *info);

#endif
