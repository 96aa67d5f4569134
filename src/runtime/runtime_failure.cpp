// Throwing a runtime error: the number and the text of the line that will
// report it.
#include "runtime/runtime_failure.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "runtime/errno_text.h"

namespace {

constexpr std::size_t kMaxErrnoText = 400;

}  // namespace

void RuntimeError(int code, std::string_view what) {
  throw RuntimeFailure(code, std::string(what));
}

void RuntimeErrorFromErrno(int errnoValue, std::string_view operation) {
  const int code = errnoValue != 0 ? errnoValue : EIO;
  const char* cause = ErrnoText(code);
  // The text is cut at kMaxErrnoText characters, however long the operation
  // (a path) is, so the cause follows a path of ordinary length in full.
  std::string text;
  for (std::string_view part :
       {operation, std::string_view(": "), std::string_view(cause != nullptr ? cause : "error")}) {
    text += part.substr(0, kMaxErrnoText - text.size());
  }
  throw RuntimeFailure(code, std::move(text));
}
