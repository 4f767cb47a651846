// The least a client can spend on typing in an X window: it sleeps to a timer of INTERVAL_US microseconds,
// and on every EVERY-th wake puts a SIZE x SIZE part of its picture (a glyph) to its window and flushes,
// nothing else. Prints its thread's CPU over WAKES wakes (after some to warm up): the % of a core and the
// microseconds a wake. Usage: typing_floor INTERVAL_US EVERY SIZE WAKES
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static long long now_ns(clockid_t clock) {
  struct timespec t;
  clock_gettime(clock, &t);
  return t.tv_sec * 1000000000LL + t.tv_nsec;
}

int main(int argc, char** argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: typing_floor INTERVAL_US EVERY SIZE WAKES\n");
    return 2;
  }
  const long interval = atol(argv[1]);
  const int every = atoi(argv[2]), size = atoi(argv[3]), wakes = atoi(argv[4]);
  Display* d = XOpenDisplay(NULL);
  if (!d) return 1;
  const int w = 640, h = 480;
  Window win = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, w, h, 0, 0, 0);
  XMapWindow(d, win);
  XSync(d, False);
  GC gc = XCreateGC(d, win, 0, NULL);
  char* pixels = malloc((size_t)w * h * 4);
  memset(pixels, 0x7f, (size_t)w * h * 4);
  XImage* image = XCreateImage(d, DefaultVisual(d, DefaultScreen(d)), 24, ZPixmap, 0, pixels, w, h, 32, 0);
  struct pollfd p = {ConnectionNumber(d), POLLIN, 0};
  const int warm = 20;
  long long cpu0 = 0, wall0 = 0, due = now_ns(CLOCK_MONOTONIC);
  for (int i = 0; i < warm + wakes; ++i) {
    if (i == warm) {
      cpu0 = now_ns(CLOCK_THREAD_CPUTIME_ID);
      wall0 = now_ns(CLOCK_MONOTONIC);
    }
    due += interval * 1000;
    const long long left = due - now_ns(CLOCK_MONOTONIC);
    poll(&p, 1, left > 0 ? (int)((left + 999999) / 1000000) : 0);
    if (i % every == 0) {
      const int x = (i * size) % (w - size);
      XPutImage(d, win, gc, image, x, 0, x, 0, (unsigned)size, (unsigned)size);
      XFlush(d);
    }
  }
  const double cpu = (double)(now_ns(CLOCK_THREAD_CPUTIME_ID) - cpu0);
  const double wall = (double)(now_ns(CLOCK_MONOTONIC) - wall0);
  printf("%.3f %.1f\n", cpu * 100 / wall, cpu / 1000 / wakes);
  return 0;
}
