// The progress line of vornish5 on a terminal.
//
// The run spends long stretches inside libxslt without making a page (the
// stylesheet's tables of a big book take seconds before the first one), so
// the line is redrawn from an interval timer's signal, not from the calls
// that report progress: those only count. The handler does what a signal
// handler may: it reads counters, formats into a buffer of its own and
// writes it with write(2). The signal goes to the thread that started the
// line, the one that writes the messages, never to a helper thread; text
// of others is written while the handler is held off (a flag it checks),
// so it can never land between the erasing of the line and that text, and
// the handler redraws only after a line of text has ended.
//
// The counters live in memory shared with processes forked from this one,
// so that pages made by a forked worker count too; only the process that
// started the line draws and erases it (a forked child inherits no
// timer). The line goes to a descriptor of its own for the terminal, so
// that it stays on the terminal while standard error is sent elsewhere for
// a while.

#include "vornish_progress.h"

#include "docbookxslt_p.h"
#include "loggingcategory.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <libxml/xmlerror.h>
#include <libxslt/xsltutils.h>

#include <fcntl.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

// Older C libraries name the field of SIGEV_THREAD_ID only by its place.
#ifndef sigev_notify_thread_id
#define sigev_notify_thread_id _sigev_un._tid
#endif

namespace
{

// A line that appears at once would flicker through every short run.
constexpr long firstDrawAfterMs = 1000;
constexpr long redrawEveryMs = 250;

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "the signal handler and forked processes read these");

struct Counters {
    std::atomic<int> pagesToMake{0};
    std::atomic<int> pagesMade{0};
};

// Until the line starts (and where memory cannot be shared) the counters
// are this process's own.
Counters s_ownCounters;
Counters *s_counters = &s_ownCounters;

// Written by the run, read (and, for the line's own state, written) by the
// signal handler, which interrupts the run on its own thread.
std::atomic<bool> s_wanted{false};
std::atomic<bool> s_othersWriting{false};
std::atomic<bool> s_shown{false};
// The text written by others last ended a line: a redraw there cannot
// overwrite what is still to be completed.
std::atomic<bool> s_atLineStart{true};
// False in a process forked from the one that draws the line.
std::atomic<bool> s_ownsLine{true};
int s_terminal = -1;
timer_t s_timer{};
int s_columns = 0;
timespec s_start{};

// The handler's own: the line it drew last, so that it writes only when
// the line changes.
char s_lastLine[160];
std::size_t s_lastLength = 0;

QtMessageHandler s_qtBefore = nullptr;
xmlGenericErrorFunc s_libxsltBefore = nullptr;

long elapsedMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - s_start.tv_sec) * 1000 + (now.tv_nsec - s_start.tv_nsec) / 1000000;
}

// Formatting that a signal handler may do: into a fixed buffer, nothing
// allocated, nothing locked.
struct LineBuffer {
    char text[sizeof s_lastLine];
    std::size_t length = 0;

    void add(const char *piece)
    {
        while (*piece && length + 1 < sizeof text)
            text[length++] = *piece++;
    }
    void add(long number, int atLeastDigits = 1)
    {
        char digits[24];
        int count = 0;
        do {
            digits[count++] = char('0' + number % 10);
            number /= 10;
        } while (number > 0 && count < int(sizeof digits));
        while (count < atLeastDigits && count < int(sizeof digits))
            digits[count++] = '0';
        while (count > 0 && length + 1 < sizeof text)
            text[length++] = digits[--count];
    }
};

// "0:07", "12:05", "1:02:05".
void addElapsed(LineBuffer &line, long ms)
{
    const long seconds = ms / 1000;
    if (seconds >= 3600) {
        line.add(seconds / 3600);
        line.add(":");
        line.add(seconds / 60 % 60, 2);
    } else {
        line.add(seconds / 60);
    }
    line.add(":");
    line.add(seconds % 60, 2);
}

// The pages, as far as the stylesheet has told them, and the time. A count
// beyond the one announced (a layer of the user's may make pages of its
// own) raises the total rather than showing more than all.
LineBuffer lineText(long ms)
{
    LineBuffer line;
    line.add("vornish5: ");
    const int made = s_counters->pagesMade.load();
    const int toMake = s_counters->pagesToMake.load();
    if (made > 0 || toMake > 0) {
        line.add(made);
        if (toMake > 0) {
            line.add(" of ");
            line.add(made > toMake ? made : toMake);
        }
        line.add(" pages, ");
    }
    addElapsed(line, ms);
    // A line longer than the terminal wraps, and a carriage return goes
    // back to the start of its last row only.
    if (s_columns > 1 && line.length >= std::size_t(s_columns))
        line.length = std::size_t(s_columns) - 1;
    return line;
}

bool mayDraw(long ms)
{
    return s_wanted.load() && s_ownsLine.load() && !s_othersWriting.load() && s_atLineStart.load()
        && ms >= firstDrawAfterMs;
}

void redraw(int)
{
    const int savedErrno = errno;
    const long ms = elapsedMs();
    if (mayDraw(ms)) {
        const LineBuffer line = lineText(ms);
        if (!s_shown.load() || line.length != s_lastLength || std::memcmp(line.text, s_lastLine, line.length) != 0) {
            // Written over the old line and cleared behind, in one write:
            // no blank moment, no half line.
            char out[sizeof line.text + 4];
            out[0] = '\r';
            std::memcpy(out + 1, line.text, line.length);
            std::memcpy(out + 1 + line.length, "\033[K", 3);
            writeAll(s_terminal, out, line.length + 4);
            std::memcpy(s_lastLine, line.text, line.length);
            s_lastLength = line.length;
            s_shown.store(true);
        }
    }
    errno = savedErrno;
}

void erase()
{
    if (s_shown.exchange(false))
        writeAll(s_terminal, "\r\033[K", 4);
}

// The line is held off while text is written, and the text tells whether
// the line may come back after it.
template<typename Write>
void writeOthers(Write write)
{
    s_othersWriting.store(true);
    erase();
    s_atLineStart.store(write());
    s_othersWriting.store(false);
}

void eraseBeforeQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    writeOthers([&] {
        s_qtBefore(type, context, message);
        return true;
    });
}

QByteArray formatted(const char *message, va_list arguments)
{
    va_list measuring;
    va_copy(measuring, arguments);
    const int length = std::vsnprintf(nullptr, 0, message, measuring);
    va_end(measuring);
    if (length <= 0)
        return QByteArray();
    QByteArray text(length, Qt::Uninitialized);
    std::vsnprintf(text.data(), size_t(length) + 1, message, arguments);
    return text;
}

// libxml2's reports are laid out as its own default function lays them
// out, and written through writeToStandardError (see setReportWriter).
void reportLibxmlMessage(void *context, const char *message, ...)
{
    va_list arguments;
    va_start(arguments, message);
    writeLibxml2Report(context, message, arguments);
    va_end(arguments);
}

// libxslt writes a report in pieces (xsl:message among them), and only the
// last piece ends the line.
void reportLibxsltMessage(void *context, const char *message, ...)
{
    va_list arguments;
    va_start(arguments, message);
    const QByteArray text = formatted(message, arguments);
    va_end(arguments);
    if (text.isEmpty())
        return;
    writeOthers([&] {
        s_libxsltBefore(context, "%s", text.constData());
        return text.endsWith('\n');
    });
}

int terminalColumns()
{
    winsize size{};
    if (::ioctl(s_terminal, TIOCGWINSZ, &size) != 0)
        return 0;
    return size.ws_col;
}

bool lineWanted(bool pagesOnStandardOutput)
{
    if (!::isatty(STDERR_FILENO))
        return false;
    // A terminal that cannot go back to the start of a line.
    if (qgetenv("TERM") == "dumb")
        return false;
    // The pages would be torn apart by the line.
    return !(pagesOnStandardOutput && ::isatty(STDOUT_FILENO));
}

void shareCounters()
{
    void *shared = ::mmap(nullptr, sizeof(Counters), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared != MAP_FAILED)
        s_counters = new (shared) Counters;
}

// A forked child may count, but the line is its parent's.
void disownLine()
{
    s_ownsLine.store(false);
    s_shown.store(false);
}

// SA_RESTART: a read or write that the signal interrupts goes on. The
// timer signals this thread alone.
bool startTimer()
{
    struct sigaction action{};
    action.sa_handler = redraw;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    if (::sigaction(SIGALRM, &action, nullptr) != 0)
        return false;
    sigevent toThisThread{};
    toThisThread.sigev_notify = SIGEV_THREAD_ID;
    toThisThread.sigev_signo = SIGALRM;
    toThisThread.sigev_notify_thread_id = ::gettid();
    if (::timer_create(CLOCK_MONOTONIC, &toThisThread, &s_timer) != 0)
        return false;
    itimerspec every{};
    every.it_interval.tv_nsec = redrawEveryMs * 1000000;
    every.it_value = every.it_interval;
    if (::timer_settime(s_timer, 0, &every, nullptr) == 0)
        return true;
    ::timer_delete(s_timer);
    return false;
}

void stopTimer()
{
    ::timer_delete(s_timer);
}

// Whichever way the run ends, the terminal is left with a clean line.
void endProgressAtExit()
{
    endProgress();
}

} // namespace

void startProgress(bool pagesOnStandardOutput)
{
    if (s_wanted.load() || !lineWanted(pagesOnStandardOutput))
        return;
    s_terminal = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (s_terminal < 0)
        return;
    s_columns = terminalColumns();
    shareCounters();
    ::pthread_atfork(nullptr, nullptr, disownLine);
    ::clock_gettime(CLOCK_MONOTONIC, &s_start);
    s_qtBefore = qInstallMessageHandler(eraseBeforeQtMessage);
    setReportWriter(writeToStandardError);
    xmlSetGenericErrorFunc(xmlGenericErrorContext, reportLibxmlMessage);
    s_libxsltBefore = xsltGenericError;
    xsltSetGenericErrorFunc(xsltGenericErrorContext, reportLibxsltMessage);
    std::atexit(endProgressAtExit);
    s_wanted.store(true);
    if (!startTimer())
        s_wanted.store(false);
}

bool progressWanted()
{
    return s_wanted.load();
}

void progressPagesToMake(int pages)
{
    s_counters->pagesToMake.store(pages);
}

void progressPageMade()
{
    s_counters->pagesMade.fetch_add(1, std::memory_order_relaxed);
}

void writeToStandardError(const char *text, std::size_t length)
{
    if (length == 0)
        return;
    writeOthers([&] {
        writeAll(STDERR_FILENO, text, length);
        return text[length - 1] == '\n';
    });
}

void endProgress()
{
    if (!s_wanted.exchange(false))
        return;
    stopTimer();
    s_othersWriting.store(true);
    erase();
    s_othersWriting.store(false);
    qCDebug(QuarnelLog) << "Pages made:" << s_counters->pagesMade.load() << "of" << s_counters->pagesToMake.load();
}
