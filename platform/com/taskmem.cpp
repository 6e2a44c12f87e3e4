/*
 * Backs task memory with malloc and free.
 */
#include <cstdlib>

#include "platform/com/com.h"

namespace platform::com {

// malloc(0) may return null, which would look like failure.
void* CoTaskMemAlloc(std::size_t size) { return std::malloc(size ? size : 1); }

void CoTaskMemFree(void* memory) { std::free(memory); }

}  // namespace platform::com
