/*
 * Sets up a benchmark process, its temporary folder existing before the constructor's body runs.
 */
#include "benchprocess.h"

#include "benchsupport.h"
#include "processtuning.h"
#include "settings.h"

Bench::BenchProcess::BenchProcess()
{
    ProcessTuning::apply();
    ServerTimeouts::leaveStatementsUntimed();
    usePrivateSettings(m_folder.path());
}
