#pragma once

#include <cstdint>
#include <string>

#include "tools/lib/draw_canvas.h"
#include "world/theater.h"

// The colour schemes of the four battlefields. The theater art is drawn once, in the temperate
// colours, and each theater moves the ground and plant ramps to its own: sand and red rock in the
// desert, snow and ice-grey shores in the winter, deep green in the jungle. The theaters share one
// palette layout, so the interface, the side colours and every fixed index keep their meaning.

// The theater's archive base name ("TEMPERAT"), file extension ("TEM") and the letter of its colour
// tables ('T' for "TGREEN.MRF").
const char* TheaterArchiveName(Theater theater);
const char* TheaterFileExtension(Theater theater);
char TheaterTableLetter(Theater theater);

// The theater a member of a theater archive belongs to, by its extension (".DES"), its colour-table
// letter ("DGREEN.MRF") or its palette ("DESERT.PAL"); Theater::None for anything else.
Theater TheaterOfMember(const std::string& name);

// What a recolouring touches: the ground takes every ramp of the scheme (grass, plants, beach, rock,
// road); a surface (buildings, farm plots) only the plant and beach colours, so that concrete and
// stone stay as built.
enum class Recolour { kGround, kSurface };

// The colour a temperate pixel takes in the theater (the same colour in the temperate one).
uint8_t TheaterColour(Theater theater, Recolour what, uint8_t colour);
// Moves every pixel of a picture to the theater's colours.
void RecolourForTheater(Canvas& picture, Theater theater, Recolour what);
