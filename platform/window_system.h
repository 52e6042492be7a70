#pragma once

struct SDL_Window;

namespace platform {

// The descriptor of the window system's connection that shows `window`, readable when an event for the
// program comes; -1 when the window system is not one whose connection can be watched.
int WindowSystemDescriptor(SDL_Window* window);

}  // namespace platform
