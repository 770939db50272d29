/* The floor of the cold start: what any SDL program pays for the splash's
 * first frame. SDL_Init, a 640x1136 software renderer on an offscreen
 * surface, the splash's picture through SDL_image, one frame drawn, and
 * written out as PNG when asked.
 *
 *   startup-floor Resources/drawable/hdpi/system/logobg.png [out.png]
 */
#include <SDL.h>
#include <SDL_image.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        SDL_Log("usage: startup-floor PICTURE [OUT.png]");
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, 640, 1136, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = frame ? SDL_CreateSoftwareRenderer(frame) : NULL;
    SDL_Surface* picture = IMG_Load(argv[1]);
    if (!renderer || !picture) return 1;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, picture);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_Rect at = {(640 - picture->w) / 2, (1136 - picture->h) / 2, picture->w, picture->h};
    SDL_RenderCopy(renderer, texture, NULL, &at);
    SDL_RenderPresent(renderer);
    int ok = argc < 3 || IMG_SavePNG(frame, argv[2]) == 0;
    SDL_DestroyTexture(texture);
    SDL_FreeSurface(picture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(frame);
    SDL_Quit();
    return ok ? 0 : 1;
}
