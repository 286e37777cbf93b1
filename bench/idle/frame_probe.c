// Frame times of an SDL program's main loop, seen from outside (LD_PRELOAD), so that any build of the
// game can be measured the same way. A frame starts with the first SDL_PollEvent after the previous
// frame and its work ends when the loop sleeps (SDL_Delay or nanosleep), or at the next frame's start
// when it does not sleep). Each frame appends "START_S WORK_MS" (CLOCK_MONOTONIC) to the file named by
// MUNDORA_FRAME_LOG. Only the thread that polls events is followed.
#define _GNU_SOURCE
#include <SDL.h>
#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double now(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

static FILE* g_log;
static pthread_t g_loop;
static int g_haveLoop, g_polling;
static double g_start, g_workEnd;

static void frameBoundary(void) {
    const double t = now();
    if (g_start > 0 && g_log) {
        const double end = g_workEnd > 0 ? g_workEnd : t;
        fprintf(g_log, "%.6f %.3f\n", g_start, (end - g_start) * 1000);
    }
    g_start = t;
    g_workEnd = 0;
}

int SDL_PollEvent(SDL_Event* event) {
    static int (*real)(SDL_Event*);
    if (!real) real = (int (*)(SDL_Event*))dlsym(RTLD_NEXT, "SDL_PollEvent");
    if (!g_haveLoop) {
        g_loop = pthread_self();
        g_haveLoop = 1;
        const char* path = getenv("MUNDORA_FRAME_LOG");
        if (path) g_log = fopen(path, "a");
        if (g_log) setvbuf(g_log, NULL, _IOLBF, 0);
    }
    const int mine = pthread_equal(g_loop, pthread_self());
    if (mine && !g_polling) {
        frameBoundary();
        g_polling = 1;
    }
    const int got = real(event);
    if (mine && !got) g_polling = 0;
    return got;
}

static void sleeping(void) {
    if (g_haveLoop && !g_polling && pthread_equal(g_loop, pthread_self()) && g_workEnd == 0)
        g_workEnd = now();
}

void SDL_Delay(Uint32 ms) {
    static void (*real)(Uint32);
    if (!real) real = (void (*)(Uint32))dlsym(RTLD_NEXT, "SDL_Delay");
    sleeping();
    real(ms);
}

int nanosleep(const struct timespec* req, struct timespec* rem) {
    static int (*real)(const struct timespec*, struct timespec*);
    if (!real) real = (int (*)(const struct timespec*, struct timespec*))dlsym(RTLD_NEXT, "nanosleep");
    sleeping();
    return real(req, rem);
}

int clock_nanosleep(clockid_t clock, int flags, const struct timespec* req, struct timespec* rem) {
    static int (*real)(clockid_t, int, const struct timespec*, struct timespec*);
    if (!real)
        real = (int (*)(clockid_t, int, const struct timespec*, struct timespec*))dlsym(RTLD_NEXT,
                                                                                        "clock_nanosleep");
    sleeping();
    return real(clock, flags, req, rem);
}
