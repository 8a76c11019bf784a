#pragma once
// The result and argument types of a SimDesktop call, read off its member pointer.
// Every port call takes the calling client first; the rest are the arguments that
// cross the wire.

#include <tuple>

#include "sim/sim_desktop.h"

namespace korvix::sim::wire {

template <class>
struct method_traits;

template <class R, class... A>
struct method_traits<R (SimDesktop::*)(ClientId, A...)> {
    using result = R;
    using arguments = std::tuple<A...>;
};

template <auto Method>
using method_result_t = typename method_traits<decltype(Method)>::result;

}  // namespace korvix::sim::wire
