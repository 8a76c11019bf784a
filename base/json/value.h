#pragma once
// The engine's JSON value: null, boolean, number, string, array, object.
// Objects keep their keys unique and in ascending byte order, so anything built
// from values (status document, configuration value, socket args) is written
// with sorted keys whatever order it was built in.

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace korvix::json {

class Value;
using Array = std::vector<Value>;

// A map from text to value with unique keys in ascending byte order.
// Stored as a sorted vector: objects are small and mostly built once, then read.
class Object {
public:
    using Member = std::pair<std::string, Value>;
    using const_iterator = std::vector<Member>::const_iterator;

    Object() = default;
    // Members in any order; when a key repeats, the later member counts.
    static Object from_members(std::vector<Member> members);

    // Sets the key's value, adding the key when it is new. Setting keys in
    // ascending order after reserve() builds an object without moving a member.
    Value& set(std::string key, Value value);
    void reserve(std::size_t members);
    const Value* find(std::string_view key) const;
    Value* find(std::string_view key);
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    bool erase(std::string_view key);

    // Defined after Value: clang needs the member type complete to use the vector.
    std::size_t size() const;
    bool empty() const;
    const_iterator begin() const;
    const_iterator end() const;

    friend bool operator==(const Object&, const Object&);

private:
    std::vector<Member> members_;
};

class Value {
public:
    enum class Kind : std::uint8_t { Null, Bool, Unsigned, Signed, Float, String, Array, Object };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : data_(b) {}
    // Integers are stored unsigned when not negative, so 5 built from a signed
    // type equals 5 read from text.
    template <std::integral I>
        requires(!std::same_as<I, bool>)
    Value(I n) {
        if constexpr (std::is_signed_v<I>) {
            if (n < 0) {
                data_ = static_cast<std::int64_t>(n);
                return;
            }
        }
        data_ = static_cast<std::uint64_t>(n);
    }
    // A number that is not finite has no JSON form and becomes null.
    Value(double d);
    Value(std::string s) : data_(std::move(s)) {}
    Value(std::string_view s) : data_(std::string(s)) {}
    Value(const char* s) : data_(std::string(s)) {}
    Value(json::Array a) : data_(std::move(a)) {}
    Value(json::Object o) : data_(std::move(o)) {}

    Kind kind() const { return static_cast<Kind>(data_.index()); }
    bool is_null() const { return kind() == Kind::Null; }
    bool is_bool() const { return kind() == Kind::Bool; }
    bool is_number() const {
        return kind() == Kind::Unsigned || kind() == Kind::Signed || kind() == Kind::Float;
    }
    bool is_string() const { return kind() == Kind::String; }
    bool is_array() const { return kind() == Kind::Array; }
    bool is_object() const { return kind() == Kind::Object; }

    // Accessors for a value of the matching kind (checked by std::get).
    bool as_bool() const { return std::get<bool>(data_); }
    std::uint64_t as_unsigned() const { return std::get<std::uint64_t>(data_); }
    std::int64_t as_signed() const { return std::get<std::int64_t>(data_); }
    double as_float() const { return std::get<double>(data_); }
    // Any number as a double (integers may round).
    double as_double() const;
    const std::string& as_string() const { return std::get<std::string>(data_); }
    std::string& as_string() { return std::get<std::string>(data_); }
    const json::Array& as_array() const { return std::get<json::Array>(data_); }
    json::Array& as_array() { return std::get<json::Array>(data_); }
    const json::Object& as_object() const { return std::get<json::Object>(data_); }
    json::Object& as_object() { return std::get<json::Object>(data_); }

    // Member lookup on an object; nullptr for a missing key or a non-object.
    const Value* find(std::string_view key) const {
        return is_object() ? as_object().find(key) : nullptr;
    }

    friend bool operator==(const Value& a, const Value& b) { return a.data_ == b.data_; }

private:
    std::variant<std::nullptr_t, bool, std::uint64_t, std::int64_t, double, std::string,
                 json::Array, json::Object>
        data_;
};

inline void Object::reserve(std::size_t members) { members_.reserve(members); }
inline std::size_t Object::size() const { return members_.size(); }
inline bool Object::empty() const { return members_.empty(); }
inline Object::const_iterator Object::begin() const { return members_.begin(); }
inline Object::const_iterator Object::end() const { return members_.end(); }
inline bool operator==(const Object& a, const Object& b) { return a.members_ == b.members_; }

}  // namespace korvix::json
