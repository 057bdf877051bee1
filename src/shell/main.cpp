#include "shell/Environment.h"
#include "shell/Lifecycle.h"

int main() {
    return MainProcedure(ProcessEnvironment());
}
