// a on its own.
#include "game/a.h"
