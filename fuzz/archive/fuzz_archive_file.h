// The key string of the archive fuzz target and its seeds.
#pragma once

constexpr const char* kFuzzArchiveKey = "FuzzKey-16chars!";
