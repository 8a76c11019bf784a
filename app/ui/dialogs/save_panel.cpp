/*
 * Sets up a QFileDialog from the request, runs it modally from the home folder, and returns the
 * first selected path.
 */
#include "app/ui/dialogs/save_panel.h"

#include <QDir>
#include <QFileDialog>

namespace korvix_ui::dialogs {

namespace {

// Only public.json has a filter here. Other types add nothing, so the list can be empty and the
// dialog is then left unfiltered.
QStringList savePanelFilters(const korvix_app::store::SavePanelRequest& request) {
    QStringList filters;
    for (const std::string& type : request.allowedContentTypes) {
        if (type == "public.json") filters << QStringLiteral("JSON (*.json)");
    }
    return filters;
}

}  // namespace

std::optional<std::filesystem::path> chooseSaveFile(const korvix_app::store::SavePanelRequest& request) {
    QFileDialog dialog;
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDirectory(QDir::home());
    const QStringList filters = savePanelFilters(request);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // Qt adds this suffix when the typed name has none, so "report" becomes "report.json".
        dialog.setDefaultSuffix(QStringLiteral("json"));
    }
    dialog.selectFile(QString::fromStdString(request.proposedName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return std::filesystem::path(dialog.selectedFiles().front().toStdString());
}

}  // namespace korvix_ui::dialogs
