// No layer has this header.
#include "nowhere/Thing.h"
