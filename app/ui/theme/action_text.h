#pragma once
// Texts of actions, buttons and menu items show outside text (window titles,
// names) as written: Qt takes a lone "&" as the mark of a mnemonic and hides
// it, so each "&" is doubled. And back: such a text as Qt shows it.

#include <QString>
#include <string_view>

namespace korvix_ui::theme {

QString actionText(std::string_view text);
QString actionText(QString text);
// The text without its mnemonic marks, as it shows ("&&" is one "&").
QString withoutMnemonics(const QString& text);

}  // namespace korvix_ui::theme
