#pragma once
// The "Test" button of the SMTP and HTTP Server tabs: asks first, sends the
// test with its own time-out, and tells the user what the device answered.

#include <QString>

namespace setup {

class CSetupInterface;

struct ActionTest {
    QString mainInstruction;  // the question's main text
    QString content;          // how long the test takes
    QString query;            // "app=set&method=test&..."
    int timeoutMs;
};

// Nothing is sent unless the user answers Yes; the page is left as it is.
void RunActionTest(CSetupInterface& page, const ActionTest& test);

}  // namespace setup
