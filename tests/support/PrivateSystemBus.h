#pragma once

// The private system bus is one kind of private bus.
#include "tests/support/PrivateBus.h"
