#pragma once

class QApplication;

namespace norix::host {

// SIGTERM, SIGINT and SIGHUP (a desktop logout, a service stop, Ctrl+C) close the station's windows
// as the operator would, from the event loop: the station finishes its label jobs for a bounded
// time, the module's exit runs, and what was left waits in the terminal's label journal.
void instalaSinais(QApplication& app);

}  // namespace norix::host
