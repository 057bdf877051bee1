// The shell sits above the actions.
#include "shell/Lifecycle.h"
