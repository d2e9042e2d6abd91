// Tests may include any layer.
#include "app/motion/traject.h"
