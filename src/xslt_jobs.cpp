// One transformation on several processors: the run forks worker processes
// at its first top-level chunk, each worker makes a share of those chunks,
// and the process that started the run puts their result texts and their
// messages back together in document order.
//
// Processes rather than threads: libxml2 and libxslt change the source
// document while a transformation runs (document-order stamps, keys,
// generated ids, the run's dictionary), so two transformations cannot share
// one. A worker forked once the global variables, the generated ids of the
// elements, the key of ids and the root page's opening are made shares all
// of that with the others, copied only where it writes, and none of it is
// paid twice; a key that only one part asks for (the index's) is made by
// the worker that makes the part.
//
// Everything every process makes is the same up to the chunks it leaves
// out, because the transformation is a function of the document alone:
// generated ids are numbered before the first template runs, and which
// worker takes which chunk (first come, first served) decides nothing but
// where its text is made.

#include "docbookxslt_p.h"
#include "loggingcategory.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QRandomGenerator>
#include <QTextCodec>
#include <QTextDecoder>
#include <QVector>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <libxml/xpathInternals.h>
#include <libxslt/extensions.h>
#include <libxslt/imports.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

namespace
{

// A slot's index is kept in one byte of a shared table: whoever sets it
// first makes the slot. Slots past the table are the starting process's.
constexpr size_t claimTableSize = size_t(1) << 22;

// A claim holds the claiming process's number plus one in its byte; more
// processes than this are not started, whatever --jobs asks for.
constexpr int mostProcesses = 64;

// Below this many elements the workers cost more to start and to hear from
// than they save (a bench book of 16 KB, 366 elements, takes as long with
// fifteen as with one): the default number of jobs renders it in one
// process.
constexpr long leastSharedElements = 500;

// None between slots; Claimed once this process takes a slot, Rendering
// after its opening mark; Skipped for a slot left to another worker.
enum class SlotState { None, Claimed, Rendering, Skipped };

struct Worker {
    pid_t pid = -1;
    int resultFd = -1;
    int spoolFd = -1;
};

// The run's split, process-wide: one transformation at a time uses it, and
// a forked worker carries its own copy.
struct Split {
    int jobs = 1;
    bool smallToo = false;
    bool decided = false; // the first slot has been met
    bool active = false;  // workers were started
    int self = 0;         // 0 in the process that started the run
    QByteArray nonce;
    QVector<Worker> workers; // workers[0] is the starting process
    unsigned char *claims = nullptr;
    long nextSlot = 0;
    long currentSlot = -1;
    SlotState state = SlotState::None;
    int savedStderr = -1;
    int workerResultFd = -1; // in a worker: where its result goes
    QElapsedTimer sinceStart;
    xmlNodePtr promised = nullptr; // the element of a slot this worker takes before any other
    bool promisedLate = false;     // this worker takes the first late slot before any other
};

Split &split()
{
    static Split s_split;
    return s_split;
}

// Names of the elements that can stand at the level of top-level chunks:
// what the stylesheet's slot template matches.
bool isSlotName(const xmlChar *name)
{
    static const char *const names[] = {
        "preface", "chapter", "appendix", "article", "topic", "reference", "refentry",
        "glossary", "bibliography", "colophon", "index", "setindex",
        "sect1", "sect2", "sect3", "sect4", "sect5", "section",
    };
    for (const char *candidate : names) {
        if (xmlStrEqual(name, reinterpret_cast<const xmlChar *>(candidate)))
            return true;
    }
    return false;
}

bool isContainer(xmlNodePtr node)
{
    static const char *const names[] = {"set", "book", "part"};
    for (const char *candidate : names) {
        if (xmlStrEqual(node->name, reinterpret_cast<const xmlChar *>(candidate)))
            return true;
    }
    return xmlStrEqual(node->name, reinterpret_cast<const xmlChar *>("article")) && node->parent &&
        node->parent->type != XML_ELEMENT_NODE;
}

long countDescendants(xmlNodePtr node, const char *name = nullptr)
{
    long count = 0;
    for (xmlNodePtr child = node->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        if (!name || xmlStrEqual(child->name, reinterpret_cast<const xmlChar *>(name)))
            ++count;
        count += countDescendants(child, name);
    }
    return count;
}

// What rendering a slot costs, roughly, in elements: its own, and for an
// index, which gathers the terms of the whole book, twice as many as
// there are terms (measured on the bench books).
long slotCost(xmlNodePtr slot, long indexTerms)
{
    const long own = 1 + countDescendants(slot);
    if (xmlStrEqual(slot->name, reinterpret_cast<const xmlChar *>("index")) ||
        xmlStrEqual(slot->name, reinterpret_cast<const xmlChar *>("setindex")))
        return own + 2 * indexTerms;
    return own;
}

// A slot as the plan sees it: the element at which the stylesheet asks
// for it (the book for the root's table of contents) and what it costs.
struct PlannedSlot {
    xmlNodePtr node = nullptr;
    long cost = 0;
};

// The slots the stylesheet will meet, in the order it meets them, with
// their costs: the root's table of contents first when the root is a book,
// then the elements below the containers. The root's lists of figures,
// tables and the like are slots too, but cheap ones, and not planned.
void listSlots(xmlNodePtr container, long indexTerms, QVector<PlannedSlot> &planned)
{
    for (xmlNodePtr child = container->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        if (isContainer(child))
            listSlots(child, indexTerms, planned);
        else if (isSlotName(child->name))
            planned.append(PlannedSlot{child, slotCost(child, indexTerms)});
    }
}

QVector<PlannedSlot> plannedSlots(xmlNodePtr root)
{
    QVector<PlannedSlot> planned;
    if (!root || !isContainer(root))
        return planned;
    const long indexTerms = countDescendants(root, "indexterm");
    if (xmlStrEqual(root->name, reinterpret_cast<const xmlChar *>("book")))
        planned.append(PlannedSlot{root, countDescendants(root, "sect1") + countDescendants(root, "section") / 4});
    listSlots(root, indexTerms, planned);
    return planned;
}

xmlNodePtr rootElementOf(xmlNodePtr node)
{
    while (node && node->parent && node->parent->type == XML_ELEMENT_NODE)
        node = node->parent;
    return node;
}

// Workers take the slots first come, first served, as they meet them; a
// slot that alone costs half a fair share or more would, met late (the
// index comes last), leave the others waiting for it. The biggest of those
// are promised to one worker each (from the second on), which leaves every
// slot before it to the others and so meets it first. The promise names
// the element, not the slot's number: a plan that counted wrong costs
// balance, never the result.
QVector<xmlNodePtr> promiseBigSlots(const QVector<PlannedSlot> &planned, int count)
{
    QVector<xmlNodePtr> promised(count, nullptr);
    long total = 0;
    for (const PlannedSlot &slot : planned)
        total += slot.cost;
    QVector<PlannedSlot> biggest = planned;
    std::stable_sort(biggest.begin(), biggest.end(),
                     [](const PlannedSlot &a, const PlannedSlot &b) { return a.cost > b.cost; });
    const long halfShare = total / count / 2;
    for (int w = 1; w < count && w - 1 < biggest.size(); ++w) {
        if (biggest[w - 1].cost < halfShare)
            break;
        promised[w] = biggest[w - 1].node;
    }
    return promised;
}

// The slot met after the book's components (the contents pane) is met by
// every process at the end of its share, and the one that met it first
// made it while the others had nothing left to do: half a second of the
// 16 MB bench book. Promised to a worker of its own, which leaves every slot
// before it to the others, it is made while they work. Not where so few
// processes share the run that one of them is better spent on the
// components, nor where the stylesheet says that no such slot follows.
int lateSlotWorker(const QVector<xmlNodePtr> &promised, bool lateFollows)
{
    constexpr int leastProcesses = 4;
    if (!lateFollows || promised.size() < leastProcesses)
        return -1;
    for (int w = promised.size() - 1; w > 0; --w) {
        if (!promised[w])
            return w;
    }
    return -1;
}

int anonymousFile(const char *name)
{
    const int fd = memfd_create(name, MFD_CLOEXEC);
    if (fd >= 0)
        return fd;
    FILE *file = std::tmpfile();
    return file ? dup(fileno(file)) : -1;
}

bool readWhole(int fd, QByteArray &bytes)
{
    const off_t size = lseek(fd, 0, SEEK_END);
    if (size < 0 || lseek(fd, 0, SEEK_SET) < 0)
        return false;
    bytes.resize(int(size));
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = read(fd, bytes.data() + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// The marks that a worker leaves in its messages, where a slot begins and
// ends or where it left a slot out. No message contains them: they carry
// the run's own random nonce.
QByteArray messageMark(char kind, long slot)
{
    return "\x1e" "quarnel-slot " + split().nonce + ' ' + kind + ' ' + QByteArray::number(qlonglong(slot)) + "\x1e";
}

void markMessages(char kind, long slot)
{
    std::fflush(stderr);
    const QByteArray mark = messageMark(kind, slot);
    writeAll(STDERR_FILENO, mark.constData(), size_t(mark.size()));
}

void startWorkers(int count, const QVector<PlannedSlot> &planned, bool lateFollows)
{
    Split &s = split();
    s.nonce = QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    void *table = mmap(nullptr, claimTableSize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (table == MAP_FAILED)
        return;
    s.claims = static_cast<unsigned char *>(table);
    const QVector<xmlNodePtr> promised = promiseBigSlots(planned, count);
    const int lateWorker = lateSlotWorker(promised, lateFollows);
    std::fflush(stdout);
    std::fflush(stderr);
    s.savedStderr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    s.workers.resize(1);
    s.workers[0].spoolFd = anonymousFile("quarnel-messages");
    if (s.savedStderr < 0 || s.workers[0].spoolFd < 0)
        return;
    const pid_t parent = getpid();
    for (int k = 1; k < count; ++k) {
        Worker w;
        w.resultFd = anonymousFile("quarnel-result");
        w.spoolFd = anonymousFile("quarnel-messages");
        if (w.resultFd < 0 || w.spoolFd < 0)
            break;
        w.pid = fork();
        if (w.pid < 0)
            break;
        if (w.pid == 0) {
            // A worker of a run that was cut short stops with it.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent)
                _exit(1);
            s.self = k;
            s.active = true;
            s.workerResultFd = w.resultFd;
            s.promised = promised[k];
            s.promisedLate = k == lateWorker;
            dup2(w.spoolFd, STDERR_FILENO);
            return;
        }
        s.workers.append(w);
    }
    qCDebug(QuarnelLog) << "Started" << s.workers.size() - 1 << "workers after" << s.sinceStart.elapsed()
                        << "ms of the run";
    dup2(s.workers[0].spoolFd, STDERR_FILENO);
    s.active = true;
}

bool worthSharing(const QVector<PlannedSlot> &planned)
{
    if (split().smallToo)
        return true;
    long elements = 0;
    for (const PlannedSlot &slot : planned)
        elements += slot.cost;
    return elements >= leastSharedElements;
}

// Whether this process makes the slot met at node: the first process to
// claim it in the shared table does. Slots past the table are the
// starting process's.
bool claimSlot(long slot, xmlNodePtr node, bool late)
{
    Split &s = split();
    if (s.promised || s.promisedLate) {
        // Nothing before the promised slot: it is the one that must not
        // start late.
        if (s.promisedLate ? !late : node != s.promised)
            return false;
        s.promised = nullptr;
        s.promisedLate = false;
    }
    if (size_t(slot) >= claimTableSize)
        return s.self == 0;
    unsigned char expected = 0;
    return __atomic_compare_exchange_n(&s.claims[slot], &expected, static_cast<unsigned char>(s.self + 1), false,
                                       __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE);
}

// qe:chunk-slot(): called by the stylesheet at every element that stands
// at the level of the top-level chunks, before it is rendered. Gives
// "make" when this process renders it, "skip" when another one does, and
// "" when the run is not split (then the element is rendered as usual).
// Its argument is not used: the stylesheet hands it the result of a key()
// call, so that the elements' generated ids are given, and the key of ids
// made, before the workers start, once.
void chunkSlotFunction(xmlXPathParserContextPtr parser, int nargs)
{
    // A second argument "late" marks a slot met after the book's
    // components (the contents pane): it shares a run already shared, and
    // starts none, since nearly all of the run would be behind it. "late
    // follows" on the others says that the run will meet such a slot.
    bool late = false;
    bool lateFollows = false;
    for (int i = 0; i < nargs; ++i) {
        xmlXPathObjectPtr argument = valuePop(parser);
        if (i == 0 && nargs == 2) {
            xmlChar *text = xmlXPathCastToString(argument);
            late = xmlStrEqual(text, reinterpret_cast<const xmlChar *>("late"));
            lateFollows = xmlStrEqual(text, reinterpret_cast<const xmlChar *>("late follows"));
            xmlFree(text);
        }
        xmlXPathFreeObject(argument);
    }
    Split &s = split();
    if (!s.decided && late) {
        valuePush(parser, xmlXPathNewCString(""));
        return;
    }
    if (!s.decided) {
        s.decided = true;
        xmlNodePtr node = parser->context ? parser->context->node : nullptr;
        const QVector<PlannedSlot> planned = plannedSlots(rootElementOf(node));
        const int count = worthSharing(planned) ? int(qMin<long>(s.jobs, planned.size())) : 1;
        if (count > 1)
            startWorkers(count, planned, lateFollows);
    }
    // An element met while a slot is rendered is no slot of its own: the
    // processes that leave the slot out never meet it.
    if (!s.active || s.state != SlotState::None) {
        valuePush(parser, xmlXPathNewCString(""));
        return;
    }
    const long slot = s.nextSlot++;
    const bool mine = claimSlot(slot, parser->context ? parser->context->node : nullptr, late);
    s.currentSlot = slot;
    s.state = mine ? SlotState::Claimed : SlotState::Skipped;
    valuePush(parser, xmlXPathNewCString(mine ? "make" : "skip"));
}

// qe:chunk-slot-mark(): the text of the processing instruction that marks
// the current slot in the result: "b" before a slot made here, "e" after
// it, "s" for one left to another worker. The messages get the same mark.
void chunkSlotMarkFunction(xmlXPathParserContextPtr parser, int nargs)
{
    for (int i = 0; i < nargs; ++i)
        xmlXPathFreeObject(valuePop(parser));
    Split &s = split();
    char kind = 0;
    switch (s.state) {
    case SlotState::Claimed:
        kind = 'b';
        s.state = SlotState::Rendering;
        break;
    case SlotState::Rendering:
        kind = 'e';
        s.state = SlotState::None;
        break;
    case SlotState::Skipped:
        kind = 's';
        s.state = SlotState::None;
        break;
    case SlotState::None:
        break;
    }
    if (!kind) {
        valuePush(parser, xmlXPathNewCString(""));
        return;
    }
    markMessages(kind, s.currentSlot);
    const QByteArray text = s.nonce + ' ' + kind + ' ' + QByteArray::number(qlonglong(s.currentSlot));
    valuePush(parser, xmlXPathNewCString(text.constData()));
}

// A text cut at the marks of one run: the pieces between them, and for
// each mark its kind and slot.
struct Piece {
    char kind = 0; // 0 for text
    long slot = -1;
    int from = 0;
    int to = 0;
};

// The text that the stylesheet writes after the mark of a slot left to
// another process, so that the mark has a string value: its length when it
// follows at `at`, 0 otherwise.
int leftOutText(const QByteArray &text, int at, const Piece &piece)
{
    if (piece.kind != 's')
        return 0;
    const QByteArray filler = "quarnel-slot " + split().nonce + " s " + QByteArray::number(qlonglong(piece.slot));
    return text.mid(at, filler.size()) == filler ? filler.size() : 0;
}

// Marks in a result begin with the processing instruction's opening and
// end at its closing ">" (HTML) or "?>" (XML); marks in messages are
// framed by record separators.
QVector<Piece> cutAtMarks(const QByteArray &text, const QByteArray &opening, char closing)
{
    QVector<Piece> pieces;
    int at = 0;
    for (;;) {
        const int mark = text.indexOf(opening, at);
        if (mark < 0)
            break;
        const int kindAt = mark + opening.size();
        const int end = text.indexOf(closing, kindAt);
        if (end < 0 || kindAt + 2 >= text.size())
            break;
        Piece piece;
        piece.kind = text.at(kindAt);
        int digits = kindAt + 2;
        long slot = 0;
        while (digits < end && text.at(digits) >= '0' && text.at(digits) <= '9')
            slot = slot * 10 + (text.at(digits++) - '0');
        piece.slot = slot;
        pieces.append(Piece{0, -1, at, mark});
        piece.from = mark;
        piece.to = end + 1 + leftOutText(text, end + 1, piece);
        pieces.append(piece);
        at = piece.to;
    }
    pieces.append(Piece{0, -1, at, text.size()});
    return pieces;
}

// What a slot's maker wrote for it: the pieces between its "b" and "e"
// marks, and whether the "e" came (a run that failed inside the slot
// ends there).
struct SlotText {
    const QByteArray *text = nullptr;
    const QVector<Piece> *pieces = nullptr;
    int first = 0;
    int last = -1; // index of the "e" mark, -1 when there is none
};

QHash<long, SlotText> slotTexts(const QVector<QByteArray> &texts, const QVector<QVector<Piece>> &cut)
{
    QHash<long, SlotText> found;
    for (int w = 0; w < texts.size(); ++w) {
        const QVector<Piece> &pieces = cut[w];
        for (int i = 0; i < pieces.size(); ++i) {
            if (pieces[i].kind != 'b' || found.contains(pieces[i].slot))
                continue;
            SlotText slotText{&texts[w], &pieces, i + 1, -1};
            for (int j = i + 1; j < pieces.size(); ++j) {
                if (pieces[j].kind == 'e' && pieces[j].slot == pieces[i].slot) {
                    slotText.last = j;
                    break;
                }
            }
            found.insert(pieces[i].slot, slotText);
        }
    }
    return found;
}

// The text of a run on one process, put together from the starting
// process's text, in which every slot is either made or left out, and the
// makers' texts of the slots. False where the text stops short: a slot
// that nobody finished, which is where a failed run stopped.
bool assemble(const QVector<QByteArray> &texts, const std::function<void(const char *, int)> &append,
              const QByteArray &opening, char closing)
{
    QVector<QVector<Piece>> cut;
    for (const QByteArray &text : texts)
        cut.append(cutAtMarks(text, opening, closing));
    const QHash<long, SlotText> made = slotTexts(texts, cut);
    const QVector<Piece> &skeleton = cut[0];
    for (int i = 0; i < skeleton.size(); ++i) {
        const Piece &piece = skeleton[i];
        if (piece.kind == 0) {
            append(texts[0].constData() + piece.from, piece.to - piece.from);
            continue;
        }
        if (piece.kind == 'e')
            continue;
        const auto found = made.constFind(piece.slot);
        if (found == made.constEnd())
            return false;
        const SlotText &slotText = found.value();
        const int stop = slotText.last < 0 ? slotText.pieces->size() : slotText.last;
        for (int j = slotText.first; j < stop; ++j) {
            const Piece &inner = slotText.pieces->at(j);
            if (inner.kind == 0)
                append(slotText.text->constData() + inner.from, inner.to - inner.from);
        }
        if (slotText.last < 0)
            return false;
        // The starting process's own rendering of the slot is skipped.
        if (piece.kind == 'b') {
            while (i + 1 < skeleton.size() && !(skeleton[i + 1].kind == 'e' && skeleton[i + 1].slot == piece.slot))
                ++i;
            ++i;
        }
    }
    return true;
}

int appendBytes(void *context, const char *buffer, int len)
{
    static_cast<QByteArray *>(context)->append(buffer, len);
    return len;
}

int writeToFd(void *context, const char *buffer, int len)
{
    return writeAll(*static_cast<int *>(context), buffer, size_t(len)) ? len : -1;
}

// The bytes of res as the one-process run serialises them: UTF-8, with the
// stylesheet's output settings.
bool serialiseTo(xmlOutputWriteCallback write, void *context, xmlDocPtr res, xsltStylesheetPtr style)
{
    xmlOutputBufferPtr outp = xmlOutputBufferCreateIO(write, nullptr, context, nullptr);
    if (!outp)
        return false;
    xsltSaveResultTo(outp, res, style);
    return xmlOutputBufferClose(outp) >= 0;
}

// Waits for every worker; false when one failed. Their peak memory is
// added to what the debug log tells of the run, and the signals that ended
// any to killedBy.
bool awaitWorkers(long &peakKb, QVector<int> &killedBy)
{
    bool ok = true;
    const QVector<Worker> &workers = split().workers;
    for (int k = 1; k < workers.size(); ++k) {
        int status = 0;
        struct rusage usage {};
        pid_t done;
        do {
            done = wait4(workers[k].pid, &status, 0, &usage);
        } while (done < 0 && errno == EINTR);
        if (done < 0) {
            ok = false;
            continue;
        }
        peakKb += usage.ru_maxrss;
        if (WIFSIGNALED(status)) {
            killedBy.append(WTERMSIG(status));
            ok = false;
        } else if (WEXITSTATUS(status) != 0) {
            ok = false;
        }
    }
    return ok;
}

// The messages of every process, once each, in the order of a run on one
// process, up to where the run failed.
void replayMessages()
{
    Split &s = split();
    QVector<QByteArray> spools;
    for (const Worker &w : qAsConst(s.workers)) {
        QByteArray spool;
        readWhole(w.spoolFd, spool);
        spools.append(spool);
    }
    QByteArray messages;
    assemble(spools, [&messages](const char *bytes, int length) { messages.append(bytes, length); },
             "\x1e" "quarnel-slot " + s.nonce + ' ', '\x1e');
    dup2(s.savedStderr, STDERR_FILENO);
    writeReport(messages.constData(), size_t(messages.size()));
}

void closeAll()
{
    Split &s = split();
    for (const Worker &w : qAsConst(s.workers)) {
        if (w.resultFd >= 0)
            close(w.resultFd);
        if (w.spoolFd >= 0)
            close(w.spoolFd);
    }
    if (s.savedStderr >= 0)
        close(s.savedStderr);
    if (s.claims)
        munmap(s.claims, claimTableSize);
    s = Split();
}

} // namespace

void offerChunkSplit(xsltTransformContextPtr ctxt, int jobs, bool smallToo)
{
    Split &s = split();
    s = Split();
    if (jobs < 2 || !ctxt)
        return;
    // The marks are processing instructions, which a text result drops.
    const xmlChar *method = nullptr;
    XSLT_GET_IMPORT_PTR(method, ctxt->style, method)
    if (method && xmlStrEqual(method, reinterpret_cast<const xmlChar *>("text")))
        return;
    s.jobs = qMin(jobs, mostProcesses);
    s.smallToo = smallToo;
    s.sinceStart.start();
    const auto *ns = reinterpret_cast<const xmlChar *>(QUARNEL_ENGINE_NAMESPACE);
    xsltRegisterExtFunction(ctxt, reinterpret_cast<const xmlChar *>("chunk-slot"), ns, chunkSlotFunction);
    xsltRegisterExtFunction(ctxt, reinterpret_cast<const xmlChar *>("chunk-slot-mark"), ns, chunkSlotMarkFunction);
}

bool chunkSplitStarted()
{
    return split().active;
}

bool isChunkSplitWorker()
{
    return split().active && split().self != 0;
}

bool pageMadeHereCounts()
{
    return !isChunkSplitWorker() || split().state == SlotState::Rendering;
}

void endChunkSplitWorker(xmlDocPtr res, xsltStylesheetPtr style)
{
    int fd = split().workerResultFd;
    const bool ok = res && serialiseTo(writeToFd, &fd, res, style);
    std::fflush(stderr);
    _exit(ok ? 0 : 1);
}

QString collectChunkSplit(xmlDocPtr res, xsltStylesheetPtr style)
{
    Split &s = split();
    QVector<QByteArray> texts(1);
    bool ok = res && serialiseTo(appendBytes, &texts[0], res, style);
    qCDebug(QuarnelLog) << "The starting process's share was done after" << s.sinceStart.elapsed() << "ms";
    long peakKb = 0;
    QVector<int> killedBy;
    ok = awaitWorkers(peakKb, killedBy) && ok;
    qCDebug(QuarnelLog) << "Every worker was done after" << s.sinceStart.elapsed() << "ms";
    struct rusage own {};
    getrusage(RUSAGE_SELF, &own);
    qCDebug(QuarnelLog) << "Workers of the transformation:" << s.workers.size() << "peak memory of all:"
                        << (peakKb + own.ru_maxrss) << "kB";
    replayMessages();
    // Said after the messages, which stop where the killed worker stopped.
    for (int signal : qAsConst(killedBy))
        qCCritical(QuarnelLog).nospace() << "Error: a worker of the transformation ended on signal " << signal;
    // Decoded piece by piece, as the one-process run decodes its blocks:
    // the bytes and the text are never held whole side by side.
    QString whole;
    if (ok) {
        for (int k = 1; k < s.workers.size() && ok; ++k) {
            texts.append(QByteArray());
            ok = readWhole(s.workers[k].resultFd, texts.last());
        }
        std::unique_ptr<QTextDecoder> decoder(QTextCodec::codecForName("UTF-8")->makeDecoder(QTextCodec::IgnoreHeader));
        ok = ok && assemble(texts, [&](const char *bytes, int length) { whole += decoder->toUnicode(bytes, length); },
                            "<?quarnel-slot " + s.nonce + ' ', '>');
    }
    closeAll();
    texts.clear();
    if (!ok)
        return QString();
    if (whole.isEmpty())
        return QStringLiteral(" ");
    return whole;
}
