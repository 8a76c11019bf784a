#pragma once
// The confirmation sheets the store asks for, each shown while its request is
// published: a link that would apply a profile or set up a desk, a desk that
// would open or quit applications, a first change of the Dock. One sheet per
// request id; a sheet goes when its request goes, and its answer goes back to
// the store (the go-ahead with the request it showed, Cancel or closing as a
// cancel).

#include <QPointer>
#include <cstdint>
#include <optional>

#include "app/core/ids/uuid.h"
#include "app/core/signals/signal.h"
#include "app/ui/sheets/confirmation_sheet.h"

namespace korvix_app::store {
class AppStore;
enum class StoreField : std::uint8_t;
}  // namespace korvix_app::store

namespace korvix_ui::sheets {

class StoreSheets {
public:
    explicit StoreSheets(korvix_app::store::AppStore& store);
    ~StoreSheets();
    StoreSheets(const StoreSheets&) = delete;
    StoreSheets& operator=(const StoreSheets&) = delete;

    // The sheet showing now; none while its request is not set.
    ConfirmationSheet* linkSheet() const { return link_.sheet; }
    ConfirmationSheet* deskSheet() const { return desk_.sheet; }
    ConfirmationSheet* dockSheet() const { return dock_.sheet; }

private:
    struct Shown {
        std::optional<korvix_app::ids::Uuid> id;
        QPointer<ConfirmationSheet> sheet;
    };
    void refresh(korvix_app::store::StoreField field);
    void refreshLink();
    void refreshDesk();
    void refreshDock();

    korvix_app::store::AppStore& store_;
    Shown link_;
    Shown desk_;
    Shown dock_;
    korvix_app::signals::Connection changed_;
};

}  // namespace korvix_ui::sheets
