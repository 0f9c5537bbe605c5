// Throughput of splitting a chunked result and encoding it for the locale,
// on synthetic results shaped like a chunked manual: parts holding chapters
// holding three levels of sections, every page with a charset header and
// text in several scripts.
//
//   bench_chunks [SIZE_MB...]     (default: 1 4 16 64)
//
// Prints one line per size and operation: MB of result text (UTF-8) per
// second of processor time, the fastest of several runs that each start
// with cold caches.

#include "docbookxslt.h"
#include "docbookxslt_p.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextCodec>
#include <QTextStream>

#include <algorithm>
#include <malloc.h>
#include <cstdio>
#include <ctime>
#include <functional>
#include <limits>
#include <vector>

namespace
{

const QString header = QStringLiteral(
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
    "<title>%1</title></head><body>");

// Paragraphs in the scripts a translated manual meets, one with a
// character beyond the Basic Multilingual Plane.
const QStringList paragraphs = {
    QStringLiteral("<p>The <code>kioslave</code> reads the configuration file and writes the "
                   "result to the cache, unless the option is given on the command line.</p>"),
    QStringLiteral("<p>Die Einstellungen werden beim n\u00e4chsten Start \u00fcbernommen; "
                   "\u00c4nderungen an der Gr\u00f6\u00dfe gelten sofort.</p>"),
    QStringLiteral("<p>Les param\u00e8tres sont enregistr\u00e9s \u00e0 la fermeture de la "
                   "fen\u00eatre \u2014 voir \u00ab\u00a0Pr\u00e9f\u00e9rences\u00a0\u00bb.</p>"),
    QStringLiteral("<p>\u0391\u03c5\u03c4\u03cc \u03c4\u03bf \u03ba\u03b5\u03af\u03bc\u03b5\u03bd\u03bf "
                   "\u03b5\u03af\u03bd\u03b1\u03b9 \u03c3\u03c4\u03b1 \u03b5\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac.</p>"),
    QStringLiteral("<p>\u8a2d\u5b9a\u306f\u6b21\u56de\u306e\u8d77\u52d5\u6642\u306b\u53cd\u6620\u3055\u308c\u307e\u3059\u3002"
                   "\u8a73\u3057\u304f\u306f\u30de\u30cb\u30e5\u30a2\u30eb\u3092\u53c2\u7167\u3057\u3066\u304f\u3060\u3055\u3044\u3002</p>"),
    QStringLiteral("<p>Press <kbd>Ctrl</kbd>+<kbd>S</kbd> to save \U0001F4BE and "
                   "<kbd>Ctrl</kbd>+<kbd>Q</kbd> to quit.</p>"),
};

// Children per chunk at each level below a part: chapters, sect1, sect2,
// sect3. With the part itself that is five levels of chunks.
const int branching[] = {4, 4, 3, 2};
const int levels = sizeof(branching) / sizeof(branching[0]);

struct Generator
{
    QString text;
    int chunks = 0;
    int paragraph = 0;

    void chunk(int level)
    {
        const QString name = QStringLiteral("c%1.html").arg(chunks++);
        text += QLatin1String("<FILENAME filename=\"") + name + QLatin1String("\">");
        text += header.arg(name);
        for (int i = 0; i < 3; ++i)
            text += paragraphs[paragraph++ % paragraphs.size()];
        // Nested chunks stand together after the page's own text; the
        // navigation after them belongs to the page again.
        if (level < levels) {
            for (int i = 0; i < branching[level]; ++i)
                chunk(level + 1);
        }
        text += QLatin1String("<p class=\"nav\">\u2190 \u2192</p></body></html></FILENAME>");
    }
};

qint64 utf8Size(const QString &text)
{
    return text.toUtf8().size();
}

QString chunkedResult(qint64 megabytes, int *chunkCount)
{
    Generator generator;
    generator.text = QStringLiteral("<?xml version=\"1.0\"?>\n");
    // Every part is alike: measure one, then add as many as fit the size.
    generator.chunk(0);
    const qint64 parts = std::max<qint64>(1, (megabytes << 20) / utf8Size(generator.text));
    for (qint64 part = 1; part < parts; ++part)
        generator.chunk(0);
    *chunkCount = generator.chunks;
    return generator.text;
}

// Keeps results alive so that nothing is optimised away.
volatile qint64 sink = 0;

// In a real run each operation meets the result text once, straight after
// it was made, so a small text must not profit from staying in the
// processor cache over many repetitions: every timed run starts with the
// caches filled by other data.
void evictCaches()
{
    static std::vector<char> other(std::size_t(64) << 20);
    for (std::size_t i = 0; i < other.size(); i += 64)
        other[i] = char(other[i] + 1);
    sink += other[std::size_t(sink) % other.size()];
}

// Processor time of this thread in nanoseconds: other work on the machine
// does not count against the figures.
qint64 threadNanoseconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// MB of text per second: the fastest of at least 5 runs and 1 s of
// processor time (at most 101 runs), the figure least disturbed by other
// work on the machine.
double throughput(qint64 bytes, const std::function<void()> &operation,
                  const std::function<void()> &prepare = [] {})
{
    qint64 fastest = std::numeric_limits<qint64>::max();
    qint64 total = 0;
    for (int runs = 0; runs < 5 || (total < 1000000000 && runs < 101); ++runs) {
        prepare();
        evictCaches();
        const qint64 start = threadNanoseconds();
        operation();
        const qint64 time = threadNanoseconds() - start;
        fastest = std::min(fastest, time);
        total += time;
    }
    return double(bytes) / (double(fastest) / 1e9) / (1 << 20);
}

QVector<int> leadIns(const QString &text)
{
    QVector<int> found;
    for (int at = text.indexOf(QLatin1String("<FILENAME ")); at >= 0;
         at = text.indexOf(QLatin1String("<FILENAME "), at + 8))
        found.append(at);
    return found;
}

QString lastChunkName(const QString &text, const QVector<int> &leadIns)
{
    const int start = leadIns.last() + 20;
    return text.mid(start, text.indexOf(QLatin1Char('"'), start) - start);
}

void report(qint64 megabytes, const char *operation, double mbPerSecond)
{
    std::printf("%5lld MB  %-46s %9.1f MB/s\n", static_cast<long long>(megabytes), operation, mbPerSecond);
    std::fflush(stdout);
}

void benchmark(qint64 megabytes)
{
    int chunks = 0;
    const QString text = chunkedResult(megabytes, &chunks);
    const qint64 bytes = utf8Size(text);
    const QVector<int> markers = leadIns(text);
    std::printf("%5lld MB  %d chunks, %lld bytes of UTF-8, %d code units\n", static_cast<long long>(megabytes),
                chunks, static_cast<long long>(bytes), int(text.size()));

    QTextCodec *utf8 = QTextCodec::codecForName("UTF-8");
    QTextCodec *latin1 = QTextCodec::codecForName("ISO-8859-1");
    QTextCodec::setCodecForLocale(utf8);

    // What the chunk writer does for every marker: cut the chunk out at its
    // lead-in, rewrite its header and encode it.
    report(megabytes, "splitOut + header + fromUnicode, every chunk", throughput(bytes, [&] {
        for (const int index : markers) {
            QString content = splitOut(text, index);
            replaceCharsetHeader(content);
            sink += fromUnicode(content).size();
        }
    }));
    // The same through the one-pass walk that vornish5's writer uses.
    report(megabytes, "one-pass walk + header + fromUnicode", throughput(bytes, [&] {
        forEachChunk(text, [](int, const QString &, QString content) {
            replaceCharsetHeader(content);
            sink += fromUnicode(content).size();
        });
    }));
    // A name is looked up from the start of the text, so the last chunk
    // costs the most.
    const QString last = lastChunkName(text, markers);
    report(megabytes, "extractFileToBuffer, last chunk", throughput(bytes, [&] {
        sink += Quarnel::extractFileToBuffer(text, last).size();
    }));
    report(megabytes, "fromUnicode, whole text, UTF-8", throughput(bytes, [&] { sink += fromUnicode(text).size(); }));
    QTextCodec::setCodecForLocale(latin1);
    report(megabytes, "fromUnicode, whole text, ISO-8859-1", throughput(bytes, [&] { sink += fromUnicode(text).size(); }));
    QTextCodec::setCodecForLocale(utf8);
    // The copy that the rewrite works on is made before the clock starts.
    QString copy;
    report(megabytes, "replaceCharsetHeader, whole text", throughput(bytes, [&] {
        replaceCharsetHeader(copy);
        sink += copy.size();
    }, [&] {
        copy = text;
        copy.data();
    }));
}

} // namespace

int main(int argc, char **argv)
{
    // glibc keeps freed blocks of up to 32 MB for reuse but maps and unmaps
    // larger ones on every allocation; keeping them too lets every size
    // reuse its memory from run to run, so that the figures compare the
    // work on the text and not the page faults of fresh memory.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    QCoreApplication app(argc, argv);
    QStringList sizes = app.arguments().mid(1);
    if (sizes.isEmpty())
        sizes = QStringList{QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("16"), QStringLiteral("64")};
    for (const QString &size : sizes) {
        bool ok = false;
        const qint64 megabytes = size.toLongLong(&ok);
        if (!ok || megabytes <= 0) {
            std::fprintf(stderr, "bench_chunks: not a size in MB: %s\n", qPrintable(size));
            return 2;
        }
        benchmark(megabytes);
    }
    return 0;
}
