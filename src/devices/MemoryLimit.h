// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// The most memory this process may take at all, in bytes: the machine's memory, or less where
// a limit says so (the address space and data limits, the memory limit of the process's
// control group). A file larger than that cannot be read whole, whatever else is free.
std::uint64_t MemoryThisProcessMayTake();
