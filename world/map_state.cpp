/*
 * Defines the single map state that names such as OverlayPool refer into.
 */
#include "world/map_state.h"

MapState TheMap;
