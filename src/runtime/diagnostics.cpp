// Compiler-style remark lines on standard error.
#include "runtime/diagnostics.h"

#include <utility>

#include "runtime/console.h"

namespace {

const char* SeverityName(Severity severity) {
  switch (severity) {
    case Severity::note:
      return "note";
    case Severity::warning:
      return "warning";
    case Severity::error:
      return "error";
  }
  // Reached only by a value that is none of the enumerators, since every case above returns.
  return "error";
}

void AppendPrintable(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char c : text) {
    // Unsigned, so that bytes from 128 up, as in UTF-8 text, pass through unchanged; as a signed
    // char they would be negative and fall under 32.
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127) {
      out += "\\x";
      // High half first: a tab, 9, becomes \x09, and 127 becomes \x7F.
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
}

}  // namespace

Diagnostics::Diagnostics(std::string fileName)
    : fileName_(std::move(fileName)), toStandardError_(true), collected_(nullptr) {}

// The vector is borrowed, so it must outlive this object and its copies.
Diagnostics::Diagnostics(std::string fileName, std::vector<std::string>* collected)
    : fileName_(std::move(fileName)), toStandardError_(false), collected_(collected) {}

std::string Diagnostics::Format(Severity severity, int line, std::string_view text) const {
  std::string out;
  AppendPrintable(out, fileName_);
  if (line > 0) {
    out += ':';
    out += std::to_string(line);
  }
  out += ": ";
  out += SeverityName(severity);
  out += ": ";
  AppendPrintable(out, text);
  return out;
}

void Diagnostics::Report(Severity severity, int line, std::string_view text) {
  if (toStandardError_) {
    ErrorWriteLine(Format(severity, line, text));
  } else if (collected_ != nullptr) {
    collected_->push_back(Format(severity, line, text));
  }
}

// With standard error off and no vector, Report does not format at all, so the empty name appears
// in no remark.
Diagnostics DiscardedDiagnostics() { return Diagnostics("", nullptr); }
