/*
 * Carries the outcome of a call as one return value, so that failing code need not know the
 * success type. fail() wraps just the error in a Failure, and the Result that the function returns
 * converts it to its own error type E. Callers test ok() first and then read the matching side;
 * the void form stores only an optional error.
 */
#pragma once
// Failures are values: a Result holds either the value or an error, never both.
// `fail(...)` builds the error side so a function can `return fail("No focused window");`.

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace korvix {

// The plain error: one English sentence for logs and replies.
struct Error {
    std::string message;
    friend bool operator==(const Error&, const Error&) = default;
};

template <class E>
struct Failure {
    E error;
};

template <class E>
Failure<std::decay_t<E>> fail(E&& error) {
    return {std::forward<E>(error)};
}
inline Failure<Error> fail(std::string message) { return {Error{std::move(message)}}; }
// A literal would otherwise pick the template, an exact match, over the std::string overload, and
// the Failure would hold a bare pointer.
inline Failure<Error> fail(const char* message) { return {Error{message}}; }

template <class T, class E = Error>
class [[nodiscard]] Result {
public:
    // The alternative is chosen by position, not by type, so T and E may be the same type.
    Result(T value) : data_(std::in_place_index<0>, std::move(value)) {}
    template <class F, class = std::enable_if_t<std::is_constructible_v<E, F&&>>>
    Result(Failure<F> failure) : data_(std::in_place_index<1>, E(std::move(failure.error))) {}

    bool ok() const { return data_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // On a failed result std::get throws std::bad_variant_access; error() does the same on a
    // successful one.
    T& value() & { return std::get<0>(data_); }
    const T& value() const& { return std::get<0>(data_); }
    T&& value() && { return std::get<0>(std::move(data_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const E& error() const& { return std::get<1>(data_); }
    E&& error() && { return std::get<1>(std::move(data_)); }

    template <class U>
    T value_or(U&& fallback) const& {
        return ok() ? value() : static_cast<T>(std::forward<U>(fallback));
    }

private:
    std::variant<T, E> data_;
};

template <class E>
class [[nodiscard]] Result<void, E> {
public:
    Result() = default;
    template <class F, class = std::enable_if_t<std::is_constructible_v<E, F&&>>>
    Result(Failure<F> failure) : error_(E(std::move(failure.error))) {}

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    // Call this only after ok() was false: with no error stored, dereferencing the empty optional
    // is undefined and does not throw.
    const E& error() const& { return *error_; }
    E&& error() && { return std::move(*error_); }

private:
    std::optional<E> error_;
};

using Status = Result<void>;

}  // namespace korvix
