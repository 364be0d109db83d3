// A module that needs b.
#pragma once
#include "game/b.h"
