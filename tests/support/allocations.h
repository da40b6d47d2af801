#pragma once

#include <cstddef>

namespace sonavex::test {

/// Counts what this program allocates through operator new, the loaded module included (its
/// operator new is the program's), from the moment it is made. malloc is not counted.
class AllocationCounter {
public:
    AllocationCounter();
    long Count() const;

private:
    long m_start;
};

}  // namespace sonavex::test
