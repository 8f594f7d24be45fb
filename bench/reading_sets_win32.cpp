// The simulated board's settings are environment variables; the C
// runtime's copy is the one its getenv reads, and an empty value removes one.
#include <cstdlib>

#include "reading_sets.h"

namespace reading_sets {

void setSimSetting(const char *name, const char *value) {
    static_cast<void>(_putenv_s(name, value == nullptr ? "" : value));
}

}  // namespace reading_sets
