#pragma once
// The units each page of a build declares, as a Markdown document
// (docs/modules/units-<build>.md), so that a reader sees what a save merges
// apart. A build's test makes every page class of its factory for one window,
// renders the document and compares it with the committed file; with
// CORVEXA_WRITE_UNITS=1 in the environment it writes the file instead.

#include "plugin/framework/kept_values.h"
#include "plugin/framework/setup_interface.h"
#include "tests/support/process.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

namespace setuptest::units {

// A page's class name without its namespace.
inline std::string PageClassName(const setup::CSetupInterface& page) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(typeid(page).name(), nullptr, nullptr, &status), &std::free);
    std::string text = status == 0 && name ? name.get() : typeid(page).name();
    if (const size_t at = text.rfind("::"); at != std::string::npos) text = text.substr(at + 2);
    return text;
}

inline std::string Joined(const QStringList& keys) {
    return keys.join(QStringLiteral(", ")).toStdString();
}

// The section of one page: a heading (its name) and a row per declared unit.
inline std::string PageSection(const std::string& heading, const setup::CSetupInterface& page) {
    std::string text = "## " + heading + "\n\n";
    std::vector<std::string> rows;
    for (const setup::KeptClock& clock : page.Clocks())
        rows.push_back("| clock | " + clock.label.toStdString() + " | " + Joined(clock.keys) + " |");
    for (const setup::KeptGroup& group : page.Groups())
        rows.push_back(std::string("| ") + (group.keys.size() == 1 ? "key" : "group") + " | " +
                       group.label.toStdString() + " | " + Joined(group.keys) + " |");
    for (const setup::KeptList& list : page.Lists()) {
        // Row n's keys are the prefix, n and a suffix.
        const std::string row = list.prefix.toStdString() + "<n>";
        std::string keys = list.countKey.isEmpty() ? std::string() : list.countKey.toStdString() + "; ";
        keys += row + ": " + Joined(list.suffixes);
        const std::string by =
            list.idSuffix.isEmpty() ? "by place" : "by " + row + list.idSuffix.toStdString();
        rows.push_back("| keyed rows | " + row + ", " + by + " | " + keys + " |");
    }
    for (const setup::KeptCells& cells : page.Cells())
        rows.push_back("| cells | " + cells.label.toStdString() + " | " + cells.key.toStdString() + " |");
    for (const setup::KeptNamedLines& lines : page.LineLists())
        rows.push_back("| named lines | " + lines.label.toStdString() + " | " + lines.key.toStdString() +
                       " |");
    if (rows.empty())
        return text +
               "Nothing declared: whatever its Save renders (most such pages write through their own "
               "commands) is the rest of the page.\n\n";
    text += "| kind | label | keys |\n|---|---|---|\n";
    for (const std::string& row : rows)
        text += row + "\n";
    return text + "\n";
}

// The whole document of a build (title: its name), sections in the factory's order.
inline std::string Document(const std::string& build, const std::string& regenerate,
                            const std::vector<std::string>& sections) {
    std::string text = "# The units of the " + build + " build's pages\n\n";
    text +=
        "Generated from the pages' declarations (`KeepGroup`, `KeepClock`, `KeepList`, `KeepCells`, "
        "`KeepNamedLines`); do not edit. Regenerate with\n\n    " +
        regenerate +
        "\n\nA save merges unit by unit (docs/modules/plugin-framework.md, \"What a save sends\"): a unit "
        "another client changed while the user changed another goes as the device holds it; one both "
        "changed is a conflict. A key is a unit of its own; a group's keys go together; every key a page "
        "renders that no unit holds belongs to one unit, the rest of the page. Keyed rows merge field by "
        "field; a grid or switches kept in one key (cells) bit by bit.\n\n";
    for (const std::string& section : sections)
        text += section;
    return text;
}

// Compares text with the committed file (relative to the source tree), or writes it.
inline void ExpectDocument(const std::string& relative, const std::string& text) {
    const std::string path = testsupport::SourcePath(relative);
    if (const char* write = std::getenv("CORVEXA_WRITE_UNITS"); write && std::string(write) == "1") {
        testsupport::WriteFile(path, text);
        return;
    }
    EXPECT_EQ(testsupport::ReadFile(path), text)
        << relative << " differs from the pages' declarations: regenerate it (see its head)";
}

}  // namespace setuptest::units
