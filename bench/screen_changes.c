/* Watches the X screen as fast as it can be read and prints every change of the picture, for measuring how
 * long each picture stays on screen and how fast text types.
 * Usage: screen_changes SECONDS [X Y W H]   (the root window, or the rectangle of it)
 * Prints one line per change: "MS X0 Y0 X1 Y1 PIXELS" (milliseconds since the start, the bounding box of the
 * pixels that changed and their count), then "samples N" (how many reads were made; the time between two
 * reads is the error of each time). Built by bench/title_pace.sh. */

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

int main(int argc, char** argv) {
    if (argc != 2 && argc != 6) {
        fprintf(stderr, "usage: screen_changes SECONDS [X Y W H]\n");
        return 2;
    }
    const double seconds = atof(argv[1]);
    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "screen_changes: no display\n");
        return 1;
    }
    const int screen = DefaultScreen(d);
    const Window root = RootWindow(d, screen);
    int x = 0, y = 0, w = DisplayWidth(d, screen), h = DisplayHeight(d, screen);
    if (argc == 6) {
        x = atoi(argv[2]);
        y = atoi(argv[3]);
        w = atoi(argv[4]);
        h = atoi(argv[5]);
    }
    if (!XShmQueryExtension(d)) {
        fprintf(stderr, "screen_changes: the X server has no MIT-SHM\n");
        return 1;
    }
    XShmSegmentInfo shm;
    XImage* image = XShmCreateImage(d, DefaultVisual(d, screen), (unsigned)DefaultDepth(d, screen), ZPixmap, NULL, &shm,
                                    (unsigned)w, (unsigned)h);
    shm.shmid = shmget(IPC_PRIVATE, (size_t)image->bytes_per_line * (size_t)h, IPC_CREAT | 0600);
    shm.shmaddr = image->data = shmat(shm.shmid, NULL, 0);
    shm.readOnly = False;
    XShmAttach(d, &shm);
    XSync(d, False);
    shmctl(shm.shmid, IPC_RMID, NULL);

    const size_t rowBytes = (size_t)image->bytes_per_line, size = rowBytes * (size_t)h;
    uint8_t* last = malloc(size);
    const int bpp = image->bits_per_pixel / 8;
    const double start = now();
    long samples = 0;
    int first = 1;
    while (now() - start < seconds) {
        XShmGetImage(d, root, image, x, y, AllPlanes);
        const double t = now();
        ++samples;
        const uint8_t* cur = (const uint8_t*)image->data;
        if (first) {
            memcpy(last, cur, size);
            first = 0;
            printf("%.1f 0 0 %d %d %ld\n", (t - start) * 1000, w - 1, h - 1, (long)w * h);
            continue;
        }
        if (memcmp(last, cur, size) == 0) continue;
        int x0 = w, y0 = h, x1 = -1, y1 = -1;
        long changed = 0;
        for (int r = 0; r < h; ++r) {
            const uint8_t* a = last + (size_t)r * rowBytes;
            const uint8_t* b = cur + (size_t)r * rowBytes;
            if (memcmp(a, b, (size_t)(w * bpp)) == 0) continue;
            for (int c = 0; c < w; ++c) {
                if (memcmp(a + c * bpp, b + c * bpp, (size_t)bpp) == 0) continue;
                ++changed;
                if (c < x0) x0 = c;
                if (c > x1) x1 = c;
                if (r < y0) y0 = r;
                if (r > y1) y1 = r;
            }
        }
        memcpy(last, cur, size);
        printf("%.1f %d %d %d %d %ld\n", (t - start) * 1000, x0, y0, x1, y1, changed);
    }
    printf("samples %ld\n", samples);
    XShmDetach(d, &shm);
    shmdt(shm.shmaddr);
    XCloseDisplay(d);
    return 0;
}
