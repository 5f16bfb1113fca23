// Linked into every test that builds windows or runs the tools: whatever the environment of the
// person running the tests says, nothing they do goes into that person's programming history
// (their own file, or a server the workshop shares). A test that records points
// PROGRAMATOR_HISTORY at a store of its own before it builds anything, which wins over this.

#include <QCoreApplication>

namespace {

void KeepTestsOutOfTheUsersHistory() {
    qputenv("PROGRAMATOR_HISTORY", "off");
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(KeepTestsOutOfTheUsersHistory)
