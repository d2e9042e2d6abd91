#include "app/toolkit/select.h"
