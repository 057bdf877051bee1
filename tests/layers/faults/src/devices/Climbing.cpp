// The path climbs out to another layer.
#include "../ui/include/ui/Objects.h"
