#pragma once

// The scrambling of the remote connection password lives with the store.
#include "store/Scramble.h"
