#include "stop_request.h"

namespace checks {

std::atomic<int> stopRequest{0};

}  // namespace checks
