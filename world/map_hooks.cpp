/*
 * Defines the one shared service table, whose entries start out null.
 */
#include "world/map_hooks.h"

MapServices MapHooks;
