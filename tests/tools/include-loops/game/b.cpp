// b uses a: a loop.
#include "game/b.h"

#include "game/a.h"
