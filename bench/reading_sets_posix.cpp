// The simulated board's settings are environment variables.
#include <cstdlib>

#include "reading_sets.h"

namespace reading_sets {

void setSimSetting(const char *name, const char *value) {
    if (value == nullptr) {
        unsetenv(name);
    } else {
        setenv(name, value, 1);
    }
}

}  // namespace reading_sets
