// A bare SDL window beside which the game is measured: the same window flags and renderer request as
// the game's (accelerated, vsync, render targets), one picture drawn, then nothing but waiting for
// events. Its memory and CPU are what any SDL program with that renderer costs on this display.
//   bench_bare_window [WIDTH HEIGHT]
#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>

static void draw(SDL_Renderer* r, int w, int h) {
    SDL_SetRenderDrawColor(r, 0x43, 0xB3, 0xF0, 255);
    SDL_RenderClear(r);
    SDL_Rect box = {w / 4, h / 4, w / 2, h / 2};
    SDL_SetRenderDrawColor(r, 0xFF, 0xF8, 0xE7, 255);
    SDL_RenderFillRect(r, &box);
    SDL_RenderPresent(r);
}

int main(int argc, char** argv) {
    int w = argc > 2 ? atoi(argv[1]) : 1024, h = argc > 2 ? atoi(argv[2]) : 768;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        fprintf(stderr, "bare window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* win = SDL_CreateWindow("Bare SDL window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w,
                                       h, SDL_WINDOW_ALLOW_HIGHDPI);
    if (!win) {
        fprintf(stderr, "bare window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Renderer* r = SDL_CreateRenderer(
        win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
    if (!r) r = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!r) {
        fprintf(stderr, "bare window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(r, &info);
    fprintf(stderr, "bare window: renderer %s (%s, vsync %s)\n", info.name,
            (info.flags & SDL_RENDERER_ACCELERATED) ? "accelerated" : "software",
            (info.flags & SDL_RENDERER_PRESENTVSYNC) ? "on" : "off");
    draw(r, w, h);
    SDL_Event e;
    while (SDL_WaitEvent(&e)) {
        if (e.type == SDL_QUIT) break;
        if (e.type == SDL_WINDOWEVENT &&
            (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
            draw(r, w, h);
    }
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(win);
    SDL_Quit();
    return 0;
}
