/*
 * Defines the one global that holds the objects level's state.
 */
#include "objects/objects_state.h"

ObjectsState TheObjects;
