/*
 * All callers share one set of gates, built on the first call.
 */
#include "engine/platform/input_gates.h"

namespace korvix_engine::platform {

InputGates& input_gates() {
    static InputGates gates;
    return gates;
}

}  // namespace korvix_engine::platform
