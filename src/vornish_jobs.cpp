// The number of processes that share a run.

#include "vornish_jobs.h"

#include <sched.h>
#include <unistd.h>

namespace
{

// The part of the run before the workers start, and the output after them,
// are paid once, whatever their number: on the 16 MB bench book about a
// fifth of a one-process run. On the bench machine's 15 processors, 12
// and 15 workers were within the noise of each other at 4 and at 16 MB
// (bench/README.md): past this many, what is left to share no longer pays
// for the processes.
constexpr int mostUsefulJobs = 16;

int availableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return CPU_COUNT(&set);
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? int(online) : 1;
}

}

int defaultJobs()
{
    const int processors = availableProcessors();
    return processors < 1 ? 1 : (processors > mostUsefulJobs ? mostUsefulJobs : processors);
}

bool parseJobs(const QString &value, int &jobs)
{
    bool ok = false;
    const int n = value.toInt(&ok);
    if (!ok || n < 1)
        return false;
    jobs = n;
    return true;
}
