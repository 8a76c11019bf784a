#pragma once
// Observers are registered through observe(), which also notes each one, with
// what it answers, in the ObserverDirectory resource: the observer side of the
// schedule dump, so tests and logs can check what is wired to what.
//
//   observe(app, "maintain_focus_singleton", [](ecs::OnAdd<FocusedMarker> added, ...) { ... });
//   directory: "maintain_focus_singleton: added FocusedMarker"

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "ecs/app.h"
#include "ecs/observer.h"
#include "ecs/system_param.h"
#include "ecs/type_id.h"

namespace korvix_engine::schedule {

struct ObserverDirectory {
    std::vector<std::string> entries;  // in registration order
};

namespace detail {

// The type's name without its namespaces.
template <class T>
std::string short_type_name() {
    std::string_view name = ecs::type_name<T>();
    const auto colon = name.rfind("::");
    return std::string(colon == std::string_view::npos ? name : name.substr(colon + 2));
}

template <class W>
struct Watches;
template <class T>
struct Watches<ecs::OnAdd<T>> {
    static std::string text() { return "added " + short_type_name<T>(); }
};
template <class T>
struct Watches<ecs::OnRemove<T>> {
    static std::string text() { return "removed " + short_type_name<T>(); }
};
template <class E>
struct Watches<ecs::Trigger<E>> {
    static std::string text() { return short_type_name<E>(); }
};

template <class Args>
struct FirstArg;
template <class A, class... Rest>
struct FirstArg<ecs::TypeList<A, Rest...>> {
    using type = std::remove_cvref_t<A>;
};

}  // namespace detail

template <class F>
void observe(ecs::App& app, std::string name, F fn) {
    using What = typename detail::FirstArg<typename ecs::FunctionTraits<F>::Args>::type;
    app.world().init_resource<ObserverDirectory>().entries.push_back(name + ": " + detail::Watches<What>::text());
    app.add_observer(std::move(name), std::move(fn));
}

}  // namespace korvix_engine::schedule
