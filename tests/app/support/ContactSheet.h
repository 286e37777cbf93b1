#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <string>
#include <vector>

/// Lays screenshots out on one page, `columns` a row, each scaled to `cellWidth` wide, so that a
/// set of sizes and languages is looked at in one go. False when a picture cannot be read or the
/// page cannot be written.
inline bool contactSheet(const std::vector<std::string>& pictures, int columns, int cellWidth,
                         const std::string& out) {
    std::vector<SDL_Surface*> loaded;
    bool ok = true;
    for (const auto& p : pictures) {
        SDL_Surface* s = IMG_Load(p.c_str());
        if (!s) ok = false;
        loaded.push_back(s);
    }
    const int rows = (static_cast<int>(pictures.size()) + columns - 1) / columns;
    std::vector<int> rowHeight(static_cast<std::size_t>(rows), 0);
    for (std::size_t i = 0; i < loaded.size(); ++i)
        if (loaded[i])
            rowHeight[i / static_cast<std::size_t>(columns)] = std::max(
                rowHeight[i / static_cast<std::size_t>(columns)], loaded[i]->h * cellWidth / loaded[i]->w);
    int height = 0;
    for (int h : rowHeight) height += h + 4;
    SDL_Surface* page =
        ok ? SDL_CreateRGBSurfaceWithFormat(0, columns * (cellWidth + 4), height, 32, SDL_PIXELFORMAT_RGBA32)
           : nullptr;
    const bool made = page != nullptr;
    if (page) {
        SDL_FillRect(page, nullptr, SDL_MapRGBA(page->format, 40, 40, 60, 255));
        int y = 0;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                const std::size_t i = static_cast<std::size_t>(r * columns + c);
                if (i >= loaded.size()) break;
                SDL_Rect dst{c * (cellWidth + 4), y, cellWidth, loaded[i]->h * cellWidth / loaded[i]->w};
                SDL_BlitScaled(loaded[i], nullptr, page, &dst);
            }
            y += rowHeight[static_cast<std::size_t>(r)] + 4;
        }
        ok = IMG_SavePNG(page, out.c_str()) == 0;
        SDL_FreeSurface(page);
    }
    for (SDL_Surface* s : loaded)
        if (s) SDL_FreeSurface(s);
    return ok && made;
}
