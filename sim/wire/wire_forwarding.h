#pragma once
// How a client's wire ports are made: a link that sends one call and decodes
// its answer, the base every wire port stands on, and one override per line of
// the wire lists (wire_calls.h), stacked into a class per port:
//   KORVIX_SIM_WIRE_FORWARDED(Interface, LIST)
// is the interface with every CALL of the list forwarded as it is; a wire port
// derives from it and writes out only what the client does on its own side.
// Heavy header (the JSON codec): include it only from the wire's .cpp files.

#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "sim/client_side.h"
#include "sim/wire/json_codec.h"
#include "sim/wire/wire_calls.h"
#include "sim/wire/wire_client.h"

namespace korvix::sim::wire::forwarding {

// What a call answers when the daemon is gone: a failure status where the result
// has one, so callers take their error paths.
template <class R>
R lost_value() {
    R value{};
    if constexpr (requires { requires std::is_same_v<decltype(value.error), macos::AxError>; })
        value.error = macos::ax_error::cannot_complete;
    else if constexpr (requires { requires std::is_same_v<decltype(value.status), std::int32_t>; })
        value.status = macos::cg_error::failure;
    return value;
}

// One connection's calls: the arguments encoded, the answer decoded.
class WireLink {
public:
    explicit WireLink(std::shared_ptr<WireConnection> connection)
        : connection_(std::move(connection)) {}

    template <auto Method, class... A>
    method_result_t<Method> send(const A&... args) {
        using R = method_result_t<Method>;
        constexpr std::string_view name = wire_name<Method>;
        static_assert(!name.empty(), "every call a client sends is on a list of wire_calls.h");
        std::string encoded;
        {
            json::StringSink sink(encoded);
            json::Writer out(sink, json::Layout::Compact);
            out.begin_array();
            (write_json(out, args), ...);
            out.end_array();
        }
        auto reply = connection_->request_text(name, encoded);
        if constexpr (std::is_void_v<R>) {
            return;
        } else {
            if (!reply) {
                report(name, reply.error().message);
                return lost_value<R>();
            }
            R value{};
            if (auto decoded = read_json(*reply, value); !decoded) {
                report(name, decoded.error().message);
                return lost_value<R>();
            }
            return value;
        }
    }

    ClientInbox& inbox() { return connection_->inbox(); }

private:
    // One line per failing call kind, so a lost daemon does not flood the log.
    void report(std::string_view name, const std::string& message) {
        std::lock_guard lock(report_mutex_);
        if (reported_.emplace(name).second)
            std::fprintf(stderr, "korvix-sim client: %.*s failed: %s\n", int(name.size()),
                         name.data(), message.c_str());
    }

    std::shared_ptr<WireConnection> connection_;
    std::mutex report_mutex_;
    std::set<std::string, std::less<>> reported_;
};

// What every wire port stands on: the link and the client's own side.
template <class Interface>
class WirePort : public Interface {
public:
    WirePort(WireLink& link, ClientSide& side) : link_(link), side_(side) {}

protected:
    template <auto Method, class... A>
    method_result_t<Method> send(const A&... args) {
        return link_.template send<Method>(args...);
    }
    ClientSide& side() { return side_; }

private:
    WireLink& link_;
    ClientSide& side_;
};

// One class per CALL line: it overrides that port call with a send of its
// arguments, and derives from the next, so a port's lines stack into one class.
#define KORVIX_SIM_WIRE_OVERRIDE(port, method)                                                 \
    template <class Base, class Signature, bool Const>                                         \
    struct port##_##method##_call;                                                             \
    template <class Base, class R, class... A>                                                 \
    struct port##_##method##_call<Base, R(A...), false> : Base {                               \
        using Base::Base;                                                                      \
        R method(A... args) override {                                                         \
            return this->template send<&sim_port_t<&SimPorts::port>::method>(args...);         \
        }                                                                                      \
    };                                                                                         \
    template <class Base, class R, class... A>                                                 \
    struct port##_##method##_call<Base, R(A...), true> : Base {                                \
        using Base::Base;                                                                      \
        R method(A... args) const override {                                                   \
            auto* self = const_cast<port##_##method##_call*>(this);                            \
            return self->template send<&sim_port_t<&SimPorts::port>::method>(args...);         \
        }                                                                                      \
    };                                                                                         \
    template <class Base>                                                                      \
    using port##_##method = port##_##method##_call<                                            \
        Base, typename method_traits<decltype(&sim_port_t<&SimPorts::port>::method)>::signature, \
        method_traits<decltype(&sim_port_t<&SimPorts::port>::method)>::is_const>;
#define KORVIX_SIM_WIRE_NO_OVERRIDE(port, method)
KORVIX_SIM_WIRE_CALLS(KORVIX_SIM_WIRE_OVERRIDE, KORVIX_SIM_WIRE_NO_OVERRIDE)

template <class Base, template <class> class... Calls>
struct stacked {
    using type = Base;
};
template <class Base, template <class> class First, template <class> class... Rest>
struct stacked<Base, First, Rest...> {
    using type = First<typename stacked<Base, Rest...>::type>;
};
template <class Base>
using end_of_calls = Base;

// The forwarded calls of one port, from its list.
#define KORVIX_SIM_WIRE_STACK_ENTRY(port, method) port##_##method,
#define KORVIX_SIM_WIRE_FORWARDED(Interface, LIST) \
    stacked<WirePort<Interface>,                   \
            LIST(KORVIX_SIM_WIRE_STACK_ENTRY, KORVIX_SIM_WIRE_NO_OVERRIDE) end_of_calls>::type

}  // namespace korvix::sim::wire::forwarding
