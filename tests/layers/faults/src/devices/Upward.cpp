// Devices sit below ui.
#include "ui/Objects.h"
