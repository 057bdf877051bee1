// Ui and devices stand side by side.
#include "devices/ListFile.h"
