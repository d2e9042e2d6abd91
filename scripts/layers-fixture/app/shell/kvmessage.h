#include "app/motion/traject.h"
