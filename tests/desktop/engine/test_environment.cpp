// The engine's test programs share one environment: the session file in a private folder.
#include "engine/ecs/tests/test_environment.cpp"
