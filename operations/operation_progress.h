#pragma once
// The progress of an operation, in one shape for every operation: written by its worker, read as
// a whole by whoever shows it (a window's timer, the console) from any thread.
//
// done and total count what the operation counts: bytes for a card copy, entries for a deletion,
// tries for a scan, files for an archive tool. The current item is what the worker is busy with
// (a file name, a card path, a try), with how far it is when it is read in bytes. Every item that
// ended has its outcome, in the order the items were taken.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace trv {

enum class EItemOutcome {
    Done,     // copied, deleted, answered, read
    Skipped,  // left alone by an answer, an option or a rule
    Failed,   // the device or the local file failed it
};

struct SItemOutcome {
    std::string item;  // the item's text, as it was current
    EItemOutcome outcome = EItemOutcome::Done;
    bool operator==(const SItemOutcome&) const = default;
};

struct SOperationProgress {
    std::uint64_t done = 0;
    std::uint64_t total = 0;        // 0 while unknown (a copy before its scan ended)
    std::string current;            // empty before the first item
    std::uint64_t currentDone = 0;  // bytes of the current item done
    std::uint64_t currentSize = 0;  // its size in bytes
    std::vector<SItemOutcome> outcomes;
};

// The percentage of an item shown to the user: done * 100 / size, 100 for an empty item.
unsigned FilePercent(std::uint64_t done, std::uint64_t size);

// The progress as the worker writes it. Every change is made under one lock, so a snapshot is
// always whole: its counts, its item and its outcomes belong to one moment.
class COperationProgress {
public:
    using Listener = std::function<void(const SOperationProgress&)>;

    SOperationProgress Snapshot() const;

    // Told of every change on the worker thread, with the new state; set it before the run. It
    // must not block: the worker waits for it.
    void SetListener(Listener listener);

    // Any change at all, made whole: for an operation that tracks its state in its own terms.
    void Update(const std::function<void(SOperationProgress&)>& change);

    void Reset();
    void SetTotal(std::uint64_t total);
    void AddTotal(std::uint64_t units);
    // A new current item of the given size (0: not read in bytes).
    void BeginItem(const std::string& text, std::uint64_t size = 0);
    void SetCurrentDone(std::uint64_t bytes);
    // More of the current item is done: counts for the item and for the run.
    void Advance(std::uint64_t bytes);
    void AddDone(std::uint64_t units);
    // The current item ended so.
    void EndItem(EItemOutcome outcome);

    std::uint64_t CurrentDone() const;

private:
    mutable std::mutex lock_;
    SOperationProgress state_;
    Listener listener_;
};

}  // namespace trv
