// The X side of the idle and load measurement.
//   bench_x_probe watch NAME TIMEOUT_S   waits for a top-level window called NAME to be mapped, then for
//                                        its first picture that is not one uniform colour; prints
//                                        "mapped T" and "drawn T" (CLOCK_MONOTONIC seconds) on stdout.
//   bench_x_probe click NAME X Y         a left click at (X, Y) of that window, through XTest.
// Start `watch` before the program so that the map is seen.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static double now(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

static int named(Display* d, Window w, const char* name) {
    char* title = NULL;
    int match = XFetchName(d, w, &title) && title && strcmp(title, name) == 0;
    if (title) XFree(title);
    return match;
}

static Window find(Display* d, const char* name) {
    Window root = DefaultRootWindow(d), parent, *children = NULL, found = 0;
    unsigned n = 0;
    if (!XQueryTree(d, root, &root, &parent, &children, &n)) return 0;
    for (unsigned i = 0; i < n && !found; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable &&
            named(d, children[i], name))
            found = children[i];
    }
    if (children) XFree(children);
    return found;
}

// One colour everywhere (or no picture to read yet).
static int uniform(Display* d, Window w) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a) || a.width < 2 || a.height < 2) return 1;
    XImage* img = XGetImage(d, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!img) return 1;
    unsigned long first = XGetPixel(img, 0, 0);

    int same = 1;
    for (int y = 0; y < a.height && same; y += 3)
        for (int x = 0; x < a.width; x += 3)
            if (XGetPixel(img, x, y) != first) {
                same = 0;
                break;
            }
    XDestroyImage(img);
    return same;
}

static int ignoreErrors(Display* d, XErrorEvent* e) {
    (void)d;
    (void)e;
    return 0;
}

int main(int argc, char** argv) {
    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "x probe: no display\n");
        return 2;
    }
    XSetErrorHandler(ignoreErrors);
    if (argc == 4 && strcmp(argv[1], "watch") == 0) {
        const double deadline = now() + atof(argv[3]);
        XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
        XSync(d, False);
        Window w = 0;
        while (!w && now() < deadline) {
            while (XPending(d)) {
                XEvent e;
                XNextEvent(d, &e);
                if (e.type == MapNotify && !w) {
                    XSync(d, False);
                    if (named(d, e.xmap.window, argv[2])) w = e.xmap.window;
                }
            }
            if (!w) w = find(d, argv[2]);  // named only after it was mapped
            if (!w) usleep(1000);
        }
        if (!w) return 1;
        printf("mapped %.6f\n", now());
        fflush(stdout);
        while (now() < deadline) {
            if (!uniform(d, w)) {
                printf("drawn %.6f\n", now());
                return 0;
            }
            usleep(2000);
        }
        return 1;
    }
    if (argc == 5 && strcmp(argv[1], "click") == 0) {
        Window w = find(d, argv[2]);
        if (!w) return 1;
        int rx = 0, ry = 0;
        Window child;
        XTranslateCoordinates(d, w, DefaultRootWindow(d), atoi(argv[3]), atoi(argv[4]), &rx, &ry, &child);
        XTestFakeMotionEvent(d, -1, rx, ry, CurrentTime);
        XSync(d, False);
        usleep(50000);
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        XSync(d, False);
        usleep(80000);
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
        XSync(d, False);
        XCloseDisplay(d);
        return 0;
    }
    fprintf(stderr, "usage: bench_x_probe watch NAME TIMEOUT | click NAME X Y\n");
    return 2;
}
