/*
 * Reads a workbook without the code that wrote it: a Python script prints one line per cell, the
 * reference and the text with a tab between, and the C++ side splits those lines into a map.
 */
#pragma once
// The cells of a workbook's first sheet, read back with Python's zipfile and
// the sheet XML: "A1" -> text, shared and inline strings resolved.

#include "tests/support/netns.h"
#include "tests/support/process.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

namespace testsupport {

// A cell of any other type gives its type in angle brackets, not its value: a number without a
// type attribute reads "<None>".
inline constexpr char kWorkbookCellReader[] = R"(
import sys, zipfile, xml.etree.ElementTree as ET
ns = {"s": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}
z = zipfile.ZipFile(sys.argv[1])
shared = []
if "xl/sharedStrings.xml" in z.namelist():
    for si in ET.fromstring(z.read("xl/sharedStrings.xml")).findall("s:si", ns):
        shared.append("".join(t.text or "" for t in si.iter("{%s}t" % ns["s"])))
sheet = ET.fromstring(z.read("xl/worksheets/sheet1.xml"))
for c in sheet.iter("{%s}c" % ns["s"]):
    kind = c.get("t")
    if kind == "s":
        text = shared[int(c.find("s:v", ns).text)]
    elif kind == "inlineStr":
        text = "".join(t.text or "" for t in c.iter("{%s}t" % ns["s"]))
    else:
        text = "<%s>" % kind
    sys.stdout.buffer.write(("%s\t%s\n" % (c.get("r"), text)).encode("utf-8"))
)";

// The reader's script is written into dir.
inline std::map<std::string, std::string> WorkbookCells(const std::string& path, const TempDir& dir) {
    WriteFile(dir.File("workbook_cells.py"), kWorkbookCellReader);
    std::string out;
    // A failed run is reported but does not stop here; the map then holds whatever lines could be
    // split.
    EXPECT_EQ(RunProgram({Python(), dir.File("workbook_cells.py"), path}, &out), 0) << out;
    std::map<std::string, std::string> cells;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        // Splits at the first tab, so tabs within the text survive: "B2\tx\ty" gives B2 the text
        // "x\ty".
        const size_t tab = line.find('\t');
        if (tab != std::string::npos) cells[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return cells;
}

}  // namespace testsupport
