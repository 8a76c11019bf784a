#pragma once
// A client's own record of the callbacks it handed to the desktop. The desktop
// only ever sees tokens; the client turns a token back into the function and
// context when the callback is due. The same (function, context) pair always
// gets the same token.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <tuple>
#include <vector>

namespace korvix::sim {

class CallbackTable {
public:
    using AnyFunction = void (*)();
    struct Entry {
        AnyFunction function = nullptr;
        void* first = nullptr;   // the context, refcon, observer or target
        void* second = nullptr;  // a second context (key-value observation)
    };

    template <class F>
    std::uint64_t add(F function, void* first, void* second = nullptr) {
        return add_entry({reinterpret_cast<AnyFunction>(function), first, second});
    }
    // A plain value (a refcon) with no function.
    std::uint64_t add_value(void* value) { return add_entry({nullptr, value, nullptr}); }

    template <class F>
    std::optional<std::uint64_t> token(F function, void* first, void* second = nullptr) const {
        return find_token({reinterpret_cast<AnyFunction>(function), first, second});
    }
    // Every token whose contexts are these, whatever the function.
    std::vector<std::uint64_t> tokens_with(void* first, void* second = nullptr) const;

    std::optional<Entry> find(std::uint64_t token) const;
    void remove(std::uint64_t token);

    template <class F>
    static F function_as(const Entry& entry) {
        return reinterpret_cast<F>(entry.function);
    }

private:
    using Key = std::tuple<AnyFunction, void*, void*>;
    std::uint64_t add_entry(const Entry& entry);
    std::optional<std::uint64_t> find_token(const Entry& entry) const;

    mutable std::mutex mutex_;
    std::uint64_t next_ = 1;
    std::map<std::uint64_t, Entry> entries_;
    std::map<Key, std::uint64_t> index_;
};

}  // namespace korvix::sim
