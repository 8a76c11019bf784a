#pragma once
// Resources: one value per type in the world. A slot exists per type once anything
// asked for it; its value may be absent. Res<T> and ResMut<T> are the system
// parameters; both carry the resource's change ticks like Ref and Mut.

#include <optional>

#include "ecs/mut.h"
#include "ecs/tick.h"

namespace ecs {

struct ResourceSlotBase {
    virtual ~ResourceSlotBase() = default;
};

template <class T>
struct ResourceSlot final : ResourceSlotBase {
    std::optional<T> value;
    ComponentTicks ticks;
};

template <class T>
class Res : public Ref<T> {
public:
    using Ref<T>::Ref;
};

template <class T>
class ResMut : public Mut<T> {
public:
    using Mut<T>::Mut;
};

}  // namespace ecs
