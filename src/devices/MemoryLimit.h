// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// The most memory this process may take at all, in bytes: the machine's memory, or less where
// a limit says so (what is available now with free swap, the address space and data limits, the
// memory limit of the process's control group). A file larger than that cannot be read whole.
std::uint64_t MemoryThisProcessMayTake();
