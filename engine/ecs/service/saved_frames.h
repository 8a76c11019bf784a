#pragma once
// The frame each managed window had before the engine first arranged it, with
// a revision that every change moves on, so that what is built from the map
// (the parked-frames file) can tell in one comparison that it is still current.

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <unordered_map>
#include <utility>

#include "ecs/entity.h"
#include "engine/core/geometry.h"

namespace korvix_engine::service {

class SavedFrames {
public:
    using Map = std::unordered_map<ecs::Entity, core::Rect>;

    SavedFrames() = default;
    SavedFrames(std::initializer_list<Map::value_type> frames) : frames_(frames) {}
    SavedFrames(const SavedFrames&) = default;
    SavedFrames(SavedFrames&&) noexcept = default;
    // A whole map put in place of this one (a service state replaced) is a
    // change too, even when it came with a revision this one had.
    SavedFrames& operator=(const SavedFrames& other) {
        if (this != &other) replace_with(Map(other.frames_), other.revision_);
        return *this;
    }
    SavedFrames& operator=(SavedFrames&& other) noexcept {
        if (this != &other) replace_with(std::move(other.frames_), other.revision_);
        return *this;
    }
    // Replacing the contents is a change like any other: the revision never goes back.
    SavedFrames& operator=(std::initializer_list<Map::value_type> frames) {
        frames_ = frames;
        ++revision_;
        return *this;
    }

    bool contains(ecs::Entity entity) const { return frames_.contains(entity); }
    Map::const_iterator find(ecs::Entity entity) const { return frames_.find(entity); }
    Map::const_iterator begin() const { return frames_.begin(); }
    Map::const_iterator end() const { return frames_.end(); }
    std::size_t size() const { return frames_.size(); }
    const core::Rect& at(ecs::Entity entity) const { return frames_.at(entity); }

    // Keeps a frame already saved, as the map's own emplace does.
    bool emplace(ecs::Entity entity, const core::Rect& frame) {
        const bool added = frames_.emplace(entity, frame).second;
        revision_ += added;
        return added;
    }
    bool erase(ecs::Entity entity) {
        const bool erased = frames_.erase(entity) > 0;
        revision_ += erased;
        return erased;
    }
    void clear() {
        frames_.clear();
        ++revision_;
    }
    // For a write: counts as a change whether or not the caller writes.
    core::Rect& operator[](ecs::Entity entity) {
        ++revision_;
        return frames_[entity];
    }

    std::uint64_t revision() const { return revision_; }

private:
    void replace_with(Map frames, std::uint64_t revision) {
        frames_ = std::move(frames);
        revision_ = std::max(revision_, revision) + 1;
    }

    Map frames_;
    std::uint64_t revision_ = 0;
};

}  // namespace korvix_engine::service
