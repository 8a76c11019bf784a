#include "app/core/engine_link/engine_request.h"

#include "app/core/ids/uuid.h"
#include "app/core/localization/localizer.h"
#include "app/core/logging/log.h"
#include "base/spdlog.h"
#include "base/json/writer.h"

namespace korvix_app::engine_link {

std::string newRequestId() { return ids::Uuid::random().text(); }

std::string requestText(std::string_view action, const json::Object& args, std::string_view id) {
    json::Object request;
    request.set("action", json::Value(action));
    request.set("args", json::Value(args));
    request.set("id", json::Value(id));
    request.set("version", json::Value(1));
    return json::to_compact(json::Value(std::move(request)));
}

korvix::Result<std::optional<EngineState>, EngineFailure> interpretReply(std::string_view line,
                                                                         std::string_view sentId) {
    auto reply = decodeEngineReply(line);
    if (!reply) {
        logging::Log::engine().error("engine reply not understood: {}", reply.error().text());
        return korvix::fail(EngineFailure::incompatible());
    }
    // Only the version says the engine speaks another protocol. A refusal the
    // engine makes before it has read the request (it is busy, or the request
    // did not arrive whole) names no request: a failed request like any other.
    if (reply->version != 1) return korvix::fail(EngineFailure::incompatible());
    if (reply->id.empty() && !reply->ok)
        return korvix::fail(EngineFailure::rejected(reply->error.value_or(localization::L(kActionFailed))));
    if (reply->id != sentId) return korvix::fail(EngineFailure::incompatible());
    if (!reply->ok) return korvix::fail(EngineFailure::rejected(reply->error.value_or(localization::L(kActionFailed))));
    return std::move(reply->state);
}

}  // namespace korvix_app::engine_link
