// The diagnostics report of this Mac, copied to the pasteboard or saved to a
// file the user chooses; it carries no titles, names or paths. Feedback goes
// to the user's e-mail program as a ready message, with the report if wanted.

#include "app/core/coding/enum_words.h"
#include "app/core/identity/app_identity.h"
#include "app/core/identity/main_bundle.h"
#include "app/core/localization/localizer.h"
#include "app/core/logging/log.h"
#include "app/core/store/app_store.h"
#include "app/core/text/text.h"
#include "base/atomic_write.h"
#include "base/spdlog.h"

namespace korvix_app::store {

feedback::DiagnosticsReport AppStore::diagnosticsReport() const {
    if (sampleDiagnostics) return *sampleDiagnostics;
    const ports::OsVersion os = environment_.operatingSystemVersion();
    return {
        .version = currentVersion(),
        .macOS = feedback::DiagnosticsReport::plainVersion(os.major, os.minor, os.patch),
        .accessibilityGranted = trust_.hostTrusted,
        .engineRunning = live_.running(),
        .managedWindowCount = live_.windowCount(),
        .displayCount = static_cast<std::int64_t>(environment_.screens().size()),
        .axis = std::string(coding::rawValue(settings_.configuration.axis)),
    };
}

void AppStore::copyDiagnostics() {
    // What the pasteboard made of it is not looked at: the notice shows either way.
    if (ports::PasteboardPort* pasteboard = environment_.pasteboard) {
        pasteboard->clearContents();
        pasteboard->setString(diagnosticsReport().json(), ports::pasteboard_type::string);
    }
    setNotice(localization::L("Diagnostics copied."));
}

void AppStore::exportDiagnostics() {
    const auto file = environment_.chooseSaveFile({{"public.json"}, "Korvix-diagnostics.json"});
    if (!file || file->empty()) return;
    // The report is taken once the user confirmed, as it is then.
    if (auto written = korvix::write_atomically(*file, diagnosticsReport().json()); !written) {
        logging::Log::app().error("diagnostics not exported: {}", written.error().message);
        reportRecoverable(written.error().message);
    }
}

std::string AppStore::supportEmail() {
    const auto info = identity::MainBundle::current().info;
    if (const auto* configured = info.find("KorvixSupportEmail"); configured && configured->is_string()) {
        std::string address = text::trimmed(configured->as_string());
        if (!address.empty()) return address;
    }
    return std::string(identity::ProductInfo::supportEmail);
}

feedback::FeedbackResult AppStore::sendFeedback(const feedback::FeedbackDraft& draft) {
    std::optional<feedback::DiagnosticsReport> report;
    if (draft.includeDiagnostics) report = diagnosticsReport();
    const std::string recipient = supportEmail();
    const auto url = feedback::FeedbackRequest::mailURL(recipient, draft, report ? &*report : nullptr);
    if (!url) return feedback::FeedbackResult::failed(localization::L("This build has no support address to write to."));
    environment_.open(*url);
    logging::Log::app().info("Feedback handed to the e-mail app");
    return feedback::FeedbackResult::opened();
}

}  // namespace korvix_app::store
