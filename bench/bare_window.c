/* The floor the player's start-up is measured against: a bare SDL2 software window of the player's size
 * (634 x 455: the menu bar and the client area) that shows one BMP under where the menu bar would be, as
 * its first frame, then sleeps in SDL_WaitEvent until it is closed or sent SIGTERM.
 * Usage: bare_window PICTURE.bmp [SCALE|WxH [STEPS INTERVAL_MS DELAY_MS]]
 * With SCALE the window is SCALE times the size, with WxH that size (the player's fitted window); with
 * STEPS, DELAY_MS after the first frame it fills the scene view's area (634 x 436 under the menu bar, at the
 * scale, or fitted to the window's size) with another grey and sends it, STEPS times INTERVAL_MS apart: what
 * a fade step of the player's costs at the least.
 * With MORVANE_REPORT_FIRST_FRAME set it says "first frame at T" (seconds of the wall clock) on standard
 * error once the frame is pushed, as the player does. Built by bench/measure.sh. */

#define _POSIX_C_SOURCE 200809L
#include <SDL.h>

#include <stdio.h>
#include <stdlib.h>
#include <time.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: bare_window PICTURE.bmp [SCALE [STEPS INTERVAL_MS DELAY_MS]]\n");
        return 2;
    }
    const int scale = argc > 2 && atoi(argv[2]) > 0 ? atoi(argv[2]) : 1;
    int width = 634 * scale, height = 455 * scale, w = 0, h = 0;
    if (argc > 2 && sscanf(argv[2], "%dx%d", &w, &h) == 2 && w > 0 && h > 0) width = w, height = h;
    /* The scene view's rows: those under the menu bar's 19, at the window's height. */
    const int viewTop = (19 * height + 227) / 455;
    const int steps = argc > 5 ? atoi(argv[3]) : 0;
    const int interval = argc > 5 ? atoi(argv[4]) : 0, delay = argc > 5 ? atoi(argv[5]) : 0;
    /* As the player starts SDL: no accelerated framebuffer, and no compose table read by X's input method
     * (two thirds of SDL's start-up otherwise), so that the floor is SDL's own start and not the locale's. */
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const int ownComposeFile = getenv("XCOMPOSEFILE") == NULL;
    if (ownComposeFile) setenv("XCOMPOSEFILE", "/dev/null", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "bare_window: %s\n", SDL_GetError());
        return 1;
    }
    if (ownComposeFile) unsetenv("XCOMPOSEFILE");
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
    SDL_Surface* screen = window ? SDL_GetWindowSurface(window) : NULL;
    SDL_Surface* picture = SDL_LoadBMP(argv[1]);
    if (!screen || !picture) {
        fprintf(stderr, "bare_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_FillRect(screen, NULL, 0);
    SDL_Rect at = {0, 19, picture->w, picture->h};
    SDL_BlitSurface(picture, NULL, screen, &at);
    SDL_FreeSurface(picture);
    SDL_UpdateWindowSurface(window);
    if (getenv("MORVANE_REPORT_FIRST_FRAME")) {
        struct timespec t;
        clock_gettime(CLOCK_REALTIME, &t);
        fprintf(stderr, "first frame at %.6f\n", (double)t.tv_sec + (double)t.tv_nsec * 1e-9);
    }
    if (steps > 0) {
        SDL_Delay((Uint32)delay);
        for (int i = 0; i < steps; ++i) {
            SDL_Rect view = {0, viewTop, width, height - viewTop};
            const Uint8 grey = (Uint8)(i * 37);
            SDL_FillRect(screen, &view, SDL_MapRGB(screen->format, grey, grey, grey));
            SDL_UpdateWindowSurfaceRects(window, &view, 1);
            SDL_Delay((Uint32)interval);
        }
    }
    SDL_Event event;
    while (SDL_WaitEvent(&event)) {
        if (event.type == SDL_QUIT) break;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED)
            SDL_UpdateWindowSurface(window);
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
