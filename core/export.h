// The export mark of the map engine (orbel). Every library is built with hidden
// visibility: only what carries this mark (public classes, free functions, shared
// variables) is the engine's interface.
#pragma once

#define ORBEL_API __attribute__((visibility("default")))
