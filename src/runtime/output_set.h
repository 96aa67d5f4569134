// The files a run writes, as one set: checked together before the work
// starts, and held until every one of them is complete (HoldOutputs), so a
// run either gives all of them or leaves every earlier file as it was.
#pragma once

#include <string>
#include <vector>

// A file a run reads or writes, with the words that name it in a message: an
// option ("--report"), a fixed name ("MIRROR.GGP"), "the measurement file".
struct NamedFile {
  std::string path;
  std::string role;
};

// Why the outputs cannot all be written, as one line naming the output and
// what it collides with; "" when they can. An output may not be a directory,
// nor lie in a directory that is missing or that this process cannot write
// in (its temporary file goes there), nor name an input or another output:
// the same file where it exists (by device and inode, so a second name or a
// link counts), the same normalised path where it does not yet. A device,
// FIFO or socket is written into (IsWrittenInto), so it must be writable, and
// a socket is refused.
std::string OutputSetFault(const std::vector<NamedFile>& outputs,
                           const std::vector<NamedFile>& inputs);

// Holds the next `count` outputs until all are complete (HoldOutputs); on the
// way out by an exception, what is held is removed (DiscardHeldOutputs).
// A new output of a run is one more NamedFile for OutputSetFault and one more
// in the count.
class OutputSet {
 public:
  explicit OutputSet(int count);
  ~OutputSet();
  // The run is complete: whatever is still held goes to its name now.
  void Complete();
  OutputSet(const OutputSet&) = delete;
  OutputSet& operator=(const OutputSet&) = delete;
};
