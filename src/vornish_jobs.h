#ifndef VORNISH_JOBS_H
#define VORNISH_JOBS_H

#include <QString>

// How many processes may share one run: the processors this process may
// run on, up to the number past which more workers stop paying.
int defaultJobs();

// The value of --jobs: a whole number of at least 1. False otherwise.
bool parseJobs(const QString &value, int &jobs);

#endif
