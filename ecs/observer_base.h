#pragma once
// The type-erased side of an observer, as the world stores and calls it. Observers
// are written as functions; see observer.h.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "ecs/entity.h"

namespace ecs {

class World;

enum class ObserverKind : std::uint8_t { Add, Remove, Event };

class ObserverBase {
public:
    ObserverBase(std::string name, ObserverKind kind, std::size_t type)
        : name_(std::move(name)), kind_(kind), type_(type) {}
    virtual ~ObserverBase() = default;

    const std::string& name() const { return name_; }
    ObserverKind kind() const { return kind_; }
    std::size_t type() const { return type_; }

    virtual void initialize(World& world) = 0;
    // `event` points at the triggered event for ObserverKind::Event, else null.
    virtual void invoke(World& world, Entity target, const void* event) = 0;

private:
    std::string name_;
    ObserverKind kind_;
    std::size_t type_;
};

}  // namespace ecs
