// Counts every allocation the benchmark binary makes, so a benchmark can tell
// how often the code it times goes to the heap.
#include <cstdlib>
#include <new>

#include "support.h"

namespace {

std::size_t allocations = 0;

}  // namespace

void* operator new(std::size_t size)
{
    ++allocations;
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

std::size_t starveling::bench::allocation_count() { return allocations; }
