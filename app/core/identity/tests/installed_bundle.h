#pragma once
// A bundle description installed for one test, and the one before put back
// afterwards: the program installs its own once at start.

#include <utility>

#include "app/core/identity/main_bundle.h"

namespace korvix_app::identity::testing {

class InstalledBundle {
public:
    explicit InstalledBundle(BundleInfo bundle) { MainBundle::install(std::move(bundle)); }
    // The bundle as it was, with this information dictionary.
    static InstalledBundle withInfo(korvix::json::Value info) {
        BundleInfo bundle = MainBundle::current();
        bundle.info = std::move(info);
        return InstalledBundle(std::move(bundle));
    }
    ~InstalledBundle() { MainBundle::install(std::move(saved_)); }
    InstalledBundle(const InstalledBundle&) = delete;
    InstalledBundle& operator=(const InstalledBundle&) = delete;

private:
    BundleInfo saved_ = MainBundle::current();
};

}  // namespace korvix_app::identity::testing
