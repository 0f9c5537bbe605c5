// plimble5: validates one DocBook document by running vornish5 in checking
// mode, passing its error output and its exit status through.
//
//   plimble5 [--xinclude] <document>
//   plimble5 --help | --version
//
// The document "-" is read from standard input, which the child is given.

#include "loggingcategory.h"
#include "plimble5_spool.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstring>

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

const int startTimeoutMs = 30000;
const int finishTimeoutMs = 30000;
const int exitNotStarted = -2;
const int exitTimedOut = -1;

// Signals that end the wrapper from outside (Ctrl-C, a closing terminal, a
// build system giving up). The child runs in a process group of its own, so
// these must be handed on to it to end the validation together with us.
const int forwardedSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

// Process group of the running child, read by the signal handler.
volatile sig_atomic_t s_childGroup = 0;

extern "C" void forwardSignalAndDie(int signalNumber)
{
    const pid_t group = s_childGroup;
    if (group > 0)
        ::kill(-group, signalNumber);
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber); // delivered once this handler returns
}

sigset_t forwardedSignalSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signalNumber : forwardedSignals)
        sigaddset(&set, signalNumber);
    return set;
}

// A signal the caller chose to ignore (a job started in the background)
// stays ignored, for us as for the child.
void installForwarding()
{
    for (int signalNumber : forwardedSignals) {
        struct sigaction current = {};
        if (::sigaction(signalNumber, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;
        struct sigaction forward = {};
        forward.sa_handler = forwardSignalAndDie;
        sigemptyset(&forward.sa_mask);
        ::sigaction(signalNumber, &forward, nullptr);
    }
}

// The child leads a process group of its own so that a child given up on
// can be killed together with everything it started (xmllint, or whatever
// a wrapper script runs), leaving nothing behind.
//
// Its standard error goes to the spool when there is one; without one it
// is simply our own.
class ValidatorProcess : public QProcess
{
public:
    int errorSpool = -1;

protected:
    void setupChildProcess() override
    {
        if (errorSpool >= 0)
            ::dup2(errorSpool, STDERR_FILENO);
        ::setpgid(0, 0);
        const sigset_t set = forwardedSignalSet();
        ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    }
};

// A path that looks like an option would otherwise be read as one by the
// child, so "--" ends its options first. Other paths go as they are.
QStringList childArguments(const QString &document, bool xinclude)
{
    QStringList arguments{QStringLiteral("--check"), QStringLiteral("--stdout")};
    if (xinclude)
        arguments << QStringLiteral("--xinclude");
    if (document.startsWith(QLatin1Char('-')))
        arguments << QStringLiteral("--");
    arguments << document;
    return arguments;
}

// Signals stay blocked from before the fork until the child's group is
// known, so one arriving in between is forwarded rather than lost.
void startValidator(ValidatorProcess &process, const QString &program, const QString &document, bool xinclude)
{
    const sigset_t set = forwardedSignalSet();
    sigset_t previous;
    ::sigprocmask(SIG_BLOCK, &set, &previous);
    process.start(program, childArguments(document, xinclude), QIODevice::ReadWrite);
    s_childGroup = static_cast<sig_atomic_t>(process.processId());
    ::sigprocmask(SIG_SETMASK, &previous, nullptr);
}

void killChildGroup(ValidatorProcess &process)
{
    const pid_t group = static_cast<pid_t>(process.processId());
    if (group > 0)
        ::kill(-group, SIGKILL);
    process.waitForFinished();
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Without a spool (no writable temporary directory) the child writes to
// our standard error directly: the report then comes as it is written
// rather than at the end, but no byte of it is lost and the run goes on.
int openSpoolOrForward()
{
    const QByteArray directory = errorSpoolDirectory();
    const int spool = openErrorSpool(directory);
    if (spool < 0) {
        const QString reason = systemError(errno);
        qCDebug(QuarnelLog) << "No temporary file for the error output in" << QFile::decodeName(directory) << ":"
                            << reason << "- passing it on as it comes";
    }
    return spool;
}

// Every byte goes out, a zero byte included: the report is the child's.
// A report that could not be shown whole must not end in a success.
int passOnErrorOutput(int spool, int childStatus)
{
    const SpoolCopy copy = copyErrorSpool(spool, STDERR_FILENO);
    if (copy == SpoolCopy::Copied)
        return childStatus;
    const QString reason = systemError(errno);
    if (copy == SpoolCopy::ReadFailed) {
        qCCritical(QuarnelLog) << "Could not read back the error output of vornish5 from a temporary file in"
                               << QFile::decodeName(errorSpoolDirectory()) << ":" << reason;
    } else {
        qCCritical(QuarnelLog) << "Could not write the error output of vornish5 to standard error:" << reason;
    }
    return childStatus != 0 ? childStatus : 1;
}

// A child ended by a signal must never look like a success: like a shell,
// report 128 plus the signal number, which Qt keeps as the exit code.
int exitStatusOf(const QProcess &process)
{
    const int code = process.exitCode();
    if (process.exitStatus() == QProcess::NormalExit)
        return code;
    if (code > 0 && code < 128)
        return 128 + code;
    return 1;
}

// Laid out as vornish5's help is, so the three programs read alike.
QString helpText(const QString &program)
{
    QString text;
    QTextStream out(&text);
    out << "Usage: " << program << " [options] xml\n"
        << "Validates a DocBook document by running vornish5 in checking mode\n"
        << "\n"
        << "Options:\n"
        << "  -h, --help     Displays help on commandline options.\n"
        << "  -v, --version  Displays version information.\n"
        << "  --xinclude     Process the document's XIncludes before validating\n"
        << "\n"
        << "Arguments:\n"
        << "  xml            The file to validate, or - for standard input\n";
    out.flush();
    return text;
}

// A help text lost on a full disk or a closed pipe must not look printed.
int writeStandardOutput(const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size())
        && std::fflush(stdout) == 0)
        return 0;
    const QString reason = QString::fromLocal8Bit(std::strerror(errno));
    qCCritical(QuarnelLog).noquote() << QLatin1String("Could not write to standard output: ") + reason;
    return 1;
}

// Only a lone argument asks for help or the version, and only in these
// exact spellings: any other argument is still a document, and a document
// that really is named "--help" is given as "./--help". Returns the exit
// status of the answer, or -1 when the arguments ask for none.
int answerInformation(const QStringList &args)
{
    if (args.size() != 2)
        return -1;
    const QString &argument = args.at(1);
    if (argument == QLatin1String("-h") || argument == QLatin1String("--help"))
        return writeStandardOutput(helpText(args.constFirst()));
    if (argument == QLatin1String("-v") || argument == QLatin1String("--version"))
        return writeStandardOutput(QStringLiteral("plimble5 5.0\n"));
    return -1;
}

// The document as a shell takes it back, for a command line the user can
// paste: quoted unless every character is plainly safe.
QString shellWord(const QString &word)
{
    static const QString plain =
        QStringLiteral("+,-./0123456789:=@ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz");
    const auto isPlain = [](QChar c) { return plain.contains(c); };
    if (!word.isEmpty() && std::all_of(word.cbegin(), word.cend(), isPlain))
        return word;
    QString quoted = word;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString seconds(int milliseconds)
{
    return QString::number(milliseconds / 1000) + QLatin1String(" s");
}

// Without a word from us a build would only see 254 or 255, with nothing
// to tell a slow validation from a broken one.
void reportNotStarted(const QString &validator, const ValidatorProcess &process)
{
    if (process.error() == QProcess::FailedToStart && process.state() == QProcess::NotRunning) {
        qCCritical(QuarnelLog).noquote() << QLatin1String("Could not start \"") + validator
                                                + QLatin1String("\": ") + process.errorString();
        return;
    }
    qCCritical(QuarnelLog).noquote() << QLatin1String("Gave up on \"") + validator
                                            + QLatin1String("\": it had not started after ")
                                            + seconds(startTimeoutMs);
}

// The limit stays, so the message says how to validate without it.
void reportTimedOut(const QString &validator, const QString &document, bool xinclude)
{
    const QStringList command = QStringList{QStringLiteral("vornish5")} + childArguments(document, xinclude);
    QStringList words;
    for (const QString &word : command)
        words << shellWord(word);
    qCCritical(QuarnelLog).noquote() << QLatin1String("Gave up on \"") + validator + QLatin1String("\" after ")
                                            + seconds(finishTimeoutMs)
                                            + QLatin1String(": the validation was still running; a large document "
                                                            "may need longer, so run it without this limit: ")
                                            + words.join(QLatin1Char(' ')) + QLatin1String(" > /dev/null");
}

int runPlimble(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int answered = answerInformation(args);
    if (answered >= 0)
        return answered;
    // --xinclude counts only before a document: alone it is still the
    // name of one.
    const bool xinclude = args.size() == 3 && args.at(1) == QLatin1String("--xinclude");
    if (args.size() != 2 && !xinclude) {
        qCCritical(QuarnelLog) << "wrong argument count";
        return 1;
    }
    const QString document = args.constLast();
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("vornish5"));
    if (validator.isEmpty()) {
        qCCritical(QuarnelLog) << "Could not find vornish5 executable in PATH";
        return 1;
    }

    installForwarding();
    ValidatorProcess process;
    // The transformed document is never shown: sending it to the null
    // device keeps a large manual from costing any memory here. Qt makes
    // no pipe for the error output; the child writes it to the spool.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.errorSpool = openSpoolOrForward();
    // The child reads the document "-" from where we would have.
    if (document == QLatin1String("-"))
        process.setInputChannelMode(QProcess::ForwardedInputChannel);
    startValidator(process, validator, document, xinclude);
    if (!process.waitForStarted(startTimeoutMs)) {
        reportNotStarted(validator, process);
        return exitNotStarted;
    }
    if (!process.waitForFinished(finishTimeoutMs) && process.state() != QProcess::NotRunning) {
        killChildGroup(process);
        reportTimedOut(validator, document, xinclude);
        return exitTimedOut;
    }
    const int status = exitStatusOf(process);
    if (process.errorSpool < 0)
        return status;
    const int passedOn = passOnErrorOutput(process.errorSpool, status);
    ::close(process.errorSpool);
    return passedOn;
}

} // namespace

int main(int argc, char *argv[])
{
    return runPlimble(argc, argv);
}
