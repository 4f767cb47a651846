/* Launches a program and watches the X server for its window, as a person would see it: the time from the
 * launch to the first frame (any pixel of the window lit) and to the first picture (half the pixels of
 * eight rows across the lower nine tenths of the window lit, which a menu bar over black is not). The
 * same poller measures the player and the bare window, so the two are compared alike.
 * Usage: first_picture [--keep] TIMEOUT_SECONDS PROGRAM ARGS...
 * Prints "first frame T ms, first picture T ms" (or "none"), then ends the program with SIGTERM unless
 * --keep, when it prints the program's pid and leaves it running. Built by bench/measure.sh. */

#define _GNU_SOURCE
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

static int ignoreErrors(Display* d, XErrorEvent* e) {
    (void)d;
    (void)e;
    return 0;
}

/* The viewable top-level window whose _NET_WM_PID is pid (SDL sets it). */
static Window windowOf(Display* d, pid_t pid, XWindowAttributes* where) {
    Window root = DefaultRootWindow(d), parent, *children = NULL, found = 0;
    unsigned int count = 0;
    Atom wmPid = XInternAtom(d, "_NET_WM_PID", True);
    if (wmPid == None || !XQueryTree(d, root, &root, &parent, &children, &count)) return 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        Atom type;
        int format;
        unsigned long items, after;
        unsigned char* value = NULL;
        const int got = XGetWindowProperty(d, children[i], wmPid, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                                           &after, &value) == Success;
        if (got && value && items == 1 && *(unsigned long*)value == (unsigned long)pid &&
            XGetWindowAttributes(d, children[i], where) && where->map_state == IsViewable)
            found = children[i];
        if (value) XFree(value);
    }
    if (children) XFree(children);
    return found;
}

/* Lit pixels in one row of the window, read from the root window (always readable), and the row's width. */
static int litInRow(Display* d, const XWindowAttributes* w, int row, int* width) {
    int x = w->x < 0 ? 0 : w->x, right = w->x + w->width, y = w->y + row;
    int screenW = DisplayWidth(d, DefaultScreen(d)), screenH = DisplayHeight(d, DefaultScreen(d));
    if (right > screenW) right = screenW;
    *width = right - x;
    if (*width <= 0 || y < 0 || y >= screenH) return 0;
    XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, (unsigned)*width, 1, AllPlanes, ZPixmap);
    if (!image) return 0;
    int lit = 0;
    for (int i = 0; i < *width; ++i)
        if (XGetPixel(image, i, 0) & 0xFFFFFF) ++lit;
    XDestroyImage(image);
    return lit;
}

int main(int argc, char** argv) {
    int keep = argc > 1 && strcmp(argv[1], "--keep") == 0;
    if (argc < 3 + keep) {
        fprintf(stderr, "usage: first_picture [--keep] TIMEOUT_SECONDS PROGRAM ARGS...\n");
        return 2;
    }
    const double timeout = atof(argv[1 + keep]);
    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "first_picture: no X display\n");
        return 1;
    }
    XSetErrorHandler(ignoreErrors);
    const double start = now();
    pid_t pid = fork();
    if (pid == 0) {
        close(ConnectionNumber(d));
        execvp(argv[2 + keep], argv + 2 + keep);
        _exit(127);
    }
    double frame = -1, picture = -1;
    while (picture < 0 && now() - start < timeout) {
        XWindowAttributes where;
        Window w = windowOf(d, pid, &where);
        if (w) {
            int width = 0, lit = litInRow(d, &where, 4, &width), total = 0, lower = 0;
            for (int i = 0; i < 8; ++i) {
                int row = where.height / 10 + (where.height * 8 / 10) * i / 7, n = 0;
                int l = litInRow(d, &where, row, &n);
                lower += l;
                total += n;
                lit += l;
            }
            const double t = now();
            if (lit > 0 && frame < 0) frame = t;
            if (total > 0 && lower * 2 >= total) picture = t;
        }
        if (waitpid(pid, NULL, WNOHANG) == pid) {
            pid = 0;
            break;
        }
        usleep(500);
    }
    if (frame >= 0) printf("first frame %.1f ms, ", (frame - start) * 1000);
    else printf("first frame none, ");
    if (picture >= 0) printf("first picture %.1f ms\n", (picture - start) * 1000);
    else printf("first picture none\n");
    if (pid > 0 && keep) {
        printf("pid %d\n", (int)pid);
    } else if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, NULL, 0);
    }
    XCloseDisplay(d);
    return picture >= 0 ? 0 : 1;
}
