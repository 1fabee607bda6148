/*
 * Ends test helper processes: stopProcess terminates, then kills after ten seconds;
 * endWithThisProcess has the kernel send the child SIGTERM when its parent dies.
 */
#include "HelperProcess.h"

#include <QProcess>

#include <csignal>
#include <sys/prctl.h>

namespace velmora::test {

void stopProcess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(10000);
    }
}

void endWithThisProcess(QProcess &process)
{
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

} // namespace velmora::test
