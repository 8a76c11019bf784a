#include "app/ui/dialogs/file_panels.h"

#include <QDir>
#include <QFileDialog>

namespace korvix_ui::dialogs {

namespace {

QStringList panelFilters(const std::vector<std::string>& allowedContentTypes) {
    QStringList filters;
    for (const std::string& type : allowedContentTypes) {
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
    const QStringList filters = panelFilters(request.allowedContentTypes);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        dialog.setDefaultSuffix(QStringLiteral("json"));
    }
    dialog.selectFile(QString::fromStdString(request.proposedName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return std::filesystem::path(dialog.selectedFiles().front().toStdString());
}

std::optional<std::filesystem::path> chooseOpenFile(const korvix_app::store::OpenPanelRequest& request) {
    QFileDialog dialog;
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDirectory(QDir::home());
    if (const QStringList filters = panelFilters(request.allowedContentTypes); !filters.isEmpty())
        dialog.setNameFilters(filters);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return std::filesystem::path(dialog.selectedFiles().front().toStdString());
}

}  // namespace korvix_ui::dialogs
