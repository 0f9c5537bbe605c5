// Runs one program with a cap on its address space and reports the peak
// resident memory it reached, so that a test can tell a run that stayed
// within bounds from one that ate memory.
//
//   boundedrun REPORT-FILE AS-LIMIT-MB PROGRAM [ARGUMENT...]
//
// An AS-LIMIT-MB of 0 sets no cap (sanitizer builds reserve terabytes of
// address space up front). The peak, in kilobytes, goes to REPORT-FILE; the
// exit status is the program's, or 128 plus the signal that ended it.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

[[noreturn]] void runChild(unsigned long limitMb, char **argv)
{
    // The test kills this wrapper when the run takes too long; the program
    // must not outlive it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (limitMb > 0) {
        const rlim_t bytes = static_cast<rlim_t>(limitMb) * 1024 * 1024;
        const rlimit limit = {bytes, bytes};
        setrlimit(RLIMIT_AS, &limit);
    }
    execv(argv[0], argv);
    std::perror("boundedrun: exec");
    _exit(127);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: boundedrun REPORT-FILE AS-LIMIT-MB PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    const unsigned long limitMb = std::strtoul(argv[2], nullptr, 10);
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("boundedrun: fork");
        return 2;
    }
    if (pid == 0)
        runChild(limitMb, argv + 3);

    int status = 0;
    rusage usage = {};
    while (wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            std::perror("boundedrun: wait");
            return 2;
        }
    }
    if (FILE *report = std::fopen(argv[1], "w")) {
        std::fprintf(report, "%ld\n", usage.ru_maxrss);
        std::fclose(report);
    }
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}
