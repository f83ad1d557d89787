/* Clicks a point of the screen and times until a region of the screen
 * changes: what the worker sees after a click, timed from outside the
 * program clicked. Waits first until the region has stayed the same for
 * STILL_MS (the window settled), moves the pointer onto the point, takes the
 * region as it is, then presses and releases the left button (XTEST, as a
 * mouse does) and reads the region back every POLL_US until it differs.
 * Then reads on until the region has stayed the same for STILL_MS again
 * (a picture drawn in more than one go is timed to its last stroke).
 * Prints, in ms from the press: the first changed read, the read before it
 * (the change came between the two: the resolution), and the last read that
 * found the region changed again (equal to the first when it was drawn at
 * once).
 *   xclickwait X Y RX RY RW RH [TIMEOUT_MS] [STILL_MS] [POLL_US]
 * Exit 1 when the region never changed within TIMEOUT_MS.
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

/* XTEST's two calls, from its library (its header may not be installed). */
typedef int (*FakeButton)(Display*, unsigned int, Bool, unsigned long);
typedef int (*FakeMotion)(Display*, int, int, int, unsigned long);

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static XImage* grab(Display* d, int x, int y, int w, int h) {
    return XGetImage(d, DefaultRootWindow(d), x, y, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap);
}

static int same(const XImage* a, const XImage* b) {
    return a->bytes_per_line == b->bytes_per_line &&
           memcmp(a->data, b->data, (size_t)a->bytes_per_line * a->height) == 0;
}

int main(int argc, char** argv) {
    if (argc < 7) {
        fprintf(stderr, "usage: xclickwait X Y RX RY RW RH [TIMEOUT_MS] [STILL_MS] [POLL_US]\n");
        return 2;
    }
    const int x = atoi(argv[1]), y = atoi(argv[2]);
    const int rx = atoi(argv[3]), ry = atoi(argv[4]), rw = atoi(argv[5]), rh = atoi(argv[6]);
    const double timeout = argc > 7 ? atof(argv[7]) : 120000;
    const double still = argc > 8 ? atof(argv[8]) : 1000;
    const int poll_us = argc > 9 ? atoi(argv[9]) : 1000;
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
    FakeButton button = xtst ? (FakeButton)dlsym(xtst, "XTestFakeButtonEvent") : NULL;
    FakeMotion motion = xtst ? (FakeMotion)dlsym(xtst, "XTestFakeMotionEvent") : NULL;
    if (!button || !motion) {
        fprintf(stderr, "xclickwait: libXtst.so.6 is missing (apt-get install libxtst6)\n");
        return 2;
    }
    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "xclickwait: cannot open the display\n");
        return 2;
    }
    motion(d, -1, x, y, CurrentTime);
    XSync(d, False);
    /* Settled: the region unchanged for STILL_MS (hover painted, window done). */
    XImage* before = grab(d, rx, ry, rw, rh);
    double since = now_ms();
    const double give_up = since + timeout;
    while (now_ms() - since < still) {
        usleep(20000);
        XImage* again = grab(d, rx, ry, rw, rh);
        if (!same(before, again)) since = now_ms();
        XDestroyImage(before);
        before = again;
        if (now_ms() > give_up) {
            fprintf(stderr, "xclickwait: the region never settled\n");
            return 1;
        }
    }
    const double t0 = now_ms();
    button(d, 1, True, CurrentTime);
    button(d, 1, False, CurrentTime);
    XFlush(d);
    double last = 0, first = -1, before_first = 0, final = 0;
    for (;;) {
        const double t = now_ms();
        XImage* img = grab(d, rx, ry, rw, rh);
        if (!same(before, img)) {
            if (first < 0) {
                first = t - t0;
                before_first = last;
            }
            final = t - t0;
            XDestroyImage(before);
            before = img;
        } else {
            XDestroyImage(img);
        }
        if (first >= 0 && t - t0 - final >= still) {
            printf("%.1f %.1f %.1f\n", first, before_first, final);
            return 0;
        }
        last = t - t0;
        if (first < 0 && t - t0 > timeout) {
            fprintf(stderr, "xclickwait: the region did not change in %.0f ms\n", timeout);
            return 1;
        }
        usleep((useconds_t)poll_us);
    }
}
