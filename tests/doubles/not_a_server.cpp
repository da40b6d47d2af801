/*
 * Exports one plain C function and defines no COM entry points.
 */
#include "sonavex/com.h"

extern "C" SONAVEX_EXPORT int Answer() {
    return 42;
}
