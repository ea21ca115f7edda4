/* The view with no option, and the one a view that cannot serve hands
 * over to: every call is the library's plain 640x480 one. */
#include "platform/display/desktop.h"
#include "platform/display/library_view.h"
#include "platform/game_facts.h"

static const VIEW *open_library(bool fullscreen)
{
   int card = fullscreen ? GFX_AUTODETECT_FULLSCREEN : GFX_AUTODETECT_WINDOWED;
   return set_gfx_mode(card, PICTURE_W, PICTURE_H, 0, 0) == 0 ? &library_view : NULL;
}

/* Full screen is the library's window over the whole X screen, the
 * picture centred in it: the screen's size, asked afresh. */
static bool screen_holds_picture(int *w, int *h)
{
   if (!desktop_screen_size(w, h))
      return true;
   return *w >= PICTURE_W && *h >= PICTURE_H;
}

static void picture_size(int *w, int *h)
{
   *w = PICTURE_W;
   *h = PICTURE_H;
}

/* Its input and its rounds are the library's own. */
static void nothing(void) {}
static void no_rounds(bool) {}

static void blit_frame(BITMAP *frame)
{
   blit(frame, screen, 0, 0, 0, 0, PICTURE_W, PICTURE_H);
}

const VIEW library_view = {
   open_library, screen_holds_picture, picture_size, nothing, no_rounds, blit_frame, nothing,
};
