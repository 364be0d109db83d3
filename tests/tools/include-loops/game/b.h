// A module that needs a.
#pragma once
