/*
 * Holds the shared special-option word, which starts with every bit clear.
 */
#include "core/special_options.h"

uint32_t SpecialOptions = 0;
