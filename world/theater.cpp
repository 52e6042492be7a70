/*
 * Holds the current theater, none until one is set, and gives each theater's graphics file
 * extension by switch.
 */
#include "world/theater.h"

Theater CurrentTheater = Theater::None;

const char* TheaterExtension(Theater theater) {
    switch (theater) {
        case Theater::Desert: return "DES";
        case Theater::Jungle: return "JUN";
        case Theater::Temperate: return "TEM";
        case Theater::Winter: return "WIN";
        case Theater::None: break;
    }
    return "";
}
