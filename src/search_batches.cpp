// Reading the pages for the search index on several threads. The walk over
// the result's chunks is quick; reading each page's text and its terms is
// not, and it is the same work for every page alone. The walk hands the
// pages over in batches, the workers index each batch apart, and the parts
// are joined in page order, so the index is the one a single thread makes.

#include "search_index_p.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace
{

// Characters of HTML per batch: large enough that handing one over costs
// nothing beside reading it, small enough that the workers share a book
// evenly.
const int batchCharacters = 1 << 20;

// Threads on a machine shared with the build: past a few the walk that
// feeds them is what remains.
const unsigned mostThreads = 8;

using PageBatch = std::vector<SearchPageChunk>;

void addChunk(SearchIndexData &index, SearchPageChunk &chunk)
{
    SearchPage page = readSearchPage(chunk.content);
    chunk.content = QString(); // what the index needs of it is read
    page.href = chunk.name;
    addSearchPage(index, page);
}

SearchIndexData indexOfBatch(PageBatch &batch)
{
    SearchIndexData part;
    for (SearchPageChunk &chunk : batch)
        addChunk(part, chunk);
    return part;
}

// What the walk and the workers share, under the mutex.
struct BatchQueue
{
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::pair<size_t, PageBatch>> waiting;
    std::vector<SearchIndexData> parts; // by batch number
    size_t unfinished = 0;              // batches waiting or being read
    size_t mostUnfinished = 1;          // bounds the pages held at once
    bool walked = false;
};

void work(BatchQueue &queue)
{
    std::unique_lock<std::mutex> lock(queue.mutex);
    for (;;) {
        queue.changed.wait(lock, [&] { return !queue.waiting.empty() || queue.walked; });
        if (queue.waiting.empty())
            return;
        std::pair<size_t, PageBatch> batch = std::move(queue.waiting.front());
        queue.waiting.pop_front();
        lock.unlock();
        SearchIndexData part = indexOfBatch(batch.second);
        lock.lock();
        queue.parts[batch.first] = std::move(part);
        --queue.unfinished;
        queue.changed.notify_all();
    }
}

void submit(BatchQueue &queue, PageBatch &&batch)
{
    std::unique_lock<std::mutex> lock(queue.mutex);
    queue.changed.wait(lock, [&] { return queue.unfinished < queue.mostUnfinished; });
    queue.waiting.emplace_back(queue.parts.size(), std::move(batch));
    queue.parts.emplace_back();
    ++queue.unfinished;
    queue.changed.notify_all();
}

unsigned workerCount(int mostThreadsOfRun)
{
    return std::max(1u, std::min(unsigned(std::max(mostThreadsOfRun, 1)), mostThreads));
}

} // namespace

SearchIndexData indexSearchPages(const std::function<void(const SearchPageSink &sink)> &produce, int mostThreadsOfRun)
{
    const unsigned workers = workerCount(mostThreadsOfRun);
    if (workers == 1) {
        SearchIndexData index;
        produce([&index](SearchPageChunk &&page) { addChunk(index, page); });
        return index;
    }

    BatchQueue queue;
    queue.mostUnfinished = 2 * workers;
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < workers; ++i)
        threads.emplace_back(work, std::ref(queue));

    PageBatch batch;
    int characters = 0;
    produce([&](SearchPageChunk &&page) {
        characters += int(page.content.size());
        batch.push_back(std::move(page));
        if (characters >= batchCharacters) {
            submit(queue, std::move(batch));
            batch = PageBatch();
            characters = 0;
        }
    });
    if (!batch.empty())
        submit(queue, std::move(batch));
    {
        const std::lock_guard<std::mutex> lock(queue.mutex);
        queue.walked = true;
    }
    queue.changed.notify_all();
    for (std::thread &thread : threads)
        thread.join();

    SearchIndexData index;
    for (SearchIndexData &part : queue.parts)
        appendSearchIndex(index, std::move(part));
    return index;
}
