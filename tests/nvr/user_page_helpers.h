#pragma once
// The User page's list and user dialog as a user works them.

#include <QTreeWidget>

#include <functional>

#include "tests/nvr/nvr_page_fixture.h"

namespace nvrtest::users {

inline QTreeWidget* UserList(QWidget* page) {
    return nvrtest::FindCtrl<QTreeWidget>(page, 1076);
}

inline void SelectUserRow(QWidget* page, int row) {
    UserList(page)->clearSelection();
    UserList(page)->topLevelItem(row)->setSelected(true);
}

inline QStringList UserRow(QWidget* page, int row) {
    return nvrtest::TreeRowTexts(UserList(page), row, 4);
}

// Fills the user dialog's edits and presses OK.
inline void TypeUser(QWidget* dialog, const QString& id, const QString& password, const QString& confirm) {
    if (!id.isNull()) nvrtest::FindCtrl<QLineEdit>(dialog, 1012)->setText(id);
    nvrtest::FindCtrl<QLineEdit>(dialog, 1013)->setText(password);
    nvrtest::FindCtrl<QLineEdit>(dialog, 1014)->setText(confirm);
    nvrtest::ClickCtrl(dialog, 1);
}

using UserScript = std::function<void(QWidget* window, QWidget* page)>;

// Clicks button of the page with a script for the dialog it opens.
inline void WithDialog(QWidget* window, QWidget* page, int button, std::function<void(QWidget*)> dialog) {
    nvrtest::WhenModalOtherThan(window, std::move(dialog));
    nvrtest::ClickCtrl(page, button);
}

}  // namespace nvrtest::users
