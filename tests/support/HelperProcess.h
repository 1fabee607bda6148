#pragma once

class QProcess;

namespace velmora::test {

// Ends a helper process that a test started (an agent, a bus, a display): terminate, then kill.
void stopProcess(QProcess &process);

// The process, once started, ends with this one even when a test dies halfway.
void endWithThisProcess(QProcess &process);

} // namespace velmora::test
