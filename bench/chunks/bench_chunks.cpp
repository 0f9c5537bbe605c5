// Throughput of splitting a chunked result and encoding it for the locale,
// on synthetic results shaped like a chunked manual: parts holding chapters
// holding three levels of sections, every page with a charset header and
// text in several scripts.
//
//   bench_chunks [SIZE_MB...]     (default: 1 4 16 64)
//
// Prints one line per size and operation: MB of result text (UTF-8) per
// second of processor time. Every run starts with cold caches; the sizes
// take turns, every sample does the work of the largest size, and the
// fastest of five samples counts.

#include "docbookxslt.h"
#include "docbookxslt_p.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextCodec>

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
    QStringLiteral("<p>The <code>indexer</code> reads the configuration file and writes the "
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

QString chunkedResult(qint64 megabytes)
{
    Generator generator;
    generator.text = QStringLiteral("<?xml version=\"1.0\"?>\n");
    // Every part is alike: measure one, then add as many as fit the size.
    generator.chunk(0);
    const qint64 parts = std::max<qint64>(1, (megabytes << 20) / utf8Size(generator.text));
    for (qint64 part = 1; part < parts; ++part)
        generator.chunk(0);
    return generator.text;
}

// Keeps results alive so that nothing is optimised away.
volatile qint64 sink = 0;

// In a real run each operation meets the result text once, straight after
// it was made, so a small text must not profit from staying in the
// processor cache over many repetitions: every timed run starts with the
// caches filled by other data.
// The other data is only read: written lines would have to go back to
// memory during the next run and slow a short one most.
void evictCaches()
{
    static const std::vector<char> other(std::size_t(64) << 20, 1);
    qint64 sum = 0;
    for (std::size_t i = 0; i < other.size(); i += 64)
        sum += other[i];
    sink += sum;
}

// Processor time of this thread in nanoseconds: other work on the machine
// does not count against the figures.
qint64 threadNanoseconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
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

struct Case
{
    qint64 megabytes;
    QString text;
    qint64 bytes;
    QVector<int> markers;
    QString lastName;
    // Runs that make one sample: as many as give the work of the largest
    // size, so that every sample is exposed alike to other work on the
    // machine.
    int repeats;
};

Case makeCase(qint64 megabytes, qint64 largest)
{
    Case c;
    c.megabytes = megabytes;
    c.text = chunkedResult(megabytes);
    c.bytes = utf8Size(c.text);
    c.markers = leadIns(c.text);
    c.lastName = lastChunkName(c.text, c.markers);
    c.repeats = int(std::max<qint64>(1, largest / megabytes));
    return c;
}

struct Operation
{
    const char *name;
    const char *codec;
    std::function<void(const Case &)> run;
    // Untimed work before every run.
    std::function<void(const Case &)> prepare;
};

QString scratch;

QVector<Operation> operations()
{
    const auto nothing = [](const Case &) {};
    return {
        // What the chunk writer does for every marker: cut the chunk out at
        // its lead-in, rewrite its header and encode it.
        {"splitOut + header + fromUnicode, every chunk", "UTF-8", [](const Case &c) {
             for (const int index : c.markers) {
                 QString content = splitOut(c.text, index);
                 replaceCharsetHeader(content);
                 sink += fromUnicode(content).size();
             }
         }, nothing},
        // The same through the one-pass walk that vornish5's writer uses.
        {"one-pass walk + header + fromUnicode", "UTF-8", [](const Case &c) {
             forEachChunk(c.text, [](int, const QString &, QString content) {
                 replaceCharsetHeader(content);
                 sink += fromUnicode(content).size();
             });
         }, nothing},
        // A name is looked up from the start of the text, so the last chunk
        // costs the most.
        {"extractFileToBuffer, last chunk", "UTF-8",
         [](const Case &c) { sink += Quarnel::extractFileToBuffer(c.text, c.lastName).size(); }, nothing},
        {"fromUnicode, whole text, UTF-8", "UTF-8", [](const Case &c) { sink += fromUnicode(c.text).size(); },
         nothing},
        {"fromUnicode, whole text, ISO-8859-1", "ISO-8859-1",
         [](const Case &c) { sink += fromUnicode(c.text).size(); }, nothing},
        // The copy that the rewrite works on is made before the clock starts.
        {"replaceCharsetHeader, whole text", "UTF-8", [](const Case &) {
             replaceCharsetHeader(scratch);
             sink += scratch.size();
         }, [](const Case &c) {
             scratch = c.text;
             scratch.data();
         }},
    };
}

// Processor time of one sample: the case's repeats, each run after its
// preparation and with cold caches.
qint64 sample(const Operation &operation, const Case &c)
{
    QTextCodec::setCodecForLocale(QTextCodec::codecForName(operation.codec));
    qint64 time = 0;
    for (int repeat = 0; repeat < c.repeats; ++repeat) {
        operation.prepare(c);
        evictCaches();
        const qint64 start = threadNanoseconds();
        operation.run(c);
        time += threadNanoseconds() - start;
    }
    return time;
}

// Samples per figure; the sizes take turns, so that all of them meet the
// same conditions on the machine, and the fastest sample counts.
const int rounds = 5;

void benchmark(const QVector<qint64> &sizes)
{
    const qint64 largest = *std::max_element(sizes.begin(), sizes.end());
    QVector<Case> cases;
    for (const qint64 megabytes : sizes)
        cases.append(makeCase(megabytes, largest));
    const QVector<Operation> ops = operations();

    QVector<QVector<qint64>> fastest(ops.size(), QVector<qint64>(cases.size(), std::numeric_limits<qint64>::max()));
    for (int round = 0; round < rounds; ++round) {
        for (int o = 0; o < ops.size(); ++o) {
            for (int c = 0; c < cases.size(); ++c)
                fastest[o][c] = std::min(fastest[o][c], sample(ops[o], cases[c]));
        }
    }

    for (int c = 0; c < cases.size(); ++c) {
        const Case &one = cases[c];
        std::printf("%5lld MB  %d chunks, %lld bytes of UTF-8, %d code units\n",
                    static_cast<long long>(one.megabytes), int(one.markers.size()),
                    static_cast<long long>(one.bytes), int(one.text.size()));
        for (int o = 0; o < ops.size(); ++o) {
            const double seconds = double(fastest[o][c]) / 1e9;
            const double mbPerSecond = double(one.bytes) * one.repeats / seconds / (1 << 20);
            std::printf("%5lld MB  %-46s %9.1f MB/s\n", static_cast<long long>(one.megabytes), ops[o].name,
                        mbPerSecond);
        }
    }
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
    QStringList arguments = app.arguments().mid(1);
    if (arguments.isEmpty())
        arguments = QStringList{QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("16"), QStringLiteral("64")};
    QVector<qint64> sizes;
    for (const QString &argument : arguments) {
        bool ok = false;
        const qint64 megabytes = argument.toLongLong(&ok);
        if (!ok || megabytes <= 0) {
            std::fprintf(stderr, "bench_chunks: not a size in MB: %s\n", qPrintable(argument));
            return 2;
        }
        sizes.append(megabytes);
    }
    benchmark(sizes);
    return 0;
}
