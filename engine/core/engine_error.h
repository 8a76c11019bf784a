#pragma once
// The engine's error, shared by every engine subsystem: a kind and, for all kinds
// but InvalidWindow, a message. Its display text is what logs and replies show.

#include <cstdint>
#include <string>

namespace korvix_engine::core {

class EngineError {
public:
    enum class Kind : std::uint8_t {
        InvalidWindow,
        InvalidConfig,
        ConfigurationWatcher,
        NotFound,
        PermissionDenied,
        InvalidInput,
        IO,
        Generic,
    };

    static EngineError invalid_window() { return EngineError(Kind::InvalidWindow, {}); }
    static EngineError invalid_config(std::string message) { return {Kind::InvalidConfig, std::move(message)}; }
    static EngineError configuration_watcher(std::string message) {
        return {Kind::ConfigurationWatcher, std::move(message)};
    }
    static EngineError not_found(std::string message) { return {Kind::NotFound, std::move(message)}; }
    static EngineError permission_denied(std::string message) { return {Kind::PermissionDenied, std::move(message)}; }
    static EngineError invalid_input(std::string message) { return {Kind::InvalidInput, std::move(message)}; }
    static EngineError io(std::string message) { return {Kind::IO, std::move(message)}; }
    static EngineError generic(std::string message) { return {Kind::Generic, std::move(message)}; }

    Kind kind() const { return kind_; }
    const std::string& message() const { return message_; }
    // "Invalid configuration: <message>", "IO error: <message>", "Invalid window", ...
    std::string display() const;

    friend bool operator==(const EngineError&, const EngineError&) = default;

private:
    EngineError(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

    Kind kind_;
    std::string message_;
};

}  // namespace korvix_engine::core
