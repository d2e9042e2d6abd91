// Reaches up: the check must name it.
#include "geom/kgs.h"
