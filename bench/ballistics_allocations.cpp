// A counting hook on the global operator new, for the pooled-firing benchmark. It lives in
// its own file so that no caller sees the allocation functions it pairs.

#include "core/CoreTypes.h"

#include <cstdlib>
#include <new>

namespace
{
int64 GAllocations = 0;
} // namespace

int64 HeapAllocations()
{
    return GAllocations;
}

void* operator new(std::size_t Size)
{
    ++GAllocations;
    if (void* Memory = std::malloc(Size ? Size : 1))
    {
        return Memory;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t Size)
{
    return ::operator new(Size);
}
void operator delete(void* Memory) noexcept
{
    std::free(Memory);
}
void operator delete[](void* Memory) noexcept
{
    std::free(Memory);
}
void operator delete(void* Memory, std::size_t) noexcept
{
    std::free(Memory);
}
void operator delete[](void* Memory, std::size_t) noexcept
{
    std::free(Memory);
}
