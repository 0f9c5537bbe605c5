// The number of processes that share a run.

#include "vornish_jobs.h"

#include <sched.h>
#include <unistd.h>

namespace
{

// The part of the run before the workers start, and the output after them,
// are paid once, whatever their number: on the 16 MB bench book about a
// fifth of a one-process run. Each worker adds the pages it makes to the
// memory of the run (the document and the stylesheet's tables are shared).
// On the bench machine's 15 processors, the 16 MB book took 7.2 s with 8
// workers, 6.6 s with 12 and 6.0 s with 15, but the peak memory of all
// processes was 1.7 times that of one process with 12 and 2.3 times with
// 15 (bench/README.md): past this many, a worker costs more memory than
// the time it saves is worth.
constexpr int mostUsefulJobs = 12;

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
