#pragma once
// Reads which entities lost a component of type T (by removal or despawn) since this
// reader last read. Records live two frames, like messages.

#include "ecs/entity.h"
#include "ecs/messages.h"

namespace ecs {

template <class T>
class RemovedComponents : public MessageReader<Entity> {
public:
    using MessageReader<Entity>::MessageReader;
};

}  // namespace ecs
