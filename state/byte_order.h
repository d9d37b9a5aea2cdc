// The records are stored as they lie in memory; that is only the file format on a little-endian host.
#pragma once

#include <bit>

static_assert(std::endian::native == std::endian::little, "the data files are little-endian records");
