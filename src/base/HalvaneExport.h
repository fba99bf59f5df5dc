#pragma once

// Marks the engine library's exported classes and functions; everything else
// stays hidden inside the library.
#define HALVANE_API __attribute__((visibility("default")))
