// The command reads MAC addresses with the shared MAC text library, under its own names.
#pragma once

#include "mac/Mac.h"

namespace wol {

using mac::FormatMac;
using mac::kMacForms;
using mac::MacAddress;
using mac::ParseMac;
using mac::SplitMacOctets;
using mac::TrimBlanks;
namespace detail {
using mac::detail::SplitMacViews;
}  // namespace detail

}  // namespace wol
