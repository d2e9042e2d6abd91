// The shell is not checked while there is no app/core; motion stands above.
#include "app/core/kvmessage.h"
#include "app/motion/traject.h"
