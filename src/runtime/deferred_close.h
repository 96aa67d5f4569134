// Descriptors closed on a thread of their own. Closing the last reference to
// a file that a rename has just replaced makes the kernel free the file there
// and then: its blocks, and on a file system mounted to discard freed blocks
// a round trip to the device for them, a fraction of a millisecond per file.
// Nothing waits for that, so the run hands it to another thread and goes on.
#pragma once

// Hands fd to the closing thread (started at the first call, and ended only
// by the end of the process) and returns at once; where that thread cannot
// be started, or the descriptor cannot be queued, fd is closed here. A
// close's failure is not reported: only descriptors held open to delay a
// file's removal are closed so.
void CloseLater(int fd) noexcept;

// Waits until every descriptor handed to CloseLater so far is closed (for
// the tests: the run never waits for them).
void FinishDeferredCloses() noexcept;
