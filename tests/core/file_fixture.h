#pragma once

// The file fixture lives with the other shared test support.
#include "tests/support/file_fixture.h"
